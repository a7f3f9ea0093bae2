/*
 * Splits the energy in two separate passes, one for the speed and one for the second frequency,
 * both measured against overallRms squared and not against the sum of the lines. Each pass first
 * narrows the half width, then sums bands of lines through a SpectrumEnergy that lives for the
 * call only. The rest is not summed from lines: it is what the harmonics and the part below the
 * speed leave of the total, so it has to come after both.
 */
#include "analysis/spectra/SpectrumEnergyShares.h"

#include <algorithm>
#include <cmath>

#include "analysis/spectra/SpectrumEnergy.h"
#include "core/values/ValueFunctions.h"

namespace {

// The half width, from n down to 0 at the least, for which the band around 1x ends below
// the one around 2x.
int SeparatedHalfWidth(const SpectrumEnergy& energy, double f, int n) {
  int h = std::max(n, 0);
  const int first = energy.LineOf(f);
  const int second = energy.LineOf(2.0 * f);
  while (h > 0 && static_cast<long long>(first) + h >= static_cast<long long>(second) - h) --h;
  return h;
}

double Percent(double part, double total) { return total > 0.0 ? part / total * 100.0 : m7100::UndefinedValue(); }

}  // namespace

void SpectrumEnergyShares::Compute(const double* values, int count, double overallRms, double start, double spacing,
                                   double speedFrequency, double secondFrequency, double normalisation, int halfWidth) {
  computed = true;
  const double none = m7100::UndefinedValue();
  const SpectrumEnergy energy(values, count, normalisation, start, spacing);
  const double total = overallRms * overallRms;
  const auto clip = [total](double e) { return std::clamp(e, 0.0, std::max(total, 0.0)); };
  // Written as a negation so that a NaN speed takes this branch too.
  if (!(speedFrequency > 4.0 * spacing)) {
    subSynchronousRms = subSynchronousPercent = harmonicsRms = harmonicsPercent = restRms = restPercent = none;
  } else {
    const int h = SeparatedHalfWidth(energy, speedFrequency, halfWidth);
    const long long lastBelow = static_cast<long long>(energy.LineOf(speedFrequency)) - h - 1;
    // Lines 0 .. -1 hold nothing (the clamping of a range would count line 0).
    const double sub = lastBelow < 0 ? 0.0 : clip(energy.EnergyOfLines(0, static_cast<int>(lastBelow)));
    const double harmonics = clip(energy.HarmonicSum(speedFrequency, h));
    // The parts are clipped one by one, so together they can exceed the total; the difference is
    // then negative and the clip makes it 0 before the square root.
    const double rest = clip(total - harmonics - sub);
    subSynchronousRms = std::sqrt(sub);
    harmonicsRms = std::sqrt(harmonics);
    restRms = std::sqrt(rest);
    subSynchronousPercent = Percent(sub, total);
    harmonicsPercent = Percent(harmonics, total);
    restPercent = Percent(rest, total);
  }
  if (!(secondFrequency > 4.0 * spacing)) {
    secondHarmonicsRms = secondHarmonicsPercent = none;
    return;
  }
  const int h = SeparatedHalfWidth(energy, secondFrequency, halfWidth);
  const double second = clip(energy.HarmonicSum(secondFrequency, h));
  secondHarmonicsRms = std::sqrt(second);
  secondHarmonicsPercent = Percent(second, total);
}
