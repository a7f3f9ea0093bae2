/*
 * Wraps phase angles, shifts and scales amplitude-phase pairs between integration orders, and
 * converts doubles to int with limits. IntegrateAmplPhase ties the angle part together: it adds
 * the shift from IntegrationPhaseShift, wraps the sum, then scales the amplitude by a power of
 * omega.
 */
#include "core/values/AngleAmplitude.h"

#include <cmath>
#include <limits>

double WrapAngle180(double angle) {
  if (m7100::IsUndefined(angle)) return angle;
  if (angle > -180.0 && angle <= 180.0) return angle;
  // fmod keeps the sign of the angle, so the remainder can lie on either side: 540 gives 180 and
  // stays, -190 becomes 170.
  const double r = std::fmod(angle, 360.0);
  if (r > 180.0) return r - 360.0;
  if (r <= -180.0) return r + 360.0;
  return r;
}

double WrapAngle360(double angle) {
  if (m7100::IsUndefined(angle)) return angle;
  if (angle >= 0.0 && angle < 360.0) return angle;
  double wrapped = std::fmod(angle, 360.0);
  if (wrapped >= 360.0) wrapped -= 360.0;
  if (wrapped < 0.0) wrapped += 360.0;
  // A tiny negative angle plus 360 rounds to 360 itself.
  if (wrapped >= 360.0) wrapped = 0.0;
  return wrapped;
}

double IntegrationPhaseShift(int order, bool sense) {
  if (order < -2 || order > 2) return 0.0;
  return (sense ? 90.0 : -90.0) * order;
}

bool IntegrateAmplPhase(double& amplitude, double& phase, double omega, int order, bool sense) {
  if (order == 0) return true;
  // The negated comparison also rejects a NaN omega, and the limit keeps the divisions below away
  // from zero.
  if (!(omega > std::numeric_limits<double>::min()) || m7100::IsUndefined(omega)) {
    m7100::SetUndefined(amplitude);
    m7100::SetUndefined(phase);
    return false;
  }
  // Done before the amplitude is looked at, so a missing amplitude does not stop a valid phase
  // from being shifted.
  if (!m7100::IsUndefined(phase)) phase = WrapAngle180(phase + IntegrationPhaseShift(order, sense));
  if (m7100::IsUndefined(amplitude)) return order >= -2 && order <= 2;
  switch (order) {
    case 1: amplitude /= omega; return true;
    case 2: amplitude /= omega * omega; return true;
    case -1: amplitude *= omega; return true;
    case -2: amplitude *= omega * omega; return true;
    default: return false;
  }
}

int RoundToInt(double x) {
  // Beyond int the conversion would be undefined: such values (the no-value marker
  // among them) are held at the nearer end, and NaN gives 0.
  const double rounded = x < 0.0 ? x - 0.5 : x + 0.5;
  if (std::isnan(rounded)) return 0;
  // The limits apply to the value after the half was added; 2147483647.5 still truncates to the
  // largest int.
  if (rounded >= 2147483648.0) return std::numeric_limits<int>::max();
  if (rounded <= -2147483649.0) return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

int TruncToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

int RoundMul(unsigned count, double x) { return RoundToInt(static_cast<double>(count) * x); }
