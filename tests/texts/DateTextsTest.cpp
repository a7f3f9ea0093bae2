/*
 * Pins the exact texts of the date, time and duration formatters. The tests write dateFormat
 * through Options() before they format, because the formatters read that global setting at the
 * call; the fixture restores it and the text catalogue afterwards. File times come from calendar
 * fields through At, spans from tick counts. The later tests cover the catalogue's unit letters,
 * the stamps put into file names and the reading of such stamps back into a date.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/values/FileTimes.h"
#include "platform/base/Clock.h"
#include "settings/texts/TextsCommon.h"
#include "texts/DateTexts.h"
#include "texts/GlobalOptionsFixture.h"

namespace {

using DateTextsTest = pm::test::GlobalOptionsTest;

// Spans are counted in the 100 ns ticks of FILETIME, so 3723 * kSecond + 4 * kMs is 37,230,040,000
// ticks, or 1 h 2 min 3.004 s.
constexpr std::uint64_t kSecond = 10000000;
constexpr std::uint64_t kMs = 10000;

// The conversion applies no time zone, so a formatter that shows the same hour as passed here does
// not shift to local time either. wDayOfWeek stays unset because SystemTimeToFileTime ignores it.
// The fields must form a real date, or the expectation fails the calling test.
FILETIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
  SYSTEMTIME st;
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  st.wMilliseconds = ms;
  FILETIME t;
  EXPECT_TRUE(SystemTimeToFileTime(&st, &t));
  return t;
}

TEST_F(DateTextsTest, DatesInTheThreeOrders) {
  // Codes other than 1 and 2, even negative ones, fall back to the day-first form of code 0.
  const struct {
    int order;
    const wchar_t* date;
    const wchar_t* dateTime;
  } cases[] = {
      {0, L"07.03.2005", L"07.03.2005 13:01:02"},
      {1, L"2005/03/07", L"2005/03/07 13:01:02"},
      {2, L"03/07/2005", L"03/07/2005 01:01:02p.m."},
      {3, L"07.03.2005", L"07.03.2005 13:01:02"},
      {7, L"07.03.2005", L"07.03.2005 13:01:02"},
      {-1, L"07.03.2005", L"07.03.2005 13:01:02"},
  };
  for (const auto& c : cases) {
    Options().dateFormat = c.order;
    EXPECT_EQ(FormatDate(5, 3, 7), c.date) << c.order;
    EXPECT_EQ(FormatDateTime(5, 3, 7, 13, 1, 2), c.dateTime) << c.order;
    // The 999 ms are cut and not rounded, so the second stays 02.
    EXPECT_EQ(FormatFileTime(At(2005, 3, 7, 13, 1, 2, 999)), c.dateTime) << c.order;
  }
  // Only years below 100 are taken as 20xx.
  Options().dateFormat = 1;
  EXPECT_EQ(FormatDate(99, 12, 31), L"2099/12/31");
  // 100 is the first year taken as it stands, and it is padded to four digits.
  EXPECT_EQ(FormatDate(100, 1, 1), L"0100/01/01");
  EXPECT_EQ(FormatDate(2024, 2, 29), L"2024/02/29");
}

TEST_F(DateTextsTest, DatesOfRecords) {
  Options().dateFormat = 0;
  SYSTEMTIME st;
  st.wYear = 2024;
  st.wMonth = 11;
  st.wDay = 30;
  st.wHour = 8;
  st.wMinute = 9;
  st.wSecond = 10;
  DateTime dt;
  dt.year = 2023;
  dt.month = 1;
  dt.day = 2;
  dt.hour = 23;
  dt.minute = 59;
  dt.second = 58;
  EXPECT_EQ(FormatDateOf(st), L"30.11.2024");
  EXPECT_EQ(FormatTimeOf(st), L"08:09:10");
  EXPECT_EQ(FormatSystemDateTime(st), L"30.11.2024 08:09:10");
  EXPECT_EQ(FormatDateTimeOf(dt), L"02.01.2023 23:59:58");
  // The same moment as st with half a second added, which must not raise the second to 11.
  const FILETIME t = At(2024, 11, 30, 8, 9, 10, 500);
  EXPECT_EQ(FormatFileDate(t), L"30.11.2024");
  EXPECT_EQ(FormatFileTimeOfDay(t), L"08:09:10");
}

TEST_F(DateTextsTest, TwelveHourClockWithMonthFirst) {
  Options().dateFormat = 2;
  // Hours 0 and 12 both read 12, and only the suffix tells them apart; 13 to 23 lose 12.
  EXPECT_EQ(FormatTime(0, 5, 9), L"12:05:09a.m.");
  EXPECT_EQ(FormatTime(11, 59, 59), L"11:59:59a.m.");
  EXPECT_EQ(FormatTime(12, 0, 0), L"12:00:00p.m.");
  EXPECT_EQ(FormatTime(13, 1, 2), L"01:01:02p.m.");
  EXPECT_EQ(FormatTime(23, 0, 0), L"11:00:00p.m.");
  EXPECT_EQ(FormatClockTime(0, 5), L"12:05a.m.");
  EXPECT_EQ(FormatHour(23), L"11p.m.");
  EXPECT_EQ(FormatTimeMs(13, 1, 2, 3), L"01:01:02.003p.m.");
  for (int order : {0, 1, 3}) {
    Options().dateFormat = order;
    EXPECT_EQ(FormatTime(13, 1, 2), L"13:01:02") << order;
    EXPECT_EQ(FormatTime(0, 5, 9), L"00:05:09") << order;
    EXPECT_EQ(FormatClockTime(0, 5), L"00:05") << order;
    EXPECT_EQ(FormatHour(23), L"23") << order;
    EXPECT_EQ(FormatTimeMs(13, 1, 2, 3), L"13:01:02.003") << order;
  }
}

TEST_F(DateTextsTest, AmPmAndDateOrderSamples) {
  // Only the value 1 reads p.m.; the 5 shows that other nonzero values do not.
  const int pm = 1, am = 0, other = 5;
  EXPECT_EQ(FormatAmPm(nullptr), L"???");
  EXPECT_EQ(FormatAmPm(&pm), L"p.m.");
  EXPECT_EQ(FormatAmPm(&am), L"a.m.");
  EXPECT_EQ(FormatAmPm(&other), L"a.m.");

  // Code 3 has no sample text, although FormatDate still prints such a code day first.
  const int orders[] = {0, 1, 2, 3, -1};
  const wchar_t* expected[] = {L"dd.mm.yyyy", L"yyyy/mm/dd", L"mm/dd/yyyy", L"???", L"???"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(FormatDateOrder(&orders[i]), expected[i]) << orders[i];
  EXPECT_EQ(FormatDateOrder(nullptr), L"???");
}

TEST_F(DateTextsTest, TimeAxisLabelsOfEveryScale) {
  const FILETIME t = At(2024, 3, 7, 13, 5, 9, 42);
  // The kind picks the fields from seconds with milliseconds (0) up to the year alone (6). Order 2
  // puts the month first in full dates, yet its kind 4 label stays 07.03; only order 1 turns it
  // round.
  const struct {
    int order;
    int kind;
    const wchar_t* expected;
  } cases[] = {
      {0, 0, L"09.042"},     {0, 1, L"05:09"},      {0, 2, L"13:05"},    {2, 2, L"01:05p.m."},
      {0, 3, L"07/13"},      {2, 3, L"07/01p.m."},  {1, 4, L"03/07"},    {0, 4, L"07.03"},
      {2, 4, L"07.03"},      {1, 5, L"2024/03"},    {0, 5, L"03.2024"},  {0, 6, L"2024"},
      {0, 7, L"???"},        {0, -1, L"???"},
  };
  for (const auto& c : cases) {
    Options().dateFormat = c.order;
    EXPECT_EQ(FormatTimeAxisLabel(t, c.kind), c.expected) << "order " << c.order << " kind " << c.kind;
  }
  // A limit belongs to the next scale: 59 gives 1 and 60 gives 2. The int table cannot hold a
  // fraction, so 0.999 is checked apart.
  const int scales[][2] = {{0, 0}, {1, 1}, {59, 1}, {60, 2}, {3599, 2}, {3600, 3}};
  for (const auto& s : scales) EXPECT_EQ(TimeScaleOf(s[0]), s[1]) << s[0];
  EXPECT_EQ(TimeScaleOf(0.999), 0);
}

TEST_F(DateTextsTest, FileTimesBeyondTheCalendar) {
  // The lowest value that FileTimeToSystemTime refuses, since it takes only file times below this
  // one.
  const FILETIME beyond = pm::MakeFileTime(0x8000000000000000ull);
  EXPECT_EQ(FormatFileDate(beyond), L"???");
  EXPECT_EQ(FormatFileTime(beyond), L"???");
  EXPECT_EQ(FormatFileTimeOfDay(beyond), L"???");
  EXPECT_EQ(FormatTimeAxisLabel(beyond, 6), L"???");
  // A file name gets zeros rather than question marks.
  EXPECT_EQ(FormatFileStamp(beyond), L"0000_00_00_00_00_00_000");
}

TEST_F(DateTextsTest, SpansInHoursMinutesAndSeconds) {
  EXPECT_EQ(FormatHms(100 * 3600 * kSecond), L"100:00:00");
  EXPECT_EQ(FormatHms(3723 * kSecond + 999 * kMs), L"01:02:03");
  // The 9999 extra ticks are one short of a millisecond and are dropped, leaving .004.
  EXPECT_EQ(FormatHmsMs(3723 * kSecond + 4 * kMs + 9999), L"01:02:03.004");
  EXPECT_EQ(FormatHmsMs(0), L"00:00:00.000");
  // The largest span does not wrap.
  EXPECT_EQ(FormatHms(std::numeric_limits<std::uint64_t>::max()), L"512409557:36:10");

  EXPECT_EQ(FormatDurationUnits(3723 * kSecond + 4 * kMs), L"01h02m03.004s");
  EXPECT_EQ(FormatDurationUnits(123 * kSecond + 500 * kMs), L"02m03.500s");
  EXPECT_EQ(FormatDurationUnits(3 * kSecond + 4 * kMs), L"03.004s");
  // Leading units are left out when zero, but below a printed hour the minutes and seconds stay.
  EXPECT_EQ(FormatDurationUnits(100 * 3600 * kSecond), L"100h00m00.000s");
  EXPECT_EQ(FormatDurationUnitsShort(3723 * kSecond + 4 * kMs), L"01h02m03s");
  EXPECT_EQ(FormatDurationUnitsShort(123 * kSecond), L"02m03s");
  EXPECT_EQ(FormatDurationUnitsShort(3 * kSecond), L"03s");

  // Seconds are shown only when they are not zero, so 01:00 means one hour and not one minute.
  EXPECT_EQ(FormatDuration(3600), L"01:00");
  EXPECT_EQ(FormatDuration(3723), L"01:02:03");
  EXPECT_EQ(FormatDuration(360000), L"100:00");
  EXPECT_EQ(FormatDuration(59), L"00:00:59");

  EXPECT_EQ(ParseDurationText(L"1:02:03.7"), 3723);
  EXPECT_EQ(ParseDurationText(L"0:0:59.999"), 59);
  EXPECT_EQ(ParseDurationText(L"garbage"), 0);
}

TEST_F(DateTextsTest, TimeAxisValues) {
  const double x = 3723.25;
  // The kind sets the smallest unit shown and the type can drop larger ones: type 2 starts at
  // minutes, so 3723.25 s reads 02m03.250s without its hour, not 62m.
  const struct {
    int type;
    int kind;
    const wchar_t* expected;
  } cases[] = {
      {0, 0, L"3723.250s"},      {1, 0, L"3723.250s"},  {2, 0, L"02m03.250s"}, {3, 0, L"01h02m03.250s"},
      {1, 1, L"03s"},            {2, 1, L"02m03s"},     {5, 1, L"01h02m03s"},  {2, 2, L"02m"},
      {0, 2, L"01h02m"},         {2, 3, L"01h"},        {0, -1, L"01h"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTimeValue(x, c.type, c.kind), c.expected) << "type " << c.type << " kind " << c.kind;
  }
  // -1e30 is finite but far outside what a span can hold, and reads like no value.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e30}) {
    EXPECT_EQ(FormatTimeValue(bad, 3, 0), L"-") << bad;
  }
}

TEST_F(DateTextsTest, ALanguageSwitchChangesTheUnitLetters) {
  EXPECT_EQ(FormatDurationUnits(3723 * kSecond + 4 * kMs), L"01h02m03.004s");
  // The formatters read these fields at each call, so the new letters show at once; the letter for
  // seconds is left alone and stays s.
  g_TextsCommon.HourShortcut = L"st";
  g_TextsCommon.MinuteShortcut = L"min";
  g_TextsDateFormat.YearShortcut = L"rrrr";
  EXPECT_EQ(FormatDurationUnits(3723 * kSecond + 4 * kMs), L"01st02min03.004s");
  EXPECT_EQ(FormatTimeValue(3723.25, 2, 2), L"02min");
  const int order = 0;
  EXPECT_EQ(FormatDateOrder(&order), L"dd.mm.rrrr");
}

TEST_F(DateTextsTest, FileStampsAndStampNames) {
  CString stamp = L"previous";
  FormatFileStampTo(stamp, At(2024, 3, 7, 13, 5, 9, 42));
  EXPECT_EQ(stamp, L"2024_03_07_13_05_09_042");

  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  // 11:00 UTC in January is noon in Berlin, where the tests run.
  clock.SetUtcFileTime(pm::FileTimeValue(At(2025, 1, 5, 11, 0, 7, 0)));
  EXPECT_EQ(FormatNameWithLocalStamp(L"Run"), L"Run_2025_01_05_12_00_07");

  Options().dateFormat = 0;
  CString text = L"unchanged";
  EXPECT_TRUE(FormatStampRange(text, L"2024_1_2_3_4_5"));
  EXPECT_EQ(text, L"02.01.2024 03:04:05");
  EXPECT_TRUE(FormatStampRange(text, L"2024_1_2_3_4_5_2024_1_3_4_5_6"));
  EXPECT_EQ(text, L"02.01.2024 03:04:05 (03.01.2024 04:05:06)");
  EXPECT_TRUE(FormatStampRange(text, L"2024_1_2_3_4_5.bin"));
  EXPECT_EQ(text, L"02.01.2024 03:04:05");

  text = L"unchanged";
  // Only six or twelve numbers joined by underscores pass; these have eleven, five, none, none, a
  // wrong separator and eight. A refused name must leave the text untouched.
  for (const wchar_t* name : {L"2024_1_2_3_4_5_2024_1_3_4_5", L"2024_1_2_3_4", L"name", L"", L"2024-1-2-3-4-5",
                              L"2024_1_2_3_4_5_6_7"}) {
    EXPECT_FALSE(FormatStampRange(text, name)) << name;
    EXPECT_EQ(text, L"unchanged") << name;
  }
  // Numbers beyond int are held at its end, as the C library scans them.
  EXPECT_TRUE(FormatStampRange(text, L"99999999999_1_2_3_4_5"));
  EXPECT_EQ(text, L"02.01.2147483647 03:04:05");
}

}  // namespace
