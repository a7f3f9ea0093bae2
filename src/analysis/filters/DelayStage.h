#pragma once
// A whole number of samples of delay: what brings the earlier of two streams read together (a processor's
// channel pair) in line with the later one, when only one of them has passed an integration's correction.

#include <vector>

#include "analysis/filters/FilterStage.h"

class DelayStage : public FilterStage {
 public:
  // False (nothing built) for no parent or a count below 1.
  bool Init(FilterStage* from, int samples);
  void Process();

  int samples = 0;

 private:
  std::vector<double> line_;  // the held samples, then the block
};
