/*
 * Delays mark bytes through one buffer holding the delay plus a block, zeros at first.
 */
#include "analysis/filters/TriggerFlagDelay.h"

#include "platform/dsp/ipps.h"

void TriggerFlagDelay::Init(const std::uint8_t* marks, int length, int delaySamples) {
  source = marks;
  blockLength = length;
  delayLength = delaySamples;
  outputLength = length;
  buffer.assign(static_cast<std::size_t>(length + delaySamples), 0);
}

void TriggerFlagDelay::Shift() {
  if (buffer.empty()) return;
  // Must precede the copy, which overwrites these bytes; the ranges overlap when the delay exceeds
  // a block.
  ippsMove_8u(buffer.data() + blockLength, buffer.data(), delayLength);
  ippsCopy_8u(source, buffer.data() + delayLength, blockLength);
}
