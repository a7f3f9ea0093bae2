#pragma once
// Small value functions of the measurement model: the no-value marker and its tests, the
// double comparison of record comparisons, amplitude factors between detection types,
// integer and angle tests, and a value with a fallback.

namespace m7100 {

// The largest finite double marks a value that was not measured; the largest finite
// float counts as no value too (values stored as floats). A NaN is neither defined nor
// undefined.
double UndefinedValue();
void SetUndefined(double& x);
bool IsUndefined(double x);
bool IsDefined(double x);
bool IsPositiveValue(double x);

// Degrees from -360 to 360.
bool IsValidAngle(float x);

}  // namespace m7100

// NaN equals NaN (and only NaN); otherwise ==, so 0 equals -0.
bool EqualOrBothNaN(double a, double b);

// The smallest and the largest of count (at least 1) doubles, starting from the first;
// a NaN is passed over unless it is the first.
void MinMaxOfArray(const double* values, int count, double& minimum, double& maximum);

// At most one bit set: true for 0.
bool IsPowerOfTwo(int n);
// 1, 2 or 3.
bool IsSmallNonZero(int n);

// Detection type codes of the amplitude factors.
inline constexpr int kDetectionRms = 0;
inline constexpr int kDetectionPeak = 6;
inline constexpr int kDetectionPeakToPeak = 7;

// The factor turning an amplitude of one detection type into another; 1 when either
// code is not one of the three.
double DetectionTypeFactor(int from, int to);

struct DefaultedValue {
  double value = 0.0;
  double fallback = 0.0;

  // x, or the fallback when x is 0.
  void Set(double x) { value = x == 0.0 ? fallback : x; }
};
