#pragma once
// Where a measurement takes the machine's speed from, one kind per kind of speed-source
// parameter: one speed (Hz) and one once-per-revolution flag for every sample of a block,
// and the current speed on request. The board's acquisition thread feeds the AC and DC
// kinds and fills the blocks; processors on other threads ask for the speed, so those
// kinds guard what both sides read with a lock of their own, held only for the copy.

#include <cstdint>

namespace m7100 {
class SpeedSourceParam;
}

namespace SignalAnalysis {

class SpeedSource {
 public:
  SpeedSource() = default;
  virtual ~SpeedSource() = default;
  SpeedSource(const SpeedSource&) = delete;
  SpeedSource& operator=(const SpeedSource&) = delete;

  // The copy of the parameters the source was made from; equal parameters share a source.
  virtual const m7100::SpeedSourceParam* GetParams() const = 0;
  // The speed and pulse flag of each of the count samples of the current block; valid
  // tells whether the source has any speed yet. Only the pulse kind writes pulse flags,
  // and only when withPulses is set; every other case writes 0 into all of them.
  virtual void FillBlock(bool withPulses, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) = 0;
  // The current speed; only the pulse kind reads the index (a sample of its last block).
  virtual double GetSpeed(unsigned index) const = 0;

 protected:
  // The one speed in every place and no pulses.
  static void FillConstant(double speed, double* speeds, std::uint8_t* pulses, unsigned count);
};

// A global channel is a board address (the quotient) and the channel on that board (the
// remainder) by the instrument's channels per board; a count not above 0 leaves the
// channel whole on board 0.
int ModuleChannelOf(std::uint32_t channel, int channelsPerBoard);
int BoardAddressOf(std::uint32_t channel, int channelsPerBoard);

}  // namespace SignalAnalysis
