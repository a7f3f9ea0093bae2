#pragma once
// "Calibration Battery": the battery-voltage constant. Mode 0 ("Cals") reads one answer of
// the board with the constant neutral and offers reference / measured voltage for writing;
// mode 1 ("Meas") shows the voltage with the written constant.

#include "calibration/CalibrationBlock.h"
#include "modules/servicetests/TestScreenStat.h"

class TestScreenCalibBat : public TestScreenStat {
 public:
  explicit TestScreenCalibBat(ScreenModul* module) : TestScreenStat(module) {}

  CString GetTitle() override { return CString(L"Calibration Battery"); }
  void SetupButtons() override;
  void OnKey4() override { ChooseMode(0); }
  void OnKey1() override { ChooseMode(1); }
  bool ConfirmStart() override;
  void OnMeasurementStopped() override;
  void ShowStatistics() override;

  int GetMode() const { return mode_; }
  double GetReference() const { return reference_; }
  const CalibrationBlock& GetBlock() const { return block_; }
  // The evaluation of mode 0 over a battery word.
  void Evaluate(unsigned batteryWord);

 private:
  void ChooseMode(int mode);

  int mode_ = 0;
  double reference_ = 7.4;
  CalibrationBlock block_;
};
