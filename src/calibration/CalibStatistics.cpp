/*
 * Computes the median, deviation, percentage, RMS and integration factor, each from its arguments
 * alone.
 */
#include "calibration/CalibStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

double Median(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  // Sorting needs an order that NaN does not have (the sort could run past the ends).
  if (std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); }))
    return std::numeric_limits<double>::quiet_NaN();
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  // Five values give index 2; four give the mean of indexes 1 and 2.
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

double MaxAbsDeviation(double reference, const std::vector<double>& values) {
  double largest = 0.0;
  // A NaN difference never compares as larger, so it is skipped, unlike in Median.
  for (const double v : values) largest = std::max(largest, std::fabs(v - reference));
  return largest;
}

// The absolute value covers the whole quotient, so a negative base also gives a positive result:
// base -50 and part 5 give 10.
double PercentOf(double base, double part) { return base == 0.0 ? 0.0 : std::fabs(part * 100.0 / base); }

double Rms(const std::vector<double>& values) { return Rms(values.data(), values.size()); }

double Rms(const double* values, std::size_t count) {
  if (count == 0) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) sum += values[i] * values[i];
  return std::sqrt(sum / static_cast<double>(count));
}

double IntegrationFactor(int order, double frequency) {
  const double w = 2.0 * std::numbers::pi * frequency;
  // Order 1 at 50 Hz gives 1 / 314.16, about 0.00318; order -1 gives 314.16.
  return order == 0 ? 1.0 : std::pow(w, -static_cast<double>(order));
}
