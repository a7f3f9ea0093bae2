#include "analysis/filters/TriggerConnectorSet.h"

#include <algorithm>

void TriggerConnectorSet::Init(const std::uint8_t* triggerMarks, const std::uint8_t* secondMarks, int length) {
  Clear();
  triggerSource = triggerMarks;
  secondSource = secondMarks;
  blockLength = length;
  maxDelay = 0;
}

void TriggerConnectorSet::Clear() {
  triggerDelays.clear();
  triggerDecimators.clear();
  secondDelays.clear();
  secondDecimators.clear();
}

std::shared_ptr<TriggerConnector> TriggerConnectorSet::GetConnector(const FilterStage& stage) {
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
  for (std::size_t i = 0; i < triggerDelays.size(); ++i) {
    triggerDelays[i]->Shift();
    secondDelays[i]->Shift();
  }
  for (std::size_t i = 0; i < triggerDecimators.size(); ++i) {
    triggerDecimators[i]->Decimate();
    secondDecimators[i]->Decimate();
  }
}
