#pragma once
// Doubles the sample rate k times: zeros inserted, the 117-tap half-band low-pass, times 2 (audio output).

#include <memory>
#include <vector>

#include "analysis/fft/IppFirState.h"

class Upsampler {
 public:
  void Init(int stages);
  // out holds m values; false when it cannot hold a doubled length or the final length is not m.
  bool Process(const double* in, int n, double* out, int m);

 private:
  int stageCount_ = 0;
  std::vector<double> work_;
  std::vector<std::unique_ptr<IppFirState>> stages_;
};
