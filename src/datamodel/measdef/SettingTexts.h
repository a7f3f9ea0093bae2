#pragma once
// Conversions between measurement setting values and their display texts, used by the
// settings framework for the rows of the measurement settings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/CString.h"

namespace m7100 {
struct Unit;
}

// Decimal text.
CString IntToSettingText(std::int64_t value);
// The framework's number format: six significant digits, exponent form where %g uses it.
CString FloatToSettingText(float value);
// The unit's symbol text.
CString UnitToSettingText(const m7100::Unit& unit);

// The whole text (blanks around it allowed) as a decimal number; false, with the value
// left as it was, for anything else or a number out of range.
bool SettingTextToInt(const wchar_t* text, int& value);
bool SettingTextToFloat(const wchar_t* text, float& value);

// UTF-8 of a wide text; "???" when the text cannot be converted (a lone surrogate).
std::string SettingTextToUtf8(const wchar_t* text);

// The index of the first entry greater than value; the list size when none is.
std::size_t IndexOfFirstGreater(const std::vector<float>& list, float value);
