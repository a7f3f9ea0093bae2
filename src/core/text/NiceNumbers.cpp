/*
 * Turns raw values into round ones for axis ranges, tick steps and number texts. Many of the
 * functions split a value into a power of ten and a mantissa from 1 up to 10, round the mantissa
 * and multiply back. The snapping functions try multiples of a unit instead and report failure,
 * which lets TimeStepFor go from milliseconds up to years until a unit fits. No state is kept
 * between calls; results come back as return values or through the reference arguments.
 */
#include "core/text/NiceNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "core/values/FileTimes.h"

namespace {

// The R80 series of ISO 3 with the rounded values the standard publishes.
constexpr int kR80Count = 80;
// The entries must ascend, because RoundToRenardSeries looks for the two neighbours that enclose a
// mantissa. Step 8 visits 1.00, 1.25, 1.60, 2.00 and so on.
constexpr double kR80[kR80Count] = {
    1.00, 1.03, 1.06, 1.09, 1.12, 1.15, 1.18, 1.22, 1.25, 1.28, 1.32, 1.36, 1.40, 1.45, 1.50, 1.55,
    1.60, 1.65, 1.70, 1.75, 1.80, 1.85, 1.90, 1.95, 2.00, 2.06, 2.12, 2.18, 2.24, 2.30, 2.36, 2.43,
    2.50, 2.58, 2.65, 2.72, 2.80, 2.90, 3.00, 3.07, 3.15, 3.25, 3.35, 3.45, 3.55, 3.65, 3.75, 3.87,
    4.00, 4.12, 4.25, 4.37, 4.50, 4.62, 4.75, 4.87, 5.00, 5.15, 5.30, 5.45, 5.60, 5.80, 6.00, 6.15,
    6.30, 6.50, 6.70, 6.90, 7.10, 7.30, 7.50, 7.75, 8.00, 8.25, 8.50, 8.75, 9.00, 9.25, 9.50, 9.75,
};

// The division drops the remainder: 6 bands give step 4, and so do 5.
int SeriesStep(int bandsPerOctave) {
  if (bandsPerOctave <= 2) return 8;
  // Above 24 bands the step would be 0 and the walk would never move on.
  return bandsPerOctave > 24 ? 1 : 24 / bandsPerOctave;
}

// The power of ten below a positive finite x; log10 may land one power off next to a
// power of ten, so the result is checked against x.
double PowerBelow(double x) {
  double p = std::pow(10.0, std::floor(std::log10(x)));
  if (x / p < 1.0) p /= 10.0;
  else if (x / p >= 10.0) p *= 10.0;
  return p;
}

// Seconds from 1 s to one hour, ascending, since DurationStep takes the first entry above its raw
// step.
constexpr double kDurationSteps[] = {1, 2, 5, 10, 20, 30, 60, 120, 300, 600, 900, 1800, 3600};

// The multiples must ascend, as the first one that is large enough wins. On failure the step keeps
// its value, so callers can chain attempts with larger units: 7 fails for unit 1 with 1, 2, 5 and
// then becomes 10 for unit 10.
bool SnapToMultiples(double& step, double unit, std::initializer_list<double> multiples) {
  for (double m : multiples) {
    if (step <= m * unit) {
      step = m * unit;
      return true;
    }
  }
  return false;
}

}  // namespace

// The count below must match the number of entries, because the rounding loops index by it.
const double kNiceMantissas[] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};
const int kNiceMantissaCount = 10;

double CeilToNiceNumber(double x, const double table[], int count) {
  if (x == 0.0 || !std::isfinite(x)) return x;
  // Rounding a negative value up means rounding its magnitude down: -7 becomes -6, while 7 becomes
  // 8.
  if (x < 0.0) return -FloorToNiceNumber(-x, table, count);
  const double p = PowerBelow(x);
  const double m = x / p;
  for (int i = 0; i < count; ++i) {
    if (m <= table[i]) return table[i] * p;
  }
  return 10.0 * p;
}

double FloorToNiceNumber(double x, const double table[], int count) {
  if (x == 0.0 || !std::isfinite(x)) return x;
  if (x < 0.0) return -CeilToNiceNumber(-x, table, count);
  const double p = PowerBelow(x);
  const double m = x / p;
  for (int i = count - 1; i >= 0; --i) {
    if (m >= table[i]) return table[i] * p;
  }
  return 10.0 * p;
}

void WidenToNiceRange(double& lo, double& hi) {
  if (lo == 0.0 && hi == 0.0) {
    hi = 1.0;
    return;
  }
  // The tenth is taken from the magnitude so that negative ends move outwards too: -20 and 95
  // become -22 and 104.5, then -25 and 150.
  lo = FloorToNiceNumber(lo - std::fabs(lo) * 0.1);
  hi = CeilToNiceNumber(hi + std::fabs(hi) * 0.1);
}

void RoundUpToStep(double& x, int span) {
  if (!std::isfinite(x)) return;
  // The lower limit of 1 keeps fmod from dividing by zero when the span is below 2.
  const double step = std::clamp(span / 2, 1, 20);
  const double i = std::trunc(x);
  if (i >= 0.0) {
    // With step 20, 43.7 gives 43 + (20 - 3) = 60, and 40 moves on to 60 as well.
    x = i + (step - std::fmod(i, step));
  } else {
    // fmod takes the sign of its first argument, so subtracting it moves towards zero: with step
    // 20, -43 gives -42 + 2 = -40. Adding 1 first makes -40 itself move on to -20.
    x = (i + 1.0) - std::fmod(i + 1.0, step);
  }
}

void RoundUpToNiceTop(double& x) {
  if (!(x > 0.0) || !std::isfinite(x)) {
    x = 1.0;
    return;
  }
  const double p = PowerBelow(x);
  const double m = x / p;
  // A mantissa of exactly 1.5 goes on to 2, but whole ones from 2 up stay: 130 becomes 150, 150
  // becomes 200 and 300 remains.
  if (m < 1.0) x = p;
  else if (m < 1.5) x = 1.5 * p;
  else x = std::ceil(m) * p;
}

void FitPositiveRange(double& lo, double& hi) {
  if (hi < lo) {
    lo = 0.0;
    hi = 1.0;
  }
  if (hi == 0.0) hi = 1.0;
  // The lower end moves first because both shifts use the old top: 98 to 100 becomes 93 to 105.
  if (hi - lo < 0.1 * hi) {
    lo -= 0.05 * hi;
    hi += 0.05 * hi;
  }
  if (lo < 0.0) lo = 0.0;
}

int NextBandLabelInterval(int interval, int bandsPerOctave) {
  if (interval <= 0) return 1;
  if (interval <= 2) return bandsPerOctave == 1 ? interval + 1 : 3;
  // Intervals from 3 up continue with 6, 12, 24 and so on. The wide type lets the doubling pass
  // the int range before the result is capped.
  long long next = 6;
  while (next <= interval) next *= 2;
  return static_cast<int>(std::min<long long>(next, std::numeric_limits<int>::max()));
}

void RoundUpTo125(double& step) {
  // Written as a negation so that NaN also ends as 0.
  if (!(step > 0.0)) {
    step = 0.0;
    return;
  }
  if (!std::isfinite(step)) return;
  const double p = PowerBelow(step);
  const double m = step / p;
  step = (m <= 1.0 ? 1.0 : m <= 2.0 ? 2.0 : m <= 5.0 ? 5.0 : 10.0) * p;
}

void RoundUpToTen(double& step) {
  if (!std::isfinite(step)) return;
  const double i = std::trunc(step);
  // 20 and 23.7 both become 30. Below zero the added 1 makes -20 move to -10, while -23 becomes
  // -20.
  step = i >= 0.0 ? (std::floor(i / 10.0) + 1.0) * 10.0 : std::trunc((i + 1.0) / 10.0) * 10.0;
}

// 180 is the upper limit, so a larger step comes down to it.
void NiceDegreeStep(double& step) { step = step <= 10.0 ? 10.0 : step <= 45.0 ? 45.0 : step <= 90.0 ? 90.0 : 180.0; }

bool SnapStepTo(double& step, double unit) { return SnapToMultiples(step, unit, {1.0}); }
bool SnapStep125(double& step, double unit) { return SnapToMultiples(step, unit, {1.0, 2.0, 5.0}); }
bool SnapStep123(double& step, double unit) { return SnapToMultiples(step, unit, {1.0, 2.0, 3.0}); }
bool SnapStep12612(double& step, double unit) { return SnapToMultiples(step, unit, {1.0, 2.0, 6.0, 12.0}); }

void DurationStep(int slots, double lo, double hi, double& step) {
  const double r = slots > 0 ? (hi - lo) / slots : 0.0;
  if (!std::isfinite(r) || !(r > 0.0)) {
    step = 0.0;
    return;
  }
  if (r < 1.0) {
    step = r;
    RoundUpTo125(step);
    return;
  }
  for (double s : kDurationSteps) {
    // The comparison is strict, so a raw step of exactly 10 s becomes 20 s.
    if (s > r) {
      step = s;
      return;
    }
  }
  // From one hour on the step is rounded in hours: 9000 s is 2.5 h and becomes 5 h, or 18000 s.
  step = r / 3600.0;
  RoundUpTo125(step);
  step *= 3600.0;
}

void TimeStepFor(int slots, double lo, double hi, FILETIME base, FILETIME& start, std::int64_t& step, int& timeClass) {
  constexpr std::int64_t kSecond = 10'000'000;
  constexpr std::int64_t kDay = 86400 * kSecond;
  constexpr double kYear = 3.1536e7;
  // Set before the checks so that the caller has a start even when the step comes out as 0.
  start = FileTimeAddSeconds(std::isfinite(lo) ? lo : 0.0, base);
  double s = slots > 0 ? (hi - lo) / slots : 0.0;
  if (!std::isfinite(s) || !(s > 0.0)) {
    step = 0;
    timeClass = 6;
    return;
  }
  std::int64_t floorTo = kDay;
  // The units must be tried from small to large, as each failed attempt leaves s unchanged for the
  // next. A raw step of 25 s fails with unit 1, becomes 30 s with unit 10 and gets class 1 with a
  // start floored to the minute.
  if (SnapStep125(s, 0.001) || SnapStep125(s, 0.01) || SnapStep125(s, 0.1)) {
    timeClass = 0;
    floorTo = kSecond;
  } else if (SnapStep125(s, 1) || SnapStep123(s, 10)) {
    timeClass = 1;
    floorTo = 60 * kSecond;
  } else if (SnapStep125(s, 60) || SnapStep123(s, 600)) {
    timeClass = 2;
    floorTo = 3600 * kSecond;
  } else if (SnapStep12612(s, 3600)) {
    timeClass = 2;
  } else if (SnapStepTo(s, 86400) || SnapStep123(s, 604800)) {
    timeClass = 4;
  } else if (SnapStepTo(s, 31 * 86400) || SnapStepTo(s, 61 * 86400) || SnapStepTo(s, 15811200)) {
    timeClass = 5;
  } else {
    // Years count 365 days. Above 50 of them both attempts fail and the raw step is kept.
    if (!SnapStep125(s, kYear)) SnapStep125(s, 10 * kYear);
    timeClass = 6;
  }
  // A span beyond the 64-bit count of 100 ns is taken at its end.
  const double ticks = s * 1e7;
  step = ticks >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(ticks);
  // Flooring can put the first tick before the lower end of the axis.
  start = FileTimeFloorTo(start, floorTo);
}

int CountNeededDecimals(double x, int max) {
  if (!std::isfinite(x) || max <= 0) return 0;
  // With 30 decimals even the largest double, 309 digits before the point, fits the 400
  // characters.
  max = std::min(max, 30);
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", max, x);
  const char* point = std::strrchr(text, '.');
  if (!point) return 0;
  // point[0] is the point itself, so point[k] is the k-th decimal: "2.500" goes from 3 down to 1.
  int decimals = static_cast<int>(std::strlen(point + 1));
  while (decimals > 0 && point[decimals] == '0') --decimals;
  return decimals;
}

double RoundToRenardSeries(double x, int bandsPerOctave) {
  if (!(x > 0.0) || !std::isfinite(x)) return x;
  double p = std::pow(10.0, std::floor(std::log10(x)));
  double m = x / p;
  // log10 may land one power off next to a power of ten.
  if (m < 1.0) {
    p /= 10.0;
    m = x / p;
  } else if (m >= 10.0) {
    p *= 10.0;
    m = x / p;
  }
  const int step = SeriesStep(bandsPerOctave);
  // The pair for mantissas above the last entry visited, which the loop does not reach. With step
  // 8 that is 8.00 and 10: 9.2 lies 1.2 above the one and 0.8 below the other, so 10 is taken.
  double low = kR80[kR80Count - step];
  double high = 10.0;
  for (int i = 0; i + step < kR80Count; i += step) {
    if (kR80[i] <= m && m <= kR80[i + step]) {
      low = kR80[i];
      high = kR80[i + step];
      break;
    }
  }
  return p * (m - low < high - m ? low : high);
}

void FormatDoubleTrimmed(CString& out, double x) {
  out.Format(L"%.4f", x);
  // Zeros must go first: the point stops their removal, so "100.0000" becomes "100." and then
  // "100" and keeps its whole zeros.
  TrimTrailingChar(out, L'0');
  TrimTrailingChar(out, L'.');
}

void TrimTrailingChar(CString& text, wchar_t c) { text.TrimRight(c); }
