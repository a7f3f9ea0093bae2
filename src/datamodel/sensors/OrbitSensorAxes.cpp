#include "datamodel/sensors/OrbitSensorAxes.h"

#include <cmath>

#include "core/values/ValueFunctions.h"

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
}

bool OrbitSensorAxes::SetAngles(float first, float second) {
  if (!stale_ && first == first_ && second == second_) return CanLocate();
  sinDifference_ = 0.0;
  if (!m7100::IsValidAngle(first) || !m7100::IsValidAngle(second)) {
    // The stored pair keeps its angles but not its geometry: the next call with it
    // computes the geometry again instead of answering from the cleared difference.
    stale_ = true;
    return false;
  }
  stale_ = false;
  first_ = first;
  second_ = second;
  const double a1 = first_ * kRadiansPerDegree;
  const double a2 = second_ * kRadiansPerDegree;
  sin1_ = std::sin(a1);
  cos1_ = std::cos(a1);
  sin2_ = std::sin(a2);
  cos2_ = std::cos(a2);
  sinDifference_ = std::sin(a1 - a2);
  return CanLocate();
}

bool OrbitSensorAxes::CanLocate() const { return std::fabs(sinDifference_) >= 0.5; }

bool OrbitSensorAxes::Locate(double gap1, double gap2, double& x, double& y) const {
  if (m7100::IsUndefined(gap1) || m7100::IsUndefined(gap2) || !CanLocate()) {
    x = y = m7100::UndefinedValue();
    return false;
  }
  x = (gap2 * cos1_ - gap1 * cos2_) / sinDifference_;
  y = (gap1 * sin2_ - gap2 * sin1_) / sinDifference_;
  return true;
}
