/*
 * Tests for the no-value marker before the trigonometry, since multiplying would alter it; 2 at 90
 * degrees gives about (0, 2).
 */
#include "analysis/PolarValue.h"

#include <cmath>

#include "core/values/ValueFunctions.h"

std::complex<double> MakeComplexFromPolar(double amplitude, double phaseDegrees) {
  if (m7100::IsUndefined(amplitude) || m7100::IsUndefined(phaseDegrees)) {
    return {m7100::UndefinedValue(), m7100::UndefinedValue()};
  }
  const double r = phaseDegrees * 0.017453292519943295;
  return {amplitude * std::cos(r), amplitude * std::sin(r)};
}
