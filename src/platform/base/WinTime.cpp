/*
 * Converts between 100 ns counts since 1601, calendar fields and local wall time, and passes
 * ticks, sleeps and clock setting on to the program's clock. A conversion checks its arguments,
 * works on a signed 64-bit count, shifts it by a zone offset where needed and writes its result
 * last. Offsets come from the C library for the current zone, and from the biases and yearly dates
 * of the given record for another one. The current zone's own record is built by scanning a year
 * of C library answers for changes; that scan is cached under a mutex and is the state shared
 * between calls.
 */
#include "platform/base/WinTime.h"

#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"

namespace {

constexpr std::int64_t kUnitsPerSecond = 10000000;
constexpr std::int64_t kUnitsPerMinute = 60 * kUnitsPerSecond;
constexpr std::int64_t kUnitsPerDay = 86400 * kUnitsPerSecond;
// Signed copies of the two unsigned constants, so that differences and negative offsets can be
// computed. The maximum is exactly the largest std::int64_t, hence the overflow checks before sums
// that may reach it.
constexpr std::int64_t kMaxUnits = static_cast<std::int64_t>(pm::kMaxFileTime);
constexpr std::int64_t kUnixEpochUnits = static_cast<std::int64_t>(pm::kUnixEpochAsFileTime);
constexpr std::int64_t kDaysFrom1601To1970 = 134774;
constexpr int kMinYear = 1601;
constexpr int kMaxYear = 30828;

// Returns FALSE so that a caller can set the error and leave in one statement.
BOOL Fail(DWORD code = ERROR_INVALID_PARAMETER) {
  SetLastError(code);
  return FALSE;
}

// ---- Proleptic Gregorian calendar -------------------------------------------------

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be 1..12, since it indexes the table directly.
int DaysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 (the era-based method: 400-year cycles starting in March).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // January and February count as months 10 and 11 of the previous year, which puts the leap day
  // at the very end of a year, where it shifts no later month.
  y -= m <= 2;
  // Rounds down for negative years too; plain division would round them toward zero into the wrong
  // era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // (153 * month + 2) / 5 gives the days before a month counted from March: 0 for March, 31 for
  // April, 61 for May.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 moves day 0 from 0000-03-01 to
  // 1970-01-01. For 2000-03-01 the era is 5 and the rest 0, so the result is 730485 - 719468 =
  // 11017.
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// The inverse of DaysFromCivil, with the same eras and March-based years.
CivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. Day 1460 of an era is a leap day that still
  // belongs to year 3: (1460 - 1) / 365 = 3, while 1460 / 365 would give 4.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the calendar year that follows their March-based year.
  return CivilDate{yoe + era * 400 + (m <= 2), m, d};
}

// 0 = Sunday; 1970-01-01 was a Thursday.
int WeekdayOfDays(std::int64_t daysSince1970) { return static_cast<int>(((daysSince1970 % 7) + 11) % 7); }

// ---- FILETIME <-> SYSTEMTIME --------------------------------------------------------

bool UnitsToSystemTime(std::int64_t units, SYSTEMTIME& st) {
  // Negative counts come from unsigned values above the maximum after their cast, and are refused
  // here.
  if (units < 0 || units > kMaxUnits) return false;
  const std::int64_t days = units / kUnitsPerDay;
  std::int64_t rest = units % kUnitsPerDay;
  const CivilDate date = CivilFromDays(days - kDaysFrom1601To1970);
  st.wYear = static_cast<WORD>(date.year);
  st.wMonth = static_cast<WORD>(date.month);
  st.wDay = static_cast<WORD>(date.day);
  st.wDayOfWeek = static_cast<WORD>(WeekdayOfDays(days - kDaysFrom1601To1970));
  st.wHour = static_cast<WORD>(rest / (60 * kUnitsPerMinute));
  rest %= 60 * kUnitsPerMinute;
  st.wMinute = static_cast<WORD>(rest / kUnitsPerMinute);
  rest %= kUnitsPerMinute;
  st.wSecond = static_cast<WORD>(rest / kUnitsPerSecond);
  // 10000 units make a millisecond; what is left below that is cut off, so a round trip through
  // SYSTEMTIME loses it.
  st.wMilliseconds = static_cast<WORD>(rest % kUnitsPerSecond / 10000);
  return true;
}

bool SystemTimeToUnits(const SYSTEMTIME& st, std::int64_t& units) {
  // The month is tested before DaysInMonth is called, because that function indexes its table with
  // it. wDayOfWeek is not looked at.
  if (st.wYear < kMinYear || st.wYear > kMaxYear || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysFrom1601To1970;
  // At most 86399999, so the int arithmetic cannot overflow.
  const std::int64_t ms = ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
  // The last day of year 30828 runs past the largest FILETIME.
  if (days > (kMaxUnits - ms * 10000) / kUnitsPerDay) return false;
  // The test above keeps this product and sum within 64 bits.
  units = days * kUnitsPerDay + ms * 10000;
  return units <= kMaxUnits;
}

bool InRange(std::int64_t units) { return units >= 0 && units <= kMaxUnits; }

// units + delta when the sum is a valid FILETIME count.
std::optional<std::int64_t> Shifted(std::int64_t units, std::int64_t delta) {
  std::int64_t sum = 0;
  // The sum can overflow before it can be compared, so the overflow is tested first.
  if (__builtin_add_overflow(units, delta, &sum) || !InRange(sum)) return std::nullopt;
  return sum;
}

// Leaves st untouched when it returns false; GetLocalTime and the zone conversions rely on the
// result to tell.
bool ShiftedToSystemTime(std::int64_t units, std::int64_t delta, SYSTEMTIME& st) {
  const auto sum = Shifted(units, delta);
  return sum && UnitsToSystemTime(*sum, st);
}

// ---- Time-zone rules of the C library -----------------------------------------------

struct ZoneState {
  long offsetSeconds = 0;  // local - UTC
  bool daylight = false;
  // Points at text owned by the C library, so a name that has to last is copied into a
  // std::string.
  const char* name = "";
};

// C++ division rounds toward zero, which would put instants before 1970 into the following second:
// one unit before the epoch must give second -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

std::optional<ZoneState> CLibraryStateAtUnix(std::int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  // localtime_r returns null when the year does not fit its result; callers see this as an empty
  // optional.
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return ZoneState{tm.tm_gmtoff, tm.tm_isdst > 0, tm.tm_zone ? tm.tm_zone : ""};
}

std::optional<ZoneState> CLibraryStateAt(std::int64_t utcUnits) {
  if (!InRange(utcUnits)) return std::nullopt;
  return CLibraryStateAtUnix(FloorDiv(utcUnits - kUnixEpochUnits, kUnitsPerSecond));
}

// What the C library says about one year of the current zone.
struct ZoneYear {
  std::int64_t year = 0;
  bool hasDaylight = false;
  // Taken from the first standard state seen in the year, while the daylight values are those of
  // the last daylight state noted.
  long standardOffset = 0;
  long daylightOffset = 0;
  std::optional<std::int64_t> daylightStartUnix;  // first change into daylight time
  std::optional<std::int64_t> standardStartUnix;  // first change back to standard time
  std::string standardName;
  std::string daylightName;
};

// The name is left out, so a mere change of abbreviation does not count as a change of the zone.
bool SameState(const ZoneState& a, const ZoneState& b) {
  return a.offsetSeconds == b.offsetSeconds && a.daylight == b.daylight;
}

// First second in (lo, hi] whose state differs from the state at lo.
std::int64_t FindChange(std::int64_t lo, std::int64_t hi, const ZoneState& atLo) {
  // Bisection: the state at lo equals atLo and the one at hi is taken to differ, until they are
  // one second apart. A day of 86400 seconds takes at most 17 steps. A failed lookup counts as
  // different and moves hi.
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const auto s = CLibraryStateAtUnix(mid);
    if (s && SameState(*s, atLo))
      lo = mid;
    else
      hi = mid;
  }
  return hi;
}

// Day by day through the year, then to the second at each change; zones change their
// rules at most a few times a year, never twice within one day.
std::optional<ZoneYear> ScanYear(std::int64_t year) {
  // The year is bounded by UTC midnights, not local ones.
  const std::int64_t start = DaysFromCivil(year, 1, 1) * 86400;
  const std::int64_t end = DaysFromCivil(year + 1, 1, 1) * 86400;
  auto previous = CLibraryStateAtUnix(start);
  if (!previous) return std::nullopt;
  ZoneYear z;
  z.year = year;
  // Records a state under its kind. Once a standard name is held, later standard states are
  // ignored, so the offset and name stay a matching pair.
  auto note = [&z](const ZoneState& s) {
    if (s.daylight) {
      z.hasDaylight = true;
      z.daylightOffset = s.offsetSeconds;
      z.daylightName = s.name;
    } else if (z.standardName.empty()) {
      z.standardOffset = s.offsetSeconds;
      z.standardName = s.name;
    }
  };
  note(*previous);
  // Compares the states at the two ends of each day; the last step reads the first instant of the
  // next year.
  for (std::int64_t t = start; t < end; t += 86400) {
    const auto next = CLibraryStateAtUnix(t + 86400);
    if (!next) return std::nullopt;
    if (!SameState(*next, *previous)) {
      const std::int64_t change = FindChange(t, t + 86400, *previous);
      // A change is recorded only when the daylight flag flips, and only the first in each
      // direction. A shift of the standard offset alone sets neither date.
      if (next->daylight && !previous->daylight && !z.daylightStartUnix) z.daylightStartUnix = change;
      if (!next->daylight && previous->daylight && !z.standardStartUnix) z.standardStartUnix = change;
      note(*next);
    }
    previous = next;
  }
  return z;
}

// Keeps the last scanned year, since a scan costs a C library lookup per day. A failed scan leaves
// the cache empty, so the next call tries again. The result is a copy, which the caller can use
// after the lock is released.
std::optional<ZoneYear> ZoneYearOf(std::int64_t year) {
  static std::mutex lock;
  static std::optional<ZoneYear> cached;
  std::lock_guard<std::mutex> guard(lock);
  if (!cached || cached->year != year) cached = ScanYear(year);
  return cached;
}

void CopyName(wchar_t (&target)[32], const std::string& name) {
  std::size_t i = 0;
  // Stops at 31 characters to leave room for the terminator. Each byte is widened by itself; the
  // cast through unsigned char keeps bytes above 127 from becoming negative.
  for (; i < name.size() && i < 31; ++i) target[i] = static_cast<unsigned char>(name[i]);
  target[i] = 0;
}

// The recurring rule form of a change at the given local wall time.
SYSTEMTIME RuleOfChange(std::int64_t utcUnits, long offsetSeconds) {
  SYSTEMTIME at;
  // The empty record returned on failure has wMonth 0, which means no change.
  if (!ShiftedToSystemTime(utcUnits, offsetSeconds * kUnitsPerSecond, at)) return SYSTEMTIME{};
  SYSTEMTIME rule = at;
  rule.wYear = 0;
  // Turns the day into a week number. March 10 gives (10 - 1) / 7 + 1 = 2, the second such
  // weekday; March 31 has no same weekday after it in the month (38 > 31) and becomes 5, the last
  // one.
  rule.wDay = at.wDay + 7 > DaysInMonth(at.wYear, at.wMonth) ? 5 : static_cast<WORD>((at.wDay - 1) / 7 + 1);
  return rule;
}

std::int64_t UnixToUnits(std::int64_t unixSeconds) { return unixSeconds * kUnitsPerSecond + kUnixEpochUnits; }

// Builds the record of the current zone for the present local year. The record is written only
// after every lookup has succeeded, so a failure leaves the caller's one unchanged.
DWORD FillZoneInformation(TIME_ZONE_INFORMATION& zone) {
  const std::int64_t now = static_cast<std::int64_t>(pm::NowUtcFileTime());
  const auto nowState = CLibraryStateAt(now);
  if (!nowState) return TIME_ZONE_ID_INVALID;
  SYSTEMTIME localNow;
  if (!ShiftedToSystemTime(now, nowState->offsetSeconds * kUnitsPerSecond, localNow)) return TIME_ZONE_ID_INVALID;
  // The local year is used because around New Year it can differ from the UTC year.
  const auto year = ZoneYearOf(localNow.wYear);
  if (!year) return TIME_ZONE_ID_INVALID;

  zone = TIME_ZONE_INFORMATION{};
  if (!year->hasDaylight) {
    // The sign turns round because a bias is UTC minus local time: 3600 seconds east gives -60
    // minutes.
    zone.Bias = static_cast<LONG>(-nowState->offsetSeconds / 60);
    CopyName(zone.StandardName, nowState->name);
    return TIME_ZONE_ID_UNKNOWN;
  }
  zone.Bias = static_cast<LONG>(-year->standardOffset / 60);
  // The daylight bias is relative to Bias. With offsets of 3600 and 7200 seconds, Bias is -60 and
  // DaylightBias is -60, together -120.
  zone.DaylightBias = static_cast<LONG>(-(year->daylightOffset - year->standardOffset) / 60);
  CopyName(zone.StandardName, year->standardName);
  CopyName(zone.DaylightName, year->daylightName);
  // Each change is expressed in the offset in force before it. With those offsets and changes at
  // 01:00 UTC, daylight time starts at 02:00 and ends at 03:00 local time. A change that was not
  // found keeps wMonth 0.
  if (year->daylightStartUnix)
    zone.DaylightDate = RuleOfChange(UnixToUnits(*year->daylightStartUnix), year->standardOffset);
  if (year->standardStartUnix)
    zone.StandardDate = RuleOfChange(UnixToUnits(*year->standardStartUnix), year->daylightOffset);
  return nowState->daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

// ---- Zones given by a record -----------------------------------------------------------

bool SameName(const wchar_t (&a)[32], const wchar_t (&b)[32]) {
  for (int i = 0; i < 32; ++i) {
    if (a[i] != b[i]) return false;
    // What follows the terminator is ignored, as the caller's array may hold leftovers there.
    if (a[i] == 0) return true;
  }
  return true;
}

// Decides whether a caller's record stands for the current zone, whose C library rules then
// replace the record's own. Biases and names are compared; the yearly dates play no part.
bool IsCurrentZone(const TIME_ZONE_INFORMATION& zone) {
  TIME_ZONE_INFORMATION current;
  if (FillZoneInformation(current) == TIME_ZONE_ID_INVALID) return false;
  return zone.Bias == current.Bias && zone.StandardBias == current.StandardBias &&
         zone.DaylightBias == current.DaylightBias && SameName(zone.StandardName, current.StandardName) &&
         SameName(zone.DaylightName, current.DaylightName);
}

// Local wall time of a yearly change rule in the given year.
bool RuleTimeInYear(const SYSTEMTIME& rule, std::int64_t year, std::int64_t& localUnits) {
  if (rule.wHour > 23 || rule.wMinute > 59 || rule.wSecond > 59 || rule.wMilliseconds > 999) return false;
  // A rule with a year is one absolute date, and the year argument is not used for it.
  if (rule.wYear != 0) return SystemTimeToUnits(rule, localUnits);
  if (rule.wMonth < 1 || rule.wMonth > 12 || rule.wDay < 1 || rule.wDay > 5 || rule.wDayOfWeek > 6) return false;
  if (year < kMinYear || year > kMaxYear) return false;
  const std::int64_t first = DaysFromCivil(year, rule.wMonth, 1);
  // Finds the first wanted weekday of the month, then adds whole weeks. For the last Sunday of
  // October 2024, the 1st is a Tuesday: 1 + 5 + 28 = 34, which the loop below brings back to 27.
  int day = 1 + (rule.wDayOfWeek - WeekdayOfDays(first) + 7) % 7 + (rule.wDay - 1) * 7;
  while (day > DaysInMonth(year, rule.wMonth)) day -= 7;
  SYSTEMTIME at = rule;
  at.wYear = static_cast<WORD>(year);
  at.wDay = static_cast<WORD>(day);
  return SystemTimeToUnits(at, localUnits);
}

std::optional<long> RecordOffsetAt(const TIME_ZONE_INFORMATION& zone, std::int64_t utcUnits) {
  // Real zones stay within a day of UTC; larger biases are a damaged record.
  constexpr std::int64_t kMaxBiasMinutes = 24 * 60;
  // Widened before the addition, so that extreme values in a record cannot overflow 32 bits.
  const std::int64_t standardBias = static_cast<std::int64_t>(zone.Bias) + zone.StandardBias;
  const std::int64_t daylightBias = static_cast<std::int64_t>(zone.Bias) + zone.DaylightBias;
  if (standardBias < -kMaxBiasMinutes || standardBias > kMaxBiasMinutes || daylightBias < -kMaxBiasMinutes ||
      daylightBias > kMaxBiasMinutes)
    return std::nullopt;
  // Without both dates there is no daylight period, and standard time holds all year.
  if (zone.DaylightDate.wMonth == 0 || zone.StandardDate.wMonth == 0) return static_cast<long>(-standardBias * 60);
  SYSTEMTIME localStandard;
  if (!ShiftedToSystemTime(utcUnits, -standardBias * kUnitsPerMinute, localStandard)) return std::nullopt;
  // Both start as local wall times. Daylight time begins on the standard clock and ends on the
  // daylight clock, so each is converted below with the bias in force before it.
  std::int64_t daylightStart = 0, standardStart = 0;
  if (!RuleTimeInYear(zone.DaylightDate, localStandard.wYear, daylightStart) ||
      !RuleTimeInYear(zone.StandardDate, localStandard.wYear, standardStart))
    return std::nullopt;
  // The changes as UTC instants; near the end of the calendar they may leave it.
  if (__builtin_add_overflow(daylightStart, standardBias * kUnitsPerMinute, &daylightStart) ||
      __builtin_add_overflow(standardStart, daylightBias * kUnitsPerMinute, &standardStart))
    return std::nullopt;
  // Where daylight time starts late in the year and ends early in the next, the start lies after
  // the end. Daylight time is then everything outside the standard stretch between them.
  const bool daylight = daylightStart < standardStart
                            ? utcUnits >= daylightStart && utcUnits < standardStart
                            : !(utcUnits >= standardStart && utcUnits < daylightStart);
  return static_cast<long>(-(daylight ? daylightBias : standardBias) * 60);
}

// Offset (local - UTC, seconds) of a zone at a UTC instant; null zone = the current one.
std::optional<long> OffsetAt(const TIME_ZONE_INFORMATION* zone, bool current, std::int64_t utcUnits) {
  // The caller works out current once and passes it in, so that repeated lookups do not rebuild
  // the current record.
  if (!zone || current) {
    const auto s = CLibraryStateAt(utcUnits);
    if (!s) return std::nullopt;
    return s->offsetSeconds;
  }
  return RecordOffsetAt(*zone, utcUnits);
}

std::optional<long> TodaysOffset() {
  const auto s = CLibraryStateAt(static_cast<std::int64_t>(pm::NowUtcFileTime()));
  if (!s) return std::nullopt;
  return s->offsetSeconds;
}

BOOL ShiftFileTime(const FILETIME* in, FILETIME* out, int direction) {
  if (!in || !out) return Fail();
  const std::int64_t units = static_cast<std::int64_t>(pm::FileTimeValue(*in));
  // A FILETIME above the maximum has turned negative in the cast and fails here.
  if (!InRange(units)) return Fail();
  const auto offset = TodaysOffset();
  if (!offset) return Fail();
  // direction is +1 toward local time and -1 toward UTC. A July time converted in January gets the
  // January offset, so the two directions undo each other while the present offset stays the same.
  const auto shifted = Shifted(units, direction * *offset * kUnitsPerSecond);
  if (!shifted) return Fail();
  *out = pm::MakeFileTime(static_cast<std::uint64_t>(*shifted));
  return TRUE;
}

}  // namespace

void GetSystemTimeAsFileTime(FILETIME* fileTime) {
  if (fileTime) *fileTime = pm::MakeFileTime(pm::NowUtcFileTime());
}

void GetSystemTime(SYSTEMTIME* systemTime) {
  if (systemTime) UnitsToSystemTime(static_cast<std::int64_t>(pm::NowUtcFileTime()), *systemTime);
}

void GetLocalTime(SYSTEMTIME* systemTime) {
  if (!systemTime) return;
  const std::int64_t now = static_cast<std::int64_t>(pm::NowUtcFileTime());
  const auto s = CLibraryStateAt(now);
  // Falls back to UTC when the zone cannot be read or the shifted time leaves the calendar, so the
  // caller still gets a filled record.
  if (!s || !ShiftedToSystemTime(now, s->offsetSeconds * kUnitsPerSecond, *systemTime))
    UnitsToSystemTime(now, *systemTime);
}

BOOL SetLocalTime(const SYSTEMTIME* localTime) {
  SYSTEMTIME utc;
  FILETIME utcTime;
  if (!localTime || !TzSpecificLocalTimeToSystemTime(nullptr, localTime, &utc) ||
      !SystemTimeToFileTime(&utc, &utcTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // SetWallTime returns 0 or an errno value; EPERM alone is reported as a missing privilege.
  const int error = pm::CurrentClock().SetWallTime(pm::FileTimeValue(utcTime));
  if (error == 0) return TRUE;
  SetLastError(error == EPERM ? ERROR_PRIVILEGE_NOT_HELD : ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
  if (!fileTime || !systemTime) return Fail();
  SYSTEMTIME st;
  if (pm::FileTimeValue(*fileTime) > pm::kMaxFileTime ||
      !UnitsToSystemTime(static_cast<std::int64_t>(pm::FileTimeValue(*fileTime)), st))
    return Fail();
  *systemTime = st;
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
  if (!systemTime || !fileTime) return Fail();
  std::int64_t units = 0;
  if (!SystemTimeToUnits(*systemTime, units)) return Fail();
  *fileTime = pm::MakeFileTime(static_cast<std::uint64_t>(units));
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) { return ShiftFileTime(utc, local, +1); }

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) { return ShiftFileTime(local, utc, -1); }

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc, SYSTEMTIME* local) {
  if (!utc || !local) return Fail();
  std::int64_t units = 0;
  if (!SystemTimeToUnits(*utc, units)) return Fail();
  const auto offset = OffsetAt(zone, zone && IsCurrentZone(*zone), units);
  if (!offset) return Fail();
  // A separate result leaves the output untouched on failure and lets both pointers name the same
  // record.
  SYSTEMTIME result;
  if (!ShiftedToSystemTime(units, *offset * kUnitsPerSecond, result)) return Fail();
  *local = result;
  return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local, SYSTEMTIME* utc) {
  if (!local || !utc) return Fail();
  std::int64_t units = 0;
  if (!SystemTimeToUnits(*local, units)) return Fail();
  const bool current = zone && IsCurrentZone(*zone);
  // The offset of the instant the local time names: taken once at the local time read
  // as UTC, then again at the first guess, which settles it except within a change.
  const auto first = OffsetAt(zone, current, units);
  if (!first) return Fail();
  // Take offsets of +1 h, and +2 h from 01:00 UTC on the day of the change. Local 02:30, which the
  // clocks skip, first reads +2 h, giving a guess of 00:30 UTC; there the offset is +1 h, so the
  // result is 01:30 UTC.
  const auto guess = Shifted(units, -*first * kUnitsPerSecond);
  const auto second = guess ? OffsetAt(zone, current, *guess) : std::nullopt;
  if (!second) return Fail();
  SYSTEMTIME result;
  if (!ShiftedToSystemTime(units, -*second * kUnitsPerSecond, result)) return Fail();
  *utc = result;
  return TRUE;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone) {
  if (!zone) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  const DWORD id = FillZoneInformation(*zone);
  if (id == TIME_ZONE_ID_INVALID) SetLastError(ERROR_INVALID_FUNCTION);
  return id;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  // A null pointer counts as time 0. The comparison is unsigned, so values above kMaxFileTime sort
  // last.
  const std::uint64_t x = a ? pm::FileTimeValue(*a) : 0;
  const std::uint64_t y = b ? pm::FileTimeValue(*b) : 0;
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Keeps the low 32 bits. An unsigned difference of two ticks stays right across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(pm::SteadyMs()); }

ULONGLONG GetTickCount64() { return pm::SteadyMs(); }

void Sleep(DWORD ms) { pm::CurrentClock().SleepMs(ms); }
