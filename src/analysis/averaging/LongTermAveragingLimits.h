#pragma once
// The limits a long-term average compares its fast-change ratio with: the settings of
// the followed severity evaluation (warning and the value that counts as 100 per cent).

struct SeveritySettings;

namespace SignalAnalysis {

class LongTermAveragingLimits {
 public:
  // The source is not owned and may be missing.
  LongTermAveragingLimits(const SeveritySettings* source, double coefficient);

  // coefficient x 100 / the 100 % value; the coefficient without a source. No value when
  // the 100 % value is 0 (or the result is not finite).
  virtual double GetValuePercent() const;
  // warning x 100 / the 100 % value; 0 without a source, no value when the 100 % value is 0.
  virtual double GetLimitPercent() const;

 private:
  const SeveritySettings* source_;
  double coefficient_;
};

}  // namespace SignalAnalysis
