#include "analysis/transforms/Transform.h"

#include "core/values/ValueFunctions.h"

Transform::Transform(std::unique_ptr<Transform> inner) : inner_(std::move(inner)) {}

Transform::~Transform() = default;

double Transform::Apply(double x) const {
  if (inner_) x = inner_->Apply(x);
  if (m7100::IsUndefined(x)) return x;
  return Map(x);
}
