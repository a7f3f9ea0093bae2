#pragma once
// The common part of the processors that read a channel's shared octave bank: after the gate opens, the band
// levels of every complete frame of the bank are RMS-averaged over the frames of one interval, and each full
// interval is handed to Evaluate.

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

  StreamPair* stream_ = nullptr;
  OctaveBank* bank_ = nullptr;
  int bandCount_ = 0;
  std::vector<double> bands_;
  BlockAverager bandAverager_;
};
