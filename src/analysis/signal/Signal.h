#pragma once
// A read-only view of an evenly spaced signal (usually an amplitude spectrum) that
// answers questions by abscissa: values, maxima, quantiles, energies around harmonics,
// interpolated peaks and dips. It owns nothing: the values belong to a data buffer and
// the abscissa (valid index range, length, step and start) to that buffer's view. Every
// energy is a sum of squares divided by the normalisation.
//
// Range violations throw std::out_of_range with the texts "Signal: zero length",
// "Signal: index is less than min", "Signal: index is greater than max" and
// "Signal: lower index is greater than upper"; an interpolated peak that is not one
// throws std::runtime_error "not a peak". The evaluations catch them around one value.

#include <cstdint>
#include <utility>
#include <vector>

class TrendView;

namespace SignalAnalysis {

class Signal {
 public:
  struct Band {
    double centre = 0.0;
    double halfWidth = 0.0;
  };
  // An entry of a peak list: the position found and the nominal one (abscissas).
  struct PeakEntry {
    double position = 0.0;
    double nominal = 0.0;
  };
  struct PeakList {
    std::vector<PeakEntry> entries;
    std::vector<std::pair<int, int>> pairs;
  };

  Signal(const double* values, const TrendView* abscissa, double normalisation)
      : values_(values), abscissa_(abscissa), normalisation_(normalisation) {}

  // round((x - start) / step), halves away from zero. A quotient that is no number lies
  // below every index, one beyond the int range at its end, so that the range checks
  // reject them.
  int IndexOf(double x) const;
  double AbscissaOf(int i) const;

  // The range checks; the clamped values stay in the caller's variables when they throw.
  void ClampIndexRange(int& first, int& last) const;
  void ClampIndex(int& i) const;

  double ValueAt(double x) const;
  double ValueAtIndex(int i) const;
  // Over the whole array, not only the valid range.
  double MaxValue() const;
  double MaxInIndexRange(int first, int last) const;
  double MaxInRange(double x1, double x2) const;
  // The value of rank min(n - 1, n * numerator / denominator) among the n values of the
  // range, ascending (a denominator of 0 gives the largest).
  double QuantileInIndexRange(int numerator, int denominator, int first, int last) const;
  double QuantileInRange(int numerator, int denominator, double x1, double x2) const;

  double EnergyInIndexRange(int first, int last) const;
  double EnergyInRange(double x1, double x2) const;
  double EnergyInBand(const Band& band) const;
  double EnergyInWindow(double x, double halfWidth) const;
  double EnergyAround(double x, int n) const;
  double TotalEnergy() const;
  double Rms() const;
  // Energies around x, 2x, 3x ... while their line lies below the maximum index; 0 for an
  // x that is not above 0.
  double HarmonicSeriesEnergy(double x, int n) const;
  void HarmonicProfile(double x, double& total, double& first, double& second, double& higher) const;
  // sqrt(energy around 2x .. nx) / sqrt(energy around x), each within +-1 line; the sum
  // stops at the first harmonic out of range. No value when the energy around x is 0.
  double HarmonicRatio(double x, int n) const;
  // total, 1x, 2x, 3x, all harmonics, 2x and above, rest (total less the harmonics, at
  // least 0), each as an RMS value. W is the "peak schema" of the spectrum evaluation.
  void GetHarmonicRms(double speedFrequency, double out[7], int maxOrder, std::uint32_t peakSchema) const;

  double PeakAbscissaAtIndex(int i) const;
  double PeakAbscissaInIndexRange(int first, int last) const;
  double PeakAbscissaInRange(double x1, double x2) const;
  double FindPeakAround(const Band& band) const;
  double FindPeakNear(double centre, double halfWidth) const;
  // False for an index outside the array.
  bool IsNotFallingAt(int i) const;

  // True when the values between first (tested) and last (not tested) fall below
  // values[first] / ratio; false on a range error.
  bool HasDipBetweenIndices(int first, int last, double ratio) const;
  bool HasDipBetween(double x1, double x2, double ratio) const;

  // The weaker of two peaks that should lie symmetrically about their nominal midpoint
  // is moved to the mirror image of the stronger one. Unchanged on any range error.
  void MirrorPeakPair(PeakEntry& a, PeakEntry& b) const;
  void MirrorPeakPairs(PeakList& list) const;

  const double* GetValues() const { return values_; }
  double GetNormalisation() const { return normalisation_; }

 private:
  int Length() const;
  int MinIndex() const;
  int MaxIndex() const;
  double Step() const;
  double Start() const;
  void CheckIndex(int i) const;
  // Energy of i - n .. i + n, the ends held within the int range.
  double EnergyAroundIndex(int i, long long n) const;
  double EnergyOfClamped(int first, int last) const;

  const double* values_;
  const TrendView* abscissa_;
  double normalisation_;
};

}  // namespace SignalAnalysis
