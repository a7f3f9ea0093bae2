#pragma once
// Texts of dates, times of day, durations and time stamps. The date order and the clock
// follow the global option "date format": 1 year/month/day, 2 month/day/year with the
// 12-hour clock ("01:05:09p.m."), any other value day.month.year. Calendar fields of a
// FILETIME are taken as they are stored, without any time-zone change; a FILETIME beyond
// the calendar shows as "???" (file stamps, which name files, as zeros).

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"

struct DateTime;

// A year below 100 is taken as 20xx.
CString FormatDate(int year, int month, int day);
CString FormatDateOf(const SYSTEMTIME& st);
CString FormatFileDate(const FILETIME& t);

// "hh:mm:ss", "hh:mm", "hh" and "hh:mm:ss.mmm", or their 12-hour forms.
CString FormatTime(int hour, int minute, int second);
CString FormatClockTime(int hour, int minute);
CString FormatHour(int hour);
CString FormatTimeMs(int hour, int minute, int second, int millisecond);
CString FormatTimeOf(const SYSTEMTIME& st);
CString FormatFileTimeOfDay(const FILETIME& t);

// Date and time of day joined by a blank.
CString FormatDateTime(int year, int month, int day, int hour, int minute, int second);
CString FormatDateTimeOf(const DateTime& dt);
CString FormatSystemDateTime(const SYSTEMTIME& st);
CString FormatFileTime(const FILETIME& t);

// "p.m." for 1, "a.m." for any other value.
CString FormatAmPm(const int* pm);
// A sample of a date order made of the translated shortcuts: 0 "dd.mm.yyyy",
// 1 "yyyy/mm/dd", 2 "mm/dd/yyyy".
CString FormatDateOrder(const int* order);

// The label of a time axis of the scale kind 0 (seconds and milliseconds) .. 6 (years).
CString FormatTimeAxisLabel(const FILETIME& t, int kind);
// 0 below 1 s, 1 below a minute, 2 below an hour, else 3.
int TimeScaleOf(double seconds);

// Spans in 100-ns units: "hh:mm:ss" and "hh:mm:ss.mmm", hours not folded into days.
CString FormatHms(std::uint64_t span);
CString FormatHmsMs(std::uint64_t span);
// With the translated unit letters: "01h02m03.004s", "02m03.004s", "03.004s"; the short
// form without milliseconds.
CString FormatDurationUnits(std::uint64_t span);
CString FormatDurationUnitsShort(std::uint64_t span);
// A time-axis value in seconds as the axis type (0, 1: seconds, 2: minutes, other:
// hours) and the label kind (0 with milliseconds, 1 whole seconds, 2 minutes, other
// hours) ask. NaN and infinities print "-".
CString FormatTimeValue(double seconds, int type, int kind);
// Whole seconds of an "h:m:s" text (see TimeSpanMs).
int ParseDurationText(const CString& text);
// "hh:mm", or "hh:mm:ss" when the seconds are not 0.
CString FormatDuration(int seconds);

// "yyyy_mm_dd_hh_mm_ss_mmm" of the FILETIME's calendar fields.
void FormatFileStampTo(CString& out, const FILETIME& t);
CString FormatFileStamp(const FILETIME& t);
// The name, "_" and the current local date and time "yyyy_mm_dd_hh_mm_ss" (the year not
// padded).
CString FormatNameWithLocalStamp(const CString& name);
// A name made of six numbers joined by "_" gives the date and time they give, twelve
// numbers "first (second)"; true then. False, the text untouched, for any other name.
bool FormatStampRange(CString& out, const CString& name);
