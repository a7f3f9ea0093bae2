#pragma once
// Scalar and array helpers of the level, spectrum and block processing: phase in
// degrees, logarithm with a floor, squares, sums of squares and RMS values, line indices
// of spectra, the n-th smallest value and the scaling of raw board values. A value that
// cannot be computed is the no-value marker.

// atan2(im, re) in degrees, wrapped into (-180, 180]; the no-value marker passes through.
double PhaseDegrees(double re, double im);
// The same for n complex values {re, im} at once, without the library's atan2 (a rational
// approximation within 1e-15 rad that the compiler can vectorise); for the per-line phases
// of long spectra.
void PhasesDegrees(const double* interleaved, double* out, int n);
// The same from split real and imaginary parts.
void PhasesDegrees(const double* re, const double* im, double* out, int n);
// Each value becomes its base-10 logarithm; when the least value is not positive the
// array is first lifted so that it becomes 0.000001. NaNs become the no-value marker.
void Log10WithFloor(double* values, int n);
double Square(double x);
double SumOfSquares(const double* values, int n);
// No value for n <= 0.
double RmsOf(const double* values, int n);
// A negative sum (rounding) counts as 0; no value for n <= 0.
double RmsFromSumOfSquares(double sum, int n);
// Sum of squares over first..last after clamping both into the spectrum (written back);
// 0 for an empty spectrum.
double SumInLineRange(const double* spectrum, int lineCount, int& first, int& last);
// round((frequency - start) / spacing), halves away from zero; 0 when the quotient is no
// number (a zero spacing with a zero distance), the int limits beyond them.
int LineIndexOf(double frequency, double startFrequency, double lineSpacing);
int LinesForWidth(double lineSpacing, int leastCount, double width);
// The value at index after sorting a copy ascending; no value when index is outside.
double NthSmallestOf(const double* values, int n, int index);
// raw * range / 2^22.
double RawToScaled(int raw, double range);
