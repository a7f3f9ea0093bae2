#pragma once
// Low-pass at the higher rate, then every factor-th sample: the output stage is down, the input fir.parent.
// Process computes only the low-pass samples that are kept (the same values fir then down would give); fir
// describes the filter and its delay.
//
// A decimator whose output only feeds further decimators (a step of a cascade) may run a shorter low-pass, which
// stops only what would fold onto the band of the cascade's end (see FilterTables.h): it is set with the same
// count of taps, padded with zeros, so the delay stays that of fir, and the zeros cost nothing.

#include "analysis/filters/FirStage.h"
#include "analysis/filters/SampleDownStage.h"

class FilterDecimator {
 public:
  FilterDecimator() = default;
  ~FilterDecimator();
  FilterDecimator(const FilterDecimator&) = delete;
  FilterDecimator& operator=(const FilterDecimator&) = delete;

  // False when the factor does not divide the input block (see SampleDownStage). The low-pass is fir's table.
  bool Init(FilterStage* input, int factor);
  void Process();
  FilterStage* Input() const { return fir.parent; }
  FilterStage* Output() { return &down; }
  // The output feeds a further decimator: the cascade's low-pass, unless the output is also read.
  void FeedsDecimator();
  // The output is read (by a stage or a processor): fir's table from the next block on, for good.
  void IsRead();
  // True while the cascade's low-pass runs.
  bool RunsCascadeStep() const { return cascadeStep_; }

  bool initialised = false;
  FirStage fir;
  SampleDownStage down;

 private:
  IppFirState kept_;
  bool read_ = false;
  bool cascadeStep_ = false;
};
