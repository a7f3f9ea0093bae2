#pragma once
// Numbers a reader likes to see on an axis and short number texts.

#include "platform/base/CString.h"

// x rounded to the nearest member of a preferred-number series: every e-th entry of the
// R80 table times the power of ten below x, e = 24 / bandsPerOctave for more than two
// bands per octave (3 gives R10, 6 R20, 12 R40, 24 R80) and 8 otherwise; a tie goes to
// the upper member. More than 24 bands per octave use R80. A value that is not a
// positive finite number is returned unchanged.
double RoundToRenardSeries(double x, int bandsPerOctave);

// "%.4f" of x without trailing zeros and then without a trailing point (3.0 gives "3").
void FormatDoubleTrimmed(CString& out, double x);

// Removes the run of c at the end of the text.
void TrimTrailingChar(CString& text, wchar_t c);
