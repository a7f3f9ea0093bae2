/*
 * Wraps the AC calibration around one measurement: ConfirmStart prepares block_ and the averages,
 * and OnMeasurementStopped turns four complete readings into constants. Both act on the same
 * block_, so the evaluation fills in the copy that the start made neutral.
 */
#include "modules/servicetests/TestScreenCalibAc.h"

#include "boards/BoardProcessValues.h"
#include "modules/servicetests/CalibrationPageSteps.h"
#include "settings/texts/TextsMenus.h"

TestScreenCalibAc::TestScreenCalibAc(ScreenModul* module)
    : TestScreenCalibMeas(module, 1, g_TextsMenuSensors.Ac, CString(L"mV"), 100.0, {CString(L"Cals"), CString(L"Meas")}) {}

bool TestScreenCalibAc::ConfirmStart() {
  if (mode_ == 0) {
    if (!ReadBlockOrTell(block_)) return false;
    CString list;
    bool notDefault = false;
    for (int i = 0; i < kInputs; ++i) {
      CString line;
      line.Format(L"%s %d: cal = %g\n", channelText_, i + 1, block_.GetAc(i));
      list += line;
      notDefault = notDefault || block_.GetAc(i) != 1.0f;
      // Neutral constants make the quotient the whole constant; otherwise it would only correct
      // the old one. The old value has to be listed and compared first.
      block_.SetAc(i, 1.0f);
    }
    if (!WriteDefaultsIfAsked(notDefault, CString(L"AC calibration constants are not default!!!\nWrite defaults?"), list,
                              block_))
      return false;
    if (!PromptCalibratorSetting(reference_, unit_, L"ac ref")) return false;
  }
  SetAverages(ReadTestsCount(L"ac cal avgs", 8, kMaxAverages));
  if (mode_ != 1) MeasuringDelay::Set(ReadTestsSetting(L"ac cal meas delay", 0));
  return true;
}

void TestScreenCalibAc::OnMeasurementStopped() {
  if (mode_ != 0) return;
  const std::vector<double> measured = CompleteValues();
  // A run that ended early yields an empty list, so nothing is evaluated.
  if (measured.size() == static_cast<std::size_t>(kInputs)) Evaluate(measured);
}

void TestScreenCalibAc::Evaluate(const std::vector<double>& measured) {
  const double low = ReadTestsSetting(L"ac cal min", 0.5), high = ReadTestsSetting(L"ac cal max", 1.5);
  if (OfferConstants(measured, low, high, CString(L"Write ac calibration constants?"),
                     [this](int i, float c) { block_.SetAc(i, c); })) {
    // After a successful write the next start measures with the new constants.
    mode_ = 1;
    SetupButtons();
  }
}
