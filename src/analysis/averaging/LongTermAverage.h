#pragma once
// One closed averaging interval handed down the levels of a long-term average.

#include "datamodel/records/StaticValues.h"

namespace m7100 {

struct LongTermAverage {
  StaticValuesAverage value;
};

}  // namespace m7100
