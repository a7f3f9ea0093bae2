/*
 * Turns clock text or separate parts into a millisecond count and back into text. The four-part
 * constructor and Parse each build their sum in a type wider than DWORD and pass it through
 * ClampTotal, so an extreme input stops at an end of the range. Format only reads the stored
 * count.
 */
#include "core/text/TimeSpanMs.h"

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "core/text/TextHelpers.h"

namespace {

constexpr DWORD kMsPerHour = 3600000;
constexpr DWORD kMsPerMinute = 60000;
constexpr DWORD kMsPerSecond = 1000;
constexpr double kLargest = 4294967295.0;

// Holds a total within the unsigned 32-bit range; NaN counts as 0.
DWORD ClampTotal(double total) {
  // Written as a negated test because NaN fails each comparison and so ends here, before the cast.
  if (!(total > 0)) return 0;
  if (total >= kLargest) return 0xFFFFFFFFu;
  return static_cast<DWORD>(total);
}

}  // namespace

TimeSpanMs::TimeSpanMs(int hours, int minutes, int seconds, int milliseconds) {
  // Widened before multiplying: 2000 hours are 7,200,000,000 ms, more than 32 bits hold.
  const std::int64_t total = static_cast<std::int64_t>(milliseconds) + static_cast<std::int64_t>(hours) * kMsPerHour +
                             static_cast<std::int64_t>(minutes) * kMsPerMinute +
                             static_cast<std::int64_t>(seconds) * kMsPerSecond;
  value_ = ClampTotal(static_cast<double>(total));
}

DWORD TimeSpanMs::operator=(const CString& text) {
  value_ = Parse(text);
  return value_;
}

CString TimeSpanMs::Format(bool minutesSecondsMode, bool hoursMinutesMode) const {
  const DWORD h = value_ / kMsPerHour;
  const DWORD m = value_ % kMsPerHour / kMsPerMinute;
  const DWORD s = value_ % kMsPerHour % kMsPerMinute / kMsPerSecond;
  CString text;
  if (hoursMinutesMode && s == 0)
    text.Format(L"%02d:%02d", h, m);
  else if (minutesSecondsMode && h == 0)
    text.Format(L"%02d:%02d", m, s);
  else
    text.Format(L"%02d:%02d:%02d", h, m, s);
  return text;
}

DWORD TimeSpanMs::Parse(const CString& text) {
  static constexpr double kUnits[] = {kMsPerHour, kMsPerMinute, kMsPerSecond};
  const std::vector<CString> parts = SplitByText(text, L":");
  // Summed as doubles, so that a large or negative part cannot wrap the total.
  double total = 0;
  // The position picks the unit, so "1:30" is 3,600,000 + 1,800,000 = 5,400,000 ms.
  for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
    total += std::round(std::wcstod(parts[i].GetString(), nullptr) * kUnits[i]);
  return ClampTotal(total);
}
