#include "analysis/pulses/SineGenerator.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// A rate that is not positive gives no usable step: the tone then stays at its start.
SineGenerator::SineGenerator(double amplitude, double startPhase, double frequency, double sampleRate)
    : amplitude_(amplitude),
      phase_(0.0),
      step_(sampleRate > 0.0 && std::isfinite(frequency) ? frequency * kTwoPi / sampleRate : 0.0) {
  phase_ = startPhase - step_;
}

double SineGenerator::NextSample() {
  phase_ += step_;
  return amplitude_ * std::sin(phase_);
}
