#pragma once
// Small value functions of the measurement model: the no-value marker and its tests, the
// double comparison of record comparisons, amplitude factors between detection types,
// integer and angle tests, and a value with a fallback.

#include <bit>
#include <cstdint>
#include <limits>

namespace m7100 {

// The largest finite double marks a value that was not measured; the largest finite
// float counts as no value too (values stored as floats). A NaN is neither defined nor
// undefined.
inline double UndefinedValue() { return std::numeric_limits<double>::max(); }
void SetUndefined(double& x);
// Tested per line of long spectra: inline, and on the bit patterns (the largest double, +infinity, the
// largest float) rather than by comparisons, so that it holds no floating-point operation and inlines into
// the vectorised loops, which are compiled with other floating-point options.
inline bool IsUndefined(double x) {
  constexpr std::uint64_t kLargestDouble = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::max());
  constexpr std::uint64_t kInfinity = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity());
  constexpr std::uint64_t kLargestFloat =
      std::bit_cast<std::uint64_t>(static_cast<double>(std::numeric_limits<float>::max()));
  const auto bits = std::bit_cast<std::uint64_t>(x);
  return (bits == kLargestDouble) | (bits == kInfinity) | (bits == kLargestFloat);
}
// Inline: the range of every published record tests each of its values.
inline bool IsDefined(double x) {
  return x < std::numeric_limits<double>::max() && x != static_cast<double>(std::numeric_limits<float>::max());
}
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
