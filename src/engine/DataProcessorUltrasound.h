#pragma once
// The two values of an ultrasound measurement: a level in decibels re 0.001 of the input unit from the first of
// two overall-value children, and the second child's value as it stands. The children measure on the two
// sub-buffers of the ultrasound buffer; when both are complete the pair is published and both start again
// together.

#include <memory>

#include "engine/DataProcessor.h"

namespace m7100 {
class DataBufferUltrasound;
}
class DataProcessorWideband;

// 20 log10(v / 0.001); the no-value marker for a value that is none, not finite or not above 0 (no decibels).
double UltrasoundLevel(double value);

class DataProcessorUltrasound : public DataProcessor {
 public:
  DataProcessorUltrasound();
  ~DataProcessorUltrasound() override;

  void ProcessBlock() override;
  void UpdateProgress() override;
  void FreeBuffers() override {}
  bool IsDone() const override { return done_ != 0; }
  // Makes both children on the buffer's sub-buffers and runs their set-up; false when either fails.
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 2; }
  void ComputeOverall() override;

  // The first count children (1 or 2) bound to the sub-buffers without the board checks, with this processor's
  // channel and calibration (a replay, a test).
  bool BindChildren(m7100::DataBuffer* buffer, int count = 2);
  DataProcessorWideband* GetChild(int i) const { return children_[i].get(); }

 private:
  bool MakeChildren(m7100::DataBuffer* buffer, int count);
  // Both children start their next value together. A child with a pre-trigger part is not ready to start
  // until its pre-trigger ring is full again: its start waits for that, position by position.
  void StartChildren(ProcessorModul* modul);
  void StartPendingChildren();
  void Evaluate();
  // The sub-buffer's status bits into the header; its value.
  double TakeChild(int i);

  m7100::DataBufferUltrasound* output_ = nullptr;
  std::unique_ptr<DataProcessorWideband> children_[2];
  bool startPending_[2] = {false, false};
  ProcessorModul* startModul_ = nullptr;
};
