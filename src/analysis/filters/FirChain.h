#pragma once
// A chain of FIR low-passes run in place over a block: a first and a last filter of 325 taps with inner
// filters of 31 taps between them (the DC channel block of the boards).

#include <memory>
#include <vector>

#include "analysis/fft/IppFirState.h"

class FirChain {
 public:
  explicit FirChain(int innerCount);
  void FilterAll(double* block, int length);

 private:
  IppFirState first_;
  std::vector<std::unique_ptr<IppFirState>> inner_;
  IppFirState last_;
};
