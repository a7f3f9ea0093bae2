/*
 * Converts amplitudes to logarithmic levels and back: with factor 20 and reference 1, 10 becomes
 * 20 and returns as 10.
 */
#include "analysis/transforms/TransformLog1.h"

#include <cmath>

#include "core/values/ValueFunctions.h"

TransformLog1::TransformLog1(double factor, double reference, std::unique_ptr<Transform> inner)
    : Transform(std::move(inner)), factor_(factor), reference_(reference) {}

TransformLog1::TransformLog1(double factor, double reference, const Transform* inner)
    : Transform(inner), factor_(factor), reference_(reference) {}

double TransformLog1::Map(double x) const {
  // Written as a negation so that NaN gets the marker too.
  if (!(x > 0.0)) return m7100::UndefinedValue();
  return factor_ * std::log10(x / reference_);
}

double TransformLog1::MapInverse(double y) const { return reference_ * std::pow(10.0, y / factor_); }
