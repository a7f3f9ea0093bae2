#pragma once
// Reading numbers typed into the parameter dialogs. Each reader skips leading blanks, takes
// the number at the start of the text (what follows it is ignored) and writes the target only
// when a finite number that fits the target was read; otherwise the target keeps its value and
// the reader answers false, so a dialog can refuse the text and keep what was stored. Numbers
// are read in the "C" locale whatever the process locale is.

#include <cstdint>

#include "platform/base/CString.h"

// A decimal integer with an optional sign; false on no digits or overflow.
bool TryParseInt(int& target, const CString& text);
// A decimal number; false on no number, "nan", "inf" and values beyond the double range.
bool TryParseDouble(double& target, const CString& text);
// As TryParseDouble, and false when the value does not fit a float.
bool TryParseFloatText(float& target, const CString& text);
// The number divided by a unit factor (the typed value is in the shown unit, the target in the
// stored one); false as TryParseFloatText, and for a factor that is 0 or not finite.
bool TryParseScaledFloatText(float& target, const CString& text, double unitFactor);
// As TryParseScaledFloatText with a double target.
bool TryParseScaledDoubleText(double& target, const CString& text, double unitFactor);
// An integer that fits 16 bits (signed or unsigned target by overload).
bool TryParseShortText(std::int16_t& target, const CString& text);
bool TryParseShortText(std::uint16_t& target, const CString& text);
