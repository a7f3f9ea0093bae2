/*
 * Chooses positions and modules from the lists passed in and keeps no progress of its own; the
 * caller holds the index. The choices rest on one split: round robin steps through all positions
 * and starts finished modules again, otherwise only positions with an unfinished module are
 * visited. An empty module list counts as plain, and hasLowBinary_ then decides.
 */
#include "engine/MultiplexerCycle.h"

bool MultiplexerCycle::AllPlain() const {
  for (const CycleModul& modul : modules_) {
    if (modul.triggerMode != 0) {
      return false;
    }
  }
  return true;
}

bool MultiplexerCycle::IsRoundRobin() const { return !AllPlain() || (hasLowBinary_ && modules_.empty()); }

bool MultiplexerCycle::PositionHasWork(int address) const {
  for (const CycleModul& modul : modules_) {
    if (modul.address == address && !modul.done) {
      return true;
    }
  }
  return false;
}

bool MultiplexerCycle::NextPosition(int& index, bool& cycleCompleted) const {
  cycleCompleted = false;
  const int count = static_cast<int>(positions_.size());
  // With one position or none, each call ends at index 0 with cycleCompleted set.
  if (IsRoundRobin()) {
    ++index;
    if (index >= count) {
      index = 0;
      cycleCompleted = true;
    }
    return true;
  }
  if (count == 0) {
    index = 0;
    cycleCompleted = true;
    return false;
  }
  // One turn at most: an index outside the list would never come back to itself.
  int at = index;
  for (int step = 0; step < count; ++step) {
    ++at;
    if (at >= count || at < 0) {
      at = 0;
      cycleCompleted = true;
    }
    // The current position is not tested for work; back at index the search ends. With three
    // positions, index 1 and work only at index 0, it tries 2, wraps to 0 and returns true with
    // cycleCompleted set.
    if (at == index) break;
    if (PositionHasWork(positions_[static_cast<std::size_t>(at)])) {
      index = at;
      return true;
    }
  }
  index = at;
  return false;
}

int MultiplexerCycle::AddressAt(int index) const {
  if (positions_.empty() || index < 0 || index >= static_cast<int>(positions_.size())) {
    return 0;
  }
  return positions_[static_cast<std::size_t>(index)];
}

bool MultiplexerCycle::SpeedCheckAtPosition() const {
  if (!AllPlain() || (modules_.empty() && hasLowBinary_)) {
    return positions_.size() > 1;
  }
  int withWork = 0;
  for (int address : positions_) {
    if (PositionHasWork(address)) {
      ++withWork;
    }
  }
  // With work at a single position, NextPosition would come back to it and end the measurement, so
  // its modules run without the time-out.
  return withWork >= 2;
}

std::vector<std::size_t> MultiplexerCycle::ModulesToStart(int address) const {
  // The same condition as not being in round robin.
  const bool skipDone = AllPlain() && (!modules_.empty() || !hasLowBinary_);
  std::vector<std::size_t> started;
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    if (skipDone && modules_[i].done) {
      continue;
    }
    if (modules_[i].address == address) {
      started.push_back(i);
    }
  }
  return started;
}
