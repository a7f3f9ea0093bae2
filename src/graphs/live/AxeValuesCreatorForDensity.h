#pragma once
// The tick labels of a density pane: the class boundaries that have counts, as signed
// values (10^(i L) or -10^(i L)), with as many digits (2 to 5) as it takes to tell
// neighbouring boundaries apart, and no two labels closer than three blanks.

#include <cstdint>
#include <map>

#include "graphs/axes/AxeValuesCreator.h"

class AxeValuesCreatorForDensity : public AxeValuesCreator {
 public:
  static constexpr int kFirstPrecision = 2;
  static constexpr int kLastPrecision = 5;

  AxeValuesCreatorForDensity(double logStep, const std::map<std::int32_t, std::uint32_t>* counts, bool positive);

  void CreateLabels(std::vector<AxeLabel>& out, const AxeTextMeasure& measure, const Axe& axis, double lo,
                    double hi) override;
  double ToAxisValue(double x) override { return x; }
  double FromAxisValue(double v) override { return v; }
  int GetPrecision() const { return precision_; }
  // The value of boundary i.
  double BoundaryValue(int i) const;

 private:
  // One pass at the current precision; false when two neighbouring texts came out equal
  // and more digits are left to try.
  bool TryLabels(std::vector<AxeLabel>& out, const AxeTextMeasure& measure, const Axe& axis, double lo, double hi);

  double logStep_;
  const std::map<std::int32_t, std::uint32_t>* counts_;
  bool positive_;
  int precision_ = kFirstPrecision;
};
