#pragma once
// Texts of numbers as pages, dialogs, graph labels and reports show them. The core is
// FormatNumberTo: significant digits, an engineering exponent for large (and optionally
// small) values, and trailing zeros trimmed on request; most other number texts of the
// program are thin wrappers over it.
//
// "-" is the text of no value: FormatNumber and every text built on significant digits
// print it for the no-value marker (the largest double or float), for both infinities
// and for NaN. The fixed printf forms print what printf prints, except where a function
// names a no-value rule; NaN and infinities then take that rule too. "???" stands for a
// missing setting (null pointer). Digit settings are read from the global options and
// translated words from the text catalogue at every call.

#include "platform/base/CString.h"

// Digit counts are held within 0 .. kMaxNumberDigits; a double has no more to show.
inline constexpr int kMaxNumberDigits = 20;

// x with `digits` significant digits:
// - 0 prints with digits - 1 decimals, or none when trimmed;
// - 1 <= |x| < 10^7 prints fixed with digits - e - 1 decimals (e the decimal exponent),
//   never cutting the integer part;
// - 0.001 <= |x| < 1 prints fixed with digits decimals, one or two more between 0.001
//   and 0.01 and between 0.01 and 0.1 when extraDigits is set;
// - from 10^7 on: mantissa (1 to 1000) and an exponent that is a multiple of 3 ("12.3e+06");
// - below 0.001: the same exponent form when smallExponent is set, else fixed with digits
//   decimals.
// trim removes trailing zeros and then a trailing point; forceSign prints "+" before
// positive values.
void FormatNumberTo(CString& out, double x, int digits, bool trim, bool smallExponent, bool extraDigits,
                    bool forceSign);
CString FormatNumber(double x, int digits, bool trim, bool smallExponent, bool extraDigits, bool forceSign);

// With the global digit options: value digits ("precision graph"), trimmed, exponent
// below 0.001, extra digits.
CString FormatDisplayValue(double x);
// Status digits ("precision status"), untrimmed, exponent as "small num visible" says.
CString FormatGraphValue(double x);
// A mounting angle with the parameter digits ("precision params"); "undef" outside
// -360 .. 360 degrees.
CString FormatPosition(const float* angle);
CString FormatFloat5(const float* value);
CString FormatDouble4(const double* value);
// Three digits; zero and negative values print "-" (the rotor speed: "same as balancing
// speed").
CString FormatRotorMass(double x);
CString FormatRotorRadius(double x);
CString FormatRotorSpeed(double x);
// A speed in the configured speed unit, three digits; "undef" when value equals marker.
CString FormatSpeedValue(float value, float marker);
// A frequency in the configured frequency unit.
CString FormatFrequencyNumber(double x, int digits, bool trim);

// x rounded to `digits` significant digits and printed with "%f", trimmed ("1230" for
// 1234 and 3 digits).
CString RoundToDigits(double x, int digits);
// The centre frequency of an octave band: three digits, two from a leading 5 up.
CString FormatOctaveBandValue(double x);
// Odd modes: x rounded to the preferred-number series of the mode (the mode is the band
// count per octave) and printed with up to four decimals; even modes FormatOctaveBandValue.
CString FormatOctaveValue(double x, int mode);

// "%.*f" with `decimals` decimals; trimmed, with one decimal at least before trimming.
CString FormatFixedDigits(double x, int decimals, bool trim);
// "%.1f", or "%.0f" for a whole number.
CString FormatHalfStep(float x);
// "%.3f" trimmed, then "x" ("2.5x").
CString FormatGainFactor(double x);
// "%.2f" below 1, else "%.0f".
CString FormatValueRange2(double x);
// "-" for no value, else "%.2f".
CString FormatFixed2(double x);
// "-" from the largest float up, else "%.3f" / "%.4f" trimmed.
CString FormatFixed3(double x);
CString FormatFixed4(double x);

// Removes trailing '0' characters and then trailing '.' characters.
void TrimZerosAndPoint(CString& text);
