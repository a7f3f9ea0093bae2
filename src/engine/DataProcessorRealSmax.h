#pragma once
// Smax as a radius: the largest radius of each block, averaged as a square by the scalar averager.

#include <memory>

#include "engine/AvgStat.h"
#include "engine/DataProcessorSmaxCommon.h"

namespace m7100 {
class DataBufferStatic;
}

class DataProcessorRealSmax : public DataProcessorSmaxCommon {
 public:
  DataProcessorRealSmax();
  ~DataProcessorRealSmax() override;

  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  void ComputeOverall() override;
  void InitAverager() override;
  void AddLine(std::uint32_t i) override;
  void RestartAverager() override;

 private:
  m7100::DataBufferStatic* output_ = nullptr;
  std::unique_ptr<SignalAnalysis::AvgStat> averager_;
};
