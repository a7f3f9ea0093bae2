/*
 * Tables check angle normalisation and polar conversions, small number and bit helpers, and the
 * repair and 12-hour conversion of SYSTEMTIME values. The greatest double or float marks "no
 * value" and must survive normalising and clamping unchanged. The date functions change their
 * argument in place, so each case builds or copies its own time before the call.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "core/values/AngleMath.h"
#include "core/values/DateRepair.h"

namespace {

TEST(AngleMath, NormalisationsAndDistance) {
  struct Case {
    double in, to180, to360;
  };
  // The first range is (-180, 180], the second [0, 360). The last row shows the difference near
  // zero: -1e-20 is kept in the first, while in the second adding 360 would round to 360, so 0 is
  // expected.
  const Case cases[] = {
      {-180, 180, 180}, {540, 180, 180}, {-190, 170, 170}, {-10, -10, 350}, {360, 0, 0},
      {180, 180, 180},  {725, 5, 5},     {DBL_MAX, DBL_MAX, DBL_MAX},       {-1e-20, -1e-20, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(NormalizeAngle180(c.in), c.to180) << c.in;
    EXPECT_DOUBLE_EQ(NormalizeAngle0To360(c.in), c.to360) << c.in;
  }
  EXPECT_TRUE(std::isnan(NormalizeAngle180(NAN)));
  EXPECT_TRUE(std::isnan(NormalizeAngle0To360(NAN)));

  // The distance takes the shorter way round: 340 degrees apart becomes 20.
  EXPECT_DOUBLE_EQ(AngleDistance(170, -170), 20);
  EXPECT_DOUBLE_EQ(AngleDistance(10, 370), 0);
  EXPECT_DOUBLE_EQ(AngleDistance(DBL_MAX, DBL_MAX), 0);
  // The result is hugely negative, so a bare "distance below limit" test would accept it.
  EXPECT_LT(AngleDistance(DBL_MAX, 10), -1e300);  // the marker is not an angle
}

TEST(AngleMath, ScreenAnglesAndRotationSense) {
  struct Dir {
    double from, to;
    int sense;
  };
  // The sign follows the shorter way: 350 to 10 is +20 across zero. Equal angles give -1, and for
  // a half turn the sign is opposite to that of to - from.
  for (const Dir& d : {Dir{350, 10, 1}, Dir{10, 350, -1}, Dir{30, 30, -1}, Dir{0, 180, -1}, Dir{180, 0, 1},
                       Dir{-10, 10, 1}}) {
    EXPECT_EQ(RotationDirection(d.from, d.to), d.sense) << d.from << " -> " << d.to;
  }
  EXPECT_FLOAT_EQ(AngleBetweenPoints(POINT{10, 0}, POINT{0, 0}), 0.0f);
  // Screen y grows downward, so a point above the centre has a negative y and lies at 90 degrees.
  EXPECT_FLOAT_EQ(AngleBetweenPoints(POINT{0, -10}, POINT{0, 0}), 90.0f);
  const POINT up = PolarToPoint(10, 90);
  EXPECT_EQ(up.x, 0);
  EXPECT_EQ(up.y, -10);
  const POINT diag = PolarToPoint(10, 225);  // -7.07 each, truncated toward zero
  EXPECT_EQ(diag.x, -7);
  EXPECT_EQ(diag.y, 7);
  EXPECT_FLOAT_EQ(NormalizeAngleF(-90.0f), 270.0f);
  EXPECT_EQ(NormalizeAngleF(FLT_MAX), FLT_MAX);
  EXPECT_TRUE(IsNoValueFloat(FLT_MAX));
  EXPECT_FALSE(IsNoValueFloat(1e30));
  // Unlike the normalising functions, this keeps the sign of its input.
  EXPECT_DOUBLE_EQ(FmodAngle360(-370), -10);

  double x = 0, y = 0, r = 0, a = 0;
  // Here y grows upward, so 90 degrees gives +2, the opposite sign to PolarToPoint.
  PolarToCartesian(2.0, 90.0, x, y);
  EXPECT_NEAR(x, 0.0, 1e-8);
  EXPECT_NEAR(y, 2.0, 1e-12);
  CartesianToPolar(-1.0, -1.0, r, a);
  EXPECT_NEAR(r, std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(a, -135.0, 1e-7);
}

TEST(AngleMath, NumbersAndBits) {
  double slope = 0, offset = 0;
  // The two x values come first, then the two y values: slope (9 - 5) / (3 - 1) = 2, offset 5 - 2
  // * 1 = 3.
  LinearCoefficients(1, 3, 5, 9, slope, offset);
  EXPECT_DOUBLE_EQ(slope, 2);
  EXPECT_DOUBLE_EQ(offset, 3);
  EXPECT_DOUBLE_EQ(ClampValue(-5, 0, 10), 0);
  EXPECT_DOUBLE_EQ(ClampValue(50, 0, 10), 10);
  EXPECT_DOUBLE_EQ(ClampValue(DBL_MAX, 0, 10), DBL_MAX);
  for (auto [n, digits] : {std::pair{0, 1}, {-5, 1}, {9, 1}, {10, 2}, {999, 3}, {1000, 4}}) {
    EXPECT_EQ(DigitCount(n), digits) << n;
  }
  int flags = 1;
  SetFlagIf(false, flags, 4);
  SetFlagIf(true, flags, 8);
  EXPECT_EQ(flags, 9);
  // One common bit is enough: 9 and 12 share 8, while 9 and 6 share none.
  EXPECT_TRUE(HasAnyBit(flags, 12));
  EXPECT_FALSE(HasAnyBit(flags, 6));
}

// Fills the six fields the tests use. The weekday and milliseconds stay unset, so no test may
// compare them.
SYSTEMTIME Time(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  return t;
}

// A bad month is taken from the fallback and must be settled before the day: month 13 becomes 7,
// so day 31 stays, whereas DaysInMonth(13) would allow only 30. Without hours24 the hour is held
// to 1..12, otherwise to 0..23, and it is also the return value.
TEST(DateRepair, FixDateRepairsEveryField) {
  const SYSTEMTIME fallback = Time(2020, 7, 1, 0);
  struct Case {
    SYSTEMTIME in;
    bool hours24;
    int month, day, hour, minute, second;
  };
  const Case cases[] = {
      {Time(2023, 2, 31, 0), false, 2, 28, 1, 0, 0},
      {Time(2024, 2, 31, 13), false, 2, 29, 12, 0, 0},
      {Time(2023, 13, 31, 25, 60, 61), true, 7, 31, 23, 59, 59},
      {Time(2023, 0, 0, 5), true, 7, 1, 5, 0, 0},
      {Time(2023, 4, 31, 0), true, 4, 30, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SYSTEMTIME t = c.in;
    EXPECT_EQ(FixDate(t, fallback, c.hours24), c.hour);
    EXPECT_EQ(t.wMonth, c.month);
    EXPECT_EQ(t.wDay, c.day);
    EXPECT_EQ(t.wHour, c.hour);
    EXPECT_EQ(t.wMinute, c.minute);
    EXPECT_EQ(t.wSecond, c.second);
  }
  EXPECT_EQ(DaysInMonth(2, 1900), 28);
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(13, 2000), 30);
  EXPECT_EQ(DaysInMonth(0, 2000), 30);
}

TEST(DateRepair, TwelveHourForms) {
  struct To {
    int hour, pmBefore, shown, pmAfter;
  };
  // Hour 25 is first held to 23, then shown as 11 pm. A pm flag already set survives an hour below
  // 12.
  for (const To& c : {To{0, 0, 12, 0}, To{12, 0, 12, 1}, To{25, 0, 11, 1}, To{11, 1, 11, 1}, To{23, 0, 11, 1}}) {
    SYSTEMTIME t = Time(2023, 1, 1, c.hour);
    int pm = c.pmBefore;
    To12Hour(t, pm);
    EXPECT_EQ(t.wHour, c.shown) << c.hour;
    EXPECT_EQ(pm, c.pmAfter) << c.hour;
  }
  struct From {
    int hour, pm, result;
  };
  // The hour is held to 1..12 before pm adds 12, so 0 pm gives 13 and 14 pm gives 12.
  for (const From& c : {From{12, 0, 0}, From{12, 1, 12}, From{0, 1, 13}, From{5, 0, 5}, From{14, 1, 12}}) {
    SYSTEMTIME t = Time(2023, 1, 1, c.hour);
    From12Hour(t, c.pm);
    EXPECT_EQ(t.wHour, c.result) << c.hour << " pm " << c.pm;
  }
  EXPECT_TRUE(IsDateOnOrBefore(Time(2023, 5, 10, 0), 2023, 5, 10));
  EXPECT_TRUE(IsDateOnOrBefore(Time(2022, 12, 31, 0), 2023, 1, 1));
  EXPECT_FALSE(IsDateOnOrBefore(Time(2023, 5, 11, 0), 2023, 5, 10));
}

}  // namespace
