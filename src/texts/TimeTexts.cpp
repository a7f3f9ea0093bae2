/*
 * Turns durations and calendar stamps into text, as new strings or straight into a stream.
 * Functions given a FILETIME, or asked for the current time, first obtain a SYSTEMTIME and pass it
 * to FormatSystemTime (slashes in the date) or WriteSystemTimeText (dashes), so each layout is
 * spelled out once.
 */
#include "texts/TimeTexts.h"

#include <ostream>
#include <string_view>

#include "core/text/TextConversion.h"

namespace {

// Writes one number zero-filled to the width; the caller restores the fill.
void WriteField(std::ostream& out, unsigned value, int width) {
  // A stream's width is reset by the next insertion, so it has to be set again for each number.
  out.width(width);
  out << value;
}

void WriteUtf8(std::ostream& out, const CString& text) {
  const CStringA utf8 = TextToUtf8(text);
  out << std::string_view(utf8.GetString(), static_cast<std::size_t>(utf8.GetLength()));
}

}  // namespace

// Each part is cut down, not rounded: 3725999 ms gives h 1, m 2, s 5, hence "01:02:05". Hours are
// not wrapped into days.
CString FormatMsDuration(DWORD milliseconds) {
  const DWORD h = milliseconds / 3600000;
  const DWORD m = milliseconds % 3600000 / 60000;
  const DWORD s = milliseconds % 60000 / 1000;
  CString text;
  if (h > 0)
    text.Format(L"%02d:%02d:%02d", h, m, s);
  else
    text.Format(L"%02d:%02d", m, s);
  return text;
}

CStringA FormatSystemTime(const SYSTEMTIME& st) {
  CStringA text;
  text.Format("%04d/%02d/%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
              st.wMilliseconds);
  return text;
}

CStringA FormatSystemTimeOf(const FILETIME& t) {
  SYSTEMTIME st;
  FileTimeToSystemTime(&t, &st);
  return FormatSystemTime(st);
}

CStringA FormatLocalTimeNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FormatSystemTime(st);
}

std::ostream& WriteFileTimeText(std::ostream& out, const FILETIME& t) {
  SYSTEMTIME st;
  FileTimeToSystemTime(&t, &st);
  return WriteSystemTimeText(out, st);
}

std::ostream& WriteSystemTimeText(std::ostream& out, const SYSTEMTIME& st) {
  const char fill = out.fill('0');
  WriteField(out, st.wYear, 4);
  out << '-';
  WriteField(out, st.wMonth, 2);
  out << '-';
  WriteField(out, st.wDay, 2);
  out << ' ';
  WriteField(out, st.wHour, 2);
  out << ':';
  WriteField(out, st.wMinute, 2);
  out << ':';
  WriteField(out, st.wSecond, 2);
  out << '.';
  WriteField(out, st.wMilliseconds, 3);
  out.fill(fill);
  return out;
}

// The width holds for just the next insertion while the fill stays until changed, so inserting
// {'0', 3} and then 7 writes "007".
std::ostream& SetFillAndWidth(std::ostream& out, const FillAndWidth& format) {
  out.fill(format.fill);
  out.width(format.width);
  return out;
}

std::ostream& operator<<(std::ostream& out, const FillAndWidth& format) { return SetFillAndWidth(out, format); }

std::ostream& WriteTextWithBracket(std::ostream& out, const std::pair<const CString&, const CString&>& qualifierAndText) {
  WriteUtf8(out, qualifierAndText.second);
  if (!qualifierAndText.first.IsEmpty()) {
    out << '[';
    WriteUtf8(out, qualifierAndText.first);
    out << ']';
  }
  return out;
}
