#pragma once
// Smax as a point: the point of largest radius of each block averaged as a complex value, its angle counted from
// the y axis towards x.

#include "analysis/averaging/ComplexAverager.h"
#include "engine/DataProcessorSmaxCommon.h"

namespace m7100 {
class DataBufferAps;
}

class DataProcessorComplexSmax : public DataProcessorSmaxCommon {
 public:
  DataProcessorComplexSmax();
  ~DataProcessorComplexSmax() override;

  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  void ComputeOverall() override;
  void InitAverager() override;
  void AddLine(std::uint32_t i) override;
  void RestartAverager() override { averager_.Restart(); }

 private:
  m7100::DataBufferAps* output_ = nullptr;
  ComplexAverager averager_;
  std::uint32_t targetCount_ = 1;
};
