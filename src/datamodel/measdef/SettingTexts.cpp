/*
 * Converts setting values to display text and back. Both parsers go through ParseWhole, which has
 * TrimmedAscii strip the blanks and narrow the text to char before from_chars reads it, so parsing
 * does not depend on the locale. The caller's value is written last, after the whole text has been
 * accepted. No state is kept between calls.
 */
#include "datamodel/measdef/SettingTexts.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "datamodel/units/Unit.h"
#include "platform/base/TextCodec.h"

namespace {

// The digits of a number text are ASCII; anything else cannot be part of a number.
bool TrimmedAscii(const wchar_t* text, std::string& out) {
  if (!text) return false;
  std::wstring_view view(text);
  const auto first = view.find_first_not_of(L" \t");
  if (first == std::wstring_view::npos) return false;
  // At least one character is not a blank here, so find_last_not_of cannot return npos.
  view = view.substr(first, view.find_last_not_of(L" \t") - first + 1);
  out.clear();
  for (wchar_t c : view) {
    if (c < 0x20 || c > 0x7E) return false;
    out += static_cast<char>(c);
  }
  // from_chars takes no plus sign.
  if (out.size() > 1 && out[0] == '+' && out[1] != '-') out.erase(0, 1);
  return true;
}

template <class T>
bool ParseWhole(const wchar_t* text, T& value) {
  std::string digits;
  if (!TrimmedAscii(text, digits)) return false;
  T parsed{};
  const char* end = digits.data() + digits.size();
  const auto [ptr, error] = std::from_chars(digits.data(), end, parsed);
  // from_chars stops at the first character it cannot use: "12a" leaves ptr at the a, and "1.5"
  // read as an int leaves it at the point, so both are refused.
  if (error != std::errc() || ptr != end) return false;
  value = parsed;
  return true;
}

}  // namespace

CString IntToSettingText(std::int64_t value) { return CString(pm::FormatW(L"%lld", value)); }

CString FloatToSettingText(float value) { return CString(pm::FormatW(L"%g", static_cast<double>(value))); }

CString UnitToSettingText(const m7100::Unit& unit) { return unit.ToWString(); }

bool SettingTextToInt(const wchar_t* text, int& value) { return ParseWhole(text, value); }

bool SettingTextToFloat(const wchar_t* text, float& value) {
  float parsed = 0.0f;
  // For a float, from_chars also accepts "inf" and "nan"; isfinite turns them away.
  if (!ParseWhole(text, parsed) || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

std::string SettingTextToUtf8(const wchar_t* text) {
  bool ok = true;
  std::string utf8 = pm::WideToUtf8(text ? std::wstring_view(text) : std::wstring_view(), &ok);
  return ok ? utf8 : std::string("???");
}

std::size_t IndexOfFirstGreater(const std::vector<float>& list, float value) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] > value) return i;
  return list.size();
}
