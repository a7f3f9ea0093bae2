/*
 * Converts degrees and frequencies to radians: 50 Hz at a rate of 1000 gives a step of 0.314, a
 * twentieth of a period.
 */
#include "analysis/generators/GeneratorPhase.h"

#include <cmath>

#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

double NormalisedPhaseRadians(double degrees) {
  return WrapAngle360(degrees) * kRadiansPerDegree;
}

double PhaseStep(double frequency, double rate) { return frequency * kGeneratorTwoPi / rate; }
