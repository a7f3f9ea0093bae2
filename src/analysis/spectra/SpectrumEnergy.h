#pragma once
// Energies of an amplitude spectrum around the harmonics of a rotational frequency. An
// energy is the sum of the squared line amplitudes of a band (clamped to the spectrum)
// divided by the normalisation; the line of a frequency is round((f - start) / spacing).

class SpectrumEnergy {
 public:
  SpectrumEnergy(const double* values, int count, double normalisation, double start, double spacing)
      : values_(values), count_(count), normalisation_(normalisation), start_(start), spacing_(spacing) {}

  // The energies of lines idx(k f) - h .. idx(k f) + h for k from max(1, trunc(start / f))
  // while the line lies below the line count (lines below 0 skipped). 0 for a negative
  // start or half width, or a spacing or f not above 0.
  double HarmonicSum(double f, int halfWidth) const;
  // total: all lines; first, second: idx(f) +- 2 and idx(2 f) +- 2; higher: the sum of
  // idx(k f) +- 2 for k = 3 .. 7. A band wholly outside the spectrum gives 0.
  void HarmonicEnergies(double f, double& total, double& first, double& second, double& higher) const;

  // Energy of lines first..last after clamping them into the spectrum.
  double EnergyOfLines(int first, int last) const;
  int LineOf(double frequency) const;

 private:
  double HarmonicTerm(double f, int k) const;

  const double* values_;
  int count_;
  double normalisation_;
  double start_;
  double spacing_;
};
