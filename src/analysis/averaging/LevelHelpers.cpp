#include "analysis/averaging/LevelHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/values/ValueFunctions.h"
#include "platform/dsp/VectorLoops.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterPi = 0.7853981633974483;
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

// The per-line phases of long spectra are a hot path (see VectorLoops.h).
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math", "tree-vectorize")

namespace {

// atan(low / high) for 0 <= low <= high: above a ratio of 0.66 by
// atan(t) = pi/4 + atan((t - 1) / (t + 1)) = pi/4 + atan((low - high) / (low + high)), then
// a rational function of the square (the classic minimax pair of degrees 4 and 5).
inline double AtanOfRatio(double low, double high) {
  constexpr double p0 = -8.750608600031904122785e-1, p1 = -1.615753718733365076637e1, p2 = -7.500855792314704667340e1,
                   p3 = -1.228866684490136173410e2, p4 = -6.485021904942025371773e1;
  constexpr double q0 = 2.485846490142306297962e1, q1 = 1.650270098316988542046e2, q2 = 4.328810604912902668951e2,
                   q3 = 4.853903996359136964868e2, q4 = 1.945506571482613964425e2;
  // The part of pi/4 that the double kQuarterPi misses.
  constexpr double kQuarterPiLow = 3.061616997868383e-17;
  // The cases are weights of 0 or 1 rather than branches, so that every lane takes the
  // same path.
  const double upper = low > 0.66 * high;
  const double numerator = low - upper * high;
  const double denominator = high + upper * low;
  const double x = numerator / (denominator + (denominator == 0.0));
  const double z = x * x;
  const double p = (((p0 * z + p1) * z + p2) * z + p3) * z + p4;
  const double q = ((((z + q0) * z + q1) * z + q2) * z + q3) * z + q4;
  const double small = x * (z * p / q) + x;
  return (small + upper * kQuarterPiLow) + upper * kQuarterPi;
}

inline double PhaseDegreesOf(double re, double im) {
  const double ax = std::fabs(re);
  const double ay = std::fabs(im);
  const double steep = ay > ax;
  const double left = re < 0.0;
  const double below = im < 0.0;
  double angle = AtanOfRatio(ay > ax ? ax : ay, ay > ax ? ay : ax);
  angle = steep * kHalfPi + (1.0 - 2.0 * steep) * angle;
  angle = left * kPi + (1.0 - 2.0 * left) * angle;
  // The negative real axis (im 0 or -0) is +180: -180 never comes out.
  return (1.0 - 2.0 * below) * angle * kDegreesPerRadian;
}

}  // namespace

PM_VECTOR_CLONES void PhasesDegrees(const double* interleaved, double* out, int n) {
  if (!interleaved || !out) return;
  for (int i = 0; i < n; ++i) out[i] = PhaseDegreesOf(interleaved[2 * i], interleaved[2 * i + 1]);
}

PM_VECTOR_CLONES void PhasesDegrees(const double* re, const double* im, double* out, int n) {
  if (!re || !im || !out) return;
  for (int i = 0; i < n; ++i) out[i] = PhaseDegreesOf(re[i], im[i]);
}

#pragma GCC pop_options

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
