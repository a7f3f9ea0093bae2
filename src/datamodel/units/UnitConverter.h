#pragma once
// A linear conversion between two units, set once and applied to many values, with the
// texts of both units.

#include "datamodel/units/Unit.h"
#include "platform/base/CString.h"

// Where the converter's user texts come from: the translated "Error while converting units"
// and the shown text of a unit. The program installs the catalogue's at start; a null
// function (the default) gives the English text and the unit's own symbol.
struct UnitConverterTexts {
  CString (*errorText)() = nullptr;
  CString (*unitText)(const m7100::Unit& unit) = nullptr;
};
// Returns the previous source.
UnitConverterTexts SetUnitConverterTexts(const UnitConverterTexts& texts);

class UnitConverter {
 public:
  UnitConverter() = default;
  // Keeps both units; the conversion as Set gives it.
  UnitConverter(const m7100::Unit& source, const m7100::Unit& target, bool lenient);

  // Factor and offset from one unit to the other (no integration or differentiation). A
  // pair without such a conversion gives the identity when lenient; otherwise it throws
  // utils::UtilsError "<Error while converting units>: <from>, <to>" (translated; the log
  // line stays English) and keeps the old state. The kept units and texts do not change.
  void Set(const m7100::Unit& from, const m7100::Unit& to, bool lenient);
  // factor * value + offset.
  double Convert(double value) const { return factor_ * value + offset_; }
  // (value - offset) / factor.
  double ConvertBack(double value) const { return (value - offset_) / factor_; }
  // False only for the identity (a NaN counts as converting).
  bool IsConverting() const { return !(factor_ == 1.0 && offset_ == 0.0); }

  // The shown texts of the units given at construction, made at the first call and kept.
  const CString& GetSourceUnitText();
  const CString& GetTargetUnitText();

 private:
  double factor_ = 1.0;
  double offset_ = 0.0;
  m7100::Unit source_;
  m7100::Unit target_;
  CString sourceText_;
  CString targetText_;
  bool sourceTextMade_ = false;
  bool targetTextMade_ = false;
};
