/*
 * Does arithmetic on FILETIME values as 64-bit counts of 100 ns, reads file and clock times, and
 * converts between FILETIME, SYSTEMTIME, DateTime and Unix seconds. Spans are signed 64-bit counts
 * in the same unit, and sums and differences are formed in unsigned arithmetic. The file-time
 * readers do not report a failed read: they put the current time in its place. Those giving a
 * FILETIME return local time cut to the second, while those giving time_t stay in UTC.
 */
#include "core/values/FileTimes.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <tuple>

#include "platform/base/WinFile.h"

namespace {

constexpr double kUnitsPerSecond = 10000000.0;

std::uint64_t Value(const FILETIME& t) { return pm::FileTimeValue(t); }

// Tuples compare member by member from the left, so with the year first and the second last the
// order is chronological. The tuple holds references and must not outlive d.
auto Fields(const DateTime& d) { return std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second); }

// Holds out-of-range fields at the ends instead of letting them wrap: 65537 would otherwise become
// 1.
WORD ToWord(std::int32_t v) {
  if (v < 0) return 0;
  if (v > 0xFFFF) return 0xFFFF;
  return static_cast<WORD>(v);
}

bool FitsWord(std::int32_t v) { return v >= 0 && v <= 0xFFFF; }

// -seconds * 10^7 truncated toward zero, held within +-(2^63 - 1).
std::int64_t NegatedUnits(double seconds) {
  const double units = seconds * -kUnitsPerSecond;
  // NaN would pass both limit tests below and reach the cast, whose result would be undefined.
  if (std::isnan(units)) return 0;
  // 2^63 is exactly representable; anything at or above it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (units >= kLimit) return std::numeric_limits<std::int64_t>::max();
  // One above the type's minimum, so that the held value can itself be negated without overflow.
  if (units <= -kLimit) return -std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(units);
}

}  // namespace

// CompareFileTime gives -1, 0 or 1 as the first time is earlier than, equal to or later than the
// second; the six tests differ only in how they read that sign.
bool FileTimeEqual(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) == 0; }
bool FileTimeNotEqual(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) != 0; }
bool FileTimeLess(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) < 0; }
bool FileTimeLessEqual(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) <= 0; }
bool FileTimeGreater(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) > 0; }
bool FileTimeGreaterEqual(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) >= 0; }

std::int64_t FileTimeDiff(const FILETIME& a, const FILETIME& b) {
  // When a is earlier the unsigned difference wraps, and the cast turns it into the negative span:
  // 5 - 8 gives -3.
  return static_cast<std::int64_t>(Value(a) - Value(b));
}

FILETIME FileTimeSub(const FILETIME& t, std::int64_t span) {
  // A negative span becomes its two's complement, so subtracting it moves the time later;
  // FileTimeAdd relies on the same wrap.
  return pm::MakeFileTime(Value(t) - static_cast<std::uint64_t>(span));
}

FILETIME FileTimeAdd(const FILETIME& t, std::int64_t span) {
  return pm::MakeFileTime(Value(t) + static_cast<std::uint64_t>(span));
}

void FileTimeAddTo(FILETIME& t, std::int64_t span) { t = FileTimeAdd(t, span); }
void FileTimeSubFrom(FILETIME& t, std::int64_t span) { t = FileTimeSub(t, span); }

// Adds by subtracting the negated span: 1.5 seconds become -15,000,000 units, and taking those
// away moves t 1.5 seconds later.
FILETIME FileTimeAddSeconds(double seconds, const FILETIME& t) { return FileTimeSub(t, NegatedUnits(seconds)); }

double FileTimeDiffSeconds(const FILETIME& a, const FILETIME& b) { return SpanToSeconds(FileTimeDiff(a, b)); }

double SpanToSeconds(std::int64_t span) { return static_cast<double>(span) / kUnitsPerSecond; }

FILETIME FileTimeFloorTo(const FILETIME& t, std::int64_t span) {
  // Leaves the time as it is for a zero or negative span, which also keeps zero out of the
  // division.
  if (span < 1) return t;
  const auto v = static_cast<std::int64_t>(Value(t));
  // The integer division drops the remainder: 27,500,000 with a span of 10,000,000 gives
  // 20,000,000.
  return pm::MakeFileTime(static_cast<std::uint64_t>(v / span * span));
}

std::uint64_t RoundDownToMultiple64(std::uint64_t value, std::uint64_t multiple) {
  return multiple == 0 ? value : value / multiple * multiple;
}

bool FileTimeIsZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }

void FileTimeCopy(FILETIME& target, const FILETIME& source) {
  target.dwLowDateTime = source.dwLowDateTime;
  target.dwHighDateTime = source.dwHighDateTime;
}

std::uint64_t MakeFileTime64(DWORD low, DWORD high) { return pm::FileTimeValue(FILETIME{low, high}); }

std::int64_t FivePercentOfSpan(const FILETIME& a, const FILETIME& b) {
  // Also guards the unsigned subtraction below, which would give a huge span if b were earlier
  // than a.
  if (!FileTimeLess(a, b)) return 0;
  // Split so that the product cannot overflow: d * 5 / 100 = (d / 100) * 5 + (d % 100) * 5 / 100.
  const std::uint64_t d = Value(b) - Value(a);
  // For d = 250 this is 2 * 5 + 50 * 5 / 100 = 10 + 2 = 12, the same as 1250 / 100 truncated.
  return static_cast<std::int64_t>(d / 100 * 5 + d % 100 * 5 / 100);
}

void WidenRange5Percent(const FILETIME& a, const FILETIME& b, FILETIME& low, FILETIME& high) {
  // The margin is 0 unless a is before b, so an empty or reversed range comes out with its ends
  // unmoved.
  const std::int64_t d = FivePercentOfSpan(a, b);
  low = FileTimeSub(a, d);
  high = FileTimeAdd(b, d);
}

void SplitDuration(std::int64_t span, std::int64_t& hours, int& minutes, int& seconds) {
  // Whole seconds, then whole minutes, are split off in turn: 3725 seconds are 62 minutes and 5
  // seconds, hence 1 hour, 2 minutes, 5 seconds. Division truncates toward zero, so a negative
  // span gives parts that are negative or zero.
  const std::int64_t s = span / 10000000;
  const std::int64_t n = s / 60;
  seconds = static_cast<int>(s - n * 60);
  hours = n / 60;
  minutes = static_cast<int>(n % 60);
}

void SplitDurationMs(std::int64_t span, std::int64_t& hours, int& minutes, int& seconds, int& milliseconds) {
  // Works from whole milliseconds, dropping finer units: 61,500 ms leave 500 ms, 1 second, 1
  // minute and 0 hours.
  const std::int64_t m = span / 10000;
  const std::int64_t s = m / 1000;
  milliseconds = static_cast<int>(m - s * 1000);
  const std::int64_t n = m / 60000;
  seconds = static_cast<int>(s - n * 60);
  hours = n / 60;
  minutes = static_cast<int>(n % 60);
}

namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000;
// 1601-01-01 to 1970-01-01 and to 1900-01-01, in 100 ns.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ULL;
constexpr std::uint64_t kYear1900Ticks = 94354848000000000ULL;

std::time_t ToUnixSeconds(const FILETIME& utc) {
  const std::uint64_t ticks = pm::FileTimeValue(utc);
  // Anything before 1900, an all-zero time included, gives 0 and not a large negative number.
  if (ticks < kYear1900Ticks) return 0;
  // Subtracted as signed values, because times from 1900 to 1970 must come out negative.
  return static_cast<std::time_t>((static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(kUnixEpochTicks)) /
                                  static_cast<std::int64_t>(kTicksPerSecond));
}

// The local form of a UTC file time, to the second; the current local time for none.
FILETIME LocalToTheSecond(const FILETIME* utc) {
  FILETIME local;
  // FileTimeToLocalFileTime applies the time zone bias in force now, not the one at the date being
  // converted.
  if (utc == nullptr || !FileTimeToLocalFileTime(utc, &local)) local = GetLocalFileTime();
  return pm::MakeFileTime(pm::FileTimeValue(local) / kTicksPerSecond * kTicksPerSecond);
}

// The chosen time of the file's status (UTC), or the current time when none can be read.
FILETIME FileTimeOrNow(const wchar_t* path, FILETIME WIN32_FILE_ATTRIBUTE_DATA::*which) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return GetSystemFileTime();
  // The member pointer lets one reader serve both the last-write and the creation time.
  return data.*which;
}

}  // namespace

FILETIME GetFileModifiedFileTime(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A failed read is passed on as null, which ends in LocalToTheSecond as the current local time.
  return GetModifiedFileTimeOf(GetFileAttributesExW(path, GetFileExInfoStandard, &data) ? &data : nullptr);
}

FILETIME GetModifiedFileTimeOf(const WIN32_FILE_ATTRIBUTE_DATA* attributes) {
  return LocalToTheSecond(attributes != nullptr ? &attributes->ftLastWriteTime : nullptr);
}

bool TryGetFileModifiedFileTime(const wchar_t* path, FILETIME& stored) {
  const FILETIME now = GetFileModifiedFileTime(path);
  // Both sides must be local times cut to the second, so stored should come from an earlier call
  // or from GetFileModifiedFileTime. An unreadable file yields the current time and so counts as
  // changed unless stored holds that very second.
  if (FileTimeEqual(now, stored)) return false;
  stored = now;
  return true;
}

void GetFileModifiedTime(const wchar_t* path, std::time_t& out) {
  out = ToUnixSeconds(FileTimeOrNow(path, &WIN32_FILE_ATTRIBUTE_DATA::ftLastWriteTime));
}

void GetFileCreationTime(const wchar_t* path, std::time_t& out) {
  out = ToUnixSeconds(FileTimeOrNow(path, &WIN32_FILE_ATTRIBUTE_DATA::ftCreationTime));
}

bool GetFileCreationFileTime(const wchar_t* path, FILETIME& out) {
  const FILETIME utc = FileTimeOrNow(path, &WIN32_FILE_ATTRIBUTE_DATA::ftCreationTime);
  // For an unreadable file utc already holds the current time, so there is a value to convert and
  // the result is true either way.
  out = LocalToTheSecond(&utc);
  return true;
}

FILETIME GetLocalFileTime() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  FILETIME t;
  // SYSTEMTIME carries milliseconds, so the result has no finer resolution than that.
  SystemTimeToFileTime(&st, &t);
  return t;
}

FILETIME GetSystemFileTime() {
  SYSTEMTIME st;
  GetSystemTime(&st);
  FILETIME t;
  SystemTimeToFileTime(&st, &t);
  return t;
}

void GetLocalFileTimeAndBias(FILETIME& localTime, LONG& biasMinutes) {
  TIME_ZONE_INFORMATION zone;
  const DWORD id = GetTimeZoneInformation(&zone);
  if (id == TIME_ZONE_ID_INVALID) {
    localTime = GetLocalFileTime();
    biasMinutes = 0;
    return;
  }
  // Windows defines UTC as local time plus bias, so zones east of Greenwich are negative. The
  // seasonal part is added on top: -60 with a daylight bias of -60 gives -120. When the zone has
  // no seasonal change, neither part is added.
  biasMinutes = zone.Bias;
  if (id == TIME_ZONE_ID_STANDARD) biasMinutes += zone.StandardBias;
  if (id == TIME_ZONE_ID_DAYLIGHT) biasMinutes += zone.DaylightBias;

  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  // Converts with the zone data read above, so that time and bias come from the same settings; if
  // either step fails only the time is replaced, and the bias stays.
  if (!SystemTimeToTzSpecificLocalTime(&zone, &utc, &local) || !SystemTimeToFileTime(&local, &localTime))
    localTime = GetLocalFileTime();
}

bool DateTimeEqual(const DateTime& a, const DateTime& b) { return Fields(a) == Fields(b); }
bool DateTimeLess(const DateTime& a, const DateTime& b) { return Fields(a) < Fields(b); }
bool DateTimeLessEqual(const DateTime& a, const DateTime& b) { return Fields(a) <= Fields(b); }
bool DateTimeGreater(const DateTime& a, const DateTime& b) { return Fields(a) > Fields(b); }
bool DateTimeGreaterEqual(const DateTime& a, const DateTime& b) { return Fields(a) >= Fields(b); }

DateTime FileTimeToDateTime(const FILETIME& t) {
  SYSTEMTIME st;
  // A time that cannot be converted gives a default DateTime, with no other sign of the failure.
  if (!FileTimeToSystemTime(&t, &st)) return DateTime{};
  return SystemTimeToDateTime(st);
}

DateTime SystemTimeToDateTime(const SYSTEMTIME& st) {
  return DateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

SYSTEMTIME DateTimeToSystemTime(const DateTime& dt) {
  SYSTEMTIME st;
  st.wYear = ToWord(dt.year);
  st.wMonth = ToWord(dt.month);
  st.wDay = ToWord(dt.day);
  st.wHour = ToWord(dt.hour);
  st.wMinute = ToWord(dt.minute);
  st.wSecond = ToWord(dt.second);
  return st;
}

bool DateTimeToFileTime(const DateTime& dt, FILETIME& t) {
  // Checked before narrowing, so that no field wraps into a valid one.
  if (!FitsWord(dt.year) || !FitsWord(dt.month) || !FitsWord(dt.day) || !FitsWord(dt.hour) ||
      !FitsWord(dt.minute) || !FitsWord(dt.second))
    return false;
  const SYSTEMTIME st = DateTimeToSystemTime(dt);
  // The checks above cover only the width of the fields; SystemTimeToFileTime rejects impossible
  // dates such as 30 February, and that becomes false here.
  return SystemTimeToFileTime(&st, &t) != FALSE;
}

std::ostream& WriteDateTime(std::ostream& out, const DateTime& dt) {
  // A width holds for the next output only, so it is set again before each number. The fill
  // character persists: the year is padded with the stream's current one, the later fields with
  // zeros, and the fill is a blank on return whatever it was before.
  out.width(4);
  out << dt.year << '-';
  out.fill('0');
  out.width(2);
  out << dt.month << '-';
  out.width(2);
  out << dt.day << ' ';
  out.width(2);
  out << dt.hour << ':';
  out.width(2);
  out << dt.minute << ':';
  out.width(2);
  out << dt.second;
  out.fill(' ');
  return out;
}

// A time that cannot be converted is written as the default DateTime.
std::ostream& WriteFileTime(std::ostream& out, const FILETIME& t) { return WriteDateTime(out, FileTimeToDateTime(t)); }
