#include "analysis/transforms/TransformPhase.h"

TransformPhase::TransformPhase(std::unique_ptr<Transform> inner) : Transform(std::move(inner)) {}

double TransformPhase::Map(double x) const { return x < 0.0 ? x + 360.0 : x; }

TransformPhase::TransformPhase(const Transform* inner) : Transform(inner) {}

// A wrapped angle has no unique preimage; it is shown as it is.
double TransformPhase::MapInverse(double y) const { return y; }
