/*
 * Turns dates, clock times, FILETIMEs and spans into display text, and reads underscore-joined
 * stamps back. The date order option is fetched afresh whenever a text depends on it, so a changed
 * setting shows in the next text. FILETIMEs pass through one conversion to calendar fields, and
 * dates and times of day then go to the formatters that take plain numbers. Spans are split into
 * hours, minutes, seconds and milliseconds before printing, with the unit letters taken from the
 * shared texts. No state is kept here between calls.
 */
#include "texts/DateTexts.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cwctype>

#include "core/text/TimeSpanMs.h"
#include "core/values/FileTimes.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"

namespace {

// Ticks are 100 ns, the unit of FILETIME and of the spans below.
constexpr std::uint64_t kTicksPerMs = 10000;
constexpr std::uint64_t kTicksPerSecond = 10000000;

int DateOrder() { return GetInstrumentGlobals().dateFormat; }

// The hour as the clock shows it and the suffix after the digits ("" on the 24-hour clock).
struct ClockHour {
  int hour;
  const wchar_t* suffix;
};

// Folds the hour only for date order 2: 0 becomes 12 a.m., 12 stays 12 with p.m., 13 becomes 1
// p.m. The suffix has to be chosen from the unfolded hour, since h is the same for 1 and 13.
ClockHour ClockHourOf(int hour) {
  if (DateOrder() != 2) return {hour, L""};
  const int h = hour % 12;
  return {h == 0 ? 12 : h, hour < 12 ? L"a.m." : L"p.m."};
}

bool CalendarFieldsOf(const FILETIME& t, SYSTEMTIME& st) {
  st = SYSTEMTIME();
  return FileTimeToSystemTime(&t, &st) != FALSE;
}

// Only hours can grow without a small limit, hence its 64 bits; the others stay below 60, 60 and
// 1000.
struct SpanParts {
  std::uint64_t hours;
  unsigned minutes;
  unsigned seconds;
  unsigned milliseconds;
};

// Cuts off whatever is below a millisecond. Example: 37230040000 ticks are 3723 whole seconds, so
// 1 hour, 62 % 60 = 2 minutes and 3 seconds; 3723004 ms % 1000 leaves 4 milliseconds.
SpanParts SplitSpan(std::uint64_t span) {
  const std::uint64_t seconds = span / kTicksPerSecond;
  return {seconds / 3600, static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60),
          static_cast<unsigned>(span / kTicksPerMs % 1000)};
}

// Reads "%d_%d_..." as the C library scans it: blanks before each number skipped, an
// optional sign, at least one digit; values beyond int are held at its ends. The count
// of numbers read, at most `count`.
int ScanUnderscoreNumbers(const wchar_t* text, int* values, int count) {
  int read = 0;
  const wchar_t* p = text;
  while (read < count) {
    // From the second number on an underscore must come first; anything else ends the scan with
    // the count so far.
    if (read > 0) {
      if (*p != L'_') break;
      ++p;
    }
    while (std::iswspace(static_cast<wint_t>(*p))) ++p;
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+') ++p;
    // Without a digit here nothing is stored, so "5_" counts as one number.
    if (*p < L'0' || *p > L'9') break;
    long long value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
      // Accumulating stops once value has passed INT_MAX, but the loop still consumes the
      // remaining digits. The largest value reachable is 2147483647 * 10 + 9, which long long
      // holds easily, so nothing overflows before the clamp.
      if (value <= INT_MAX) value = value * 10 + (*p - L'0');
    }
    // Negating before the clamp lets -2147483648 through exactly.
    if (negative) value = -value;
    values[read++] = static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
  }
  return read;
}

}  // namespace

CString FormatDate(int year, int month, int day) {
  // The cast makes a negative year a huge unsigned number, so only 0 to 99 get the century: 24
  // becomes 2024, 0 becomes 2000, and -5 stays as it is.
  if (static_cast<unsigned>(year) < 100) year += 2000;
  CString out;
  switch (DateOrder()) {
    case 1: out.Format(L"%04d/%02d/%02d", year, month, day); break;
    case 2: out.Format(L"%02d/%02d/%04d", month, day, year); break;
    default: out.Format(L"%02d.%02d.%04d", day, month, year); break;
  }
  return out;
}

CString FormatDateOf(const SYSTEMTIME& st) { return FormatDate(st.wYear, st.wMonth, st.wDay); }

CString FormatFileDate(const FILETIME& t) {
  SYSTEMTIME st;
  if (!CalendarFieldsOf(t, st)) return L"???";
  return FormatDateOf(st);
}

CString FormatTime(int hour, int minute, int second) {
  const ClockHour h = ClockHourOf(hour);
  CString out;
  out.Format(L"%02d:%02d:%02d%s", h.hour, minute, second, h.suffix);
  return out;
}

CString FormatClockTime(int hour, int minute) {
  const ClockHour h = ClockHourOf(hour);
  CString out;
  out.Format(L"%02d:%02d%s", h.hour, minute, h.suffix);
  return out;
}

CString FormatHour(int hour) {
  const ClockHour h = ClockHourOf(hour);
  CString out;
  out.Format(L"%02d%s", h.hour, h.suffix);
  return out;
}

CString FormatTimeMs(int hour, int minute, int second, int millisecond) {
  const ClockHour h = ClockHourOf(hour);
  CString out;
  out.Format(L"%02d:%02d:%02d.%03d%s", h.hour, minute, second, millisecond, h.suffix);
  return out;
}

CString FormatTimeOf(const SYSTEMTIME& st) { return FormatTime(st.wHour, st.wMinute, st.wSecond); }

CString FormatFileTimeOfDay(const FILETIME& t) {
  SYSTEMTIME st;
  if (!CalendarFieldsOf(t, st)) return L"???";
  return FormatTimeOf(st);
}

CString FormatDateTime(int year, int month, int day, int hour, int minute, int second) {
  CString out;
  out.Format(L"%s %s", FormatDate(year, month, day), FormatTime(hour, minute, second));
  return out;
}

CString FormatDateTimeOf(const DateTime& dt) {
  return FormatDateTime(dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second);
}

CString FormatSystemDateTime(const SYSTEMTIME& st) {
  return FormatDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

CString FormatFileTime(const FILETIME& t) {
  SYSTEMTIME st;
  if (!CalendarFieldsOf(t, st)) return L"???";
  return FormatSystemDateTime(st);
}

CString FormatAmPm(const int* pm) {
  if (!pm) return L"???";
  return *pm == 1 ? L"p.m." : L"a.m.";
}

CString FormatDateOrder(const int* order) {
  if (!order) return L"???";
  const CString year = g_TextsDateFormat.YearShortcut;
  const CString month = g_TextsDateFormat.MonthShortcut;
  const CString day = g_TextsDateFormat.DayShortcut;
  CString out;
  switch (*order) {
    case 0: out.Format(L"%s.%s.%s", day, month, year); break;
    case 1: out.Format(L"%s/%s/%s", year, month, day); break;
    case 2: out.Format(L"%s/%s/%s", month, day, year); break;
    default: out = L"???"; break;
  }
  return out;
}

CString FormatTimeAxisLabel(const FILETIME& t, int kind) {
  SYSTEMTIME st;
  if (!CalendarFieldsOf(t, st)) return L"???";
  const bool yearFirst = DateOrder() == 1;
  CString out;
  switch (kind) {
    case 0: out.Format(L"%02d.%03d", st.wSecond, st.wMilliseconds); break;
    case 1: out.Format(L"%02d:%02d", st.wMinute, st.wSecond); break;
    case 2: out = FormatClockTime(st.wHour, st.wMinute); break;
    // The hour follows the clock option through FormatHour: 17 h on the 5th reads "05/17", or
    // "05/05p.m." on the 12-hour clock.
    case 3: out.Format(L"%02d/%s", st.wDay, FormatHour(st.wHour)); break;
    case 4:
      if (yearFirst) out.Format(L"%02d/%02d", st.wMonth, st.wDay);
      else out.Format(L"%02d.%02d", st.wDay, st.wMonth);
      break;
    case 5:
      if (yearFirst) out.Format(L"%04d/%02d", st.wYear, st.wMonth);
      else out.Format(L"%02d.%04d", st.wMonth, st.wYear);
      break;
    case 6: out.Format(L"%04d", st.wYear); break;
    default: out = L"???"; break;
  }
  return out;
}

// A limit belongs to the larger scale, so 60.0 gives 2. Negative values give 0; NaN fails each
// comparison and ends at 3.
int TimeScaleOf(double seconds) {
  if (seconds < 1.0) return 0;
  if (seconds < 60.0) return 1;
  if (seconds < 3600.0) return 2;
  return 3;
}

CString FormatHms(std::uint64_t span) {
  const SpanParts p = SplitSpan(span);
  CString out;
  out.Format(L"%02d:%02d:%02d", p.hours, p.minutes, p.seconds);
  return out;
}

CString FormatHmsMs(std::uint64_t span) {
  const SpanParts p = SplitSpan(span);
  CString out;
  out.Format(L"%02d:%02d:%02d.%03d", p.hours, p.minutes, p.seconds, p.milliseconds);
  return out;
}

CString FormatDurationUnits(std::uint64_t span) {
  const SpanParts p = SplitSpan(span);
  const CString h = g_TextsCommon.HourShortcut, m = g_TextsCommon.MinuteShortcut, s = g_TextsCommon.SecondShortcut;
  CString out;
  // Leading units that are 0 are dropped, but below the first one shown the smaller ones stay:
  // exactly one hour reads "01h00m00.000s", a span of 0 "00.000s".
  if (p.hours > 0) {
    out.Format(L"%02d%s%02d%s%02d.%03d%s", p.hours, h, p.minutes, m, p.seconds, p.milliseconds, s);
  } else if (p.minutes > 0) {
    out.Format(L"%02d%s%02d.%03d%s", p.minutes, m, p.seconds, p.milliseconds, s);
  } else {
    out.Format(L"%02d.%03d%s", p.seconds, p.milliseconds, s);
  }
  return out;
}

CString FormatDurationUnitsShort(std::uint64_t span) {
  const SpanParts p = SplitSpan(span);
  const CString h = g_TextsCommon.HourShortcut, m = g_TextsCommon.MinuteShortcut, s = g_TextsCommon.SecondShortcut;
  CString out;
  if (p.hours > 0) {
    out.Format(L"%02d%s%02d%s%02d%s", p.hours, h, p.minutes, m, p.seconds, s);
  } else if (p.minutes > 0) {
    out.Format(L"%02d%s%02d%s", p.minutes, m, p.seconds, s);
  } else {
    out.Format(L"%02d%s", p.seconds, s);
  }
  return out;
}

CString FormatTimeValue(double seconds, int type, int kind) {
  // Beyond the 64-bit count of whole seconds (NaN and infinities too) there is no time.
  if (!(std::fabs(seconds) < 9.2e18)) return L"-";
  const std::int64_t whole = static_cast<std::int64_t>(seconds);
  const std::int64_t hours = whole / 3600;
  // The minutes left after the whole hours: 3723.5 s gives whole 3723, hours 1, minutes 62 - 60 =
  // 2, secs 3 and ms 500.
  const std::int64_t minutes = whole / 60 - hours * 60;
  const std::int64_t secs = whole % 60;
  // Cut off, not rounded, so the result never reaches 1000 and needs no carry into secs.
  const int ms = static_cast<int>((seconds - static_cast<double>(whole)) * 1000.0);
  const CString h = g_TextsCommon.HourShortcut, m = g_TextsCommon.MinuteShortcut, s = g_TextsCommon.SecondShortcut;
  const bool inSeconds = type == 0 || type == 1;
  CString out;
  switch (kind) {
    case 0:
      if (inSeconds) out.Format(L"%.3f%s", seconds, s);
      else if (type == 2) out.Format(L"%02d%s%02d.%03d%s", minutes, m, secs, ms, s);
      else out.Format(L"%02d%s%02d%s%02d.%03d%s", hours, h, minutes, m, secs, ms, s);
      break;
    case 1:
      if (inSeconds) out.Format(L"%02d%s", secs, s);
      else if (type == 2) out.Format(L"%02d%s%02d%s", minutes, m, secs, s);
      else out.Format(L"%02d%s%02d%s%02d%s", hours, h, minutes, m, secs, s);
      break;
    case 2:
      if (type == 2) out.Format(L"%02d%s", minutes, m);
      else out.Format(L"%02d%s%02d%s", hours, h, minutes, m);
      break;
    default: out.Format(L"%02d%s", hours, h); break;
  }
  return out;
}

// The division drops any part below a whole second.
int ParseDurationText(const CString& text) { return static_cast<int>(TimeSpanMs::Parse(text) / 1000); }

CString FormatDuration(int seconds) {
  const int hours = seconds / 3600;
  const int minutes = seconds / 60 % 60;
  const int secs = seconds % 60;
  CString out;
  if (secs == 0) out.Format(L"%02d:%02d", hours, minutes);
  else out.Format(L"%02d:%02d:%02d", hours, minutes, secs);
  return out;
}

// Replaces whatever out held. Fixed widths with the year first let stamps sort by time as plain
// text.
void FormatFileStampTo(CString& out, const FILETIME& t) {
  SYSTEMTIME st;
  CalendarFieldsOf(t, st);  // beyond the calendar: all fields 0
  out.Format(L"%04d_%02d_%02d_%02d_%02d_%02d_%03d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond, st.wMilliseconds);
}

CString FormatFileStamp(const FILETIME& t) {
  CString out;
  FormatFileStampTo(out, t);
  return out;
}

// Uses the local clock at the moment of the call, while the FILETIME texts are not shifted to a
// time zone. Two calls within one second with the same name give the same text.
CString FormatNameWithLocalStamp(const CString& name) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  CString out;
  out.Format(L"%s_%hd_%02hd_%02hd_%02hd_%02hd_%02hd", name, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
  return out;
}

bool FormatStampRange(CString& out, const CString& name) {
  int v[12];
  // The count decides what may be read, since only the first count entries of v are set. Seven
  // numbers, as FormatFileStamp writes with its milliseconds, are refused and leave out untouched.
  const int count = ScanUnderscoreNumbers(name, v, 12);
  if (count == 6) {
    out = FormatDateTime(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
  }
  if (count == 12) {
    out.Format(L"%s (%s)", FormatDateTime(v[0], v[1], v[2], v[3], v[4], v[5]),
               FormatDateTime(v[6], v[7], v[8], v[9], v[10], v[11]));
    return true;
  }
  return false;
}
