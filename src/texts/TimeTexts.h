#pragma once
// Texts of durations and time stamps, and the writers of the CSV export streams.

#include <iosfwd>
#include <utility>

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

// "mm:ss", or "hh:mm:ss" from one hour on.
CString FormatMsDuration(DWORD milliseconds);

// The stamp form of the log lines: "YYYY/MM/DD hh:mm:ss.mmm" (UTF-8).
CStringA FormatSystemTime(const SYSTEMTIME& st);
// The same for the calendar form of a file time, without any time-zone change; a file
// time beyond the calendar shows as all zeros.
CStringA FormatSystemTimeOf(const FILETIME& t);
// The same for the current local time.
CStringA FormatLocalTimeNow();

// "YYYY-MM-DD hh:mm:ss.mmm", zero-filled; the stream's fill character is kept.
std::ostream& WriteFileTimeText(std::ostream& out, const FILETIME& t);
std::ostream& WriteSystemTimeText(std::ostream& out, const SYSTEMTIME& st);

// A fill character and a field width to set in one insertion: out << FillAndWidth{'0', 3}.
struct FillAndWidth {
  char fill = ' ';
  int width = 0;
};
std::ostream& SetFillAndWidth(std::ostream& out, const FillAndWidth& format);
std::ostream& operator<<(std::ostream& out, const FillAndWidth& format);

// A column heading: the text in UTF-8, then "[qualifier]" when the qualifier is not empty.
// The pair holds the qualifier first, then the text.
std::ostream& WriteTextWithBracket(std::ostream& out, const std::pair<const CString&, const CString&>& qualifierAndText);
