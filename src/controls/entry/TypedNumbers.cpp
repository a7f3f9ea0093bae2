/*
 * Reads typed text as numbers for two kinds of caller: the Take functions judge it against limits
 * and show the reason for a refusal, the TryParse functions just return false. Both rest on
 * ReadWhole, which wants the entire text to be one decimal number. Results are written only on
 * success, so the caller's old value outlives a refused text.
 */
#include "controls/entry/TypedNumbers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <limits>

#include "controls/dialogs/MessageBoxes.h"
#include "settings/texts/TextsMessages.h"
#include "texts/ValidationMessages.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The text without the blanks around it, when what is left holds only what a decimal number
// is written with; wcstod alone would also take "nan", "inf" and hexadecimal numbers.
bool DecimalCharacters(const CString& text, std::wstring& number) {
  const std::wstring& s = text.str();
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  number = s.substr(begin, end - begin);
  if (number.empty()) return false;
  // Only the characters are checked here, not their order: "1-2" passes and is refused in
  // ReadWhole, where wcstod stops at the minus sign.
  for (wchar_t c : number) {
    const bool digit = c >= L'0' && c <= L'9';
    if (!digit && c != L'.' && c != L'+' && c != L'-' && c != L'e' && c != L'E') return false;
  }
  return true;
}

// The whole text as one number; an overflow reads as an infinity of its sign, an underflow
// as the tiny value wcstod gives. False when no number spans the whole text.
bool ReadWhole(const CString& text, double& value) {
  std::wstring number;
  if (!DecimalCharacters(text, number)) return false;
  const wchar_t* begin = number.c_str();
  wchar_t* end = nullptr;
  errno = 0;
  const double read = std::wcstod(begin, &end);
  if (end == begin || *end != L'\0') return false;
  value = read;
  return true;
}

bool ReadFinite(double& value, const CString& text) {
  double read = 0.0;
  // This is where "1e400" falls out, since it reads as an infinity.
  if (!ReadWhole(text, read) || !std::isfinite(read)) return false;
  value = read;
  return true;
}

template <class Integer>
bool ReadInteger(Integer& target, const CString& text) {
  double read = 0.0;
  // Going through a double lets "1e3" and "5.0" count as the whole numbers 1000 and 5, while "5.5"
  // is refused.
  if (!ReadFinite(read, text) || read != std::trunc(read)) return false;
  // Must come before the cast, because converting a double outside the target's range is
  // undefined. The limits of the 16-bit types and of int are exact as doubles.
  if (read < static_cast<double>(std::numeric_limits<Integer>::min()) ||
      read > static_cast<double>(std::numeric_limits<Integer>::max())) {
    return false;
  }
  target = static_cast<Integer>(read);
  return true;
}

// Only the size counts; digits a float cannot hold are rounded away by the later cast.
bool FitsFloat(double value) { return std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()); }

bool UsableFactor(double factor) { return std::isfinite(factor) && factor != 0.0; }

}  // namespace

TypedNumberVerdict JudgeTypedNumber(const CString& text, const NumberLimits& limits, double& value) {
  double read = 0.0;
  // An infinity is let through to the limits, so "1e400" against a highest of 100 is reported as
  // too large, not as an invalid number.
  if (!ReadWhole(text, read) || std::isnan(read)) return TypedNumberVerdict::kNoNumber;
  // With lowest 0 and aboveLowest set, 0 itself is refused; without it 0 is taken. The upper end
  // has no such switch and is always included.
  if (read < limits.lowest || (limits.aboveLowest && read == limits.lowest)) return TypedNumberVerdict::kBelow;
  if (read > limits.highest) return TypedNumberVerdict::kAbove;
  // Comes after the limits, so for whole numbers from 1 to 10 "10.5" is too large and "5.5" is
  // invalid.
  if (limits.whole && read != std::trunc(read)) return TypedNumberVerdict::kNoNumber;
  value = read;
  return TypedNumberVerdict::kTaken;
}

CString FormatNumberLimit(double limit) {
  CString text;
  // Whole limits are written out in full: 10000000000 would become 1e+10 in the other format.
  // Others are cut to ten digits, which turns 0.6000000000000001 into 0.6.
  if (limit == std::trunc(limit) && std::fabs(limit) < 1e15) text.Format(L"%.0f", limit);
  else text.Format(L"%.10g", limit);
  return text;
}

CString TypedNumberRefusal(TypedNumberVerdict verdict, const CString& name, const NumberLimits& limits) {
  switch (verdict) {
    case TypedNumberVerdict::kBelow:
      return limits.aboveLowest ? FormatMustBeGreaterThan(name, nullptr, FormatNumberLimit(limits.lowest))
                                : FormatMustBeGreaterOrEqual(name, nullptr, FormatNumberLimit(limits.lowest));
    case TypedNumberVerdict::kAbove:
      return FormatMustBeLessOrEqual(name, nullptr, FormatNumberLimit(limits.highest));
    case TypedNumberVerdict::kNoNumber: return FormatInvalidValue(name, nullptr);
    case TypedNumberVerdict::kTaken: break;
  }
  return CString();
}

NumberLimits ScaledLimits(const NumberLimits& limits, double factor) {
  // The limits as the box prints them, so that a user typing the printed limit is not refused
  // by the last bit of the product (0.01 Hz in CPM is 0.6000000000000001).
  auto printed = [](double value) { return std::wcstod(FormatNumberLimit(value).GetString(), nullptr); };
  // The factor has to be positive; a negative one would put the lowest limit above the highest.
  return NumberLimits{printed(limits.lowest * factor), printed(limits.highest * factor), limits.whole,
                      limits.aboveLowest};
}

bool TakeTypedNumber(const CString& name, const CString& text, const NumberLimits& limits, double& value) {
  const TypedNumberVerdict verdict = JudgeTypedNumber(text, limits, value);
  if (verdict == TypedNumberVerdict::kTaken) return true;
  ShowMessage(g_TextsMessages.Error, TypedNumberRefusal(verdict, name, limits), 0);
  return false;
}

bool TakeTypedInt(const CString& name, const CString& text, const NumberLimits& limits, int& value) {
  // Narrowing the limits to the int range makes the cast below valid and gives the message a
  // usable number: a highest of 1e12 is reported as 2147483647.
  const NumberLimits whole{std::max(limits.lowest, static_cast<double>(INT_MIN)),
                           std::min(limits.highest, static_cast<double>(INT_MAX)), true, limits.aboveLowest};
  double read = 0.0;
  if (!TakeTypedNumber(name, text, whole, read)) return false;
  value = static_cast<int>(read);
  return true;
}

bool TryParseInt(int& target, const CString& text) { return ReadInteger(target, text); }

bool TryParseDouble(double& target, const CString& text) { return ReadFinite(target, text); }

bool TryParseFloatText(float& target, const CString& text) {
  double read = 0.0;
  if (!ReadFinite(read, text) || !FitsFloat(read)) return false;
  target = static_cast<float>(read);
  return true;
}

bool TryParseScaledDoubleText(double& target, const CString& text, double unitFactor) {
  double read = 0.0;
  if (!UsableFactor(unitFactor) || !ReadFinite(read, text)) return false;
  // The text is in the shown unit and the factor is that unit's share: "120" with factor 60 gives
  // 2. A factor below 1 can push a large number past the double range, hence the second check.
  const double scaled = read / unitFactor;
  if (!std::isfinite(scaled)) return false;
  target = scaled;
  return true;
}

bool TryParseScaledFloatText(float& target, const CString& text, double unitFactor) {
  double scaled = 0.0;
  // The float range is checked after the division, so "1e40" with factor 1e6 is accepted as 1e34.
  if (!TryParseScaledDoubleText(scaled, text, unitFactor) || !FitsFloat(scaled)) return false;
  target = static_cast<float>(scaled);
  return true;
}

// The target's type sets the range: "40000" is refused here but taken by the unsigned overload,
// and "-1" the other way round.
bool TryParseShortText(std::int16_t& target, const CString& text) { return ReadInteger(target, text); }

bool TryParseShortText(std::uint16_t& target, const CString& text) { return ReadInteger(target, text); }
