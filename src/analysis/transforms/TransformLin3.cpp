/*
 * Evaluates a straight line and its inverse, with the two-point form reduced to slope and offset
 * at construction.
 */
#include "analysis/transforms/TransformLin3.h"

#include "core/values/ValueFunctions.h"

// Points (0, 10) and (5, 20) give slope 2 and offset 10; equal x values give the constant y0.
TransformLin3::TransformLin3(double x0, double y0, double x1, double y1)
    : slope_(x0 == x1 ? 0.0 : (y1 - y0) / (x1 - x0)), offset_(y0 - slope_ * x0) {}

TransformLin3::TransformLin3(double slope, double intercept, const Transform* inner)
    : Transform(inner), slope_(slope), offset_(intercept) {}

double TransformLin3::Map(double x) const { return slope_ * x + offset_; }

double TransformLin3::MapInverse(double y) const {
  return slope_ == 0.0 ? m7100::UndefinedValue() : (y - offset_) / slope_;
}

void TransformLin3::MapMany(std::span<double> values) const {
  for (double& v : values) v = m7100::IsUndefined(v) ? v : slope_ * v + offset_;
}
