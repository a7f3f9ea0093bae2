#pragma once
// Repairs of dates and 12-hour clock times typed into the date and time forms.

#include "platform/base/WinTime.h"

bool IsLeapYear(int year);
// 28 to 31; 30 for a month outside 1 to 12.
int DaysInMonth(int month, int year);
// A month outside 1..12 is taken from the fallback; the day is brought into 1..the month's
// length; the hour into 0..23 (hours24) or 1..12; minute and second into 0..59. Returns the
// repaired hour.
int FixDate(SYSTEMTIME& t, const SYSTEMTIME& fallback, bool hours24);
// 24-hour into 12-hour form: hours 12 to 23 set pm (never cleared); 0 shows as 12.
void To12Hour(SYSTEMTIME& t, int& pm);
// 12-hour into 24-hour form.
void From12Hour(SYSTEMTIME& t, int pm);
// The date of t is on or before the given one.
bool IsDateOnOrBefore(const SYSTEMTIME& t, int year, int month, int day);
