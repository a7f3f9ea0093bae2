/*
 * Exact-value tables pin down angle wrapping, the amplitude and phase change of an integration,
 * conversions to int held at its ends, and the growth of record lists. One thread runs through
 * them: the greatest double stands for "no value", so wrapping hands it back unchanged, a failed
 * integration writes it, and new list records are filled with it. Results are compared with
 * EXPECT_EQ, so even a last-bit difference fails. The tests share only constants and record types
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "core/values/AngleAmplitude.h"

namespace {

constexpr double kNone = 1.7976931348623157e308;
constexpr double kNoneFloat = 3.4028234663852886e38;

// The balancer's value records as the growth functions see them.
struct Pair {
  // Declaring this constructor removes the default one, so growing a vector of Pair needs an
  // explicit fill record. The status is not a parameter and starts at 0.
  Pair(double a, double b) : first(a), second(b) {}
  std::int32_t status = 0;
  double first;
  double second;
};

// A plain aggregate without initialisers: a value-initialised Triple would be all zeros, so the
// growth functions have to write the "no value" fields themselves.
struct Triple {
  std::int32_t status;
  double a;
  double b;
  double c;
};

}  // namespace

// The range is open at -180 and closed at 180, so -180 becomes 180. For example, 181 - 360 = -179
// and -900 + 3 * 360 = 180.
TEST(AngleAmplitude, WrapAngle180) {
  const struct {
    double angle;
    double wrapped;
  } cases[] = {
      {180.0, 180.0},   {-180.0, 180.0},  {540.0, 180.0},   {-190.0, 170.0}, {725.0, 5.0},
      {0.0, 0.0},       {-179.5, -179.5}, {360.0, 0.0},     {-540.0, 180.0}, {181.0, -179.0},
      {-900.0, 180.0},  {kNone, kNone},   {kNoneFloat, kNoneFloat},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapAngle180(c.angle), c.wrapped) << c.angle;
}

TEST(AngleAmplitude, WrapAngle360) {
  EXPECT_EQ(WrapAngle360(-90.0), 270.0);
  EXPECT_EQ(WrapAngle360(720.0), 0.0);
  EXPECT_EQ(WrapAngle360(359.5), 359.5);
  EXPECT_EQ(WrapAngle360(-720.5), 359.5);
  // Adding 360 to so small a negative angle rounds to exactly 360, which is outside the range [0,
  // 360) and has to come out as 0.
  EXPECT_EQ(WrapAngle360(-2e-15), 0.0);
  EXPECT_EQ(WrapAngle360(-1e-300), 0.0);
  const double undefined = m7100::UndefinedValue();
  EXPECT_TRUE(m7100::IsUndefined(WrapAngle360(undefined)));
}

TEST(AngleAmplitude, IntegrationPhaseShift) {
  const struct {
    int order;
    double withSense;
  } cases[] = {{-2, -180.0}, {-1, -90.0}, {0, 0.0}, {1, 90.0}, {2, 180.0}, {3, 0.0}, {-3, 0.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(IntegrationPhaseShift(c.order, true), c.withSense) << c.order;
    // The other sense flips the sign. For order 0 this expects -0.0, which compares equal to 0.0.
    EXPECT_EQ(IntegrationPhaseShift(c.order, false), c.order >= -2 && c.order <= 2 ? -c.withSense : 0.0)
        << c.order;
  }
}

// The amplitude is divided by omega to the power of the order, and the phase is shifted by 90
// degrees per order, then wrapped. Order 2 at omega 2 gives 10 / 4 = 2.5 and 30 + 180 = 210,
// wrapped to -150; a negative order multiplies instead.
TEST(AngleAmplitude, IntegrateAmplPhase) {
  const struct {
    double amplitude;
    double phase;
    double omega;
    int order;
    bool sense;
    // The return value. False does not mean untouched: order 3 still wraps 400 to 40, and a bad
    // omega overwrites both values.
    bool result;
    double amplitudeOut;
    double phaseOut;
  } cases[] = {
      {10.0, 30.0, 2.0, 1, true, true, 5.0, 120.0},
      {10.0, 30.0, 2.0, 1, false, true, 5.0, -60.0},
      {10.0, 30.0, 2.0, 2, true, true, 2.5, -150.0},
      {10.0, 170.0, 2.0, -2, true, true, 40.0, -10.0},
      {10.0, 170.0, 2.0, -1, false, true, 20.0, -100.0},
      {10.0, 30.0, 2.0, 0, true, true, 10.0, 30.0},  // order 0 changes nothing
      {10.0, 30.0, 0.0, 0, true, true, 10.0, 30.0},  // ...even at omega 0
      // Undefined amplitude or phase pass through.
      {kNone, 30.0, 2.0, 1, true, true, kNone, 120.0},
      {10.0, kNone, 2.0, 1, true, true, 5.0, kNone},
      // Orders beyond 2: only the phase is wrapped.
      {10.0, 400.0, 2.0, 3, true, false, 10.0, 40.0},
      // No usable angular frequency: both become no value.
      {10.0, 30.0, 0.0, 1, true, false, kNone, kNone},
      {10.0, 30.0, -1.0, 1, true, false, kNone, kNone},
      {10.0, 30.0, 2.2250738585072014e-308, 1, true, false, kNone, kNone},
      {10.0, 30.0, kNone, 1, true, false, kNone, kNone},
      {10.0, 30.0, std::nan(""), 1, true, false, kNone, kNone},
  };
  for (const auto& c : cases) {
    // Both values are changed in place, so each row works on copies.
    double amplitude = c.amplitude;
    double phase = c.phase;
    EXPECT_EQ(IntegrateAmplPhase(amplitude, phase, c.omega, c.order, c.sense), c.result)
        << c.order << " at " << c.omega;
    EXPECT_EQ(amplitude, c.amplitudeOut) << c.order << " at " << c.omega;
    EXPECT_EQ(phase, c.phaseOut) << c.order << " at " << c.omega;
  }
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
TEST(AngleAmplitude, Rounding) {
  const struct {
    double x;
    int rounded;
  } cases[] = {
      {2.5, 3},   {-2.5, -3}, {-2.4, -2}, {2.4, 2}, {0.49, 0}, {-0.5, -1}, {0.0, 0},
      // Beyond int: held at the ends instead of an undefined conversion.
      {kNone, INT_MAX}, {-1e12, INT_MIN}, {2147483646.6, INT_MAX}, {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.x), c.rounded) << c.x;
  EXPECT_EQ(RoundMul(3u, 0.5), 2);
  EXPECT_EQ(RoundMul(4u, -0.625), -3);
  // Read as a signed int, the count would be negative and so would the product.
  EXPECT_EQ(RoundMul(4000000000u, 0.25), 1000000000);  // the count is taken unsigned
}

TEST(AngleAmplitude, TruncationTowardZeroHeldAtTheEndsOfInt) {
  const double kNone = m7100::UndefinedValue();
  const struct {
    double x;
    int truncated;
  } cases[] = {
      {2.9, 2},          {-2.9, -2},        {0.5, 0},           {-0.5, 0},
      {2147483646.9, 2147483646},           {2147483647.5, INT_MAX},
      {-2147483648.0, INT_MIN},             {-2147483648.9, INT_MIN},
      {1e300, INT_MAX},  {-1e300, INT_MIN}, {kNone, INT_MAX},   {std::nan(""), 0},
      {HUGE_VAL, INT_MAX}, {-HUGE_VAL, INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncToInt(c.x), c.truncated) << c.x;
}

TEST(AngleAmplitude, ResizeRunListGrowsWithDefaults) {
  std::vector<Pair> list{Pair(1.0, 2.0), Pair(3.0, 4.0)};
  list[1].status = 7;
  // The second argument is the highest index that must exist, not a size: 4 makes five records,
  // and the old ones keep their contents.
  ResizeRunList(list, 4);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[1].status, 7);
  EXPECT_EQ(list[1].first, 3.0);
  for (std::size_t k = 2; k < 5; ++k) {
    EXPECT_EQ(list[k].status, 0);
    EXPECT_EQ(list[k].first, kNone);
    EXPECT_EQ(list[k].second, 0.0);
  }
  ResizeRunList(list, 1);
  ResizeRunList(list, -1);
  EXPECT_EQ(list.size(), 5u);
  // Index 5 is the first one outside a list of five, so exactly one record is added. Smaller or
  // negative indexes never shrink the list.
  ResizeRunList(list, 5);
  EXPECT_EQ(list.size(), 6u);
}

TEST(AngleAmplitude, ResizeTripleListsAndGrids) {
  std::vector<Triple> list;
  ResizeTripleList(list, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].status, 0);
  EXPECT_EQ(list[0].a, kNone);
  EXPECT_EQ(list[0].b, kNone);
  EXPECT_EQ(list[0].c, kNone);

  std::vector<std::vector<Triple>> grid(1, std::vector<Triple>(3, Triple{5, 1.0, 2.0, 3.0}));
  // The outer list grows to three rows, but only row 2 gets columns; the skipped row 1 stays
  // empty.
  ResizeTripleGrid(grid, 2, 1);
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0].size(), 3u);
  EXPECT_TRUE(grid[1].empty());
  ASSERT_EQ(grid[2].size(), 2u);
  EXPECT_EQ(grid[2][1].a, kNone);
  ResizeTripleGrid(grid, 0, 1);  // long enough in both directions
  EXPECT_EQ(grid[0].size(), 3u);
  EXPECT_EQ(grid[0][1].status, 5);
  ResizeTripleGrid(grid, 0, 4);
  EXPECT_EQ(grid[0].size(), 5u);
  EXPECT_EQ(grid[0][2].c, 3.0);
  EXPECT_EQ(grid[0][4].c, kNone);

  std::vector<std::vector<double>> lists(4, std::vector<double>{1.0});
  // Only the outer list is grown here, and added lists are empty.
  ResizeListOfLists(lists, 2);
  EXPECT_EQ(lists.size(), 4u);
  ResizeListOfLists(lists, 5);
  ASSERT_EQ(lists.size(), 6u);
  EXPECT_EQ(lists[3].size(), 1u);
  EXPECT_TRUE(lists[5].empty());
}
