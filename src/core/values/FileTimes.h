#pragma once
// Arithmetic, comparisons and calendar forms of file times. A file time counts 100 ns
// since 1601-01-01 (UTC, or local wall-clock time for a "local" file time); spans
// between file times are signed 64-bit counts of 100 ns.

#include <cstdint>
#include <ctime>
#include <iosfwd>

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

struct WIN32_FILE_ATTRIBUTE_DATA;

// Comparisons (CompareFileTime).
bool FileTimeEqual(const FILETIME& a, const FILETIME& b);
bool FileTimeNotEqual(const FILETIME& a, const FILETIME& b);
bool FileTimeLess(const FILETIME& a, const FILETIME& b);
bool FileTimeLessEqual(const FILETIME& a, const FILETIME& b);
bool FileTimeGreater(const FILETIME& a, const FILETIME& b);
bool FileTimeGreaterEqual(const FILETIME& a, const FILETIME& b);

// Arithmetic; all of it wraps modulo 2^64 like the unsigned count it works on.
std::int64_t FileTimeDiff(const FILETIME& a, const FILETIME& b);  // a - b
FILETIME FileTimeSub(const FILETIME& t, std::int64_t span);
FILETIME FileTimeAdd(const FILETIME& t, std::int64_t span);
void FileTimeAddTo(FILETIME& t, std::int64_t span);
void FileTimeSubFrom(FILETIME& t, std::int64_t span);
// The file time plus the seconds, truncated toward zero to 100 ns. A count of seconds
// beyond the 64-bit range is taken at the end of the range; NaN adds nothing.
FILETIME FileTimeAddSeconds(double seconds, const FILETIME& t);
double FileTimeDiffSeconds(const FILETIME& a, const FILETIME& b);  // (a - b) in seconds
double SpanToSeconds(std::int64_t span);
// (t / span) * span with signed division; a span below 1 leaves the time as it is.
FILETIME FileTimeFloorTo(const FILETIME& t, std::int64_t span);
// The same with unsigned division; a multiple of 0 leaves the value as it is.
std::uint64_t RoundDownToMultiple64(std::uint64_t value, std::uint64_t multiple);
bool FileTimeIsZero(const FILETIME& t);
void FileTimeCopy(FILETIME& target, const FILETIME& source);
std::uint64_t MakeFileTime64(DWORD low, DWORD high);
// (b - a) * 5 / 100 when a < b, else 0.
std::int64_t FivePercentOfSpan(const FILETIME& a, const FILETIME& b);
// low = a - d, high = b + d with d = FivePercentOfSpan(a, b).
void WidenRange5Percent(const FILETIME& a, const FILETIME& b, FILETIME& low, FILETIME& high);
// A span into its parts, each truncated toward zero (negative spans give negative
// parts); hours are not folded into days.
void SplitDuration(std::int64_t span, std::int64_t& hours, int& minutes, int& seconds);
void SplitDurationMs(std::int64_t span, std::int64_t& hours, int& minutes, int& seconds, int& milliseconds);

// Current time.
FILETIME GetLocalFileTime();   // the local wall-clock time
FILETIME GetSystemFileTime();  // UTC
// The local time computed from the UTC clock and the zone's rules, and the bias in
// force in minutes (UTC = local + bias). Falls back to the local clock (bias 0 when
// the zone cannot be read).
void GetLocalFileTimeAndBias(FILETIME& localTime, LONG& biasMinutes);
// The file's last-write time as local time, to the second; the current local time for a
// missing file, so that a file that appears later counts as changed.
FILETIME GetFileModifiedFileTime(const wchar_t* path);
// The same from attributes already read (GetFileAttributesExW); null for a missing file.
FILETIME GetModifiedFileTimeOf(const WIN32_FILE_ATTRIBUTE_DATA* attributes);
// Stores the file's local last-write time (as GetFileModifiedFileTime gives it) and answers
// true when it differs from the one stored; an unchanged file answers false and leaves it.
bool TryGetFileModifiedFileTime(const wchar_t* path, FILETIME& stored);
// The last-write and the creation time (the file system's birth time, else the last-write
// time) as seconds since 1970 UTC; the current time when the file's status cannot be read,
// 0 for a time before 1900.
void GetFileModifiedTime(const wchar_t* path, std::time_t& out);
void GetFileCreationTime(const wchar_t* path, std::time_t& out);
// The creation time as a local file time to the second (the current time for a file whose
// status cannot be read); true.
bool GetFileCreationFileTime(const wchar_t* path, FILETIME& out);

// Broken-down date and time, without milliseconds.
struct DateTime {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
};

bool DateTimeEqual(const DateTime& a, const DateTime& b);
// Lexicographic over year, month, day, hour, minute, second.
bool DateTimeLess(const DateTime& a, const DateTime& b);
bool DateTimeLessEqual(const DateTime& a, const DateTime& b);
bool DateTimeGreater(const DateTime& a, const DateTime& b);
bool DateTimeGreaterEqual(const DateTime& a, const DateTime& b);

// The calendar fields of the file time, no time-zone change; all fields 0 when the
// file time is beyond the calendar.
DateTime FileTimeToDateTime(const FILETIME& t);
DateTime SystemTimeToDateTime(const SYSTEMTIME& st);
// Day of week and milliseconds 0; a field outside 0..65535 is held at the nearer end.
SYSTEMTIME DateTimeToSystemTime(const DateTime& dt);
// The file time of the fields (milliseconds 0); false, with the output untouched, when
// the fields are not a valid date and time.
bool DateTimeToFileTime(const DateTime& dt, FILETIME& t);

// "YYYY-MM-DD hh:mm:ss": the year in a width of 4 with the stream's fill character,
// the other fields zero-filled to 2 digits; the fill character is a blank afterwards.
std::ostream& WriteDateTime(std::ostream& out, const DateTime& dt);
// The same for the calendar form of a file time (no time-zone change).
std::ostream& WriteFileTime(std::ostream& out, const FILETIME& t);
