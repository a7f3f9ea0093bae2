#pragma once
// The kinds that take their speed from the samples of an AC channel: set up from the
// board's recording setup before a measurement, then fed with every block of the
// channel's decoded samples (physical units) by the board's frame decoder.

#include "analysis/speed/SpeedSource.h"
#include "platform/base/Sync.h"

struct RecordingSetup;

namespace SignalAnalysis {

class SpeedSourceAc : public SpeedSource {
 public:
  virtual void Setup(const RecordingSetup& setup) = 0;
  virtual void AddSamples(const double* samples, unsigned count) = 0;
  // The channel on the board, whose samples the decoder hands over.
  int GetChannel() const { return channel_; }

 protected:
  explicit SpeedSourceAc(int channel) : channel_(channel) {}

  int channel_;
  // Guards what the feeding thread writes and the readers copy.
  mutable CCriticalSection lock_;
};

}  // namespace SignalAnalysis
