#pragma once
// The graph of a running recording: no curves, only the elapsed time against the planned
// length ("00:01:05 / 00:10:00") and a notice while the recording waits for its trigger.

#include "graphs/base/CGraph.h"

namespace m7100 {
class DataBufferRecord;
}

class CGraphRecord : public CGraph {
 public:
  CGraphRecord();

  bool CanShowProperties() override { return false; }
  void LayoutSignalWindows(int, int, int, int, int) override {}
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override {}
  void DrawData() override;
  bool IsDataValid() override { return true; }
  bool HasValues() override { return true; }

  const CString& GetLengthText() const { return lengthText_; }
  // The corner text the last drawing showed.
  const CString& GetTimeText() const { return timeText_; }
  // Whether the last drawing showed the waiting-for-trigger notice.
  bool ShowsTriggerWait() const { return triggerWaitShown_; }

 private:
  m7100::DataBufferRecord* Record() const;
  void UpdateLengthText();

  CString lengthText_;
  CString timeText_;
  bool triggerWaitShown_ = false;
};
