#pragma once
// The orbit of a shaft: records of two probes taken together (free running or behind the trigger with a
// pre-trigger part), averaged sample by sample, and the orbit in orthogonal x and y.

#include <vector>

#include "analysis/averaging/BlockAverager.h"
#include "engine/DataProcessor.h"
#include "engine/OrbitConverter.h"
#include "engine/SampleRing.h"

namespace m7100 {
class DataBufferOrbit;
}
class StreamPair;

class DataProcessorOrbit : public DataProcessor {
 public:
  DataProcessorOrbit();
  ~DataProcessorOrbit() override;

  void ProcessBlock() override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return record_.Position(); }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False without both streams or the memory; parallel probes are no failure (x and y are then no value).
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  const OrbitConverter& GetConverter() const { return converter_; }

 protected:
  // The streams of both probes, the record ring and the converter on the calibrated arrays.
  bool PrepareRecord(std::uint32_t length);
  // The first n entries calibrated into the converter's arrays.
  void Calibrate(std::uint32_t n);
  // Under the buffer's lock: both records, the marks, x and y, one range over the four arrays, the header.
  void StoreRecord(std::uint32_t n, bool done);

  m7100::DataBufferOrbit* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  DualSampleRing record_;
  OrbitConverter converter_;
  std::vector<double> first_;
  std::vector<double> second_;

 private:
  void CompleteRecord();

  DualSampleRing pretrigger_;
  BlockAverager averagers_[2];
};
