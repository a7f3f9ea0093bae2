#pragma once
// Keeps the board's trigger and second marks aligned with the stages of the filter tree: one delayed copy per
// distinct stage delay and one decimated copy per distinct step, shared by every stage that needs them, and
// the connectors that point at them (equal connectors are one shared object).

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/filters/FilterStage.h"
#include "analysis/filters/TriggerFlagDecimator.h"
#include "analysis/filters/TriggerFlagDelay.h"

struct TriggerConnector {
  const std::uint8_t* triggerMarks = nullptr;
  const std::uint8_t* secondMarks = nullptr;
  std::int32_t length = 0;
  const TriggerFlagDecimator* decimator = nullptr;  // of the second marks, with its collision bytes

  bool operator==(const TriggerConnector& other) const = default;
};

class TriggerConnectorSet {
 public:
  void Init(const std::uint8_t* triggerMarks, const std::uint8_t* secondMarks, int blockLength);
  // The connector of a stage (its delay in channel samples, its step ratioNum and its length).
  std::shared_ptr<TriggerConnector> GetConnector(const FilterStage& stage);
  // Once per board block: the delays, then the decimators. A block without marks while every copy holds none
  // either leaves them as they are.
  void Update();
  void Clear();

  const std::uint8_t* triggerSource = nullptr;
  const std::uint8_t* secondSource = nullptr;
  int blockLength = 0;
  int maxDelay = 0;
  std::vector<std::unique_ptr<TriggerFlagDelay>> triggerDelays;
  std::vector<std::unique_ptr<TriggerFlagDecimator>> triggerDecimators;
  std::vector<std::unique_ptr<TriggerFlagDelay>> secondDelays;
  std::vector<std::unique_ptr<TriggerFlagDecimator>> secondDecimators;
  std::vector<std::shared_ptr<TriggerConnector>> connectors;
  // Board blocks in a row without a mark in either source, and whether every delayed and decimated copy is 0.
  std::int64_t quietBlocks = 0;
  bool settled = false;
};
