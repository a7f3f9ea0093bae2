/*
 * Accumulates a constant angle step and carries the excess over a full turn into the next
 * revolution.
 */
#include "analysis/orders/ShaftAngle.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

void ShaftAngle::SetStep(double sampleRate, double speedHz) {
  step_ = sampleRate > 0.0 ? speedHz * kTwoPi / sampleRate : 0.0;
}

bool ShaftAngle::Advance() {
  angle_ += step_;
  if (angle_ < kTwoPi) return false;
  angle_ -= kTwoPi;
  return true;
}
