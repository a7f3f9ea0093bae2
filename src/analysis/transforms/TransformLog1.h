#pragma once
// factor * log10(x / reference): a level in decibels (factor 20 for amplitudes). A value
// that is not above 0 has no level and gives the no-value marker.

#include "analysis/transforms/Transform.h"

class TransformLog1 : public Transform {
 public:
  TransformLog1(double factor, double reference, std::unique_ptr<Transform> inner = nullptr);
  TransformLog1(double factor, double reference, const Transform* inner);

  double GetFactor() const { return factor_; }
  double GetReference() const { return reference_; }

 protected:
  double Map(double x) const override;
  // reference * 10^(y / factor).
  double MapInverse(double y) const override;

 private:
  double factor_;
  double reference_;
};
