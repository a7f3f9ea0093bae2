/*
 * Derives an energy threshold from the whole spectrum, has PeakSearchParams list the peak windows
 * for it, and appends their interpolated positions to the caller's list.
 */
#include "analysis/peaks/SpectrumPeakList.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/peaks/AbscissaForPeak.h"
#include "analysis/peaks/PeakSearchParams.h"

namespace {

constexpr double kEnergySharePercent = 5.0;

}  // namespace

void SpectrumPeakList::FindPeaks(std::vector<double>& list, std::uint32_t peakSchema) const {
  if (!values_ || count_ <= 0) return;
  auto abscissa = std::make_shared<const SignalAnalysis::AbscissaForPeakByParams>(0.0, spacing_);
  // A sum of squares of 200 gives a threshold of 200 * 5 / 100 = 10.
  const double threshold = SumOfSquares(values_, count_) * kEnergySharePercent / 100.0;
  const PeakSearchParams search(peakSchema, threshold, values_, count_, abscissa);
  std::vector<std::pair<double, double>> peaks;  // (energy, abscissa)
  for (const PeakWindow& window : search.ListPeakWindows(0, count_ - 1)) {
    peaks.emplace_back(window.GetEnergy(), window.GetPeakAbscissa(*abscissa));
  }
  // The stable sort leaves windows of equal energy in the order the search listed them. Entries
  // already in the caller's list stay in front, unsorted.
  std::stable_sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& peak : peaks) list.push_back(peak.second);
}
