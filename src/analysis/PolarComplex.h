#pragma once
// A complex value and its polar form with the angle in degrees.

#include <complex>

// hypot (real, imaginary): no overflow for large parts.
double ComplexAbs(const std::complex<double>& value);
// In [0, 360); NaN stays NaN.
double ComplexAngleDegrees(const std::complex<double>& value);
std::complex<double> ComplexFromPolar(double amplitude, double angleDegrees);
// ComplexFromPolar of measured values: when the amplitude or the phase is no value
// (m7100::IsUndefined), both parts are the no-value marker.
std::complex<double> MakeComplexFromPolar(double amplitude, double phaseDegrees);
