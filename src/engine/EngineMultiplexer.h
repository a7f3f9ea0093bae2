#pragma once
// The external multiplexer as the measurement thread uses it: select the position of an address before the
// boards there are started.

#include <cstdint>

class EngineMultiplexer {
 public:
  virtual ~EngineMultiplexer() = default;
  // inputModes: the ICP flags of the four AC channels of a single board, else zeros. False when the
  // multiplexer did not take the position.
  virtual bool Select(int address, int boardCount, const std::uint8_t inputModes[4]) = 0;
};
