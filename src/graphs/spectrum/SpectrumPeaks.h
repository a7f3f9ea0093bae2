#pragma once
// The highest local maxima of a spectrum, for the peak table of the spectrum graphs.

#include <cstdint>

struct SpectrumPeak {
  std::int32_t index = 0;
  double value = 0.0;
};

// Fills the n pairs with the n highest local maxima of the count values, largest first;
// pairs not used stay (0, 0). A line is a maximum when it is at least both neighbours (the
// ends: their one neighbour; the last line must also reach the smallest kept peak). Lines
// without a number (no value, NaN, infinities) are never maxima and count as absent
// neighbours, so they never hide a real peak beside them.
void FindSpectrumPeaks(const double* values, int count, SpectrumPeak* out, int n);
