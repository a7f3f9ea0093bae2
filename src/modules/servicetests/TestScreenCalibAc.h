#pragma once
// "Calibration AC": the constants of the four AC inputs. Mode 0 ("Cals") measures the
// inputs against the reference with every constant neutral and offers the new constants
// (reference / measured) for writing; mode 1 ("Meas") measures with the written ones.

#include "modules/servicetests/TestScreenCalibMeas.h"

class TestScreenCalibAc : public TestScreenCalibMeas {
 public:
  explicit TestScreenCalibAc(ScreenModul* module);

  CString GetTitle() override { return CString(L"Calibration AC"); }
  int GetTrigMode() override { return mode_ == 1 ? 1 : 0; }
  bool ConfirmStart() override;
  void OnMeasurementStopped() override;
  // The evaluation of mode 0 over these measured values (one per input).
  void Evaluate(const std::vector<double>& measured);
};
