/*
 * Passes a stage's block on a fixed number of samples late, through a line that carries the newest
 * samples over to the next block.
 */
#include "analysis/filters/DelayStage.h"

#include <algorithm>

bool DelayStage::Init(FilterStage* from, int count) {
  if (!from || count < 1) return false;
  InheritSpec(from);
  AllocateOutput(from->length);
  samples = count;
  delay = delay + count * ratioNum / ratioDen;
  line_.assign(static_cast<std::size_t>(count + length), 0.0);
  return true;
}

void DelayStage::Process() {
  const auto held = line_.begin();
  std::copy(parent->output, parent->output + length, held + samples);
  std::copy(held, held + length, output);
  // With 2 samples held and a block of 4, entries 4 and 5 move to the front; copying forward stays
  // correct when the delay exceeds the block and the ranges overlap.
  std::copy(held + length, line_.end(), held);
}
