#pragma once
// Sums and extremes over the lines or samples of a curve that hold a number: no value,
// NaN and the infinities are left out, so that one missing line never turns a total into
// a huge finite number. Over no defined value the result is no value.

// sqrt(sum of squares / divisor) over first..last (cut to 0..length-1).
double DefinedRootSumSquares(const double* values, int first, int last, int length, double divisor);
// sqrt(mean of squares) over first..last.
double DefinedRms(const double* values, int first, int last, int length);
// The largest absolute value over first..last.
double DefinedMaxAbs(const double* values, int first, int last, int length);
