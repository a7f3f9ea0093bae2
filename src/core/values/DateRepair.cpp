/*
 * Corrects the fields of a SYSTEMTIME in place and moves its hour between the 24-hour and 12-hour
 * forms. To12Hour and From12Hour are inverses for valid hours if pm is 0 before To12Hour is
 * called.
 */
#include "core/values/DateRepair.h"

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return IsLeapYear(year) ? 29 : 28;
    default: return 30;
  }
}

int FixDate(SYSTEMTIME& t, const SYSTEMTIME& fallback, bool hours24) {
  if (t.wMonth == 0 || t.wMonth > 12) t.wMonth = fallback.wMonth;
  if (t.wDay == 0) t.wDay = 1;
  // Needs the month already repaired, since the day's limit depends on it: day 31 in month 2 of
  // 2023 becomes 28.
  const int days = DaysInMonth(t.wMonth, t.wYear);
  if (t.wDay > days) t.wDay = static_cast<WORD>(days);
  if (hours24) {
    if (t.wHour > 23) t.wHour = 23;
  } else {
    if (t.wHour == 0) t.wHour = 1;
    if (t.wHour > 12) t.wHour = 12;
  }
  if (t.wMinute >= 60) t.wMinute = 59;
  if (t.wSecond >= 60) t.wSecond = 59;
  return t.wHour;
}

void To12Hour(SYSTEMTIME& t, int& pm) {
  if (t.wHour > 23) t.wHour = 23;
  if (t.wHour >= 12) pm = 1;
  // The remainder maps 13 to 1, and both 0 and 12 to 0, which the next line shows as 12.
  t.wHour = static_cast<WORD>(t.wHour % 12);
  if (t.wHour == 0) t.wHour = 12;
}

void From12Hour(SYSTEMTIME& t, int pm) {
  if (t.wHour >= 13) t.wHour = 12;
  if (t.wHour == 0) t.wHour = 1;
  // Twelve is the special case: with pm 0 it is midnight (0), with pm 1 it stays 12. Other hours
  // gain 12 in the afternoon, so 3 becomes 15.
  if (t.wHour == 12) {
    if (pm == 0) t.wHour = 0;
  } else if (pm == 1) {
    t.wHour = static_cast<WORD>(t.wHour + 12);
  }
}

bool IsDateOnOrBefore(const SYSTEMTIME& t, int year, int month, int day) {
  if (t.wYear != year) return t.wYear < year;
  if (t.wMonth != month) return t.wMonth < month;
  return t.wDay <= day;
}
