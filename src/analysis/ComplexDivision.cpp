/*
 * Divides by whichever part of the divisor is larger in magnitude, which keeps the ratio r within
 * [-1, 1] and avoids squaring either part.
 */
#include "analysis/ComplexDivision.h"

#include <cmath>
#include <limits>

std::complex<double> DivideComplexScaled(const std::complex<double>& d, const std::complex<double>& t) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!std::isfinite(t.real()) || !std::isfinite(t.imag())) return {nan, nan};
  if (std::fabs(t.real()) > std::fabs(t.imag())) {
    const double r = t.imag() / t.real();
    const double den = t.real() + r * t.imag();
    if (den == 0.0 || !std::isfinite(den)) return {nan, nan};
    return {(d.real() + r * d.imag()) / den, (d.imag() - r * d.real()) / den};
  }
  const double r = t.real() / t.imag();
  const double den = t.imag() + r * t.real();
  // For t = 0 the ratio is 0 / 0, so den is NaN and is caught here.
  if (den == 0.0 || !std::isfinite(den)) return {nan, nan};
  return {(r * d.real() + d.imag()) / den, (r * d.imag() - d.real()) / den};
}
