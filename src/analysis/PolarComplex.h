#pragma once
// A complex value and its polar form with the angle in degrees.

#include <cmath>
#include <complex>

// hypot (real, imaginary): no overflow for large parts.
double ComplexAbs(const std::complex<double>& value);
// In [0, 360); NaN stays NaN.
double ComplexAngleDegrees(const std::complex<double>& value);
// Inline: the balancing solver's random searches make millions of unit phasors.
inline std::complex<double> ComplexFromPolar(double amplitude, double angleDegrees) {
  const double r = angleDegrees * 0.017453292519943295;
  return {amplitude * std::cos(r), amplitude * std::sin(r)};
}
// ComplexFromPolar of measured values: when the amplitude or the phase is no value
// (m7100::IsUndefined), both parts are the no-value marker.
std::complex<double> MakeComplexFromPolar(double amplitude, double phaseDegrees);
