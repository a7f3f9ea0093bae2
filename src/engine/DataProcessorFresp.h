#pragma once
// The frequency response of a response channel (second input) to an excitation (first input): blocks of
// simultaneous samples, optionally starting before the trigger and overlapping, averaged as auto and cross
// spectra; the definition's estimator with the coherence goes to the buffer.

#include <vector>

#include "analysis/spectra/FrfCalc.h"
#include "engine/DataProcessor.h"
#include "engine/SampleRing.h"

namespace m7100 {
class DataBufferFresp;
}
class StreamPair;

class DataProcessorFresp : public DataProcessor {
 public:
  DataProcessorFresp();
  ~DataProcessorFresp() override;

  void ProcessBlock() override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return collector_.Position(); }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override;

  std::uint32_t GetBlockLength() const { return blockLength_; }
  std::uint32_t GetOverlapCount() const { return collector_.PercentCount(); }
  bool HasPretrigger() const { return pretrigger_.IsAllocated(); }
  int GetTriggerOffset() const { return triggerOffset_; }
  const FrfCalc& GetCalculator() const { return calc_; }

 private:
  void Evaluate();
  // Lines whose coherence is below the global minimum lose their response.
  void ApplyMinimalCoherence(double* re, double* im, const double* coherence, double* amplitude, double* phase) const;

  m7100::DataBufferFresp* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  FrfCalc calc_;
  DualSampleRing collector_;
  DualSampleRing pretrigger_;
  std::vector<double> blockA_;
  std::vector<double> blockB_;
  std::uint32_t blockLength_ = 0;
  std::uint32_t lineCount_ = 0;
  int triggerOffset_ = 0;
};
