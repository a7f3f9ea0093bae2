#pragma once
// The interpolators above one head stage: the mirror of DecimatorChain, factors 2 first, then 3.

#include <memory>
#include <vector>

#include "analysis/filters/FilterInterpolator.h"
#include "analysis/filters/FilterStage.h"

class InterpolatorChain {
 public:
  void SetHead(FilterStage* stage);
  bool Build(const FilterSpec& request, FilterStage*& out);
  FilterStage* FindOrCreate(FilterStage* input, int factor);
  void ProcessAll();
  void Clear();

  FilterStage* head = nullptr;
  std::vector<std::shared_ptr<FilterInterpolator>> interpolators;
};
