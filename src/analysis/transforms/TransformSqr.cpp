/*
 * Squares a value for display and takes the non-negative root on the way back, so -3 maps to 9 and
 * returns as 3.
 */
#include "analysis/transforms/TransformSqr.h"

#include <cmath>

#include "core/values/ValueFunctions.h"

TransformSqr::TransformSqr(const Transform* inner) : Transform(inner) {}

double TransformSqr::Map(double x) const { return x * x; }

double TransformSqr::MapInverse(double y) const { return y < 0.0 ? m7100::UndefinedValue() : std::sqrt(y); }
