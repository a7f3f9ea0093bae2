#pragma once
// Amplitude and phase of orders 1 to N (N at most 10) of the shaft speed, and of order 0.5 when asked, averaged
// as complex values over sets of revolutions and converted to the channel's integration order.

#include "analysis/averaging/ComplexAverager.h"
#include "engine/DataProcessorOrderBase.h"

namespace m7100 {
class DataBufferOrda;
}

class DataProcessorOrda : public DataProcessorOrderBase {
 public:
  static constexpr int kMostOrders = 10;

  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void ComputeOverall() override;

  int GetOrderCount() const { return orders_; }

 protected:
  void Evaluate() override;
  void RestartAveragers() override { averager_.Restart(); }

 private:
  // The averaged extremes in the integration order: slot 0 at w / 2 with the half order, slot i at i w.
  void StoreExtremes(double w);

  m7100::DataBufferOrda* output_ = nullptr;
  ComplexAverager averager_;
  bool halfOrder_ = false;
  int orders_ = kMostOrders;
  std::uint32_t revolutions_ = 1;
};
