/*
 * Computes a root of summed squares, an RMS and a largest magnitude over an index range. Each
 * passes its own accumulator to one shared loop, which cuts the range to the array and skips
 * entries without a number.
 */
#include "graphs/spectrum/DefinedStats.h"

#include <algorithm>
#include <cmath>

#include "core/values/ValueFunctions.h"

namespace {

bool Defined(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// Calls f for each defined value of the cut range; returns how many there were.
template <class F>
int ForDefined(const double* values, int first, int last, int length, F f) {
  if (values == nullptr || length <= 0) return 0;
  first = std::max(first, 0);
  last = std::min(last, length - 1);
  int n = 0;
  for (int i = first; i <= last; ++i) {
    if (!Defined(values[i])) continue;
    f(values[i]);
    ++n;
  }
  return n;
}

}  // namespace

double DefinedRootSumSquares(const double* values, int first, int last, int length, double divisor) {
  double sum = 0.0;
  const int n = ForDefined(values, first, last, length, [&](double v) { sum += v * v; });
  // The divisor is the caller's and not the count; written this way, the test also turns NaN away.
  if (n == 0 || !(divisor > 0.0)) return m7100::UndefinedValue();
  return std::sqrt(sum / divisor);
}

double DefinedRms(const double* values, int first, int last, int length) {
  double sum = 0.0;
  const int n = ForDefined(values, first, last, length, [&](double v) { sum += v * v; });
  // Divides by the number of defined values alone: 3, no value and 4 give sqrt(25 / 2), not
  // sqrt(25 / 3).
  return n == 0 ? m7100::UndefinedValue() : std::sqrt(sum / n);
}

double DefinedMaxAbs(const double* values, int first, int last, int length) {
  double best = 0.0;
  const int n = ForDefined(values, first, last, length, [&](double v) { best = std::max(best, std::fabs(v)); });
  return n == 0 ? m7100::UndefinedValue() : best;
}
