#pragma once
// Amplitude and phase of one order of the running speed (or of a fixed frequency) of one AC channel: whole
// revolutions collected by the order tracker from the tacho pulses, the order's complex value averaged over the
// sets of revolutions, converted to the measurement's unit. Revolutions the tracker rejects are published as
// results with a status bit. The phase-shift processor drives two of these with the keep-phase flag set.

#include "analysis/averaging/BlockAverager.h"
#include "analysis/averaging/ComplexAverager.h"
#include "analysis/orders/OrderTracker.h"
#include "analysis/pulses/EveryNth.h"
#include "engine/DataProcessor.h"

namespace m7100 {
class DataBufferAps;
}
class StreamPair;

class DataProcessorAps : public DataProcessor {
 public:
  explicit DataProcessorAps(bool keepPhase = false) : keepPhase_(keepPhase) {}
  ~DataProcessorAps() override;

  void ProcessBlock() override;
  void FreeBuffers() override;
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False when the stream cannot be had.
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  // The tracker follows this speed (Hz) instead of the pulses; null returns to the pulses.
  void SetSpeedInput(const double* speed) { tracker_.SetSpeedInput(speed); }

  int GetInputRate() const { return inputRate_; }
  int GetOrderBin() const { return orderBin_; }
  bool IsPhaseValid() const { return phaseValid_; }

 private:
  void Evaluate();

  m7100::DataBufferAps* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  OrderTracker tracker_;
  ComplexAverager averager_;
  BlockAverager speedAverager_;
  EveryNth pulseFilter_;
  double order_ = 1.0;
  int orderBin_ = 0;
  int inputRate_ = 0;
  bool keepPhase_ = false;
  bool phaseValid_ = false;
};
