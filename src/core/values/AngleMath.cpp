/*
 * Holds the arithmetic for angles in degrees, for screen points and for small integer and flag
 * tasks. The double normalisers test for the DBL_MAX marker before fmod, which would otherwise
 * turn it into an ordinary angle. AngleDistance builds on NormalizeAngle180, and PolarToPoint on
 * TruncTowardZero, which keeps the conversion to int defined for huge values and NaN.
 */
#include "core/values/AngleMath.h"

#include <cfloat>
#include <cmath>

namespace {
// The instrument's own constants, kept so that angles round as they always have.
constexpr double kDegToRad = 0.017453292516666667;
constexpr double kRadToDeg = 57.29577952383886;
constexpr double kPiF = 3.14159265358979323846;

int TruncTowardZero(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
}  // namespace

void PolarToCartesian(const double& r, const double& angle, double& x, double& y) {
  const double a = angle * kDegToRad;
  x = r * std::cos(a);
  y = r * std::sin(a);
}

void CartesianToPolar(const double& x, const double& y, double& r, double& angle) {
  r = std::sqrt(x * x + y * y);
  angle = std::atan2(y, x) * kRadToDeg;
}

double NormalizeAngle180(double angle) {
  if (angle >= DBL_MAX) return DBL_MAX;
  if (angle > -180.0 && angle <= 180.0) return angle;
  double a = std::fmod(angle, 360.0);
  if (a > 180.0) a -= 360.0;
  // The lower end is open, so a remainder of exactly -180 becomes 180.
  if (a <= -180.0) a += 360.0;
  return a;
}

double NormalizeAngle0To360(double angle) {
  if (angle >= DBL_MAX) return DBL_MAX;
  if (angle >= 0.0 && angle < 360.0) return angle;
  double a = std::fmod(angle, 360.0);
  if (a >= 360.0) a -= 360.0;
  if (a < 0.0) a += 360.0;
  // A tiny negative remainder plus 360 rounds to 360 itself.
  if (a >= 360.0) a = 0.0;
  return a;
}

double AngleDistance(double a, double b) {
  const double na = NormalizeAngle180(a);
  const double nb = NormalizeAngle180(b);
  const double d = std::fabs(na - nb);
  // Going the other way round is shorter once the gap passes 180: 170 and -170 differ by 340, so
  // the result is 20.
  return d > 180.0 ? 360.0 - d : d;
}

void LinearCoefficients(double x1, double x2, double y1, double y2, double& slope, double& offset) {
  // For (1, 3) and (3, 7) the slope is 2 and the offset 3 - 2 * 1 = 1.
  slope = (y2 - y1) / (x2 - x1);
  offset = y1 - slope * x1;
}

double ClampValue(double x, double low, double high) {
  // Tested before the limits; otherwise a missing value would be cut to high and look like a real
  // one.
  if (x >= DBL_MAX) return DBL_MAX;
  if (x < low) return low;
  if (x > high) return high;
  return x;
}

int DigitCount(int n) {
  if (n <= 0) return 1;
  // The logarithm's whole part is one less than the digit count: 250 gives 2.39, hence 3.
  return static_cast<int>(std::log10(static_cast<double>(n))) + 1;
}

bool HasAnyBit(int a, int b) { return (a & b) != 0; }

void SetFlagIf(bool cond, int& flags, int bits) {
  if (cond) flags |= bits;
}

POINT PolarToPoint(double radius, double angle) {
  const double a = angle * kPiF / 180.0;
  POINT p;
  p.x = TruncTowardZero(std::cos(a) * radius);
  // Screen y grows downward, so the sine is negated to make positive angles point up.
  p.y = TruncTowardZero(-std::sin(a) * radius);
  return p;
}

float AngleBetweenPoints(const POINT& a, const POINT& b) {
  // The y difference is taken the other way round from x to undo the downward screen axis: a
  // straight above b gives 90.
  return static_cast<float>(std::atan2(static_cast<double>(b.y - a.y), static_cast<double>(a.x - b.x)) * 57.29578);
}

int RotationDirection(double from, double to) {
  const double d = std::fmod(to, 360.0) - std::fmod(from, 360.0);
  // The difference may cross the 0/360 seam: from 350 to 10 it is -340, which the last line reads
  // as a forward turn (+1).
  if (d > 0) return d < 180.0 ? 1 : -1;
  return d <= -180.0 ? 1 : -1;
}

bool IsNoValueFloat(double x) { return x >= static_cast<double>(FLT_MAX); }

float NormalizeAngleF(float angle) {
  if (IsNoValueFloat(angle) || (angle >= 0.0f && angle < 360.0f)) return angle;
  float r = static_cast<float>(std::fmod(static_cast<double>(angle), 360.0));
  if (r >= 360.0f) r -= 360.0f;
  if (r < 0.0f) r += 360.0f;
  // In float, a tiny negative remainder plus 360 rounds to 360, which is outside the range.
  if (r >= 360.0f) r = 0.0f;
  return r;
}

double FmodAngle360(double angle) { return std::fmod(angle, 360.0); }

double FmodFloat(float value, double modulus) { return std::fmod(static_cast<double>(value), modulus); }
