#pragma once
// The phase shift of two channels: amplitude ratio, phase difference and coherence, from the amplitude and phase
// of one order (or a fixed frequency) that two amplitude-phase children measure on the same revolutions.

#include <memory>

#include "analysis/spectra/PhaseShiftAverager.h"
#include "engine/DataProcessor.h"
#include "engine/DataProcessorAps.h"

namespace m7100 {
class DataBufferPhaseShift;
}

class DataProcessorPhaseShift : public DataProcessor {
 public:
  DataProcessorPhaseShift();
  ~DataProcessorPhaseShift() override;

  void ProcessBlock() override;
  void FreeBuffers() override {}
  bool IsDone() const override { return done_ != 0; }
  // Makes both children on the buffer's sub-buffers and runs their set-up; false when either fails.
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  // Both children bound to the sub-buffers without the board checks, each with its channel's calibration as this
  // processor has it (a replay, a test).
  bool BindChildren(m7100::DataBuffer* buffer);
  DataProcessorAps* GetChild(int i) const { return parts_[i].get(); }

 private:
  bool MakeChildren(m7100::DataBuffer* buffer);
  void Combine();
  // The child's amplitude and phase, its speed and its channel-0 status moved to channel `to` of the header.
  void TakeChild(int i, double& amplitude, double& phase);
  void RestartChildren();

  m7100::DataBufferPhaseShift* output_ = nullptr;
  std::unique_ptr<DataProcessorAps> parts_[2];
  PhaseShiftAverager averager_;
  std::uint32_t targetCount_ = 1;
};
