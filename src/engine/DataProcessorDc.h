#pragma once
// The processor of a DC measurement: one calibrated DC value per board block, at the first sample position
// of a block whose trigger gate is open (every block without a trigger), averaged by the measurement's
// scalar averager.

#include <memory>

#include "engine/AvgStat.h"
#include "engine/DataProcessor.h"

namespace m7100 {
class DataBufferStatic;
}
struct DcReader;

class DataProcessorDc : public DataProcessor {
 public:
  bool ReadsTachoItself() const override { return false; }
  DataProcessorDc() = default;
  ~DataProcessorDc() override;

  void ProcessBlock() override;
  // One value per block at most: its only event is the first position at which its gate is open or opens.
  bool HasRunPath() const override { return true; }
  std::uint32_t GetRunLength(std::uint32_t limit) const override;
  void ProcessRun(std::uint32_t) override {}
  void FreeBuffers() override {}
  bool CanExportTxt() const override { return true; }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  const SignalAnalysis::AvgStat* GetAverager() const { return averager_.get(); }

 private:
  m7100::DataBufferStatic* output_ = nullptr;
  const double* dcValue_ = nullptr;
  DcReader* reader_ = nullptr;
  std::unique_ptr<SignalAnalysis::AvgStat> averager_;
};
