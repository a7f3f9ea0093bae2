/*
 * Fills a block with one speed and cleared pulse flags, and splits a global channel number into
 * board and channel.
 */
#include "analysis/speed/SpeedSource.h"

#include "platform/dsp/ipps.h"

namespace SignalAnalysis {

void SpeedSource::FillConstant(double speed, double* speeds, std::uint8_t* pulses, unsigned count) {
  if (count == 0) return;
  ippsSet_64f(speed, speeds, static_cast<int>(count));
  ippsSet_8u(0, pulses, static_cast<int>(count));
}

int ModuleChannelOf(std::uint32_t channel, int channelsPerBoard) {
  // Without the top bit the number fits an int and cannot turn negative.
  if (channelsPerBoard <= 0) return static_cast<int>(channel & 0x7fffffffu);
  return static_cast<int>(channel % static_cast<std::uint32_t>(channelsPerBoard));
}

// With 8 channels per board, channel 19 is channel 3 on board 2.
int BoardAddressOf(std::uint32_t channel, int channelsPerBoard) {
  if (channelsPerBoard <= 0) return 0;
  return static_cast<int>(channel / static_cast<std::uint32_t>(channelsPerBoard));
}

}  // namespace SignalAnalysis
