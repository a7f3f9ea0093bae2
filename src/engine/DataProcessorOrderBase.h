#pragma once
// What the order-analysis processors share: one or two order trackers fed from the stream at every sample
// position (after the trigger), the every-n-th pulse counter that starts their revolutions, the speed averager
// that counts the averages, and the handling of a set that is complete, too short or never ends.

#include <cstdint>

#include "analysis/averaging/AvgSpec.h"
#include "analysis/orders/OrderTracker.h"
#include "analysis/pulses/EveryNth.h"
#include "engine/DataProcessor.h"

class StreamPair;

class DataProcessorOrderBase : public DataProcessor {
 public:
  void ProcessBlock() override;
  void FreeBuffers() override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }

  const OrderTracker& GetTracker(int i) const { return trackers_[i]; }
  std::uint32_t GetTargetCount() const { return targetCount_; }

 protected:
  // The set of revolutions is complete: the result of the processor.
  virtual void Evaluate() = 0;
  virtual void RestartAveragers() = 0;

  // The duration limit and the target count A from the definition; the speed averager on the first call only.
  void ReadAveraging();
  // Adds the header's speed to the speed averager; done when the count reaches A (or by the duration rule).
  bool CountAverage();
  // After the buffer's lock: the cell, then Restart when done, else the trackers start a new set.
  void FinishResult(bool done);
  std::uint32_t IntegrationOrder() const { return acOrders.empty() ? 0 : acOrders[0]; }
  double Factor(std::size_t i) const { return i < acFactors.size() ? acFactors[i] : 1.0; }

  StreamPair* stream_ = nullptr;
  OrderTracker trackers_[2];
  int trackerCount_ = 1;
  EveryNth everyNth_;
  SignalAnalysis::AvgSpecLinear speedAverager_;
  bool averagersMade_ = false;
  std::uint32_t targetCount_ = 1;
  bool timeLimited_ = false;
};
