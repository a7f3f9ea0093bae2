#pragma once
// The values of an advanced balancing job: a measured point value, a mass (trial
// weight or correction), a residual vibration and the tolerance estimates of a
// solution. Undefined values hold the no-value marker (m7100::IsUndefined).

#include <cstdint>
#include <vector>

#include "core/values/ValueFunctions.h"

struct AdvBalancerRunValue {
  std::int32_t status = 0;  // kept in memory only
  double amplitude = m7100::UndefinedValue();  // RMS, the job's vibration unit
  double phase = m7100::UndefinedValue();      // degrees
  double speed = m7100::UndefinedValue();      // the job's speed unit
};

// A magnitude at an angle in degrees.
struct AdvBalancerPolar {
  std::int32_t status = 0;  // kept in memory only
  double magnitude = m7100::UndefinedValue();
  double angle = m7100::UndefinedValue();

  AdvBalancerPolar() = default;
  AdvBalancerPolar(double magnitudeValue, double angleValue) : magnitude(magnitudeValue), angle(angleValue) {}
};

// A trial weight (mass, position) or a correction mass, in the job's mass unit.
struct AdvBalancerMass : AdvBalancerPolar {
  using AdvBalancerPolar::AdvBalancerPolar;
};

// The residual vibration of a point, in the job's vibration unit (RMS).
struct AdvBalancerVibration : AdvBalancerPolar {
  using AdvBalancerPolar::AdvBalancerPolar;
};

// For one percentage, the worst residual magnitude of each point.
struct AdvBalancerToleranceEntry {
  std::uint32_t reserved = 0;
  float percent = 0.0f;
  std::vector<double> values;
};

struct AdvBalancerTolerance {
  std::uint32_t reserved = 0;
  std::vector<AdvBalancerToleranceEntry> entries;
};

// Per run, per solution, per plane (masses) or per point (residuals).
using AdvBalancerMassTable = std::vector<std::vector<std::vector<AdvBalancerMass>>>;
using AdvBalancerResidualTable = std::vector<std::vector<std::vector<AdvBalancerVibration>>>;
using AdvBalancerToleranceTable = std::vector<std::vector<AdvBalancerTolerance>>;
