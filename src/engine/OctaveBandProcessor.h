#pragma once
// The common part of the processors that read a channel's shared octave bank: after the gate opens, the band
// levels of every complete frame of the bank are RMS-averaged over the frames of one interval, and each full
// interval is handed to Evaluate.

#include <cstdint>
#include <vector>

#include "analysis/averaging/BlockAverager.h"
#include "engine/DataProcessor.h"

class OctaveBank;
class StreamPair;

class OctaveBandProcessor : public DataProcessor {
 public:
  void ProcessBlock() override;
  int GetBandCount() const { return bandCount_; }

 protected:
  // One interval's averaged band levels stand in bands_; the interval's averager restarts after it.
  virtual void Evaluate() = 0;

  // The bank's frame in input samples; 0 without a bank.
  std::uint64_t FrameLength() const;

  StreamPair* stream_ = nullptr;
  OctaveBank* bank_ = nullptr;
  // Frames the bank evaluated while its filters settled, since the gate opened or the last result.
  std::uint64_t settlingFramesSeen_ = 0;
  int bandCount_ = 0;
  std::vector<double> bands_;
  BlockAverager bandAverager_;
};
