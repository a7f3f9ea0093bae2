#include "analysis/pulses/BlockCycleCounter.h"

bool BlockCycleCounter::Setup(std::uint32_t numerator, std::uint32_t denominator) {
  // A numerator of 0 flags at every update, as 1 does.
  numerator_ = numerator > 0 ? numerator : 1;
  denominator_ = denominator;
  return true;
}

void BlockCycleCounter::Init() {
  count = total = completed = 0;
  flag = true;
}

void BlockCycleCounter::Advance(std::uint32_t updates) {
  if (updates == 0) {
    return;
  }
  const std::uint64_t reached = static_cast<std::uint64_t>(count) + updates;
  const auto wraps = static_cast<std::uint32_t>(reached / numerator_);
  count = static_cast<std::uint32_t>(reached % numerator_);
  total += wraps * denominator_;
  completed += wraps;
  // Only an update that wraps leaves the count at 0.
  flag = count == 0;
}

// A flag at the present position leaves the count at 0; the later ones fall where count + offset is a multiple
// of the numerator.
std::uint32_t BlockCycleCounter::FlagsOver(std::uint32_t positions) const {
  if (positions == 0) {
    return 0;
  }
  return (flag ? 1u : 0u) + static_cast<std::uint32_t>((static_cast<std::uint64_t>(count) + positions - 1) / numerator_);
}

std::uint32_t BlockCycleCounter::PositionsThrough(std::uint32_t n) const {
  const std::uint32_t later = n - (flag ? 1u : 0u);
  return later * numerator_ - count + 1;
}
