#pragma once
// The total level of the fractional-octave bands of an AC channel, optionally frequency-weighted: the band
// levels of one interval (64 decimated samples) are averaged quadratically, their root-sum-of-squares is the
// level, and the levels are averaged by the measurement's averaging.

#include <vector>

#include "analysis/averaging/BlockAverager.h"
#include "engine/OctaveBandProcessor.h"

namespace m7100 {
class DataBufferStatic;
}

class DataProcessorLevel : public OctaveBandProcessor {
 public:
  DataProcessorLevel();
  ~DataProcessorLevel() override;

  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0; }
  std::uint64_t GetProgressPosition() const override;
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  std::uint32_t GetBandSetsPerResult() const { return bandAverager_.GetTargetCount(); }
  bool IsWeighted() const { return !gains_.empty(); }

 protected:
  // Board samples of one interval at the reference rate.
  virtual int IntervalLength() const;
  virtual int BandsPerOctave() const;

 private:
  void Evaluate() override;

  m7100::DataBufferStatic* output_ = nullptr;
  std::vector<double> gains_;
  BlockAverager resultAverager_;
  int resultMode_ = BlockAverager::kLinear;
};

// The equivalent level: the same over an interval of the measurement's setting times 64 samples.
class DataProcessorEqLevel : public DataProcessorLevel {
 protected:
  int IntervalLength() const override;
  int BandsPerOctave() const override;
};
