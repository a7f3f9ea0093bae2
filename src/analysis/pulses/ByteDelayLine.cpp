/*
 * Keeps the last delay + 1 bytes in a ring whose write position, once stepped on, points at the
 * oldest byte.
 */
#include "analysis/pulses/ByteDelayLine.h"

#include <algorithm>
#include <limits>
#include <new>

bool ByteDelayLine::Init(std::uint32_t delay) {
  const std::size_t length =
      delay == std::numeric_limits<std::uint32_t>::max() ? 1 : static_cast<std::size_t>(delay) + 1;
  write_ = 0;
  try {
    ring_.assign(length, 0);
  } catch (const std::bad_alloc&) {
    // With a single slot, Push reads back the byte it has just written, hence no delay.
    ring_.assign(1, 0);
    return false;
  }
  return true;
}

void ByteDelayLine::Push(std::uint8_t b, std::uint8_t& out) {
  if (ring_.empty()) ring_.assign(1, 0);
  ring_[write_] = b;
  write_ = (write_ + 1) % ring_.size();
  // For a delay of 2 the ring has 3 slots, so the third push returns the first byte.
  out = ring_[write_];
}

void ByteDelayLine::Clear() {
  std::fill(ring_.begin(), ring_.end(), 0);
  write_ = 0;
}
