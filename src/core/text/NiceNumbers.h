#pragma once
// Numbers a reader likes to see on an axis and short number texts.

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"

// x rounded to the nearest member of a preferred-number series: every e-th entry of the
// R80 table times the power of ten below x, e = 24 / bandsPerOctave for more than two
// bands per octave (3 gives R10, 6 R20, 12 R40, 24 R80) and 8 otherwise; a tie goes to
// the upper member. More than 24 bands per octave use R80. A value that is not a
// positive finite number is returned unchanged.
double RoundToRenardSeries(double x, int bandsPerOctave);

// The nice mantissas of range rounding: 1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10.
extern const double kNiceMantissas[];
extern const int kNiceMantissaCount;

// The smallest (largest) table mantissa times the power of ten below |x| that is not
// below (not above) x; a negative x takes the other rounding of -x. 0 and non-finite
// values come back unchanged. The table ascends from 1 to 10.
double CeilToNiceNumber(double x, const double table[] = kNiceMantissas, int count = kNiceMantissaCount);
double FloorToNiceNumber(double x, const double table[] = kNiceMantissas, int count = kNiceMantissaCount);

// Both ends moved outwards by a tenth of their magnitude and rounded outwards to nice
// numbers; (0, 0) becomes (0, 1).
void WidenToNiceRange(double& lo, double& hi);

// The smallest multiple of step = span / 2 (clamped to 1 ... 20) above trunc(x), trunc(x)
// itself excluded: a decibel top rounded up to the grid of its dynamic range. A non-finite
// x stays as it is.
void RoundUpToStep(double& x, int span);

// Rounds up to 1, 1.5, 2, 3, 4 ... 10 times a power of ten (10 becomes 15). A value that is
// not positive and finite becomes 1.
void RoundUpToNiceTop(double& x);

// A range of positive values that a reader can see: a reversed range becomes [0, 1], an
// upper end 0 becomes 1, a range narrower than a tenth of its top is widened by 5 % of
// the top at each end, and a negative lower end becomes 0.
void FitPositiveRange(double& lo, double& hi);

// The next label interval (every k-th band) of an octave plot whose labels do not fit.
int NextBandLabelInterval(int interval, int bandsPerOctave);

// Tick steps, rounded up in place: 1, 2 or 5 times a power of ten (0 for a step that is not
// positive); the next multiple of ten above trunc(step); 10, 45, 90 or 180 degrees.
void RoundUpTo125(double& step);
void RoundUpToTen(double& step);
void NiceDegreeStep(double& step);

// Snap a step to multiples of the unit u: false when the step is above the largest
// multiple offered, else the step becomes the first multiple not below it.
bool SnapStepTo(double& step, double unit);      // u
bool SnapStep125(double& step, double unit);     // u, 2u, 5u
bool SnapStep123(double& step, double unit);     // u, 2u, 3u
bool SnapStep12612(double& step, double unit);   // u, 2u, 6u, 12u

// The tick step in seconds of a duration axis from lo to hi with the given number of slots:
// 1-2-5 steps below a second, then 1, 2, 5, 10, 20, 30 s, 1, 2, 5, 10, 15, 30, 60 min,
// then whole hours by 1-2-5. No slots or a range that is not finite give 0.
void DurationStep(int slots, double lo, double hi, double& step);

// The tick step of a date and time axis from base + lo to base + hi seconds with the
// given number of slots: the step in 100 ns, the first tick (base + lo floored to the
// unit of the step's row) and the label class of the step (FormatTimeAxisLabel). A range
// that gives no positive finite step yields step 0 and class 6.
void TimeStepFor(int slots, double lo, double hi, FILETIME base, FILETIME& start, std::int64_t& step, int& timeClass);

// Decimals that "%.*f" of x needs with at most max decimals (0.25 gives 2, 0.0001234 with
// max 6 gives 6). Non-finite values need none.
int CountNeededDecimals(double x, int max);

// "%.4f" of x without trailing zeros and then without a trailing point (3.0 gives "3").
void FormatDoubleTrimmed(CString& out, double x);

// Removes the run of c at the end of the text.
void TrimTrailingChar(CString& text, wchar_t c);
