/*
 * Tests small value records of the sensor data model: a machine class packed in one byte, a trend
 * point, a channel code, series of complex points and the choice of frequency response units. The
 * table tests build a new object for each row, so no state carries over, and SCOPED_TRACE names
 * the row that failed. The series tests keep one object instead and take it through Reset, Append
 * and Clear, because Reset sets how many series Append may write to.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "datamodel/sensors/IsoRecords.h"
#include "datamodel/units/Unit.h"

TEST(IsoMachineClass, SetFromCode) {
  struct Case {
    std::uint8_t code;
    std::uint8_t group;
    std::uint8_t flexible;
    bool ok;
    bool valid;
  };
  // The low bits give the group and 0x40 the flexible flag, so 0x43 is group 3, flexible. Codes
  // 0x05, 0x07 and 0x3F are refused and leave group 0. Set accepts 0x00 and yet IsValid is false,
  // so the two answers are not interchangeable.
  const Case cases[] = {
      {0x43, 3, 1, true, true},   {0x07, 0, 0, false, false}, {0x04, 4, 0, true, true},
      {0x05, 0, 0, false, false}, {0x00, 0, 0, true, false},  {0x41, 1, 1, true, true},
      {0x45, 0, 1, false, false},  // flexible bit kept even with a bad group
      {0xC2, 2, 1, true, true},    // bit 7 is not part of the code
      {0x3F, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    IsoMachineClass machine;
    // Both fields start at 9, a value no row expects, so a refused code has to overwrite them and
    // can't pass by leaving them alone.
    machine.group = 9;
    machine.flexible = 9;
    EXPECT_EQ(machine.Set(c.code), c.ok);
    EXPECT_EQ(machine.group, c.group);
    EXPECT_EQ(machine.flexible, c.flexible);
    EXPECT_EQ(machine.IsValid(), c.valid);
  }
}

TEST(IsoMachineClass, ZoneBoundaries) {
  struct Case {
    std::uint8_t group;
    std::uint8_t flexible;
    double ab;
    double bc;
    double cd;
  };
  // The flexible flag moves a group one set of limits up: group 2 goes from 1.4/2.8/4.5 to
  // 2.3/4.5/7.1, and group 1 from there to 3.5/7.1/11.0. Group 3 shares the limits of 1, and group
  // 4 those of 2. Groups 0 and 7 also follow group 2 rather than giving zeros.
  const Case cases[] = {
      {1, 1, 3.5, 7.1, 11.0}, {1, 0, 2.3, 4.5, 7.1}, {3, 1, 3.5, 7.1, 11.0}, {3, 0, 2.3, 4.5, 7.1},
      {2, 0, 1.4, 2.8, 4.5},  {2, 1, 2.3, 4.5, 7.1}, {4, 0, 1.4, 2.8, 4.5},  {4, 1, 2.3, 4.5, 7.1},
      {0, 0, 1.4, 2.8, 4.5},  {7, 1, 2.3, 4.5, 7.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "group " << int(c.group) << " flexible " << int(c.flexible));
    IsoMachineClass machine;
    machine.group = c.group;
    machine.flexible = c.flexible;
    EXPECT_EQ(machine.LimitAB(), c.ab);
    EXPECT_EQ(machine.LimitBC(), c.bc);
    EXPECT_EQ(machine.LimitCD(), c.cd);
  }
}

TEST(TrendPoint, SetFillsEveryFieldAndTheKind) {
  TrendPoint point;
  EXPECT_EQ(point.kind, 0u);
  FILETIME t;
  t.dwLowDateTime = 0x89ABCDEFu;
  t.dwHighDateTime = 0x01234567u;
  const double none = std::numeric_limits<double>::max();
  // The record index needs more than 32 bits and would come back as 2 if it were cut. The two
  // halves of the time differ so that a swap shows.
  point.Set(t, 0x100000002ull, 24.75, 12.5, none, -1.0, -7);
  EXPECT_EQ(point.kind, 3u);
  EXPECT_EQ(point.time.dwLowDateTime, 0x89ABCDEFu);
  EXPECT_EQ(point.time.dwHighDateTime, 0x01234567u);
  EXPECT_EQ(point.recordIndex, 0x100000002ull);
  EXPECT_EQ(point.speed, 24.75);
  EXPECT_EQ(point.value1, 12.5);
  EXPECT_EQ(point.value2, none);
  EXPECT_EQ(point.value3, -1.0);
  EXPECT_EQ(point.status, -7);
}

TEST(ChannelId, Code) {
  struct Case {
    std::uint8_t channel;
    std::uint8_t group;
    std::uint8_t code;
  };
  // For channels up to 63 the code is group * 64 + channel, cut to eight bits: 1 * 64 + 2 = 66,
  // and group 5 with channel 3 gives 323, which keeps 67.
  const Case cases[] = {
      {2, 1, 66}, {0, 0, 0}, {3, 2, 131}, {63, 3, 255},
      {1, 4, 1},    // the group's bits above 7 are lost
      {3, 5, 67},
      {0x41, 0, 0x41},  // a channel above 63 overlaps the group bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.channel) << "/" << int(c.group));
    ChannelId id;
    id.channel = c.channel;
    id.group = c.group;
    EXPECT_EQ(id.Code(), c.code);
  }
  ChannelId a;
  ChannelId b;
  b.group = 1;
  EXPECT_FALSE(a.Equals(b));
  a.group = 1;
  EXPECT_TRUE(a.Equals(b));
}

TEST(ComplexSeries, MaxMagnitude) {
  ComplexSeries series;
  EXPECT_EQ(series.GetCount(), 0u);
  EXPECT_EQ(series.MaxMagnitude(), 0.0);

  EXPECT_EQ(series.Reset(1, m7100::kUnitMmPerS, 3), 3);
  EXPECT_EQ(series.MaxMagnitude(), 0.0);  // a series without points
  series.Append(0, {3.0, 4.0});
  EXPECT_EQ(series.MaxMagnitude(), 5.0);
  EXPECT_TRUE(series.GetUnit() == m7100::kUnitMmPerS);
  EXPECT_EQ(series.GetDetector(), 3);

  // The largest over every series, negative parts included.
  series.Reset(3, m7100::kUnitGAcc, 1);
  series.Append(0, {1.0, 1.0});
  series.Append(2, {-6.0, -8.0});
  series.Append(2, {0.5, 0.0});
  EXPECT_EQ(series.MaxMagnitude(), 10.0);
  EXPECT_EQ(series.GetSeries(0).size(), 1u);
  EXPECT_TRUE(series.GetSeries(1).empty());
  EXPECT_EQ(series.GetSeries(2).size(), 2u);

  series.Clear();
  EXPECT_EQ(series.GetCount(), 0u);
  EXPECT_EQ(series.MaxMagnitude(), 0.0);
}

TEST(ComplexSeries, AppendBeyondTheCountChangesNothing) {
  ComplexSeries series;
  series.Reset(2, m7100::kUnitMmPerS, 3);
  series.Append(1, {1.0, 0.0});
  // Index 2 is the first one past the end, and 0xFFFFFFFF would wrap to 0 if a bounds check added
  // one to it. Either point has magnitude 50, so a stray append would show in MaxMagnitude.
  series.Append(2, {30.0, 40.0});
  series.Append(0xFFFFFFFFu, {30.0, 40.0});
  ASSERT_EQ(series.GetCount(), 2u);
  EXPECT_TRUE(series.GetSeries(0).empty());
  EXPECT_EQ(series.GetSeries(1).size(), 1u);
  EXPECT_EQ(series.MaxMagnitude(), 1.0);
  // Reset drops the old points.
  series.Reset(2, m7100::kUnitMmPerS, 3);
  EXPECT_TRUE(series.GetSeries(1).empty());
}

TEST(SelectFrfUnits, PicksTheViewsUnits) {
  FrfUnitSource source;
  source.units[0] = m7100::kUnitNewton;
  source.units[1] = m7100::kUnitGAcc;
  source.units[2] = m7100::kUnitMmPerS;
  source.units[3] = m7100::kUnitMicrometer;
  const m7100::Unit defaultNumerator = m7100::kUnitVolt;
  const m7100::Unit defaultDenominator = m7100::kUnitMillivolt;

  struct Case {
    int code;
    m7100::Unit numerator;
    m7100::Unit denominator;
  };
  // Codes 1 to 3 put units[0] over units[1], [2] or [3], and codes 4 to 6 turn the same pairs
  // over. The defaults differ from the four source units, so a fallback can't be mistaken for a
  // pick.
  const Case cases[] = {
      {1, m7100::kUnitNewton, m7100::kUnitGAcc},
      {2, m7100::kUnitNewton, m7100::kUnitMmPerS},
      {3, m7100::kUnitNewton, m7100::kUnitMicrometer},
      {4, m7100::kUnitGAcc, m7100::kUnitNewton},
      {5, m7100::kUnitMmPerS, m7100::kUnitNewton},
      {6, m7100::kUnitMicrometer, m7100::kUnitNewton},
      {0, m7100::kUnitVolt, m7100::kUnitMillivolt},
      {7, m7100::kUnitVolt, m7100::kUnitMillivolt},
      {-1, m7100::kUnitVolt, m7100::kUnitMillivolt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const FrfUnits units = SelectFrfUnits(c.code, defaultNumerator, defaultDenominator, &source);
    EXPECT_TRUE(units.numerator == c.numerator);
    EXPECT_TRUE(units.denominator == c.denominator);
  }
  // Without a source every code gives the defaults.
  const FrfUnits none = SelectFrfUnits(2, defaultNumerator, defaultDenominator, nullptr);
  EXPECT_TRUE(none.numerator == m7100::kUnitVolt);
  EXPECT_TRUE(none.denominator == m7100::kUnitMillivolt);
}

TEST(SelectFrfUnits, UserUnitsAreCopiedWhole) {
  FrfUnitSource source;
  source.units[0].SetUserName("lbf", 1252);
  source.units[2] = m7100::kUnitInPerS;
  // Code 5 puts units[2] over units[0], so the user unit lands in the denominator and has to bring
  // its name and code page along.
  const FrfUnits units = SelectFrfUnits(5, m7100::kUnitUndefined, m7100::kUnitUndefined, &source);
  EXPECT_TRUE(units.numerator == m7100::kUnitInPerS);
  EXPECT_TRUE(units.denominator.IsUser());
  EXPECT_EQ(units.denominator.UserName(), "lbf");
  EXPECT_EQ(units.denominator.codePage, 1252u);
}
