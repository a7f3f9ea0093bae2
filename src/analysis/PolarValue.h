#pragma once
// Complex vectors from measured polar values, where an amplitude or a phase may be the
// no-value marker.

#include <complex>

// (amplitude * cos, amplitude * sin) of the phase in degrees; when either input is no
// value (m7100::IsUndefined) both parts are the no-value marker.
std::complex<double> MakeComplexFromPolar(double amplitude, double phaseDegrees);
