#pragma once
// The cepstrum of one AC channel: records of the calculator's block length behind the trigger gate, with a
// pre-trigger part and overlap like a spectrum, each handed to the cepstrum calculator, which windows,
// transforms, averages, takes the logarithm and transforms back. Every record publishes; the last average is done.

#include "analysis/spectra/CepstrumCalc.h"
#include "engine/DataProcessor.h"
#include "engine/SampleRing.h"

namespace m7100 {
class DataBufferCeps;
}
class StreamPair;

class DataProcessorCeps : public DataProcessor {
 public:
  bool ReadsTachoItself() const override { return false; }
  DataProcessorCeps() = default;
  ~DataProcessorCeps() override;

  void ProcessBlock() override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return record_.Position(); }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False when the stream cannot be had, the line count gives no block or the rings cannot be allocated.
  bool Prepare(int argument) override;
  void Restart() override;

  int GetBlockLength() const { return calc_.GetBlockLength(); }

 private:
  void CompleteRecord();

  m7100::DataBufferCeps* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  CepstrumCalc calc_;
  SampleRing record_;
  SampleRing pretrigger_;
};
