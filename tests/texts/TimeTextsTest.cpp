// Duration and time-stamp texts and the CSV stream writers. TZ=Europe/Berlin.

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "platform/base/Clock.h"
#include "texts/TimeTexts.h"

namespace {

// Counted in 100 ns steps since 1601-01-01, so adding 1234567 moves the time by 123.4567 ms.
constexpr std::uint64_t k2024Jul01_1000 = 133643016000000000ull;  // UTC

SYSTEMTIME St(int y, int mo, int d, int h, int mi, int s, int ms) {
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

TEST(TimeTexts, MsDurationShowsHoursOnlyFromOneHour) {
  // Fractions of a second are cut off, not rounded: 59999 ms is 00:59. Hours do not wrap into
  // days: 90061001 ms is 25 h, 1 min and 1 s. The largest DWORD, 4294967 whole seconds, gives 1193
  // h and 167 s, shown as 1193:02:47.
  const std::pair<DWORD, const wchar_t*> cases[] = {
      {59999, L"00:59"},      {3600000, L"01:00:00"}, {3599999, L"59:59"},
      {0, L"00:00"},          {90061001, L"25:01:01"}, {0xFFFFFFFFu, L"1193:02:47"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(FormatMsDuration(ms), text) << ms;
}

TEST(TimeTexts, SystemTimeStamps) {
  EXPECT_EQ(FormatSystemTime(St(2024, 1, 31, 14, 5, 9, 7)), "2024/01/31 14:05:09.007");
  EXPECT_EQ(FormatSystemTimeOf(pm::MakeFileTime(0)), "1601/01/01 00:00:00.000");
  // No time-zone change; 100 ns units below a millisecond are dropped.
  EXPECT_EQ(FormatSystemTimeOf(pm::MakeFileTime(k2024Jul01_1000 + 1234567)), "2024/07/01 10:00:00.123");
  // With the top bit set this is not a convertible file time, and the stamp is all zeros, not a
  // wrong date.
  EXPECT_EQ(FormatSystemTimeOf(pm::MakeFileTime(0x8000000000000000ull)), "0000/00/00 00:00:00.000");

  pm::ManualClock clock(k2024Jul01_1000 + 1234567);
  // The scope puts the manual clock in place of the real one. It is declared after the clock, so
  // it ends first and never refers to a destroyed one. Only this function goes to local time:
  // 10:00 UTC is 12:00 in July.
  pm::ClockScope scope(clock);
  EXPECT_EQ(FormatLocalTimeNow(), "2024/07/01 12:00:00.123");  // CEST
}

TEST(TimeTexts, FileAndSystemTimeWrittenZeroFilled) {
  std::ostringstream zero;
  WriteFileTimeText(zero, pm::MakeFileTime(0));
  EXPECT_EQ(zero.str(), "1601-01-01 00:00:00.000");

  std::ostringstream out;
  // The stream writers separate the date with dashes, where FormatSystemTime uses slashes.
  WriteSystemTimeText(out, St(2024, 1, 31, 14, 5, 9, 7));
  EXPECT_EQ(out.str(), "2024-01-31 14:05:09.007");
  out << std::setw(3) << 1;  // the stream's own fill is back
  EXPECT_EQ(out.str(), "2024-01-31 14:05:09.007  1");

  std::ostringstream summer;
  WriteFileTimeText(summer, pm::MakeFileTime(k2024Jul01_1000 + 1234567));
  EXPECT_EQ(summer.str(), "2024-07-01 10:00:00.123");
}

TEST(TimeTexts, FillAndWidthInOneInsertion) {
  std::ostringstream out;
  out << FillAndWidth{'0', 5} << 42 << ';' << 7 << ';' << std::setw(2) << 3;
  EXPECT_EQ(out.str(), "00042;7;03");  // the width holds for one field, the fill stays
  std::ostringstream star;
  SetFillAndWidth(star, FillAndWidth{'*', 4}) << "ab";
  EXPECT_EQ(star.str(), "**ab");
}

TEST(TimeTexts, HeadingWithOptionalBracket) {
  const CString velocity(L"Velocity"), none, unit(L"mm/s"), micro(L"\u00B5m");
  std::ostringstream plain, withUnit, utf8;
  // The bracket text comes first in the pair but is written last, and an empty one drops the
  // brackets too. The wide texts reach the narrow stream as UTF-8.
  WriteTextWithBracket(plain, {none, velocity});
  WriteTextWithBracket(withUnit, {unit, velocity});
  WriteTextWithBracket(utf8, {micro, CString(L"Weg\u00E4")});
  EXPECT_EQ(plain.str(), "Velocity");
  EXPECT_EQ(withUnit.str(), "Velocity[mm/s]");
  EXPECT_EQ(utf8.str(), "Weg\xC3\xA4[\xC2\xB5m]");
}

}  // namespace
