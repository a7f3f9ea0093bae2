/*
 * Scales first and then shifts: factor 1.8 and offset 32 take 100 to 212, and the inverse gives
 * (212 - 32) / 1.8 = 100.
 */
#include "analysis/transforms/TransformLin1.h"

#include "core/values/ValueFunctions.h"

TransformLin1::TransformLin1(double factor, double offset, std::unique_ptr<Transform> inner)
    : Transform(std::move(inner)), factor_(factor), offset_(offset) {}

TransformLin1::TransformLin1(double factor, double offset, const Transform* inner)
    : Transform(inner), factor_(factor), offset_(offset) {}

double TransformLin1::Map(double x) const { return x * factor_ + offset_; }

double TransformLin1::MapInverse(double y) const {
  return factor_ == 0.0 ? m7100::UndefinedValue() : (y - offset_) / factor_;
}

void TransformLin1::MapMany(std::span<double> values) const {
  // Repeats the formula of Map to avoid a virtual call per value; change both together.
  for (double& v : values) v = m7100::IsUndefined(v) ? v : v * factor_ + offset_;
}
