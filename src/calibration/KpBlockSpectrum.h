#pragma once
// The amplitude spectrum of one block of samples, for showing beside the block: a Hanning
// window, the real transform, and each line as the RMS value of a sine at its frequency
// (line 0 as the mean). A block of n samples gives floor(n / 2.56) lines, one per n-th of
// the sample rate, so that the band ends below the anti-alias edge as the analyser's does.
// Keeps its window, transform and work arrays between blocks of the same length.

#include <cstddef>
#include <vector>

#include "analysis/fft/RealFft.h"
#include "analysis/fft/TimeWindow.h"

class KpBlockSpectrum {
 public:
  static int LineCount(std::size_t samples);

  // False, with lines emptied, for a block too short for a window or when the transform
  // cannot run.
  bool Compute(const std::vector<double>& block, std::vector<double>& lines);

 private:
  // Blocks are transformed on the thread that shows them, and the first block of a new
  // length must not hold it up while the fastest transform is measured.
  RealFft fft_{RealFft::Setup::kImmediate};
  TimeWindow window_;
  double gain_ = 1.0;  // the window's mean
  std::vector<double> windowed_;
  std::vector<double> packed_;
};
