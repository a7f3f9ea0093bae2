/*
 * Pins the edge cases of small number helpers: the markers for a missing value, equality that
 * accepts NaN, integer and angle tests, conversion factors, a value with a fallback, and the range
 * of an array. Most checks use exact equality, because markers and factors must match to the last
 * bit. The tests are independent and share only the constants below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/values/ValueFunctions.h"

namespace {

constexpr double kNone = 1.7976931348623157e308;
// The largest float, widened to double. Widening is exact, so a marker that was stored as a float
// is still recognised.
constexpr double kNoneFloat = 3.4028234663852886e38;
const double kNaN = std::nan("");
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(ValueFunctions, NoValueMarker) {
  EXPECT_EQ(m7100::UndefinedValue(), kNone);
  double x = 1.0;
  m7100::SetUndefined(x);
  EXPECT_EQ(x, kNone);

  // IsDefined is not the opposite of IsUndefined: NaN is neither. Infinity counts as undefined,
  // but minus infinity as defined. Twice the float marker is an ordinary value, so that marker is
  // matched exactly and is not a threshold.
  const struct {
    double x;
    bool undefined;
    bool defined;
    bool positive;
  } cases[] = {
      {kNone, true, false, false},
      {kNoneFloat, true, false, false},
      {kNoneFloat * 2, false, true, true},  // finite, below the largest double
      {kInf, true, false, false},
      {-kInf, false, true, false},
      {kNaN, false, false, false},
      {-kNaN, false, false, false},
      // The neighbours of both markers are values.
      {std::nextafter(kNone, 0.0), false, true, true},
      {std::nextafter(kNoneFloat, 0.0), false, true, true},
      {std::nextafter(kNoneFloat, kInf), false, true, true},
      {-kNoneFloat, false, true, false},
      {0.0, false, true, false},
      {-0.0, false, true, false},
      {-kNone, false, true, false},
      {1e-300, false, true, true},
      {-5.0, false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m7100::IsUndefined(c.x), c.undefined) << c.x;
    EXPECT_EQ(m7100::IsDefined(c.x), c.defined) << c.x;
    EXPECT_EQ(m7100::IsPositiveValue(c.x), c.positive) << c.x;
  }
}

TEST(ValueFunctions, EqualOrBothNaN) {
  EXPECT_TRUE(EqualOrBothNaN(kNaN, kNaN));
  EXPECT_FALSE(EqualOrBothNaN(kNaN, 1.0));
  EXPECT_FALSE(EqualOrBothNaN(1.0, kNaN));
  // Zeros of either sign are equal. The last check uses the next double above 1.0, so no tolerance
  // is allowed.
  EXPECT_TRUE(EqualOrBothNaN(0.0, -0.0));
  EXPECT_TRUE(EqualOrBothNaN(kNone, kNone));
  EXPECT_FALSE(EqualOrBothNaN(1.0, 1.0000000000000002));
}

TEST(ValueFunctions, IntegerAndAngleTests) {
  // Zero and INT32_MIN count as powers of two, in line with a test for at most one set bit. Of the
  // numbers listed, only 1, 2 and 3 are small and non-zero.
  const struct {
    int n;
    bool powerOfTwo;
    bool smallNonZero;
  } cases[] = {
      {0, true, false},  {1, true, true},   {2, true, true},   {3, false, true},    {4, true, false},
      {6, false, false}, {1024, true, false}, {-1, false, false}, {INT32_MIN, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPowerOfTwo(c.n), c.powerOfTwo) << c.n;
    EXPECT_EQ(IsSmallNonZero(c.n), c.smallNonZero) << c.n;
  }

  // Both ends, -360 and 360, are valid; the float marker and NaN are not.
  const struct {
    float angle;
    bool valid;
  } angles[] = {{-360.0f, true}, {360.0f, true}, {0.0f, true}, {360.5f, false}, {-361.0f, false},
                {3.4028234663852886e38f, false}, {std::nanf(""), false}};
  for (const auto& c : angles) EXPECT_EQ(m7100::IsValidAngle(c.angle), c.valid) << c.angle;
}

TEST(ValueFunctions, DetectionTypeFactor) {
  // The factors chain: 0 to 6 is the square root of 2, 6 to 7 is 2, and 0 to 7 is their product,
  // 2.828. Pairs with a type other than 0, 6 or 7 give 1.0.
  const struct {
    int from;
    int to;
    double factor;
  } cases[] = {
      {0, 0, 1.0},
      {0, 6, 1.4142135623730951},
      {0, 7, 2.8284271247461903},
      {6, 0, 0.7071067811865475},
      {6, 6, 1.0},
      {6, 7, 2.0},
      {7, 0, 0.35355339059327373},
      {7, 6, 0.5},
      {7, 7, 1.0},
      {1, 6, 1.0},
      {6, 3, 1.0},
      {-1, 7, 1.0},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectionTypeFactor(c.from, c.to), c.factor) << c.from << "->" << c.to;
  // There and back multiplies to 1 only within rounding, hence the tolerance.
  EXPECT_NEAR(DetectionTypeFactor(0, 6) * DetectionTypeFactor(6, 0), 1.0, 1e-15);
  EXPECT_NEAR(DetectionTypeFactor(0, 7) * DetectionTypeFactor(7, 0), 1.0, 1e-15);
}

TEST(ValueFunctions, DefaultedValueTakesTheFallbackForZero) {
  DefaultedValue v{1.0, 42.0};
  v.Set(0.0);
  EXPECT_EQ(v.value, 42.0);
  // Negative zero compares equal to zero and takes the fallback too, while NaN compares unequal
  // and is stored.
  v.Set(-0.0);
  EXPECT_EQ(v.value, 42.0);
  v.Set(3.5);
  EXPECT_EQ(v.value, 3.5);
  v.Set(kNaN);
  EXPECT_TRUE(std::isnan(v.value));
}

TEST(MinMaxOfArray, FindsBothEndsStartingFromTheFirst) {
  struct Case {
    std::vector<double> values;
    double minimum, maximum;
  };
  // The one-element and all-negative arrays would fail if the search started from 0 instead of the
  // first element. The NaN in the last array changes neither end.
  const Case cases[] = {
      {{3.0}, 3.0, 3.0},
      {{2.0, -1.0, 5.0, 0.0}, -1.0, 5.0},
      {{-0.5, -7.0, -2.0}, -7.0, -0.5},
      {{1.0, std::nan(""), 4.0}, 1.0, 4.0},
  };
  for (const Case& c : cases) {
    double lo = 0, hi = 0;
    MinMaxOfArray(c.values.data(), static_cast<int>(c.values.size()), lo, hi);
    EXPECT_EQ(lo, c.minimum);
    EXPECT_EQ(hi, c.maximum);
  }
}
