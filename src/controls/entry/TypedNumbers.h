#pragma once
// Numbers typed into entries. The whole text (blanks around it aside) must be one decimal
// number: "50x", "1-5", "0x10", "nan" and "inf" are no numbers, never their leading part.
// Each reader writes its target only when the text is such a number and fits the target;
// otherwise the target keeps its value and the reader answers false, so an entry can refuse
// the text and keep what was stored. Numbers are read in the "C" locale whatever the process
// locale is.
//
// TakeTypedNumber is the one path of an entry with limits: it reads, checks the limits and,
// on a refusal, shows the box that names the entry and the limit it broke.

#include <cstdint>

#include "platform/base/CString.h"

// The values an entry takes: lowest and highest included (lowest itself excluded where
// aboveLowest is set: "must be greater than 0"); whole entries take integers only.
struct NumberLimits {
  double lowest;
  double highest;
  bool whole;
  bool aboveLowest = false;
};

enum class TypedNumberVerdict { kTaken, kNoNumber, kBelow, kAbove };

// The verdict on a typed text; the value is written only when it is taken. A number beyond
// the range of a double (as "1e999") is above or below the limits, not "no number".
TypedNumberVerdict JudgeTypedNumber(const CString& text, const NumberLimits& limits, double& value);
// The text of a refusal: "name: must be less or equal to 12", "name: must be greater or
// equal to 0" (or "greater than 0"), "name: invalid value"; empty for kTaken.
CString TypedNumberRefusal(TypedNumberVerdict verdict, const CString& name, const NumberLimits& limits);
// A limit as the box prints it: as many digits as it has, never an exponent for an integer.
CString FormatNumberLimit(double limit);
// The limits of a quantity shown in another unit: both ends times the unit's factor (a
// positive one; the whole flag kept), each as FormatNumberLimit prints it.
NumberLimits ScaledLimits(const NumberLimits& limits, double factor);
// Reads the text; a refusal is shown in an "Error" box and false, the value unchanged.
bool TakeTypedNumber(const CString& name, const CString& text, const NumberLimits& limits, double& value);
// The same for an integer entry (limits.whole is implied).
bool TakeTypedInt(const CString& name, const CString& text, const NumberLimits& limits, int& value);

// A decimal integer with an optional sign ("1e3" is 1000); false on a fraction or overflow.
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
