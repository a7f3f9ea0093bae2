#pragma once
// "Calibration DC": the offsets and constants of the four DC inputs. Mode 0 ("Offs")
// measures the shorted inputs and offers their offsets, mode 1 ("Cals") measures against the
// reference and offers the constants, mode 2 ("Meas") measures with the written ones. Mode 1
// writes the block that mode 0 read, with the offsets measured there.

#include "modules/servicetests/TestScreenCalibMeas.h"

class TestScreenCalibDc : public TestScreenCalibMeas {
 public:
  explicit TestScreenCalibDc(ScreenModul* module);

  CString GetTitle() override { return CString(L"Calibration DC"); }
  void OnStopKey() override { ChooseMode(2); }
  int GetTrigMode() override { return mode_ == 2 ? 1 : 0; }
  bool ConfirmStart() override;
  void OnMeasurementStopped() override;
  // The evaluations over these measured values in volts (one per input).
  void EvaluateOffsets(const std::vector<double>& measured);
  void EvaluateConstants(const std::vector<double>& measured);
};
