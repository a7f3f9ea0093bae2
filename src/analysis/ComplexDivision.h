#pragma once
// Complex division scaled by the larger component of the divisor (Smith's method), so
// that parts near the ends of the double range neither overflow nor underflow where the
// quotient itself is representable.

#include <complex>

// d / t. An infinite or NaN part of t, or a scaled denominator that is 0 or not finite,
// gives (NaN, NaN).
std::complex<double> DivideComplexScaled(const std::complex<double>& d, const std::complex<double>& t);
