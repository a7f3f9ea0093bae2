#pragma once
// An octave or fractional-octave spectrum of one AC channel: the band levels of the channel's shared octave bank,
// RMS-averaged over the bank's decimated blocks that make one octave block and then over the measurement's
// averages, calibrated, optionally weighted (A, B, C or D), with the linear and the weighted total.

#include <vector>

#include "analysis/averaging/BlockAverager.h"
#include "engine/OctaveBandProcessor.h"

namespace m7100 {
class DataBufferOctave;
}

class DataProcessorOctave : public OctaveBandProcessor {
 public:
  DataProcessorOctave();
  ~DataProcessorOctave() override;

  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0; }
  std::uint64_t GetProgressPosition() const override;
  // The bank's settling: the narrow bands of the lowest octave ring for seconds (minutes at the lowest ranges).
  double GetSettlingSeconds() const override;
  bool CanExportTxt() const override { return true; }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False when the bank cannot be had.
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  std::uint32_t GetBlocksPerOctaveBlock() const { return bandAverager_.GetTargetCount(); }
  bool IsWeighted() const { return !gains_.empty(); }

 private:
  void Evaluate() override;

  m7100::DataBufferOctave* output_ = nullptr;
  BlockAverager averager_;
  std::vector<double> gains_;
};
