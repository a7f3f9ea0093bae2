#pragma once
// A linear conversion between two units, set once and applied to many values.

#include "datamodel/units/Unit.h"

class UnitConverter {
 public:
  // Factor and offset from one unit to the other (no integration or differentiation). A
  // pair without such a conversion gives the identity when lenient; otherwise it throws
  // utils::UtilsError "Error while converting units: <from>, <to>" and keeps the old state.
  void Set(const m7100::Unit& from, const m7100::Unit& to, bool lenient);
  // factor * value + offset.
  double Convert(double value) const { return factor_ * value + offset_; }
  // False only for the identity.
  bool IsConverting() const { return factor_ != 1.0 || offset_ != 0.0; }

 private:
  double factor_ = 1.0;
  double offset_ = 0.0;
};
