// File times, system times, the time zone and ticks. The suite runs with
// TZ=Europe/Berlin (CET, UTC+1; CEST, UTC+2 from the last Sunday of March 01:00 UTC
// to the last Sunday of October 01:00 UTC).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/base/WinTime.h"

namespace {

// Checks the Windows-style time calls against fixed instants: calendar conversion, the local zone,
// foreign zone records, and tick counts. The fixture installs a manual clock, so a test picks
// "now" by setting that clock and then calls the API, which reads the installed clock. Results are
// compared as text made by Text or TextNoDow, or as raw 100 ns counts. Failure cases preload the
// output with a marker value and check that it survives along with the error code. The expected
// local times hold only under the Berlin zone.
constexpr std::uint64_t kHour = 36000000000ull;  // in 100 ns units

// Fixed instants (UTC), as 100 ns counts since 1601-01-01.
constexpr std::uint64_t k2024Jan15_1000 = 133497864000000000ull;
constexpr std::uint64_t k2024Jul01_1000 = 133643016000000000ull;

// Takes ints and narrows them without checking, so impossible dates such as month 13 or hour 24
// reach the function under test unchanged. The weekday is not a parameter and is not assigned
// here.
SYSTEMTIME St(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  st.wSecond = static_cast<WORD>(s);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}

// The year is padded to at least four digits but may take five, as 30828 does at the top of the
// range.
std::string Text(const SYSTEMTIME& st) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", st.wYear, st.wMonth, st.wDay, st.wHour,
                st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
  return buf;
}

// Cuts Text off before the weekday, for results where the day of the week is not part of the
// expectation.
std::string TextNoDow(const SYSTEMTIME& st) {
  const std::string t = Text(st);
  return t.substr(0, t.find(" dow"));
}

// Each test sets the time it needs; nothing reads the real clock.
class TimeTest : public ::testing::Test {
 protected:
  // A code left over from an earlier test must not satisfy a GetLastError check.
  void SetUp() override { SetLastError(0); }
  pm::ManualClock clock_;
  // Declared after clock_ on purpose: members are built in order and destroyed in reverse, so the
  // clock outlives the scope that installed it.
  pm::ClockScope scope_{clock_};
};

struct CalendarCase {
  std::uint64_t value;
  const char* text;  // with the day of week, 0 = Sunday
};

TEST_F(TimeTest, FileTimeAndSystemTimeConvertBothWays) {
  // The values are whole milliseconds (multiples of 10000 units), which is why the way back can be
  // compared exactly. Count 0 is a Monday, which anchors the weekday calculation.
  const CalendarCase cases[] = {
      {0, "1601-01-01 00:00:00.000 dow 1"},
      {125963012967890000ull, "2000-02-29 12:34:56.789 dow 2"},  // century leap year
      {133537247999990000ull, "2024-02-29 23:59:59.999 dow 4"},
      {95667264000000000ull, "1904-02-29 00:00:00.000 dow 1"},
      {94405824000000000ull, "1900-03-01 00:00:00.000 dow 4"},  // 1900 has no 29 February
      {k2024Jul01_1000, "2024-07-01 10:00:00.000 dow 1"},
  };
  for (const auto& c : cases) {
    SYSTEMTIME st;
    const FILETIME ft = pm::MakeFileTime(c.value);
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.text;
    EXPECT_EQ(Text(st), c.text);
    FILETIME back;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &back)) << c.text;
    EXPECT_EQ(pm::FileTimeValue(back), c.value) << c.text;
  }
}

TEST_F(TimeTest, SubMillisecondUnitsAreDroppedAndTheLargestFileTimeConverts) {
  SYSTEMTIME st;
  const FILETIME top = pm::MakeFileTime(0x7FFFFFFFFFFFFFFFull);
  ASSERT_TRUE(FileTimeToSystemTime(&top, &st));
  EXPECT_EQ(TextNoDow(st), "30828-09-14 02:48:05.477");
  FILETIME back;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
  // The largest count ends in 5807, and a SYSTEMTIME stops at milliseconds, or 10000 units. Those
  // last 5807 units are lost on the way there and cannot come back.
  EXPECT_EQ(pm::FileTimeValue(back), 0x7FFFFFFFFFFFFFFFull - 5807);
}

TEST_F(TimeTest, FileTimesAboveTheLargestFail) {
  // The first value is one above the largest accepted count, the second has all bits set; both
  // have the top bit set and would be negative as signed numbers.
  for (const std::uint64_t v : {0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull}) {
    SYSTEMTIME st = St(2000, 1, 1);
    const FILETIME ft = pm::MakeFileTime(v);
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(st.wYear, 2000) << "output untouched";
  }
  EXPECT_FALSE(FileTimeToSystemTime(nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(TimeTest, SystemTimesWithFieldsOutOfRangeFail) {
  // Rows cover a date before 1601, 29 February in the non-leap years 2023 and 1900, and single
  // fields just past their limits. The rows for year 30828 have valid fields, but lie beyond
  // 30828-09-14 02:48:05.477, the last representable millisecond, so checking fields alone is not
  // enough.
  const SYSTEMTIME bad[] = {
      St(1600, 12, 31),           St(2023, 2, 29),        St(1900, 2, 29),         St(2024, 0, 1),
      St(2024, 13, 1),            St(2024, 4, 31),        St(2024, 1, 0),          St(2024, 1, 1, 24),
      St(2024, 1, 1, 0, 60),      St(2024, 1, 1, 0, 0, 60), St(2024, 1, 1, 0, 0, 0, 1000),
      St(30828, 9, 14, 2, 48, 6), St(30828, 12, 31),      St(30829, 1, 1),
  };
  for (const auto& st : bad) {
    // 42 is a marker: a failed conversion must not write its output.
    FILETIME ft = pm::MakeFileTime(42);
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << Text(st);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << Text(st);
    EXPECT_EQ(pm::FileTimeValue(ft), 42u) << Text(st);
  }
}

TEST_F(TimeTest, SystemAndLocalTimeReadTheInstalledClock) {
  // Adds 1234 ms and 5 loose units. The FILETIME call must return the 5 units, while the
  // SYSTEMTIME calls show only .234.
  clock_.SetUtcFileTime(k2024Jan15_1000 + 1234 * 10000 + 5);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  EXPECT_EQ(pm::FileTimeValue(ft), k2024Jan15_1000 + 1234 * 10000 + 5);
  SYSTEMTIME st;
  GetSystemTime(&st);
  EXPECT_EQ(Text(st), "2024-01-15 10:00:01.234 dow 1");
  GetLocalTime(&st);
  EXPECT_EQ(Text(st), "2024-01-15 11:00:01.234 dow 1");  // CET

  clock_.SetUtcFileTime(k2024Jul01_1000);
  GetLocalTime(&st);
  EXPECT_EQ(Text(st), "2024-07-01 12:00:00.000 dow 1");  // CEST
}

TEST_F(TimeTest, SetLocalTimeSetsTheInstalledClockWithTheBiasOfThatDate) {
  SYSTEMTIME st = St(2024, 7, 1, 12, 0, 0);  // CEST: 10:00 UTC
  ASSERT_TRUE(SetLocalTime(&st));
  EXPECT_EQ(clock_.NowUtcFileTime(), k2024Jul01_1000);
  // The clock now stands in July, so using today's bias would give 09:00 UTC. Only the bias of the
  // date passed in gives 10:00.
  st = St(2024, 1, 15, 11, 0, 0);  // CET: 10:00 UTC
  ASSERT_TRUE(SetLocalTime(&st));
  EXPECT_EQ(clock_.NowUtcFileTime(), k2024Jan15_1000);

  // A day out of range and a null time leave the clock alone.
  const SYSTEMTIME bad = St(2023, 2, 29);
  SetLastError(0);
  EXPECT_FALSE(SetLocalTime(&bad));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(SetLocalTime(nullptr));
  EXPECT_EQ(clock_.NowUtcFileTime(), k2024Jan15_1000);
}

// A clock that cannot be set stands for a process without the privilege.
class FixedClock final : public pm::Clock {
 public:
  std::uint64_t NowUtcFileTime() const override { return 7; }
  std::uint64_t SteadyMs() const override { return 0; }
  void SleepMs(std::uint32_t) override {}
};

TEST_F(TimeTest, SetLocalTimeWithoutThePrivilegeFailsWith1314) {
  FixedClock fixed;
  // Nested inside the fixture's scope, so SetLocalTime meets this clock instead of the manual one
  // until the test ends.
  pm::ClockScope scope(fixed);
  const SYSTEMTIME st = St(2024, 7, 1, 12, 0, 0);
  SetLastError(0);
  EXPECT_FALSE(SetLocalTime(&st));
  EXPECT_EQ(GetLastError(), 1314u);
  EXPECT_EQ(fixed.NowUtcFileTime(), 7u);
}

// These two calls take their offset from the clock's date and not from the converted date, unlike
// the TzSpecific calls tested below. A July time converted in January therefore moves by one hour,
// not two.
TEST_F(TimeTest, LocalFileTimeUsesTodaysBiasForAnyDate) {
  const FILETIME january = pm::MakeFileTime(k2024Jan15_1000);
  const FILETIME july = pm::MakeFileTime(k2024Jul01_1000);
  FILETIME out;

  clock_.SetUtcFileTime(k2024Jan15_1000);  // winter today: +1 h for every date
  ASSERT_TRUE(FileTimeToLocalFileTime(&july, &out));
  EXPECT_EQ(pm::FileTimeValue(out), k2024Jul01_1000 + kHour);
  ASSERT_TRUE(LocalFileTimeToFileTime(&july, &out));
  EXPECT_EQ(pm::FileTimeValue(out), k2024Jul01_1000 - kHour);

  clock_.SetUtcFileTime(k2024Jul01_1000);  // summer today: +2 h, also for a winter date
  ASSERT_TRUE(FileTimeToLocalFileTime(&january, &out));
  EXPECT_EQ(pm::FileTimeValue(out), k2024Jan15_1000 + 2 * kHour);
  ASSERT_TRUE(LocalFileTimeToFileTime(&january, &out));
  EXPECT_EQ(pm::FileTimeValue(out), k2024Jan15_1000 - 2 * kHour);
}

TEST_F(TimeTest, LocalFileTimeOutsideTheRangeFails) {
  clock_.SetUtcFileTime(k2024Jan15_1000);
  // 7 is a marker that must survive the three failing calls below.
  FILETIME out = pm::MakeFileTime(7);
  const FILETIME zero = pm::MakeFileTime(0);
  EXPECT_FALSE(LocalFileTimeToFileTime(&zero, &out));  // would lie before 1601
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The input itself is valid here, but adding the winter hour pushes the result past the maximum.
  // The next value is already out of range as input.
  const FILETIME top = pm::MakeFileTime(pm::kMaxFileTime);
  EXPECT_FALSE(FileTimeToLocalFileTime(&top, &out));
  const FILETIME above = pm::MakeFileTime(0x8000000000000000ull);
  EXPECT_FALSE(FileTimeToLocalFileTime(&above, &out));
  EXPECT_EQ(pm::FileTimeValue(out), 7u);
  // Zero is a valid input in this direction, since adding an hour keeps it in range.
  ASSERT_TRUE(FileTimeToLocalFileTime(&zero, &out));
  EXPECT_EQ(pm::FileTimeValue(out), kHour);
}

TEST_F(TimeTest, ZoneInformationFollowsTheClock) {
  TIME_ZONE_INFORMATION tz;
  clock_.SetUtcFileTime(k2024Jan15_1000);
  ASSERT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_STANDARD);
  // Biases are minutes with UTC = local + bias, so zones east of Greenwich are negative. Summer
  // adds DaylightBias: -60 - 60 = -120, which is UTC+2.
  EXPECT_EQ(tz.Bias, -60);
  EXPECT_EQ(tz.StandardBias, 0);
  EXPECT_EQ(tz.DaylightBias, -60);
  EXPECT_EQ(std::wstring(tz.StandardName), L"CET");
  EXPECT_EQ(std::wstring(tz.DaylightName), L"CEST");
  // Last Sunday of March at 02:00 CET; last Sunday of October at 03:00 CEST.
  EXPECT_EQ(TextNoDow(tz.DaylightDate), "0000-03-05 02:00:00.000");
  EXPECT_EQ(tz.DaylightDate.wDayOfWeek, 0);
  EXPECT_EQ(TextNoDow(tz.StandardDate), "0000-10-05 03:00:00.000");
  EXPECT_EQ(tz.StandardDate.wDayOfWeek, 0);

  clock_.SetUtcFileTime(k2024Jul01_1000);
  ASSERT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_DAYLIGHT);
  // Bias stays at the base value in summer; only the return value tells which half of the year
  // applies.
  EXPECT_EQ(tz.Bias, -60);
  EXPECT_EQ(tz.DaylightBias, -60);
}

// The field names fit conversion from UTC. The test for the way back puts the local time in utc
// and the expected UTC text in local.
struct ZoneCase {
  SYSTEMTIME utc;
  const char* local;
};

TEST_F(TimeTest, TzSpecificLocalTimeUsesTheBiasOfThatDate) {
  clock_.SetUtcFileTime(k2024Jan15_1000);  // winter today must not matter
  TIME_ZONE_INFORMATION tz;
  ASSERT_NE(GetTimeZoneInformation(&tz), TIME_ZONE_ID_INVALID);
  // The October rows show the repeated hour: 00:59:59 UTC is 02:59:59 CEST, and one second later
  // the local clock reads 02:00:00 CET. The 1975 row expects 13:00 even with the record passed in,
  // though its yearly rules alone would give 14:00, so the current zone's own history has to win.
  const ZoneCase cases[] = {
      {St(2024, 1, 15, 10), "2024-01-15 11:00:00.000 dow 1"},
      {St(2024, 7, 1, 10), "2024-07-01 12:00:00.000 dow 1"},
      {St(2024, 3, 31, 0, 59, 59), "2024-03-31 01:59:59.000 dow 0"},  // last second of CET
      {St(2024, 3, 31, 1), "2024-03-31 03:00:00.000 dow 0"},
      {St(2024, 10, 27, 0, 59, 59), "2024-10-27 02:59:59.000 dow 0"},
      {St(2024, 10, 27, 1), "2024-10-27 02:00:00.000 dow 0"},
      {St(2024, 12, 31, 23, 30), "2025-01-01 00:30:00.000 dow 3"},
      {St(1975, 7, 1, 12), "1975-07-01 13:00:00.000 dow 2"},  // no summer time in 1975
  };
  for (const auto& c : cases) {
    SYSTEMTIME local;
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tz, &c.utc, &local)) << c.local;
    EXPECT_EQ(Text(local), c.local);
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &local)) << c.local;
    EXPECT_EQ(Text(local), c.local) << "null zone = current zone";
  }
}

TEST_F(TimeTest, TzSpecificLocalTimeBackToUtc) {
  // The October row lies after the repeated hour from 02:00 to 03:00, where a local time would
  // match two UTC instants. 03:30 is plain CET and gives 02:30.
  const ZoneCase cases[] = {
      {St(2024, 1, 15, 11), "2024-01-15 10:00:00.000"},
      {St(2024, 7, 1, 12), "2024-07-01 10:00:00.000"},
      {St(2024, 10, 27, 3, 30), "2024-10-27 02:30:00.000"},
      {St(1975, 7, 1, 13), "1975-07-01 12:00:00.000"},
  };
  for (const auto& c : cases) {
    SYSTEMTIME utc;
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &c.utc, &utc)) << c.local;
    EXPECT_EQ(TextNoDow(utc), c.local);
  }
}

TIME_ZONE_INFORMATION EasternRules() {
  TIME_ZONE_INFORMATION tz;
  tz.Bias = 300;
  tz.DaylightBias = -60;
  // Here wDay is 2, so the rule means the second Sunday and not the 2nd of the month. In 2024 that
  // is 10 March.
  tz.DaylightDate = St(0, 3, 2, 2);  // second Sunday of March, 02:00
  tz.StandardDate = St(0, 11, 1, 2);  // first Sunday of November, 02:00
  return tz;
}

TEST_F(TimeTest, AnotherZoneRecordIsAppliedByItsOwnRules) {
  const TIME_ZONE_INFORMATION tz = EasternRules();
  // Changes are given in the local time in force before them. 02:00 at bias 300 is 07:00 UTC on 10
  // March; 02:00 at bias 300 - 60 = 240 is 06:00 UTC on 3 November. The rows sit on both sides of
  // these instants.
  const ZoneCase cases[] = {
      {St(2024, 1, 15, 10), "2024-01-15 05:00:00.000"},
      {St(2024, 7, 1, 10), "2024-07-01 06:00:00.000"},
      {St(2024, 3, 10, 6, 59), "2024-03-10 01:59:00.000"},
      {St(2024, 3, 10, 7), "2024-03-10 03:00:00.000"},
      {St(2024, 11, 3, 5, 59), "2024-11-03 01:59:00.000"},
      {St(2024, 11, 3, 6), "2024-11-03 01:00:00.000"},
  };
  for (const auto& c : cases) {
    SYSTEMTIME local;
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tz, &c.utc, &local)) << c.local;
    EXPECT_EQ(TextNoDow(local), c.local);
  }

  TIME_ZONE_INFORMATION fixed;  // no yearly change: +05:30 all year
  fixed.Bias = -330;
  const SYSTEMTIME july = St(2024, 7, 1, 10);
  SYSTEMTIME local;
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&fixed, &july, &local));
  EXPECT_EQ(TextNoDow(local), "2024-07-01 15:30:00.000");
}

TEST_F(TimeTest, TzSpecificLocalTimeRejectsBadInput) {
  // Stays the same through the failing calls below and is compared at the end.
  SYSTEMTIME out = St(2000, 1, 1);
  const SYSTEMTIME bad = St(2023, 2, 29);
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &bad, &out));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(TzSpecificLocalTimeToSystemTime(nullptr, &bad, &out));
  // The first moment of the calendar has no local time west of Greenwich.
  TIME_ZONE_INFORMATION west = EasternRules();
  const SYSTEMTIME first = St(1601, 1, 1);
  // Clears the code left by the calls above, so the check below sees the one set by this failure.
  SetLastError(0);
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&west, &first, &out));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Nor has the last hour of the calendar one east of it.
  const SYSTEMTIME last = St(30828, 9, 14, 2);
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &last, &out));
  const SYSTEMTIME july = St(2024, 7, 1);
  TIME_ZONE_INFORMATION damaged = EasternRules();
  // Together with a daylight bias of 1 the sum for July no longer fits in a signed 32-bit number.
  damaged.Bias = 0x7FFFFFFF;
  damaged.DaylightBias = 1;
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&damaged, &july, &out));
  // Without a daylight rule only Bias counts, but 0x7FFFFFFF minutes is about 4083 years, which
  // takes 2024 far below 1601.
  damaged.DaylightDate = SYSTEMTIME{};  // a fixed zone needs sane biases too
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&damaged, &july, &out));
  west.DaylightDate.wDay = 6;  // there is no sixth week
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&west, &july, &out));
  EXPECT_EQ(Text(out), Text(St(2000, 1, 1)));
}

TEST_F(TimeTest, TicksWrapAfter32BitsAndSleepMovesTheManualClock) {
  // Starts six milliseconds before the 32-bit wrap: 0xFFFFFFFA + 10 = 0x100000004, whose low half
  // is 4.
  clock_.SetSteadyMs(0xFFFFFFFFull - 5);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFAu);
  const DWORD before = GetTickCount();
  clock_.AdvanceMs(10);
  EXPECT_EQ(GetTickCount(), 4u);
  EXPECT_EQ(GetTickCount64(), 0x100000004ull);
  // Unsigned 32-bit subtraction works modulo 2^32, so 4 - 0xFFFFFFFA is 10. This holds for spans
  // shorter than one full wrap, about 49.7 days.
  EXPECT_EQ(static_cast<DWORD>(GetTickCount() - before), 10u) << "elapsed time survives the wrap";

  // Setting the UTC time must leave the steady count alone, as the tick check after Sleep shows.
  clock_.SetUtcFileTime(k2024Jan15_1000);
  Sleep(250);
  EXPECT_EQ(GetTickCount64(), 0x100000004ull + 250);
  // Sleep moves both times of the manual clock: 250 ms is 250 * 10000 units of UTC time.
  EXPECT_EQ(pm::NowUtcFileTime(), k2024Jan15_1000 + 250 * 10000);
}

TEST_F(TimeTest, CompareFileTimeWeighsTheHighHalfFirst) {
  // The low half comes first in the initializer. a is 0x1FFFFFFFF and b is 0x200000000, only one
  // more, so comparing low halves first would reverse the order.
  const FILETIME a{0xFFFFFFFFu, 1}, b{0, 2}, c{0, 2};
  EXPECT_EQ(CompareFileTime(&a, &b), -1);
  EXPECT_EQ(CompareFileTime(&b, &a), 1);
  EXPECT_EQ(CompareFileTime(&b, &c), 0);
}

// Uses no fixture, because the fixture's scope would already have replaced the system clock that
// the first check expects.
TEST(Clock, ScopesInstallAndRestoreClocks) {
  pm::Clock* system = &pm::SystemClock();
  EXPECT_EQ(&pm::CurrentClock(), system);
  // The first argument is the UTC count, the second the steady milliseconds. Different values in
  // each clock show which one is answering.
  pm::ManualClock outer(1000, 1), inner(2000, 2);
  {
    pm::ClockScope a(outer);
    EXPECT_EQ(pm::NowUtcFileTime(), 1000u);
    {
      pm::ClockScope b(inner);
      EXPECT_EQ(pm::SteadyMs(), 2u);
    }
    // Leaving the inner scope must bring back the outer clock, not the system clock.
    EXPECT_EQ(pm::SteadyMs(), 1u);
  }
  EXPECT_EQ(&pm::CurrentClock(), system);
  // Passing null leaves the system clock in place, as the reading below shows.
  EXPECT_EQ(pm::SetClock(nullptr), system) << "the previous clock is never null";
  // The system clock gives the present: later than 2024-01-01.
  EXPECT_GT(pm::NowUtcFileTime(), pm::ManualClock::kDefaultStart);
}

}  // namespace
