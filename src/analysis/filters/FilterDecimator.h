#pragma once
// Low-pass at the higher rate, then every factor-th sample: the output stage is down, the input fir.parent.
// Process computes only the low-pass samples that are kept (the same values fir then down would give); fir
// describes the filter and its delay.

#include "analysis/filters/FirStage.h"
#include "analysis/filters/SampleDownStage.h"

class FilterDecimator {
 public:
  FilterDecimator() = default;
  ~FilterDecimator();
  FilterDecimator(const FilterDecimator&) = delete;
  FilterDecimator& operator=(const FilterDecimator&) = delete;

  // False when the factor does not divide the input block (see SampleDownStage).
  bool Init(FilterStage* input, int factor);
  void Process();
  FilterStage* Input() const { return fir.parent; }
  FilterStage* Output() { return &down; }

  bool initialised = false;
  FirStage fir;
  SampleDownStage down;

 private:
  IppFirState kept_;
};
