#pragma once
// The decimators below one head stage, shared by every request whose rate they reach: factors 3 first, then
// 2, so that a request's chain is a prefix-sharing path from the head.

#include <memory>
#include <vector>

#include "analysis/filters/FilterDecimator.h"
#include "analysis/filters/FilterStage.h"

class DecimatorChain {
 public:
  void SetHead(FilterStage* stage);
  // The stage at the request's working rate (the envelope rate when the head is past the detector); false,
  // with out untouched and nothing made, when the ratio is no product of 2s and 3s.
  bool Build(const FilterSpec& request, FilterStage*& out);
  // The output of the decimator by factor below input, made when missing; null when it cannot be made. A
  // decimator found or made here runs its full low-pass until a Build passes through it (see FilterDecimator).
  FilterStage* FindOrCreate(FilterStage* input, int factor);
  void ProcessAll();
  void Clear();

  FilterStage* head = nullptr;
  std::vector<std::shared_ptr<FilterDecimator>> decimators;

 private:
  FilterDecimator* FindOrCreateDecimator(FilterStage* input, int factor);
};
