#pragma once
// The frequency of the highest line in a band of a spectrum, interpolated for the
// hanning window; uses the spectrum and abscissa of a search context (not its width or
// threshold).

class PeakSearchParams;

class SpectrumPeakFinder {
 public:
  explicit SpectrumPeakFinder(const PeakSearchParams& search) : search_(search) {}

  // 0 when the band holds no whole line, when its highest line is the first or last of
  // the spectrum, or when that line is lower than a neighbour.
  double FindPeakInBand(double low, double high) const;

 private:
  const PeakSearchParams& search_;
};
