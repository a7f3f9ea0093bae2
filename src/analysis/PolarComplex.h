#pragma once
// A complex value and its polar form with the angle in degrees.

#include <complex>

// hypot (real, imaginary): no overflow for large parts.
double ComplexAbs(const std::complex<double>& value);
// In [0, 360); NaN stays NaN.
double ComplexAngleDegrees(const std::complex<double>& value);
std::complex<double> ComplexFromPolar(double amplitude, double angleDegrees);
