#include "analysis/filters/TriggerConnectorSet.h"

#include <algorithm>

#include "analysis/filters/MarkScan.h"

void TriggerConnectorSet::Init(const std::uint8_t* triggerMarks, const std::uint8_t* secondMarks, int length) {
  Clear();
  triggerSource = triggerMarks;
  secondSource = secondMarks;
  blockLength = length;
  maxDelay = 0;
}

void TriggerConnectorSet::Clear() {
  quietBlocks = 0;
  settled = false;
  triggerDelays.clear();
  triggerDecimators.clear();
  secondDelays.clear();
  secondDecimators.clear();
}

std::shared_ptr<TriggerConnector> TriggerConnectorSet::GetConnector(const FilterStage& stage) {
  settled = false;
  maxDelay = std::max(maxDelay, static_cast<int>(stage.delay));
  const std::uint8_t* trigger = triggerSource;
  const std::uint8_t* second = secondSource;
  if (stage.delay > 0) {
    std::size_t i = 0;
    while (i < triggerDelays.size() && triggerDelays[i]->delayLength != stage.delay) ++i;
    if (i == triggerDelays.size()) {
      triggerDelays.push_back(std::make_unique<TriggerFlagDelay>());
      triggerDelays.back()->Init(triggerSource, blockLength, stage.delay);
      secondDelays.push_back(std::make_unique<TriggerFlagDelay>());
      secondDelays.back()->Init(secondSource, blockLength, stage.delay);
    }
    trigger = triggerDelays[i]->Output();
    second = secondDelays[i]->Output();
  }
  TriggerConnector wanted{trigger, second, stage.length, nullptr};
  if (stage.ratioNum != 1) {
    const int n = blockLength / stage.ratioNum;
    std::size_t i = 0;
    while (i < triggerDecimators.size() &&
           !(triggerDecimators[i]->outputLength == n && triggerDecimators[i]->source == trigger))
      ++i;
    if (i == triggerDecimators.size()) {
      triggerDecimators.push_back(std::make_unique<TriggerFlagDecimator>());
      triggerDecimators.back()->Init(trigger, blockLength, n);
      secondDecimators.push_back(std::make_unique<TriggerFlagDecimator>());
      secondDecimators.back()->Init(second, blockLength, n);
    }
    wanted = {triggerDecimators[i]->Output(), secondDecimators[i]->Output(), n, secondDecimators[i].get()};
  }
  for (const auto& connector : connectors)
    if (*connector == wanted) return connector;
  connectors.push_back(std::make_shared<TriggerConnector>(wanted));
  return connectors.back();
}

void TriggerConnectorSet::Update() {
  // Most blocks of a free run hold no mark, and without tacho pulses none does: once the copies are all 0, the
  // delays would move zeros over zeros and the decimators give zeros again, without a collision.
  const bool quiet = !AnyMark(triggerSource, blockLength) && !AnyMark(secondSource, blockLength);
  quietBlocks = quiet ? quietBlocks + 1 : 0;
  if (quiet && settled) return;
  for (std::size_t i = 0; i < triggerDelays.size(); ++i) {
    triggerDelays[i]->Shift();
    secondDelays[i]->Shift();
  }
  for (std::size_t i = 0; i < triggerDecimators.size(); ++i) {
    triggerDecimators[i]->Decimate();
    secondDecimators[i]->Decimate();
  }
  // A delay holds the marks of its length and a block: they are all 0 once that many samples passed without
  // one, and the decimators have just made zeros of zeros.
  settled = quiet && quietBlocks * blockLength >= static_cast<std::int64_t>(maxDelay) + blockLength;
}
