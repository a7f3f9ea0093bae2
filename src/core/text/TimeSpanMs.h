#pragma once
// A span of milliseconds as the settings dialogs read and write it: hours, minutes and
// seconds separated by ":" (the milliseconds below a second are kept but never shown).

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class TimeSpanMs {
 public:
  TimeSpanMs() = default;
  // The total is held within 0 .. 0xFFFFFFFF ms (about 1193 hours), never wrapped.
  TimeSpanMs(int hours, int minutes, int seconds, int milliseconds);
  explicit TimeSpanMs(const CString& text) : value_(Parse(text)) {}
  // Takes the parsed text and returns the new value.
  DWORD operator=(const CString& text);

  DWORD Value() const { return value_; }
  DWORD Seconds() const { return value_ / 1000; }

  // "hh:mm" in hours-minutes mode when the seconds are 0, else "mm:ss" in
  // minutes-seconds mode when the hours are 0, else "hh:mm:ss".
  CString Format(bool minutesSecondsMode, bool hoursMinutesMode) const;

  // "h", "h:m" or "h:m:s", each part a decimal number (fractions allowed) rounded half
  // away from zero to milliseconds; an unreadable part counts 0, parts after the third
  // are ignored. A total below 0 gives 0 and one above the 32-bit range its largest value.
  static DWORD Parse(const CString& text);

 private:
  DWORD value_ = 0;
};
