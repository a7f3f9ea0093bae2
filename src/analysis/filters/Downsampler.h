#pragma once
// Halves the sample rate k times through the 117-tap half-band low-pass (audio output).

#include <memory>
#include <vector>

#include "analysis/fft/IppFirState.h"

class Downsampler {
 public:
  void Init(int stages);
  // out holds n values; false for an odd length on the way or a final length other than m.
  bool Process(const double* in, int n, double* out, int m);

 private:
  int stageCount_ = 0;
  std::vector<double> work_;
  std::vector<std::unique_ptr<IppFirState>> stages_;
};
