/*
 * Resolves pairs of samples taken along two probe angles into orthogonal components. FromAngles
 * works out the sines and cosines once, and Convert reuses them for each pair.
 */
#include "engine/ProbeDirections.h"

#include <cmath>

#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kLeastSine = 0.5;

}  // namespace

ProbeDirections ProbeDirections::FromAngles(double a, double b) {
  ProbeDirections p;
  if (!m7100::IsValidAngle(static_cast<float>(a)) || !m7100::IsValidAngle(static_cast<float>(b))) {
    return p;
  }
  const double ra = a * kRadiansPerDegree;
  const double rb = b * kRadiansPerDegree;
  p.sinA = std::sin(ra);
  p.sinB = std::sin(rb);
  p.cosA = std::cos(ra);
  p.cosB = std::cos(rb);
  // Angles of 90 and 0 give d = 1; 20 and 0 give about 0.34, below kLeastSine, so Convert refuses
  // them.
  p.d = std::sin(ra - rb);
  return p;
}

bool ProbeDirections::IsUsable() const { return std::fabs(d) >= kLeastSine; }

bool ProbeDirections::Convert(double a, double b, double& u, double& v) const {
  if (!IsUsable() || m7100::IsUndefined(a) || m7100::IsUndefined(b)) {
    return false;
  }
  u = (b * cosA - a * cosB) / d;
  v = (a * sinB - b * sinA) / d;
  return true;
}

bool ProbeOrientation(double a, double b) {
  if (m7100::IsUndefined(a) || m7100::IsUndefined(b)) {
    return false;
  }
  // The outer wrap matters across the 180 degree seam: a = 170 and b = -170 differ by -340, which
  // wraps to 20, so b comes after a.
  return WrapAngle180(WrapAngle180(b) - WrapAngle180(a)) > 0.0;
}
