#pragma once
// A phase in degrees moved from (-180, 180] into [0, 360): negative angles get 360 added.

#include "analysis/transforms/Transform.h"

class TransformPhase : public Transform {
 public:
  explicit TransformPhase(std::unique_ptr<Transform> inner = nullptr);
  explicit TransformPhase(const Transform* inner);
  bool IsMonotonic() const override { return false; }

 protected:
  double Map(double x) const override;
  double MapInverse(double y) const override;
};
