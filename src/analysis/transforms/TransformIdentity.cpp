/*
 * Passes values through unchanged both ways, so a chain ending here gives just its inner mapping's
 * result.
 */
#include "analysis/transforms/TransformIdentity.h"

TransformIdentity::TransformIdentity(std::unique_ptr<Transform> inner) : Transform(std::move(inner)) {}

double TransformIdentity::Map(double x) const { return x; }

TransformIdentity::TransformIdentity(const Transform* inner) : Transform(inner) {}

double TransformIdentity::MapInverse(double y) const { return y; }
