#include "analysis/spectra/PhaseShiftAverager.h"

#include <cmath>

#include "analysis/averaging/LevelHelpers.h"
#include "core/values/ValueFunctions.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// cos and sin of an angle in degrees, exact at the quarter turns, so that opposite
// phases cancel to an exact zero cross term.
void CosSinDegrees(double degrees, double& cosine, double& sine) {
  const double reduced = std::fmod(degrees, 360.0);
  if (reduced == 0.0) {
    cosine = 1.0;
    sine = 0.0;
  } else if (std::fabs(reduced) == 180.0) {
    cosine = -1.0;
    sine = 0.0;
  } else if (reduced == 90.0 || reduced == -270.0) {
    cosine = 0.0;
    sine = 1.0;
  } else if (reduced == -90.0 || reduced == 270.0) {
    cosine = 0.0;
    sine = -1.0;
  } else {
    cosine = std::cos(reduced * kRadiansPerDegree);
    sine = std::sin(reduced * kRadiansPerDegree);
  }
}

// A zero amplitude of channel 1 has no ratio and no phase to compare with.
void Instantaneous(double a, double phase1, double c, double phase2, double& ratio, double& phase, double& coherence) {
  if (a == 0.0) {
    ratio = phase = coherence = m7100::UndefinedValue();
    return;
  }
  ratio = c / a;
  phase = phase2 - phase1;
  coherence = 1.0;
}

}  // namespace

void PhaseShiftAverager::Init(std::uint32_t targetCount) {
  targetCount_ = targetCount == 0 ? 1 : targetCount;
  Restart();
}

void PhaseShiftAverager::Restart() {
  count_ = 0;
  sumA2_ = sumC2_ = crossRe_ = crossIm_ = 0.0;
}

void PhaseShiftAverager::Add(double a, double phase1, double c, double phase2, double& ratio, double& phase,
                             double& coherence) {
  if (targetCount_ <= count_) Restart();
  if (targetCount_ <= 1) {
    Instantaneous(a, phase1, c, phase2, ratio, phase, coherence);
    ++count_;
    return;
  }
  // conj(X) * Y with X = a e^(i p1), Y = c e^(i p2) is a c e^(i (p2 - p1)).
  double cosine = 0.0;
  double sine = 0.0;
  CosSinDegrees(phase2 - phase1, cosine, sine);
  sumA2_ += a * a;
  sumC2_ += c * c;
  crossRe_ += a * c * cosine;
  crossIm_ += a * c * sine;
  if (count_ == 0) {
    Instantaneous(a, phase1, c, phase2, ratio, phase, coherence);
    ++count_;
    return;
  }
  const double g = std::hypot(crossRe_, crossIm_);
  if (sumA2_ == 0.0 || sumC2_ == 0.0 || g == 0.0) {
    ratio = phase = coherence = m7100::UndefinedValue();
  } else {
    ratio = g / sumA2_;
    coherence = ratio / (sumC2_ / g);
    phase = PhaseDegrees(crossRe_, crossIm_);
  }
  ++count_;
}
