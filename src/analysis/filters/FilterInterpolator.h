#pragma once
// Zeros inserted, then the low-pass at the higher rate: the output stage is fir, the input up.parent.

#include "analysis/filters/FirStage.h"
#include "analysis/filters/SampleUpStage.h"

class FilterInterpolator {
 public:
  FilterInterpolator() = default;
  ~FilterInterpolator();
  FilterInterpolator(const FilterInterpolator&) = delete;
  FilterInterpolator& operator=(const FilterInterpolator&) = delete;

  bool Init(FilterStage* input, int factor);
  void Process();
  FilterStage* Input() const { return up.parent; }
  FilterStage* Output() { return &fir; }

  bool initialised = false;
  FirStage fir;
  SampleUpStage up;
};
