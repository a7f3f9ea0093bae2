#pragma once
// File times, system times, the time zone and ticks of the Windows platform. All of
// them read the one clock (Clock.h). A FILETIME is an unsigned count of 100 ns since
// 1601-01-01 UTC; a "local" FILETIME is the same count of local wall-clock time.
// Time-zone rules come from the C library (TZ, tzdata).

#include <cstdint>

#include "platform/base/WinTypes.h"

struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;      // 1..12
  WORD wDayOfWeek = 0;  // 0 = Sunday
  WORD wDay = 0;        // 1..31
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

// Biases in minutes, UTC = local time + bias. StandardDate and DaylightDate give the
// yearly changes in the recurring form (wYear 0, wDay = week 1..4 or 5 for the last
// wDayOfWeek of wMonth, local time of the old regime); wMonth 0 means no change.
struct TIME_ZONE_INFORMATION {
  LONG Bias = 0;
  wchar_t StandardName[32] = {};
  SYSTEMTIME StandardDate;
  LONG StandardBias = 0;
  wchar_t DaylightName[32] = {};
  SYSTEMTIME DaylightDate;
  LONG DaylightBias = 0;
};

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFFu;

void GetSystemTimeAsFileTime(FILETIME* fileTime);
void GetSystemTime(SYSTEMTIME* systemTime);
void GetLocalTime(SYSTEMTIME* systemTime);
// Sets the installed clock's real time to the local time given (read with the bias of that
// date). Fails with ERROR_INVALID_PARAMETER for a time out of range and with
// ERROR_PRIVILEGE_NOT_HELD (1314) when the process may not set the clock.
BOOL SetLocalTime(const SYSTEMTIME* localTime);

// Calendar conversions without any time-zone change. A FILETIME above
// 0x7FFFFFFFFFFFFFFF and a SYSTEMTIME with a field out of range (year 1601..30828,
// the day within its month, milliseconds below 1000) fail with ERROR_INVALID_PARAMETER.
// wDayOfWeek is ignored on input and filled on output.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);

// Apply today's bias, whatever the date of the converted time.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);

// Apply the bias in force at the converted date. A null zone, or the record that
// GetTimeZoneInformation gives, means the C library's rules of the current zone
// (history included); another record is applied by its own biases and yearly dates.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc, SYSTEMTIME* local);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local, SYSTEMTIME* utc);

// The current zone: TIME_ZONE_ID_UNKNOWN when it has no daylight time this year,
// else TIME_ZONE_ID_STANDARD or TIME_ZONE_ID_DAYLIGHT for the clock's present time.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone);

// -1, 0 or 1.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// Steady milliseconds; the 32-bit count wraps after about 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD ms);

namespace pm {

constexpr std::uint64_t FileTimeValue(const FILETIME& t) {
  return static_cast<std::uint64_t>(t.dwLowDateTime) | (static_cast<std::uint64_t>(t.dwHighDateTime) << 32);
}
constexpr FILETIME MakeFileTime(std::uint64_t value) {
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

// Largest FILETIME the calendar conversions accept (30828-09-14 02:48:05.4775807).
inline constexpr std::uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

}  // namespace pm
