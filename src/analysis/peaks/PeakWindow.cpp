/*
 * Judges a window of spectrum values as a peak: they may not fall before the middle or rise after
 * it, and only then does the sum of squares count as energy. The middle line is also where the
 * interpolation starts.
 */
#include "analysis/peaks/PeakWindow.h"

#include <cmath>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/peaks/AbscissaForPeak.h"

double HanningPeakPosition(const double* values, int count, int index) {
  if (!values || index < 0 || index >= count) return 0.0;
  const double y = values[index];
  const double left = index > 0 ? values[index - 1] : 0.0;
  const double right = index + 1 < count ? values[index + 1] : 0.0;
  // The larger neighbour decides the side. With y and right both 1 the peak lies halfway, at (2 *
  // 1 - 1) / 2 = 0.5 past index.
  if (left > right) {
    const double sum = y + left;
    return (index - 1) + (sum != 0.0 ? (2.0 * y - left) / sum : 1.0);
  }
  const double sum = right + y;
  return index + (sum != 0.0 ? (2.0 * right - y) / sum : 0.0);
}

bool PeakWindow::IsPeakShape() const {
  if (!values_ || width_ == 0) return false;
  const std::uint32_t middle = width_ / 2;
  for (std::uint32_t k = 0; k < middle; ++k) {
    if (!(values_[k] <= values_[k + 1])) return false;
  }
  for (std::uint32_t j = width_ - 1; j > middle; --j) {
    if (!(values_[j] <= values_[j - 1])) return false;
  }
  return true;
}

double PeakWindow::GetEnergy() const {
  // NaN stands for not yet computed; the result is kept for later calls.
  if (std::isnan(energy_)) energy_ = IsPeakShape() ? SumOfSquares(values_, static_cast<int>(width_)) : 0.0;
  return energy_;
}

double PeakWindow::GetPeakAbscissa(const SignalAnalysis::AbscissaForPeak& abscissa) const {
  const int w = static_cast<int>(width_);
  return abscissa.ValueOfIndex(start_ + HanningPeakPosition(values_, w, w / 2));
}
