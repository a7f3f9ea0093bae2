#pragma once
// The mapping that leaves every value as it is (after the inner mapping, when there is one).

#include "analysis/transforms/Transform.h"

class TransformIdentity : public Transform {
 public:
  explicit TransformIdentity(std::unique_ptr<Transform> inner = nullptr);
  explicit TransformIdentity(const Transform* inner);

 protected:
  double Map(double x) const override;
  void MapMany(std::span<double>) const override {}
  double MapInverse(double y) const override;
};
