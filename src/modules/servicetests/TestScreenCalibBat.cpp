/*
 * Calibrates the battery voltage from a single board answer: ConfirmStart makes the constant
 * neutral, ShowStatistics stops the engine at the first reading, and OnMeasurementStopped
 * evaluates it. A written constant switches the page to its display mode, which starts without
 * touching block_.
 */
#include "modules/servicetests/TestScreenCalibBat.h"

#include "boards/BoardValueTexts.h"
#include "modules/servicetests/CalibrationPageSteps.h"
#include "modules/servicetests/TestScreenTmprAndBat.h"

void TestScreenCalibBat::SetupButtons() {
  DisablePageButtons();
  const bool idle = !IsMeasuring();
  SetFunctionButton(0, CString(L"Cals"), idle, mode_ == 0);
  SetFunctionButton(1, CString(L"Meas"), idle, mode_ == 1);
}

void TestScreenCalibBat::ChooseMode(int mode) {
  if (IsMeasuring()) return;
  mode_ = mode;
  // Drops the reading of the former mode, so that it is not shown under the new one.
  values_ = StatEngine::Values();
  ShowStatistics();
  SetupButtons();
}

bool TestScreenCalibBat::ConfirmStart() {
  if (mode_ == 1) return true;
  if (!ReadBlockOrTell(block_)) return false;
  CString list;
  list.Format(L"battery: cal = %g\n", block_.GetBattery());
  const bool notDefault = block_.GetBattery() != 1.0f;
  block_.SetBattery(1.0f);
  if (!WriteDefaultsIfAsked(notDefault, CString(L"Battery calibration constants is not default!!!\nWrite default?"), list,
                            block_))
    return false;
  return PromptCalibratorSetting(reference_, CString(L"V"), L"battery ref");
}

void TestScreenCalibBat::ShowStatistics() {
  ShowText(CString(L"Vbat: ") + FormatBatteryVoltage(BatteryVolts(values_.battery)));
  // One reading suffices for a calibration.
  if (mode_ == 0 && values_.count >= 1 && engine_.IsRunning()) engine_.RequestStop();
}

void TestScreenCalibBat::OnMeasurementStopped() {
  // Fetches the engine's final values first, because the evaluation works on values_.
  engine_.GetValues(values_);
  if (mode_ == 0 && values_.count >= 1) Evaluate(values_.battery);
}

// With the reference 7.4 V and a reading of 7.2 V the constant is about 1.028, inside the default
// band of 0.5 to 1.5.
void TestScreenCalibBat::Evaluate(unsigned batteryWord) {
  const double low = ReadTestsSetting(L"battery cal min", 0.5), high = ReadTestsSetting(L"battery cal max", 1.5);
  float constant = 1.0f;
  const bool ok = CalibrationConstant(reference_, BatteryVolts(batteryWord), constant);
  if (ok) block_.SetBattery(constant);
  CString list, head;
  // Without a usable constant the line shows the measured voltage instead and carries the warning.
  head.Format(L"battery: %g ", ok ? static_cast<double>(constant) : BatteryVolts(batteryWord));
  AddConstantLine(list, head, !ok || OutsideBand(constant, low, high));
  if (OfferWrite(CString(L"Write battery calibration constant?"), list, ok, block_)) {
    mode_ = 1;
    SetupButtons();
  }
}
