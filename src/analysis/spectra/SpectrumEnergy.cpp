#include "analysis/spectra/SpectrumEnergy.h"

#include <algorithm>
#include <cmath>

#include "analysis/averaging/LevelHelpers.h"

namespace {

// A harmonic series never runs longer than this, whatever its base frequency.
constexpr long long kMostHarmonics = 1 << 20;

int Widen(int line, long long by) {
  return static_cast<int>(std::clamp<long long>(line + by, -2147483647LL, 2147483647LL));
}

}  // namespace

double SpectrumEnergy::EnergyOfLines(int first, int last) const {
  return SumInLineRange(values_, count_, first, last) / normalisation_;
}

int SpectrumEnergy::LineOf(double frequency) const { return LineIndexOf(frequency, start_, spacing_); }

double SpectrumEnergy::HarmonicSum(double f, int halfWidth) const {
  if (!(start_ >= 0.0) || !(spacing_ > 0.0) || !(f > 0.0) || halfWidth < 0) return 0.0;
  double sum = 0.0;
  const long long firstHarmonic = std::max<long long>(1, static_cast<long long>(std::min(start_ / f, 1e15)));
  for (long long k = firstHarmonic; k < firstHarmonic + kMostHarmonics; ++k) {
    const int line = LineOf(static_cast<double>(k) * f);
    if (line >= count_) break;
    if (line < 0) continue;
    sum += EnergyOfLines(Widen(line, -halfWidth), Widen(line, halfWidth));
  }
  return sum;
}

double SpectrumEnergy::HarmonicTerm(double f, int k) const {
  const double frequency = k * f;
  if (!(start_ >= 0.0) || !(spacing_ > 0.0) || !(frequency > 0.0)) return 0.0;
  const int line = LineOf(frequency);
  // A harmonic whose band lies wholly beyond an end of the spectrum was not measured: its
  // band clamped into the spectrum would count the end line's energy in its place.
  if (static_cast<long long>(line) + 2 < 0 || static_cast<long long>(line) - 2 >= count_) return 0.0;
  return EnergyOfLines(Widen(line, -2), Widen(line, 2));
}

void SpectrumEnergy::HarmonicEnergies(double f, double& total, double& first, double& second, double& higher) const {
  total = EnergyOfLines(0, count_ - 1);
  first = HarmonicTerm(f, 1);
  second = HarmonicTerm(f, 2);
  higher = 0.0;
  for (int k = 3; k <= 7; ++k) higher += 1.0 * HarmonicTerm(f, k);
}
