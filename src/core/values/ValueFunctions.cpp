/*
 * Tests single measurement values, finds the extremes of an array and looks up amplitude factors.
 * The factor lookup maps both type codes to table indices through DetectionIndex, with -1 standing
 * for an unknown code.
 */
#include "core/values/ValueFunctions.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kLargestDouble = std::numeric_limits<double>::max();

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kTwoSqrt2 = 2.8284271247461903;
constexpr double kInvSqrt2 = 0.7071067811865475;
constexpr double kInvTwoSqrt2 = 0.35355339059327373;

// Row and column: RMS, peak, peak-to-peak.
constexpr double kDetectionFactors[3][3] = {
    {1.0, kSqrt2, kTwoSqrt2},
    {kInvSqrt2, 1.0, 2.0},
    {kInvTwoSqrt2, 0.5, 1.0},
};

int DetectionIndex(int code) {
  switch (code) {
    case kDetectionRms: return 0;
    case kDetectionPeak: return 1;
    case kDetectionPeakToPeak: return 2;
    default: return -1;
  }
}

}  // namespace

namespace m7100 {

void SetUndefined(double& x) { x = kLargestDouble; }

// Infinity and NaN also fail, since IsDefined requires x to be below the largest double.
bool IsPositiveValue(double x) { return IsDefined(x) && x > 0.0; }

bool IsValidAngle(float x) { return x >= -360.0f && x <= 360.0f; }

}  // namespace m7100

bool EqualOrBothNaN(double a, double b) {
  // Needed because == is false for two NaNs.
  if (std::isnan(a)) return std::isnan(b);
  return a == b;
}

bool IsPowerOfTwo(int n) {
  // Unsigned arithmetic lets 0 - 1 wrap and the lowest int count as a single bit, so both answer
  // true.
  const unsigned bits = static_cast<unsigned>(n);
  return (bits & (bits - 1u)) == 0;
}

bool IsSmallNonZero(int n) { return n >= 1 && n <= 3; }

double DetectionTypeFactor(int from, int to) {
  const int row = DetectionIndex(from);
  const int column = DetectionIndex(to);
  if (row < 0 || column < 0) return 1.0;
  // The row is the source type: peak to RMS reads row 1, column 0, about 0.707.
  return kDetectionFactors[row][column];
}

void MinMaxOfArray(const double* values, int count, double& minimum, double& maximum) {
  minimum = maximum = values[0];
  for (int i = 1; i < count; ++i) {
    if (values[i] < minimum) minimum = values[i];
    if (values[i] > maximum) maximum = values[i];
  }
}
