#include "analysis/transforms/TransformPhase.h"

TransformPhase::TransformPhase(std::unique_ptr<Transform> inner) : Transform(std::move(inner)) {}

double TransformPhase::Map(double x) const { return x < 0.0 ? x + 360.0 : x; }
