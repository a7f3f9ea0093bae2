/*
 * Turns the readings p and q of two probes at angles a and b into x and y by solving p = -(x sin a
 * + y cos a) and q = -(x sin b + y cos b). SetAngles or SetSpectrumAngles prepares single points,
 * Init whole arrays too. sinDifference_, the sine of a - b, is the divisor and also the validity
 * flag: parallel probes or refused angles leave it at or near 0, and then no point is converted.
 */
#include "engine/OrbitConverter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// Far below any mounting tolerance, far above the rounding of sin(pi).
constexpr double kParallelSine = 1e-9;
// Probes 45 degrees apart give a sine of 0.71 and pass; 20 degrees give 0.34 and are refused for a
// spectrum.
constexpr double kLeastSpectrumSine = 0.5;
}  // namespace

bool ProbeOrientation(double a, double b) {
  if (m7100::IsUndefined(a) || m7100::IsUndefined(b)) {
    return false;
  }
  // The difference is wrapped again because it can cross the seam at 180: a = 170 and b = -170
  // give -340, which wraps to 20, so the result is true.
  return WrapAngle180(WrapAngle180(b) - WrapAngle180(a)) > 0.0;
}

bool OrbitConverter::SetSpectrumAngles(double a, double b) {
  if (!m7100::IsValidAngle(static_cast<float>(a)) || !m7100::IsValidAngle(static_cast<float>(b))) {
    Reset();
    sinDifference_ = 0.0;
    return false;
  }
  if (!SetAngles(a, b) || !IsApartBy(kLeastSpectrumSine)) {
    // SetAngles may have stored a sine that is usable for single points; zero makes CanConvert
    // refuse these angles as well.
    sinDifference_ = 0.0;
    return false;
  }
  return true;
}

bool OrbitConverter::ConvertSample(double p, double q, double& x, double& y) const {
  if (!CanConvert() || m7100::IsUndefined(p) || m7100::IsUndefined(q)) {
    return false;
  }
  ConvertPoint(p, q, x, y);
  return true;
}

bool OrbitConverter::CanConvert() const { return std::fabs(sinDifference_) > kParallelSine; }

bool OrbitConverter::SetAngles(double a, double b) {
  Reset();
  const double ra = a * kRadiansPerDegree;
  const double rb = b * kRadiansPerDegree;
  sinA_ = std::sin(ra);
  cosA_ = std::cos(ra);
  sinB_ = std::sin(rb);
  cosB_ = std::cos(rb);
  sinDifference_ = std::sin(ra - rb);
  return CanConvert();
}

bool OrbitConverter::Init(const double* first, const double* second, std::uint32_t n, double a, double b) {
  Reset();
  if (first == nullptr || second == nullptr || !SetAngles(a, b)) {
    return false;
  }
  work_.reset(new (std::nothrow) double[std::max<std::uint32_t>(n, 1)]);
  if (work_ == nullptr) {
    return false;
  }
  // The input arrays are borrowed, not copied, and must live until the last ConvertArrays.
  // SetAngles drops them through Reset, so after a change of angles Init has to run again.
  first_ = first;
  second_ = second;
  count_ = n;
  return true;
}

bool OrbitConverter::IsApartBy(double sinDifference) const {
  return std::fabs(sinDifference_) >= sinDifference;
}

void OrbitConverter::ConvertPoint(double p, double q, double& x, double& y) const {
  if (!CanConvert()) {
    x = y = m7100::UndefinedValue();
    return;
  }
  // For a = 0 and b = 90 the divisor is -1, which gives x = -q and y = -p.
  x = (cosA_ * q - cosB_ * p) / sinDifference_;
  y = (sinB_ * p - sinA_ * q) / sinDifference_;
}

void OrbitConverter::ConvertArrays(double* x, double* y, std::uint32_t n) {
  if (x == nullptr || y == nullptr || n == 0) {
    return;
  }
  if (work_ == nullptr || !CanConvert()) {
    std::fill(x, x + n, m7100::UndefinedValue());
    std::fill(y, y + n, m7100::UndefinedValue());
    return;
  }
  const int length = static_cast<int>(std::min(n, count_));
  double* work = work_.get();
  // The formula of ConvertPoint, with work holding the second product. x is complete before both
  // inputs are read again for y, so x must not share memory with either input, nor y with the
  // second.
  ippsMulC_64f(second_, cosA_, x, length);
  ippsMulC_64f(first_, cosB_, work, length);
  ippsSub_64f_I(work, x, length);
  ippsDivC_64f_I(sinDifference_, x, length);
  ippsMulC_64f(first_, sinB_, y, length);
  ippsMulC_64f(second_, sinA_, work, length);
  ippsSub_64f_I(work, y, length);
  ippsDivC_64f_I(sinDifference_, y, length);
}

void OrbitConverter::Reset() {
  work_.reset();
  first_ = second_ = nullptr;
  count_ = 0;
}
