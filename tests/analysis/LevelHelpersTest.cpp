/*
 * Checks small numeric helpers for phases, logarithms, RMS values, spectrum line ranges and order
 * statistics. Most expectations sit at the edges: signed zeros, empty arrays, NaN, zero line
 * spacing and indexes out of range. Results that cannot be formed are mostly expected as the
 * undefined value, which the tests keep distinct from NaN. The last test runs the array version of
 * the phase helper against the single-value one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/averaging/LevelHelpers.h"
#include "core/values/ValueFunctions.h"

namespace {

// Compared with EXPECT_EQ throughout, which works because this marker equals itself, unlike NaN.
const double kNone = m7100::UndefinedValue();

}  // namespace

TEST(LevelHelpers, PhaseDegreesWrapsIntoHalfOpenRange) {
  struct Case {
    double re;
    double im;
    double degrees;
  };
  // A negative zero imaginary part makes atan2 return -180 degrees, which lies outside the range
  // (-180, 180] and has to come out as +180.
  for (const Case& c : {Case{-1.0, 0.0, 180.0}, Case{-1.0, -0.0, 180.0}, Case{0.0, 0.0, 0.0}, Case{0.0, 1.0, 90.0},
                        Case{1.0, -1.0, -45.0}, Case{0.0, -2.0, -90.0}}) {
    EXPECT_DOUBLE_EQ(PhaseDegrees(c.re, c.im), c.degrees) << c.re << " " << c.im;
  }
}

TEST(LevelHelpers, Log10WithFloorLiftsNonPositiveArrays) {
  std::vector<double> a = {0.0, 10.0};
  Log10WithFloor(a.data(), 2);
  EXPECT_NEAR(a[0], -6.0, 1e-12);
  EXPECT_DOUBLE_EQ(a[1], std::log10(10.000001));
  // The whole array is shifted until its minimum is 1e-6: here by 1.000001, so -1 becomes 1e-6 and
  // 9 becomes 10.000001. An array that is already positive is not shifted.
  std::vector<double> b = {-1.0, 9.0};
  Log10WithFloor(b.data(), 2);
  EXPECT_NEAR(b[0], -6.0, 1e-9);
  EXPECT_NEAR(b[1], std::log10(10.000001), 1e-12);
  std::vector<double> positive = {100.0, 0.01};
  Log10WithFloor(positive.data(), 2);
  EXPECT_EQ(positive, (std::vector<double>{2.0, -2.0}));
  // The NaN must not hide the minimum 0 of the other element, which is still lifted to 1e-6.
  std::vector<double> withNaN = {NAN, 0.0};
  Log10WithFloor(withNaN.data(), 2);
  EXPECT_EQ(withNaN[0], kNone);
  EXPECT_NEAR(withNaN[1], -6.0, 1e-12);
  Log10WithFloor(nullptr, 3);  // nothing to do
}

TEST(LevelHelpers, SumsAndRms) {
  const std::vector<double> v = {1.0, -2.0, 2.0};
  EXPECT_EQ(Square(-3.0), 9.0);
  EXPECT_EQ(SumOfSquares(v.data(), 3), 9.0);
  EXPECT_DOUBLE_EQ(RmsOf(v.data(), 3), std::sqrt(3.0));
  EXPECT_EQ(RmsFromSumOfSquares(8.0, 2), 2.0);
  EXPECT_EQ(RmsFromSumOfSquares(-1e-20, 4), 0.0);  // rounding below zero, not NaN
  EXPECT_EQ(RmsOf(v.data(), 0), kNone);
  EXPECT_EQ(RmsFromSumOfSquares(1.0, -1), kNone);
}

TEST(LevelHelpers, SumInLineRangeClampsAndWritesBack) {
  const std::vector<double> spectrum = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
  int first = -5;
  int last = 1000;
  // The lines are squared before adding: nine ones and one 2 give 9 + 4 = 13.
  EXPECT_EQ(SumInLineRange(spectrum.data(), 10, first, last), 13.0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);
  first = 9;
  last = 3;
  EXPECT_EQ(SumInLineRange(spectrum.data(), 10, first, last), 4.0);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(SumInLineRange(spectrum.data(), 0, first, last), 0.0);
}

TEST(LevelHelpers, LineArithmetic) {
  EXPECT_EQ(LineIndexOf(12.5, 10.0, 1.0), 3);  // 2.5 rounds away from zero
  EXPECT_EQ(LineIndexOf(7.5, 10.0, 1.0), -3);
  EXPECT_EQ(LineIndexOf(10.0, 10.0, 0.0), 0);
  // A zero spacing makes the quotient infinite, and the result is held at the largest int.
  EXPECT_EQ(LineIndexOf(11.0, 10.0, 0.0), 2147483647);
  EXPECT_EQ(LinesForWidth(2.0, 3, 10.0), 6);  // trunc(5.5) + 1
  // The second argument is a lower bound: the width alone would give 6 lines, so 8 wins.
  EXPECT_EQ(LinesForWidth(2.0, 8, 10.0), 8);
  EXPECT_EQ(LinesForWidth(0.0, 4, 0.0), 4);
  // 4194304 is 2^22, the raw value that maps to the full scale factor.
  EXPECT_EQ(RawToScaled(4194304, 10.0), 10.0);
  EXPECT_EQ(RawToScaled(-2097152, 10.0), -5.0);
}

TEST(LevelHelpers, NthSmallest) {
  const std::vector<double> v = {5.0, NAN, 1.0, 3.0};
  EXPECT_EQ(NthSmallestOf(v.data(), 4, 0), 1.0);
  EXPECT_EQ(NthSmallestOf(v.data(), 4, 2), 5.0);
  // NaN sorts behind the numbers, so the order is 1, 3, 5, NaN. Index 3 is valid and returns that
  // NaN, while indexes 4 and -1 give the undefined value.
  EXPECT_TRUE(std::isnan(NthSmallestOf(v.data(), 4, 3)));
  EXPECT_EQ(NthSmallestOf(v.data(), 4, 4), kNone);
  EXPECT_EQ(NthSmallestOf(v.data(), 4, -1), kNone);
  EXPECT_EQ(v[0], 5.0);  // the input is not sorted
}

TEST(LevelHelpers, PhasesOfManyValuesAgreeWithTheLibrary) {
  std::vector<double> z = {-1.0, 0.0, -1.0, -0.0, 0.0, 0.0, 0.0, 1.0, 0.0, -2.0, 1.0, -1.0, -3.0, 1e-300, 1e-300, -5.0};
  std::mt19937 random(2);
  std::normal_distribution<double> normal;
  // Values alternate between real and imaginary parts. Scaling every third one by 1e-6 makes
  // sometimes one part tiny and sometimes the other, which puts angles close to both axes.
  for (int i = 0; i < 20000; ++i) z.push_back(normal(random) * (i % 3 == 0 ? 1e-6 : 1.0));
  const int n = static_cast<int>(z.size() / 2);
  std::vector<double> out(static_cast<std::size_t>(n));
  PhasesDegrees(z.data(), out.data(), n);
  for (int i = 0; i < n; ++i) {
    ASSERT_NEAR(out[i], PhaseDegrees(z[2 * i], z[2 * i + 1]), 1e-12) << z[2 * i] << " " << z[2 * i + 1];
    ASSERT_GT(out[i], -180.0);
    ASSERT_LE(out[i], 180.0);
  }
  EXPECT_EQ(out[0], 180.0);
  EXPECT_EQ(out[1], 180.0);
  EXPECT_EQ(out[2], 0.0);
}
