#pragma once
// The strongest peaks of an amplitude spectrum for the spectrum evaluation: every peak
// window holding more than 5 % of the spectrum's energy, strongest first.

#include <cstdint>
#include <vector>

class SpectrumPeakList {
 public:
  // Line i lies at i * spacing.
  SpectrumPeakList(const double* values, int count, double spacing)
      : values_(values), count_(count), spacing_(spacing) {}

  // Appends the interpolated peak frequencies to the list, greatest energy first; W is the
  // "peak schema" of the spectrum evaluation.
  void FindPeaks(std::vector<double>& list, std::uint32_t peakSchema) const;

 private:
  const double* values_;
  int count_;
  double spacing_;
};
