#pragma once
// Doubles the sample rate k times (audio output): the same values as zeros inserted, a low-pass and times 2, the
// first doubling with the 117-tap table, the ones after it, whose input holds nothing above the first one's band,
// with the cascade's half-band step padded to the same delay. Each doubling runs as its two phases (the
// low-pass's even and odd taps, times 2, over the input), which leaves the inserted zeros out of every sum.

#include <memory>
#include <vector>

#include "analysis/fft/IppFirState.h"

class Upsampler {
 public:
  void Init(int stages);
  // out holds m values; false when it cannot hold a doubled length or the final length is not m.
  bool Process(const double* in, int n, double* out, int m);

 private:
  struct Stage {
    IppFirState even;  // the outputs at the input's samples
    IppFirState odd;   // the outputs between them
  };
  int stageCount_ = 0;
  std::vector<double> even_;
  std::vector<double> odd_;
  std::vector<std::unique_ptr<Stage>> stages_;
};
