/*
 * Slides a window of fixed width over the spectrum and keeps positions that have the shape of a
 * peak. FindPeakWindow turns a frequency band into a range of start lines and returns the
 * strongest candidate without looking at the threshold; PeakAbscissaInBand adds that test.
 * ListPeakWindows walks lines directly and collects each window above the threshold.
 */
#include "analysis/peaks/PeakSearchParams.h"

#include <algorithm>
#include <cmath>

#include "analysis/peaks/AbscissaForPeak.h"

namespace {

// A fractional index as an int, held within [-1, count] so that no later sum overflows.
int BoundedIndex(double index, int count) {
  // The index must not be NaN, which clamp would pass on to the cast.
  return static_cast<int>(std::clamp(index, -1.0, static_cast<double>(count)));
}

}  // namespace

PeakSearchParams::PeakSearchParams(std::uint32_t width, double threshold, const double* values, int count,
                                   std::shared_ptr<const SignalAnalysis::AbscissaForPeak> abscissa)
    : width_(width), threshold_(threshold), values_(values), count_(count), abscissa_(std::move(abscissa)) {}

bool PeakSearchParams::CanSearch() const {
  return values_ && abscissa_ && count_ > 0 && width_ > 0 && width_ <= static_cast<std::uint32_t>(count_);
}

PeakWindow PeakSearchParams::FindPeakWindow(double low, double high) const {
  if (!CanSearch()) return {};
  const double first = abscissa_->ValueAt(0);
  const double last = abscissa_->ValueAt(count_ - 1);
  if (std::isnan(low) || std::isnan(high) || !(first <= last)) return {};
  const double a = std::clamp(low, first, last);
  const double b = std::clamp(high, first, last);
  if (a > b) return {};
  const double indexA = std::floor(abscissa_->IndexOf(a));
  const double indexB = std::ceil(abscissa_->IndexOf(b));
  if (std::isnan(indexA) || std::isnan(indexB)) return {};
  const int i1 = BoundedIndex(indexA, count_);
  int i2 = BoundedIndex(indexB, count_);
  // A band on a single line is widened by one line on each side. Well inside a spectrum with start
  // 0 and step 1, band 10 to 10 at width 3 gives starts 8 to 10, so middles 9 to 11.
  const bool same = i1 == i2;
  if (same) ++i2;
  if (i2 < 0 || i2 > count_ - 1) i2 = count_ - 1;
  const int half = static_cast<int>(width_ / 2);
  const int w = static_cast<int>(width_);
  const int firstStart = std::max(0, i1 - (same ? 1 : 0) - half);
  const int lastStart = std::min(count_ - 1, i2 + half) - w + 1;
  PeakWindow best;
  double bestEnergy = 0.0;
  for (int start = firstStart; start <= lastStart; ++start) {
    const PeakWindow candidate(values_ + start, start, width_);
    const double energy = candidate.GetEnergy();
    // Equal energies keep the lower start, and windows without peak shape have energy 0 and drop
    // out.
    if (!(energy > bestEnergy)) continue;
    const double x = candidate.GetPeakAbscissa(*abscissa_);
    // The interpolated peak may fall outside the band although the window's middle lies near it.
    if (x >= a && x <= b) {
      best = candidate;
      bestEnergy = energy;
    }
  }
  return best;
}

PeakWindow PeakSearchParams::FindPeakWindowAround(double centre, double halfWidth) const {
  return FindPeakWindow(centre - halfWidth, centre + halfWidth);
}

double PeakSearchParams::PeakAbscissaInBand(double low, double high) const {
  const PeakWindow peak = FindPeakWindow(low, high);
  if (peak.IsEmpty() || !(peak.GetEnergy() >= threshold_)) return 0.0;
  return peak.GetPeakAbscissa(*abscissa_);
}

std::vector<PeakWindow> PeakSearchParams::ListPeakWindows(int fromLine, int toLine) const {
  std::vector<PeakWindow> found;
  if (!CanSearch()) return found;
  const int from = std::max(fromLine, 0);
  const int to = std::min(toLine, count_ - 1);
  const int w = static_cast<int>(width_);
  // Overlapping windows can both count: width 3 over 1, 2, 2, 1 finds two of energy 9 at a
  // threshold of 5.
  for (int start = from; start + w - 1 <= to; ++start) {
    const PeakWindow candidate(values_ + start, start, width_);
    if (candidate.GetEnergy() > threshold_) found.push_back(candidate);
  }
  return found;
}
