#pragma once
// The KLOX curve of one AC channel, the low-speed bearing measurement: the samples are cut into groups of N
// (N = stream rate / (FS / 2)); each group gives the RMS of its negative and of its positive samples, in the
// order in which its minimum and maximum came. A block of n curve values is scaled as a whole so that its RMS
// (or, with the peak detector, its peak) equals that of the raw samples behind it, and published with the
// pulse marks of its groups. Triggered blocks with a pre-trigger part as the other block-capturing processors.

#include "engine/DataProcessor.h"
#include "engine/KloxStatistics.h"
#include "engine/SampleRing.h"

namespace m7100 {
class DataBufferKloxNew;
}
class StreamPair;

class DataProcessorKloxNew : public DataProcessor {
 public:
  static constexpr std::uint32_t kDetectorPeak = 1;

  DataProcessorKloxNew() = default;
  ~DataProcessorKloxNew() override;

  void ProcessBlock() override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return main_.Position(); }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False (with a log line) when the stream cannot be had, the rings cannot be allocated, or FS does not give
  // groups of at least two samples at the stream rate.
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  std::uint32_t GetGroupSize() const { return statistics_.GetGroupSize(); }
  std::uint32_t GetPretriggerLength() const { return pretrigger_.Capacity(); }

 private:
  void AddSample(double value, std::uint8_t pulse, std::uint8_t trigger);
  void AddPretriggerSample(double value, std::uint8_t pulse, std::uint8_t trigger);
  // The pre-trigger groups go in front of the block, their energy and extremes into its normalisation.
  void TakePretrigger();
  void PublishBlock();

  m7100::DataBufferKloxNew* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  KloxStatistics statistics_;
  SampleFlagRing main_;
  SampleFlagRing pretrigger_;
  SampleRing sums_;
  SampleRing extremes_;
  double scale_ = 1.0;
  double blockEnergy_ = 0.0;
  double blockPeak_ = 0.0;
  double halfGroup_ = 0.0;
  std::uint32_t detector_ = 0;
};
