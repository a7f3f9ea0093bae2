#pragma once
// Keeps every factor-th sample of its parent's block (the parent is the decimator's low-pass).

#include "analysis/filters/FilterStage.h"

class SampleDownStage : public FilterStage {
 public:
  SampleDownStage() = default;
  ~SampleDownStage();

  void Release();
  // False (logged) when the factor does not divide the parent's block: the block would give one sample
  // more in some blocks than in others, and the output holds a fixed number.
  bool Init(FilterStage* from, int factor);
  void Process();

  int factor = 2;
  bool built = false;
  int phase = 0;
};
