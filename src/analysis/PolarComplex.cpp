/*
 * Converts between complex values and polar form, testing measured inputs for the no-value marker
 * before any arithmetic.
 */
#include "analysis/PolarComplex.h"

#include <cmath>

#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"

double ComplexAbs(const std::complex<double>& value) { return std::hypot(value.real(), value.imag()); }

double ComplexAngleDegrees(const std::complex<double>& value) {
  // atan2 covers -180 to 180 degrees: -i gives -90, which wraps to 270.
  return WrapAngle360(std::atan2(value.imag(), value.real()) * 57.29577951308232);
}

std::complex<double> MakeComplexFromPolar(double amplitude, double phaseDegrees) {
  if (m7100::IsUndefined(amplitude) || m7100::IsUndefined(phaseDegrees))
    return {m7100::UndefinedValue(), m7100::UndefinedValue()};
  return ComplexFromPolar(amplitude, phaseDegrees);
}
