#pragma once
// What a processor reads: one or two output stages of the filter tree, their blocks, the block counter that
// ticks with new samples and the trigger connector aligned with the first stage.

#include <cstdint>
#include <memory>

#include "analysis/filters/FilterStage.h"
#include "analysis/filters/TriggerConnectorSet.h"
#include "analysis/pulses/BlockCycleCounter.h"

class StreamPair {
 public:
  bool Set(BlockCycleCounter* counter, FilterStage* first, FilterStage* second,
           std::shared_ptr<TriggerConnector> connector);
  bool Matches(const FilterStage* first, const FilterStage* second, const TriggerConnector& connector) const;

  std::int32_t length = 0;
  FilterStage* firstStage = nullptr;
  FilterStage* secondStage = nullptr;
  const double* firstOutput = nullptr;
  const double* secondOutput = nullptr;
  const std::uint8_t* triggerMarks = nullptr;
  const std::uint8_t* secondMarks = nullptr;
  BlockCycleCounter* blockCounter = nullptr;
  std::shared_ptr<TriggerConnector> triggerConnector;
};
