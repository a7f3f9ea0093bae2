#pragma once
// "ICP Separation": switches the ICP supply of the four AC inputs of the first board on and
// off, measures the four inputs and marks each reading good or bad against the band of its
// input's supply state, so that a technician sees that the supply reaches exactly the inputs
// it should. Repeated tests walk the selection none, 1, 2, 3, 4, all.

#include <array>

#include "modules/servicetests/TestScreenMeas.h"

class TestScreenIcp : public TestScreenMeas {
 public:
  explicit TestScreenIcp(ScreenModul* module);

  CString GetTitle() override { return CString(L"ICP Separation"); }
  void OnShow() override { ApplyFlags(); }
  void SetupButtons() override;
  void OnKey4() override { Toggle(0); }
  void OnKey1() override { Toggle(1); }
  void OnStopKey() override { Toggle(2); }
  void OnKey2() override { Toggle(3); }
  void OnKey3() override;
  bool ConfirmStart() override;
  void OnMeasurementStopped() override;
  bool UsesIcp() override { return true; }
  void UpdateResults() override;

  const std::array<bool, kInputs>& GetFlags() const { return flags_; }
  // Whether the reading lies in the band of the input's supply state (no value counts as good).
  bool IsGood(int input, double value) const;

  double onLow = 1.0, onHigh = 12000.0, offLow = 0.0, offHigh = 0.2;

 private:
  void Toggle(int input);
  void ApplyFlags();

  std::array<bool, kInputs> flags_{};
};
