/*
 * Gathers the pointers a reader needs from two stages and a connector, either stage being
 * optional, and tells whether a given set is already connected.
 */
#include "analysis/filters/StreamPair.h"

bool StreamPair::Set(BlockCycleCounter* counter, FilterStage* first, FilterStage* second,
                     std::shared_ptr<TriggerConnector> connector) {
  blockCounter = counter;
  firstStage = first;
  secondStage = second;
  firstOutput = first ? first->output : nullptr;
  secondOutput = second ? second->output : nullptr;
  length = first ? first->length : 0;
  // The mark pointers are read before the move below empties connector.
  triggerMarks = connector ? connector->triggerMarks : nullptr;
  secondMarks = connector ? connector->secondMarks : nullptr;
  triggerConnector = std::move(connector);
  return true;
}

bool StreamPair::Matches(const FilterStage* first, const FilterStage* second,
                         const TriggerConnector& connector) const {
  // Compares mark addresses, not connector objects.
  return firstStage == first && secondStage == second && triggerMarks == connector.triggerMarks &&
         secondMarks == connector.secondMarks;
}
