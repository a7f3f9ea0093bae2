#pragma once
// The speed of the machine: one value per board block after the trigger, scaled into the measurement's unit and
// averaged by the scalar averager; the preset speed stands in for a speed of 0.

#include <memory>

#include "engine/AvgStat.h"
#include "engine/DataProcessor.h"

namespace m7100 {
class DataBufferStatic;
}

class DataProcessorSpeed : public DataProcessor {
 public:
  DataProcessorSpeed();
  ~DataProcessorSpeed() override;

  void ProcessBlock() override;
  void FreeBuffers() override {}
  // The speed is a single value, written to the text export like the other single values.
  bool CanExportTxt() const override { return true; }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

 private:
  // The speed of this block: the own source's, else the one the stream manager took from the block.
  double BlockSpeed() const;

  m7100::DataBufferStatic* output_ = nullptr;
  std::unique_ptr<SignalAnalysis::AvgStat> averager_;
};
