#include "analysis/averaging/LevelHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/values/ValueFunctions.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kLogFloor = 0.000001;

// A quotient by a zero spacing is no number or infinite: 0 and the int limits instead
// of an undefined conversion.
int ClampToInt(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<int>(std::clamp(x, -2147483648.0, 2147483647.0));
}

}  // namespace

double PhaseDegrees(double re, double im) {
  double phi = std::atan2(im, re) * kDegreesPerRadian;
  if (m7100::IsUndefined(phi)) return phi;
  if (phi <= -180.0 || phi > 180.0) {
    phi = std::fmod(phi, 360.0);
    if (phi > 180.0) {
      phi -= 360.0;
    } else if (phi <= -180.0) {
      phi += 360.0;
    }
  }
  return phi;
}

void Log10WithFloor(double* values, int n) {
  if (!values || n <= 0) return;
  double least = 0.0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (std::isnan(values[i])) continue;
    least = any ? std::min(least, values[i]) : values[i];
    any = true;
  }
  if (any && least <= 0.0) {
    if (least < 0.0) ippsAddC_64f_I(-least, values, n);
    ippsAddC_64f_I(kLogFloor, values, n);
  }
  for (int i = 0; i < n; ++i) {
    values[i] = std::isnan(values[i]) ? m7100::UndefinedValue() : std::log10(values[i]);
  }
}

double Square(double x) { return x * x; }

double SumOfSquares(const double* values, int n) {
  if (!values || n <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += values[i] * values[i];
  return sum;
}

double RmsOf(const double* values, int n) { return RmsFromSumOfSquares(SumOfSquares(values, n), n); }

double RmsFromSumOfSquares(double sum, int n) {
  if (n <= 0 || std::isnan(sum)) return m7100::UndefinedValue();
  return std::sqrt(std::max(sum, 0.0) / n);
}

double SumInLineRange(const double* spectrum, int lineCount, int& first, int& last) {
  if (!spectrum || lineCount <= 0) return 0.0;
  first = std::clamp(first, 0, lineCount - 1);
  last = std::clamp(last, 0, lineCount - 1);
  if (last < first) last = first;
  return SumOfSquares(spectrum + first, last - first + 1);
}

int LineIndexOf(double frequency, double startFrequency, double lineSpacing) {
  return ClampToInt(std::round((frequency - startFrequency) / lineSpacing));
}

int LinesForWidth(double lineSpacing, int leastCount, double width) {
  const double lines = std::trunc(width / lineSpacing + 0.5) + 1.0;
  if (std::isnan(lines)) return leastCount;
  return std::max(leastCount, ClampToInt(lines));
}

double NthSmallestOf(const double* values, int n, int index) {
  if (!values || n <= 0 || index < 0 || index >= n) return m7100::UndefinedValue();
  std::vector<double> sorted(values, values + n);
  // NaNs sort last, so the ordering stays strict and weak.
  std::sort(sorted.begin(), sorted.end(), [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
  return sorted[static_cast<std::size_t>(index)];
}

double RawToScaled(int raw, double range) { return raw * range / 4194304.0; }
