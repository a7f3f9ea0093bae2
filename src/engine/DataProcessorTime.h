#pragma once
// The time waveform of one AC channel: records of a fixed number of samples, free running or behind the
// trigger with a pre-trigger part (or a delay after the trigger), averaged sample by sample.

#include "analysis/averaging/BlockAverager.h"
#include "buffers/signals/DataBufferTime.h"
#include "engine/DataProcessor.h"
#include "engine/SampleRing.h"

class StreamPair;

class DataProcessorTime : public DataProcessor {
 public:
  DataProcessorTime() = default;
  ~DataProcessorTime() override;

  void ProcessBlock() override;
  bool HasRunPath() const override { return true; }
  std::uint32_t GetRunLength(std::uint32_t limit) const override;
  void ProcessRun(std::uint32_t count) override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return record_.Position(); }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False when the stream cannot be had or the rings cannot be allocated: such a processor is never stepped.
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  std::uint32_t GetPretriggerCapacity() const { return pretrigger_.Capacity(); }
  int GetTriggerOffset() const { return triggerOffset_; }
  const TriggerGate& GetGate() const { return gate_; }

 protected:
  // The sample of this position; false when the stream has none.
  bool TakeSample(double& value, std::uint8_t& trigger, std::uint8_t& mark) const;
  bool RequestStream(bool demodulated);
  // values times factor into the buffer with the record's marks, their minimum and maximum, and the header;
  // under the buffer's lock.
  void StoreRecord(const double* values, double factor, std::uint32_t length, bool done);
  double Factor() const { return acFactors.empty() ? 1.0 : acFactors[0]; }
  // A single record is scaled as its samples enter the rings, so that the full ring is the stored record; an
  // averaged one is scaled record by record before it is averaged.
  double RingFactor() const { return averagesWanted_ > 1 ? 1.0 : Factor(); }

  m7100::DataBufferTime* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  ValueFlagRing record_;

 private:
  void CompleteRecord();
  // A sample x collected into the record at position before: the leading extremes go on with it, or are
  // given up when it did not land right behind them.
  void ExtendLeading(std::uint32_t before, double x);
  // The full ring's arrays traded for the buffer's, under its lock.
  void ExchangeRecord(std::uint32_t length, bool done);

  std::vector<double> samples_;  // the calibrated record while averaging
  // The extremes of the record's leading samples written by runs; a count no position has while the record
  // was written otherwise.
  static constexpr std::uint32_t kNotLeading = ~std::uint32_t{0};
  m7100::DataBufferTime::LeadingRange leading_{0.0, 0.0, kNotLeading};

  ValueFlagRing pretrigger_;
  BlockAverager averager_;
  int triggerOffset_ = 0;
  std::uint32_t averagesWanted_ = 1;
};
