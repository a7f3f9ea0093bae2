#include "analysis/generators/GeneratorPhase.h"

#include <cmath>

#include "core/values/ValueFunctions.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

double NormalisedPhaseRadians(double degrees) {
  if (!m7100::IsUndefined(degrees) && (degrees < 0.0 || degrees >= 360.0)) {
    degrees = std::fmod(degrees, 360.0);
    if (degrees >= 360.0)
      degrees -= 360.0;
    else if (degrees < 0.0)
      degrees += 360.0;
  }
  return degrees * kRadiansPerDegree;
}

double PhaseStep(double frequency, double rate) { return frequency * kGeneratorTwoPi / rate; }
