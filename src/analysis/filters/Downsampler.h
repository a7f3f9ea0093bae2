#pragma once
// Halves the sample rate k times (audio output): the last halving through the 117-tap low-pass, the ones before
// it, whose output only feeds further halvings, through the cascade's half-band step padded to the same delay.
// Each halving computes only the samples it keeps.

#include <memory>
#include <vector>

#include "analysis/fft/IppFirState.h"

class Downsampler {
 public:
  void Init(int stages);
  // out holds m values; false for an odd length on the way or a final length other than m (nothing filtered).
  bool Process(const double* in, int n, double* out, int m);

 private:
  int stageCount_ = 0;
  std::vector<double> work_;
  std::vector<std::unique_ptr<IppFirState>> stages_;
};
