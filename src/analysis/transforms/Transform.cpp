/*
 * Runs values through a chain of mappings, innermost first, and back in the opposite order. Single
 * values and whole spans follow the same order, and subclasses supply only the step of their own.
 */
#include "analysis/transforms/Transform.h"

#include <cmath>

#include "analysis/PixelRounding.h"
#include "core/values/ValueFunctions.h"

// Relies on ownedInner_ being declared before inner_, so that it is already filled when its
// pointer is read.
Transform::Transform(std::unique_ptr<Transform> inner) : ownedInner_(std::move(inner)), inner_(ownedInner_.get()) {}

Transform::Transform(const Transform* inner) : inner_(inner) {}

Transform::~Transform() = default;

double Transform::Apply(double x) const {
  if (inner_) x = inner_->Apply(x);
  // Tested after the inner mapping, which can itself produce the marker, as a logarithm of 0 does.
  if (m7100::IsUndefined(x)) return x;
  return Map(x);
}

double Transform::ApplyInverse(double y) const {
  if (m7100::IsUndefined(y)) return y;
  y = MapInverse(y);
  return inner_ ? inner_->ApplyInverse(y) : y;
}

int Transform::ApplyToPixel(double x) const { return RoundToPixel(Apply(x)); }

void Transform::MapMany(std::span<double> values) const {
  for (double& v : values) {
    if (!m7100::IsUndefined(v)) v = Map(v);
  }
}

void Transform::ApplyMany(std::span<double> values) const {
  if (inner_) inner_->ApplyMany(values);
  MapMany(values);
}

void Transform::MapToPixels(std::span<double> values, int* pixels) const {
  // Overwrites the caller's values; pixels needs room for as many entries.
  ApplyMany(values);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double y = values[i];
    pixels[i] = m7100::IsUndefined(y) || !std::isfinite(y) ? kNoPixel : RoundFiniteToPixel(y);
  }
}

bool Transform::MapToPixel(double x, int& pixel) const {
  const double y = Apply(x);
  if (m7100::IsUndefined(y) || !std::isfinite(y)) return false;
  pixel = RoundToPixel(y);
  return true;
}
