#pragma once
// Inserts factor - 1 zeros after every sample of its parent's block and scales by the factor, so that the
// interpolator's low-pass that follows keeps the signal level.

#include "analysis/filters/FilterStage.h"

class SampleUpStage : public FilterStage {
 public:
  SampleUpStage() = default;
  ~SampleUpStage();

  void Release();
  bool Init(FilterStage* from, int factor);
  void Process();

  int factor = 2;
  bool built = false;
  int phase = 0;
};
