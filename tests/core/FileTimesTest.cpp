// File-time arithmetic, DateTime and their text form. The suite runs with
// TZ=Europe/Berlin (CET = UTC+1, CEST = UTC+2).

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>

#include "common/TempDir.h"
#include "core/values/FileTimes.h"
#include "platform/base/Clock.h"
#include "platform/base/WinFile.h"

namespace {

// File times count units of 100 nanoseconds, so one second is 10,000,000 of them.
constexpr std::int64_t kSecond = 10000000;
// The two instants, both 10:00 UTC, lie on either side of the change to summer time, so local
// results differ by one hour in winter and two in summer.
constexpr std::uint64_t k2024Jan15_1000 = 133497864000000000ull;  // UTC
constexpr std::uint64_t k2024Jul01_1000 = 133643016000000000ull;

// Ft and V turn plain 64-bit counts into FILETIME and back, so the tests can do their arithmetic
// on numbers.
FILETIME Ft(std::uint64_t v) { return pm::MakeFileTime(v); }
std::uint64_t V(const FILETIME& t) { return pm::FileTimeValue(t); }

TEST(FileTimes, ComparisonsWeighTheHighHalfFirst) {
  // The low half comes first in FILETIME: small is 0x1FFFFFFFF and big is 0x200000000. Comparing
  // the low halves first would reverse their order.
  const FILETIME small{0xFFFFFFFFu, 1}, big{0, 2}, bigToo{0, 2};
  EXPECT_TRUE(FileTimeLess(small, big));
  EXPECT_TRUE(FileTimeLessEqual(small, big));
  EXPECT_FALSE(FileTimeGreater(small, big));
  EXPECT_FALSE(FileTimeGreaterEqual(small, big));
  EXPECT_TRUE(FileTimeNotEqual(small, big));
  EXPECT_FALSE(FileTimeEqual(small, big));
  EXPECT_TRUE(FileTimeEqual(big, bigToo));
  EXPECT_TRUE(FileTimeLessEqual(big, bigToo));
  EXPECT_TRUE(FileTimeGreaterEqual(big, bigToo));
  EXPECT_FALSE(FileTimeLess(big, bigToo));
  EXPECT_TRUE(FileTimeGreater(big, small));
}

TEST(FileTimes, DifferencesAndSpans) {
  const FILETIME a = Ft(1000 * kSecond), b = Ft(1000 * kSecond + 15000000);
  // The difference is the first argument minus the second, and it is signed: a lies 15,000,000
  // units, or 1.5 s, before b.
  EXPECT_EQ(FileTimeDiff(a, b), -15000000);
  EXPECT_EQ(FileTimeDiff(b, a), 15000000);
  EXPECT_DOUBLE_EQ(FileTimeDiffSeconds(a, b), -1.5);
  EXPECT_DOUBLE_EQ(SpanToSeconds(25000000), 2.5);
  EXPECT_EQ(V(FileTimeAdd(a, 15000000)), V(b));
  EXPECT_EQ(V(FileTimeSub(b, 15000000)), V(a));
  // Adding a negative span moves back, just as subtracting the positive one does.
  EXPECT_EQ(V(FileTimeAdd(b, -15000000)), V(a));
  FILETIME t = a;
  // These two forms change their argument in place, so the steps add up: 7 forward and 10 back
  // leave 3 units before the start.
  FileTimeAddTo(t, 7);
  EXPECT_EQ(V(t), 1000 * kSecond + 7);
  FileTimeSubFrom(t, 10);
  EXPECT_EQ(V(t), 1000 * kSecond - 3);
}

TEST(FileTimes, AddSecondsTruncatesTowardZero) {
  const FILETIME t = Ft(1000 * kSecond);
  EXPECT_EQ(V(FileTimeAddSeconds(1.5, t)), 1000 * kSecond + 15000000);
  EXPECT_EQ(V(FileTimeAddSeconds(-1.5, t)), 1000 * kSecond - 15000000);
  // Fractions of a unit are dropped toward zero in both directions: 0.5 and -0.9 units both add
  // nothing, while 2.5 units add 2.
  EXPECT_EQ(V(FileTimeAddSeconds(0.00000005, t)), 1000 * kSecond);  // 0.5 units
  EXPECT_EQ(V(FileTimeAddSeconds(-0.00000009, t)), 1000 * kSecond);
  EXPECT_EQ(V(FileTimeAddSeconds(0.00000025, t)), 1000 * kSecond + 2);
  // NaN has no integer value to convert to, so it leaves the time unchanged.
  EXPECT_EQ(V(FileTimeAddSeconds(std::nan(""), t)), 1000 * kSecond);
  // Far beyond the 64-bit range: held at its end instead of undefined conversion.
  EXPECT_EQ(V(FileTimeAddSeconds(1e30, Ft(0))), 0x7FFFFFFFFFFFFFFFull);
}

TEST(FileTimes, FloorToSignedAndRoundDownUnsigned) {
  const std::int64_t hour = 3600 * kSecond;
  // 5 h 59 min is cut down to the full hour, and an exact multiple stays as it is.
  EXPECT_EQ(V(FileTimeFloorTo(Ft(5 * hour + 59 * 60 * kSecond), hour)), 5 * hour);
  EXPECT_EQ(V(FileTimeFloorTo(Ft(5 * hour), hour)), 5 * hour);
  EXPECT_EQ(RoundDownToMultiple64(5 * hour + 1, hour), 5 * hour);
  // Above 2^63 the signed form sees a negative count, the unsigned one does not.
  EXPECT_EQ(V(FileTimeFloorTo(Ft(0xFFFFFFFFFFFFFFFFull), 10)), 0u);
  // Read as signed, all ones is -1, and -1 / 10 truncates to 0, hence the 0 above. Read as
  // unsigned, it is 18446744073709551615, which loses only its remainder of 5.
  EXPECT_EQ(RoundDownToMultiple64(0xFFFFFFFFFFFFFFFFull, 10), 18446744073709551610ull);
  // A span that cannot divide leaves the value alone.
  EXPECT_EQ(V(FileTimeFloorTo(Ft(12345), 0)), 12345u);
  // Zero and negative spans return the value untouched, so callers get no division by zero.
  EXPECT_EQ(V(FileTimeFloorTo(Ft(12345), -1)), 12345u);
  EXPECT_EQ(RoundDownToMultiple64(12345, 0), 12345u);
}

TEST(FileTimes, HalvesZeroAndCopy) {
  // The low half is the first argument, in the order of the FILETIME members.
  EXPECT_EQ(MakeFileTime64(0x89ABCDEFu, 0x01234567u), 0x0123456789ABCDEFull);
  EXPECT_TRUE(FileTimeIsZero(FILETIME{0, 0}));
  // Each half is set alone in turn, since a time is zero only when both halves are.
  EXPECT_FALSE(FileTimeIsZero(FILETIME{0, 1}));
  EXPECT_FALSE(FileTimeIsZero(FILETIME{1, 0}));
  FILETIME target{9, 9};
  FileTimeCopy(target, FILETIME{0x11u, 0x22u});
  EXPECT_EQ(target.dwLowDateTime, 0x11u);
  EXPECT_EQ(target.dwHighDateTime, 0x22u);
}

TEST(FileTimes, FivePercentAndWidenedRange) {
  // The span is 2000 units, of which 5% is 100. The result is truncated: a span of 39 gives 1 and
  // a span of 19 gives 0.
  EXPECT_EQ(FivePercentOfSpan(Ft(1000), Ft(3000)), 100);
  EXPECT_EQ(FivePercentOfSpan(Ft(1000), Ft(1039)), 1);  // 1.95 truncated
  EXPECT_EQ(FivePercentOfSpan(Ft(1000), Ft(1019)), 0);
  // Equals the span divided by 20; multiplying it by 5 first would leave the signed 64-bit range.
  EXPECT_EQ(FivePercentOfSpan(Ft(0), Ft(0x7FFFFFFFFFFFFFFFull)), 461168601842738790);  // no overflow
  FILETIME low, high;
  // Each end moves outward by the 5% of the span: 1000 - 100 and 3000 + 100.
  WidenRange5Percent(Ft(1000), Ft(3000), low, high);
  EXPECT_EQ(V(low), 900u);
  EXPECT_EQ(V(high), 3100u);

  // A reversed range and an empty one have no span to widen, so the result is 0 and both ends are
  // passed through as given.
  for (const auto& [a, b] : {std::pair<std::uint64_t, std::uint64_t>{3000, 1000}, {2000, 2000}}) {
    EXPECT_EQ(FivePercentOfSpan(Ft(a), Ft(b)), 0);
    WidenRange5Percent(Ft(a), Ft(b), low, high);
    EXPECT_EQ(V(low), a);
    EXPECT_EQ(V(high), b);
  }
}

TEST(FileTimes, SplitDurationIntoParts) {
  std::int64_t h = 0;
  int m = 0, s = 0, ms = 0;
  // One millisecond is 10,000 units. 90,061,001 ms are 90,000 s for the 25 hours, 61 s for one
  // minute and one second, and 1 ms.
  SplitDurationMs(90061001LL * 10000, h, m, s, ms);  // 25 h 1 min 1 s 1 ms: no days
  EXPECT_EQ(h, 25);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(ms, 1);
  SplitDuration(90061001LL * 10000, h, m, s);
  EXPECT_EQ(h, 25);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(s, 1);

  // Every part that is not zero carries the sign of the duration, and the fraction is dropped
  // toward zero, so the seconds are -3 and not -4.
  SplitDuration(-(3723 * kSecond + 9999999), h, m, s);  // -1 h 2 min 3.9999999 s
  EXPECT_EQ(h, -1);
  EXPECT_EQ(m, -2);
  EXPECT_EQ(s, -3);
  SplitDurationMs(-15000000, h, m, s, ms);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(ms, -500);
  // Hours beyond 32 bits stay whole.
  SplitDuration(0x7FFFFFFFFFFFFFFFLL, h, m, s);
  // The largest span holds 922,337,203,685 whole seconds: 256,204,778 hours leave 2,885 s, which
  // is 48 min 5 s.
  EXPECT_EQ(h, 256204778);
  EXPECT_EQ(m, 48);
  EXPECT_EQ(s, 5);
}

TEST(FileTimes, CurrentTimeFromTheClock) {
  pm::ManualClock clock(k2024Jul01_1000 + 1234567);  // .1234567 s: whole milliseconds kept
  // While the scope lives, the time functions read the manual clock, so the expected values are
  // exact.
  pm::ClockScope scope(clock);
  EXPECT_EQ(V(GetSystemFileTime()), k2024Jul01_1000 + 1230000);
  EXPECT_EQ(V(GetLocalFileTime()), k2024Jul01_1000 + 2 * 3600 * kSecond + 1230000);
  FILETIME local{};
  LONG bias = 0;
  GetLocalFileTimeAndBias(local, bias);
  EXPECT_EQ(V(local), k2024Jul01_1000 + 2 * 3600 * kSecond + 1230000);
  // The bias is in minutes and is UTC minus local time: summer time is two hours ahead, hence
  // -120.
  EXPECT_EQ(bias, -120);

  // Moving the same clock to January shows that the bias is worked out anew for the clock's day.
  clock.SetUtcFileTime(k2024Jan15_1000);
  GetLocalFileTimeAndBias(local, bias);
  EXPECT_EQ(V(local), k2024Jan15_1000 + 3600 * kSecond);
  EXPECT_EQ(bias, -60);
}

TEST(FileTimes, ModifiedTimeOfAFileIsLocalToTheSecond) {
  // Today's bias converts: summer time on the clock's day.
  pm::ManualClock clock(k2024Jul01_1000 + 1234567);
  pm::ClockScope scope(clock);
  pm::test::TempDir dir;
  const std::wstring path = dir.WFile(L"watched.json");
  pm::test::WriteFileBytes(dir.File("watched.json"), "{}");
  // SetFileTime needs write access. The handle shares nothing, so it is closed before the time is
  // read back.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const FILETIME written = pm::MakeFileTime(k2024Jan15_1000 + 5 * kSecond + 4321);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  // The file was written in January, yet two hours are added because the clock stands in July. The
  // 4321 units below one second are dropped.
  EXPECT_EQ(V(GetFileModifiedFileTime(path.c_str())), k2024Jan15_1000 + (2 * 3600 + 5) * kSecond);
  // A missing file yields the current local time instead, also cut to the whole second.
  EXPECT_EQ(V(GetFileModifiedFileTime(dir.WFile(L"missing.json").c_str())), k2024Jul01_1000 + 2 * 3600 * kSecond);
}

TEST(DateTime, OrderIsLexicographic) {
  // February 30 does not exist, but the order compares field by field and does not check the
  // calendar.
  const DateTime feb30{2024, 2, 30, 0, 0, 0}, mar1{2024, 3, 1, 0, 0, 0};
  EXPECT_TRUE(DateTimeLess(feb30, mar1));  // month before day
  EXPECT_TRUE(DateTimeLessEqual(feb30, mar1));
  EXPECT_FALSE(DateTimeGreater(feb30, mar1));
  EXPECT_FALSE(DateTimeGreaterEqual(feb30, mar1));
  EXPECT_FALSE(DateTimeEqual(feb30, mar1));
  // The minute decides before the second: 0 is less than 1, although 59 is greater than 0.
  const DateTime a{2024, 3, 1, 12, 0, 59}, b{2024, 3, 1, 12, 1, 0};
  EXPECT_TRUE(DateTimeLess(a, b));
  EXPECT_TRUE(DateTimeGreater(b, a));
  EXPECT_TRUE(DateTimeEqual(a, DateTime{2024, 3, 1, 12, 0, 59}));
  EXPECT_TRUE(DateTimeLessEqual(a, a));
  EXPECT_TRUE(DateTimeGreaterEqual(a, a));
  EXPECT_FALSE(DateTimeLess(a, a));
}

TEST(DateTime, ConversionsWithFileAndSystemTimes) {
  const DateTime dt = FileTimeToDateTime(Ft(k2024Jul01_1000 + 9999999));  // sub-second dropped
  EXPECT_TRUE(DateTimeEqual(dt, DateTime{2024, 7, 1, 10, 0, 0}));
  FILETIME t{};
  ASSERT_TRUE(DateTimeToFileTime(DateTime{2024, 7, 1, 10, 0, 0}, t));
  EXPECT_EQ(V(t), k2024Jul01_1000);

  const SYSTEMTIME st = DateTimeToSystemTime(DateTime{2024, 3, 5, 7, 8, 9});
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 5);
  EXPECT_EQ(st.wHour, 7);
  EXPECT_EQ(st.wMinute, 8);
  EXPECT_EQ(st.wSecond, 9);
  // The weekday is left at 0 rather than worked out; March 5, 2024 was a Tuesday, which would be
  // 2.
  EXPECT_EQ(st.wDayOfWeek, 0);
  EXPECT_EQ(st.wMilliseconds, 0);
  EXPECT_TRUE(DateTimeEqual(SystemTimeToDateTime(st), DateTime{2024, 3, 5, 7, 8, 9}));

  // The top bit takes the count out of the range that system times cover, and the result is a
  // default DateTime.
  EXPECT_TRUE(DateTimeEqual(FileTimeToDateTime(Ft(0x8000000000000000ull)), DateTime{}));
}

TEST(DateTime, InvalidDatesGiveNoFileTime) {
  // The fields of SYSTEMTIME have 16 bits, so an oversized int must be rejected before it is
  // narrowed: 67137 would turn into 1601, and month 65537 into 1.
  const DateTime bad[] = {
      {2024, 2, 30, 0, 0, 0},      {2023, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 1, 1, 24, 0, 0},
      {2024, 1, 1, -1, 0, 0},      {2024, 1, 1, 0, 0, 60}, {1600, 1, 1, 0, 0, 0},
      {67137, 1, 1, 0, 0, 0},      // 1601 + 65536: must not wrap to a valid year
      {2024, 65537, 1, 0, 0, 0},  // month 1 + 65536
  };
  for (const auto& dt : bad) {
    // The odd start value shows that a rejected date leaves the output as it was.
    FILETIME t{5, 6};
    EXPECT_FALSE(DateTimeToFileTime(dt, t)) << dt.year << "-" << dt.month << "-" << dt.day << " " << dt.hour;
    EXPECT_EQ(V(t), MakeFileTime64(5, 6));
  }
}

TEST(DateTime, WrittenWithZeroFilledFields) {
  std::ostringstream out;
  WriteDateTime(out, DateTime{2024, 3, 5, 7, 8, 9});
  EXPECT_EQ(out.str(), "2024-03-05 07:08:09");
  // A zero fill left behind in the stream would print "001" here.
  out << std::setw(3) << 1;  // the fill is a blank again afterwards
  EXPECT_EQ(out.str(), "2024-03-05 07:08:09  1");

  std::ostringstream star;
  // The year is padded to four places with whatever fill the stream has, while the later fields
  // set zeros themselves.
  star.fill('*');  // the year takes the stream's own fill
  WriteDateTime(star, DateTime{24, 12, 31, 23, 59, 58});
  EXPECT_EQ(star.str(), "**24-12-31 23:59:58");

  std::ostringstream zero;
  // A count of zero is the start of the file-time scale.
  WriteFileTime(zero, Ft(0));
  EXPECT_EQ(zero.str(), "1601-01-01 00:00:00");
  std::ostringstream summer;
  WriteFileTime(summer, Ft(k2024Jul01_1000));  // no time-zone change
  EXPECT_EQ(summer.str(), "2024-07-01 10:00:00");
}

}  // namespace
