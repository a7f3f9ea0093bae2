/*
 * Checks the rounding helpers that choose axis limits, tick steps and label texts, mainly through
 * tables of inputs and expected results. Many of the functions change their argument in place, so
 * the loops copy the table values into local variables first. Results that are scaled by powers of
 * ten are compared with a small tolerance, others exactly. Zero, negative, infinite and NaN inputs
 * have rows or checks of their own, because a power of ten cannot be taken from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text/NiceNumbers.h"
#include "platform/base/WinTime.h"

namespace {

TEST(RoundToRenardSeries, NearestMemberOfTheChosenSeries) {
  // More bands choose a finer series: 1.18 becomes 1.25 with 3 bands, 1.12 with 6 and 1.18 with
  // 12. The power of ten is split off first, so 118 and 0.0118 round like 1.18, and 9.9 may move
  // up into the next decade.
  const struct {
    double x;
    int bands;
    double expected;
  } cases[] = {
      {1.0, 3, 1.0},      {1.07, 3, 1.0},    {1.18, 3, 1.25},    {9.9, 3, 10.0},   {9.9, 24, 10.0},
      {1.125, 3, 1.25},   // a tie goes up
      {1.18, 6, 1.12},    {1.18, 12, 1.18},  {1.18, 24, 1.18},   {1.21, 24, 1.22},  {7.0, 1, 6.3},
      {7.0, 6, 7.1},      {118.0, 3, 125.0}, {0.0118, 3, 0.0125}, {1000.0, 3, 1000.0}, {5.0, 12, 5.0},
      // More bands than R80 has steps fall back to R80.
      {1.04, 48, 1.03},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(RoundToRenardSeries(c.x, c.bands), c.expected, c.expected * 1e-12) << c.x << " " << c.bands;
  }
}

TEST(RoundToRenardSeries, ValuesWithoutAPowerOfTenComeBackUnchanged) {
  EXPECT_EQ(RoundToRenardSeries(0.0, 3), 0.0);
  EXPECT_EQ(RoundToRenardSeries(-5.0, 3), -5.0);
  EXPECT_TRUE(std::isnan(RoundToRenardSeries(std::numeric_limits<double>::quiet_NaN(), 3)));
  EXPECT_EQ(RoundToRenardSeries(std::numeric_limits<double>::infinity(), 3), std::numeric_limits<double>::infinity());
}


constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NiceNumbers, CeilAndFloorToTheNiceMantissas) {
  // Negative values round by direction, not by size: the ceiling of -3.3 is -3 and its floor -4. A
  // value that is nice already, such as 1 or 10, stays in both directions.
  const struct {
    double x, ceil, floor;
  } cases[] = {
      {7.92, 8.0, 6.0},  {8.1, 10.0, 8.0},  {-3.3, -3.0, -4.0}, {3.3, 4.0, 3.0},   {0.0, 0.0, 0.0},
      {1.0, 1.0, 1.0},   {10.0, 10.0, 10.0}, {0.0012, 0.0015, 0.001}, {2.4e7, 2.5e7, 2e7}, {-0.07, -0.06, -0.08},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(CeilToNiceNumber(c.x), c.ceil, std::fabs(c.ceil) * 1e-12) << c.x;
    EXPECT_NEAR(FloorToNiceNumber(c.x), c.floor, std::fabs(c.floor) * 1e-12) << c.x;
  }
  EXPECT_EQ(CeilToNiceNumber(-3.3), -FloorToNiceNumber(3.3));
  // An own table of mantissas.
  const double table[] = {1.0, 3.0, 10.0};
  // 45 is 4.5 times ten; 4.5 lies between the entries 3 and 10, which gives 30 below and 100
  // above.
  EXPECT_DOUBLE_EQ(CeilToNiceNumber(45.0, table, 3), 100.0);
  EXPECT_DOUBLE_EQ(FloorToNiceNumber(45.0, table, 3), 30.0);
  // Values without a power of ten come back as they are.
  EXPECT_EQ(CeilToNiceNumber(kInf), kInf);
  EXPECT_EQ(FloorToNiceNumber(-kInf), -kInf);
  EXPECT_TRUE(std::isnan(CeilToNiceNumber(kNaN)));
}

TEST(NiceNumbers, RangesAndTops) {
  // Some room is added before rounding: 7.5 goes to 10 although 8 is nice, and 2 goes down to 1.5
  // although it is nice itself. An end at 0 stays there, and the empty range 0..0 becomes 0..1.
  const struct {
    double lo, hi, wideLo, wideHi;
  } widen[] = {{0, 0, 0, 1}, {2, 9, 1.5, 10}, {0, 7.2, 0, 8}, {-7.5, 7.5, -10, 10}, {-0.3, -0.2, -0.4, -0.15}};
  for (const auto& c : widen) {
    double lo = c.lo, hi = c.hi;
    WidenToNiceRange(lo, hi);
    EXPECT_NEAR(lo, c.wideLo, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_NEAR(hi, c.wideHi, 1e-12) << c.lo << ".." << c.hi;
  }
  // The span sets the step, and a value that lies on a step moves on to the next: with span 10, 20
  // becomes 25 and -10 becomes -5.
  const struct {
    double x;
    int span;
    double expected;
  } steps[] = {{-6.02, 60, 0}, {7, 0, 8}, {20, 10, 25}, {-10, 10, -5}, {0, 40, 20}, {-45.5, 200, -40}, {3, 3, 4}};
  for (const auto& c : steps) {
    double x = c.x;
    RoundUpToStep(x, c.span);
    EXPECT_EQ(x, c.expected) << c.x << " span " << c.span;
  }
  double notFinite = kInf;
  RoundUpToStep(notFinite, 60);
  EXPECT_EQ(notFinite, kInf);

  // 1.5 and 10 move on to 2 and 15, leaving room above the value, though 0.04 stays. Zero,
  // negative and non-finite values give 1.
  const struct {
    double x, expected;
  } tops[] = {{1.2, 1.5}, {1.5, 2}, {7.3, 8}, {10, 15}, {23, 30}, {0.04, 0.04}, {0, 1}, {-3, 1}, {kInf, 1}, {kNaN, 1}};
  for (const auto& c : tops) {
    double x = c.x;
    RoundUpToNiceTop(x);
    EXPECT_NEAR(x, c.expected, 1e-12) << c.x;
  }

  // A reversed or empty range becomes 0..1, and a negative lower end is raised to 0. The narrow
  // range 10..10.5 is widened at both ends by 0.525, 5 % of 10.5, to 9.475 and 11.025.
  const struct {
    double lo, hi, fitLo, fitHi;
  } fits[] = {{5, 2, 0, 1}, {0, 0, 0, 1}, {10, 10.5, 9.475, 11.025}, {-2, 8, 0, 8}, {0.01, 0.02, 0.01, 0.02}};
  for (const auto& c : fits) {
    double lo = c.lo, hi = c.hi;
    FitPositiveRange(lo, hi);
    EXPECT_NEAR(lo, c.fitLo, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_NEAR(hi, c.fitHi, 1e-12) << c.lo << ".." << c.hi;
  }
}

TEST(NiceNumbers, BandLabelIntervals) {
  // The result lies above k. With 3 bands the intervals double from 3 on, so 47 gives 48 but 48
  // itself gives 96; with 1 band they begin 1, 2, 3, 6.
  const struct {
    int k, bands, expected;
  } cases[] = {{0, 1, 1}, {1, 1, 2}, {2, 1, 3}, {3, 1, 6}, {4, 1, 6},  {1, 3, 3}, {2, 3, 3},
               {3, 3, 6}, {4, 3, 6}, {6, 3, 12}, {47, 3, 48}, {48, 3, 96}, {-5, 3, 1}};
  for (const auto& c : cases) EXPECT_EQ(NextBandLabelInterval(c.k, c.bands), c.expected) << c.k << " " << c.bands;
  // The doubling stops at the largest int instead of overflowing.
  EXPECT_GT(NextBandLabelInterval(std::numeric_limits<int>::max() - 1, 3), 0);
}

TEST(NiceNumbers, TickSteps) {
  // Rounding to ten moves on from an exact multiple, 100 to 110, while the 1-2-5 rounding leaves
  // 100 alone. Degree steps jump from 10 to 90 and 180, so 46 becomes 90.
  const struct {
    double step, to125, toTen, degrees;
  } cases[] = {{0.012, 0.02, 10, 10},  {0.5, 0.5, 10, 10},  {51, 100, 60, 90}, {8.33, 10, 10, 10},
               {46, 50, 50, 90},       {100, 100, 110, 180}, {0, 0, 10, 10},  {-7, 0, 0, 10},
               {-15, 0, -10, 10},      {3e-7, 5e-7, 10, 10}};
  for (const auto& c : cases) {
    double a = c.step, b = c.step, d = c.step;
    RoundUpTo125(a);
    RoundUpToTen(b);
    NiceDegreeStep(d);
    // Where 0 is expected the tolerance is 0 too, so the result must be exactly 0.
    EXPECT_NEAR(a, c.to125, c.to125 * 1e-12) << c.step;
    EXPECT_EQ(b, c.toTen) << c.step;
    EXPECT_EQ(d, c.degrees) << c.step;
  }
  // The digits in the names are the multiples of the unit that may be chosen. The step is raised
  // to the first one not below it: SnapStep123 takes 15 with unit 10 to 20. Above the last
  // multiple, as 31 is above 30, the step stays unchanged and the result is false, so a caller can
  // go on with a larger unit.
  const struct {
    bool (*snap)(double&, double);
    double step, unit;
    bool snapped;
    double expected;
  } snaps[] = {
      {SnapStepTo, 0.7, 1, true, 1},      {SnapStepTo, 1.2, 1, false, 1.2},   {SnapStep125, 3, 1, true, 5},
      {SnapStep125, 1.5, 10, true, 10},   {SnapStep125, 5.1, 1, false, 5.1},  {SnapStep123, 2.5, 10, true, 10},    {SnapStep123, 15, 10, true, 20},
      {SnapStep123, 25, 10, true, 30},    {SnapStep123, 31, 10, false, 31},   {SnapStep12612, 3, 1, true, 6},
      {SnapStep12612, 7, 1, true, 12},    {SnapStep12612, 13, 1, false, 13},
  };
  for (const auto& c : snaps) {
    double step = c.step;
    EXPECT_EQ(c.snap(step, c.unit), c.snapped) << c.step << " / " << c.unit;
    EXPECT_EQ(step, c.expected) << c.step << " / " << c.unit;
  }
}

TEST(NiceNumbers, DurationSteps) {
  // The range is divided by the slots and the quotient rounded up: 1000 s in 4 slots is 250 s and
  // gives 300. A quotient of 1 or 10 moves on to 2 or 20, while 3600 stays one hour. No slots, an
  // empty range or an infinite end gives 0.
  const struct {
    int slots;
    double lo, hi, expected;
  } cases[] = {{10, 0, 3, 0.5},       {10, 0, 10, 2},      {10, 0, 100, 20},     {4, 0, 1000, 300},
               {10, 0, 30000, 3600},  {10, 0, 36000, 3600}, {2, 0, 36000, 18000}, {10, 0, 72000, 7200}, {10, 0, 300000, 36000}, {10, -50, 50, 20},
               {0, 0, 100, 0},        {10, 0, kInf, 0},     {10, 5, 5, 0}};
  for (const auto& c : cases) {
    // Starting at -1 shows that the 0 of the failing cases is really written.
    double step = -1;
    DurationStep(c.slots, c.lo, c.hi, step);
    EXPECT_NEAR(step, c.expected, c.expected * 1e-12) << c.slots << " " << c.lo << ".." << c.hi;
  }
}

FILETIME FileTimeOf(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  st.wMilliseconds = ms;
  FILETIME ft{};
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  return ft;
}

// FILETIME has no comparison of its own, so the two halves are joined into one count of 100 ns
// units.
std::uint64_t Count(const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

// One row per rung of the ladder: the slot span s of a one-slot axis, the step it snaps to,
// its label class and the unit the first tick is floored to.
TEST(NiceNumbers, TimeStepLadder) {
  // Minute, second and millisecond are all non-zero, so flooring to the second, minute, hour or
  // day gives four different times.
  const FILETIME base = FileTimeOf(2024, 3, 5, 13, 47, 23, 456);
  const FILETIME toSecond = FileTimeOf(2024, 3, 5, 13, 47, 23, 0);
  const FILETIME toMinute = FileTimeOf(2024, 3, 5, 13, 47, 0, 0);
  const FILETIME toHour = FileTimeOf(2024, 3, 5, 13, 0, 0, 0);
  const FILETIME toDay = FileTimeOf(2024, 3, 5, 0, 0, 0, 0);
  // The long steps are whole days: 1209600 s is 14 days, 2678400 is 31 and 6.3072e7 is twice 365.
  // Beyond the last rung of 50 times 365 days the span itself is the step, as for 2e9. The label
  // class does not settle the start alone: within class 2, steps of 120 and 1200 s start at the
  // hour but 7200 at the day.
  const struct {
    double s, step;
    int timeClass;
    FILETIME start;
  } rows[] = {
      {0.0007, 0.001, 0, toSecond}, {0.03, 0.05, 0, toSecond},    {0.3, 0.5, 0, toSecond},
      {1.5, 2, 1, toMinute},         {25, 30, 1, toMinute},          {100, 120, 2, toHour},
      {1000, 1200, 2, toHour},       {4000, 7200, 2, toDay},         {30000, 43200, 2, toDay},
      {80000, 86400, 4, toDay},      {1e6, 1209600, 4, toDay},       {2e6, 2678400, 5, toDay},
      {4e6, 5270400, 5, toDay},      {1e7, 15811200, 5, toDay},      {5e7, 6.3072e7, 6, toDay},
      {1e9, 1.5768e9, 6, toDay},     {2e9, 2e9, 6, toDay},
  };
  for (const auto& r : rows) {
    FILETIME start{};
    std::int64_t step = 0;
    int timeClass = -1;
    TimeStepFor(1, 0.0, r.s, base, start, step, timeClass);
    // The step is returned in 100 ns units, so one second is 1e7.
    EXPECT_EQ(step, static_cast<std::int64_t>(r.step * 1e7)) << r.s;
    EXPECT_EQ(timeClass, r.timeClass) << r.s;
    EXPECT_EQ(Count(start), Count(r.start)) << r.s;
  }
  // The first tick lies lo seconds after the base; slots share the span.
  FILETIME start{};
  std::int64_t step = 0;
  int timeClass = -1;
  // The 250 s over 10 slots are 25 s each, which snap to 30 s. The base plus 60 s is 13:48:23.456,
  // floored to the minute.
  TimeStepFor(10, 60.0, 310.0, base, start, step, timeClass);
  EXPECT_EQ(step, 300'000'000);
  EXPECT_EQ(Count(start), Count(FileTimeOf(2024, 3, 5, 13, 48, 0, 0)));
  // No slots, a reversed or a non-finite range give no step.
  for (double hi : {-10.0, kInf, kNaN}) {
    // The variables still hold the valid result from above, so the 0 and the 6 must have been
    // written by this call.
    TimeStepFor(1, 0.0, hi, base, start, step, timeClass);
    EXPECT_EQ(step, 0) << hi;
    EXPECT_EQ(timeClass, 6) << hi;
  }
}

TEST(NiceNumbers, NeededDecimals) {
  // The count is capped: 0.0001234 would need seven decimals and gets the maximum of 6. Huge and
  // non-finite values need none.
  const struct {
    double x;
    int max, expected;
  } cases[] = {{0.25, 6, 2}, {3, 6, 0}, {0.0001234, 6, 6}, {0.0005, 6, 4}, {-1.5, 6, 1},
               {0.25, 1, 1}, {1e300, 6, 0}, {kInf, 6, 0}, {kNaN, 6, 0}, {0.1, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(CountNeededDecimals(c.x, c.max), c.expected) << c.x << " max " << c.max;
}

TEST(FormatDoubleTrimmed, FourDecimalsWithoutTrailingZeros) {
  // Trimming must stop at the decimal point, or 1250 would lose its own zero. Rounding comes
  // first: 0.00004 has nothing left in four decimals and becomes "0".
  const struct {
    double x;
    const wchar_t* expected;
  } cases[] = {{2.5, L"2.5"}, {3.0, L"3"}, {0.00004, L"0"}, {1250.0, L"1250"}, {-0.125, L"-0.125"}, {1.23456, L"1.2346"}};
  CString out = L"old";
  for (const auto& c : cases) {
    FormatDoubleTrimmed(out, c.x);
    EXPECT_EQ(out, c.expected) << c.x;
  }
  CString text = L"100";
  // The helper by itself knows no decimal point and cuts every trailing match, so "100" shrinks to
  // "1" and "000" to nothing.
  TrimTrailingChar(text, L'0');
  EXPECT_EQ(text, L"1");
  text = L"000";
  TrimTrailingChar(text, L'0');
  EXPECT_EQ(text, L"");
}

}  // namespace
