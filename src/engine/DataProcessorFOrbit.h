#pragma once
// The filtered orbit: orders 0.5 and 1 to N of two channels from two order-analysis children, combined into one
// result once both have a new one.

#include <memory>

#include "buffers/DataBufferHolder.h"
#include "engine/DataProcessor.h"
#include "engine/DataProcessorOrda.h"

namespace m7100 {
class DataBufferFOrbit;
}

class DataProcessorFOrbit : public DataProcessor {
 public:
  DataProcessorFOrbit();
  ~DataProcessorFOrbit() override;

  void ProcessBlock() override;
  void UpdateProgress() override;
  void FreeBuffers() override {}
  bool IsTriggered() const override;
  // Makes both children with their buffers and runs their set-up; false when either fails.
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  // Both children bound to their buffers without the board checks, each with the calibration of its channel
  // as this processor has it (a replay, a test).
  bool BindChildren(m7100::DataBuffer* buffer);
  DataProcessorOrda* GetChild(int i) const { return parts_[i].get(); }
  m7100::DataBuffer* GetChildBuffer(int i) { return childBuffers_[i].Get(); }
  int GetOrderCount() const { return orders_; }
  bool CountsOrderZero() const { return withHalfOrder_; }

 private:
  bool MakeChildren(m7100::DataBuffer* buffer);
  void CombineChildren();

  m7100::DataBufferFOrbit* output_ = nullptr;
  DataBufferHolder childBuffers_[2];
  std::unique_ptr<DataProcessorOrda> parts_[2];
  bool withHalfOrder_ = false;
  int orders_ = DataProcessorOrda::kMostOrders;
};
