#pragma once
// What a processor asks of the filter tree of a channel: the signal of a FilterSpec, and whether it is
// band-limited by decimating to the rate its lowPass needs and interpolating back (resample) instead of by a
// low-pass stage.

#include "analysis/filters/FilterStage.h"

struct FilterRequest : FilterSpec {
  bool resample = false;
};
