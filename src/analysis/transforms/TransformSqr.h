#pragma once
// x * x: amplitudes shown as powers. The inverse of a negative value has no real root and
// gives no value.

#include "analysis/transforms/Transform.h"

class TransformSqr : public Transform {
 public:
  explicit TransformSqr(const Transform* inner = nullptr);

 protected:
  double Map(double x) const override;
  double MapInverse(double y) const override;
};
