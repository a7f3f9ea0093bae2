/*
 * Shifts first and then scales: offset 3 and factor 2 take 4 to 14, and back by 14 / 2 - 3.
 */
#include "analysis/transforms/TransformLin2.h"

#include "core/values/ValueFunctions.h"

TransformLin2::TransformLin2(double factor, double offset, const Transform* inner)
    : Transform(inner), factor_(factor), offset_(offset) {}

double TransformLin2::Map(double x) const { return (x + offset_) * factor_; }

double TransformLin2::MapInverse(double y) const {
  return factor_ == 0.0 ? m7100::UndefinedValue() : y / factor_ - offset_;
}
