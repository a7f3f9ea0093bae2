/*
 * Calibrates the DC inputs in two measured steps, offsets with shorted inputs and then gains
 * against the reference, before a plain measuring mode. Each successful write advances mode_ by
 * one step, so repeated starts lead through the sequence. Both evaluations change block_ and offer
 * it as a whole, which is why each start of a calibrating mode reads it from the board.
 */
#include "modules/servicetests/TestScreenCalibDc.h"

#include "boards/BoardProcessValues.h"
#include "modules/servicetests/CalibrationPageSteps.h"
#include "settings/texts/TextsMenus.h"

TestScreenCalibDc::TestScreenCalibDc(ScreenModul* module)
    : TestScreenCalibMeas(module, 15, g_TextsMenuSensors.Dc, CString(L"V"), 24.0,
                          {CString(L"Offs"), CString(L"Cals"), CString(L"Meas")}) {}

bool TestScreenCalibDc::ConfirmStart() {
  if (mode_ == 0) {
    if (!ReadBlockOrTell(block_)) return false;
    CString list;
    bool notDefault = false;
    for (int i = 0; i < kInputs; ++i) {
      CString line;
      line.Format(L"%s %d: cal = %g, off = %g\n", channelText_, i + 1, block_.GetDc(i),
                  block_.GetDcOffset(i) * CalibrationBlock::kDcStepMv);
      list += line;
      notDefault = notDefault || block_.GetDc(i) != 1.0f || block_.GetDcOffset(i) != 0;
      // Gain and offset both go neutral, because the offset step has to see the uncorrected
      // reading of the shorted input.
      block_.SetDc(i, 1.0f);
      block_.SetDcOffset(i, 0);
    }
    if (!WriteDefaultsIfAsked(notDefault, CString(L"DC calibration constants are not default!!!\nWrite defaults?"), list,
                              block_))
      return false;
    if (!ConfirmMessage(CString(L"SHORT ALL DC CHANNELS !!!"))) return false;
  } else if (mode_ == 1) {
    // The gains are written with the whole block: it must be the board's own, also when this
    // page never read it (mode chosen directly) or an offset run was cancelled after its read.
    if (!ReadBlockOrTell(block_)) return false;
    if (!PromptCalibratorSetting(reference_, unit_, L"dc ref")) return false;
  }
  SetAverages(ReadTestsCount(L"dc cal avgs", 32, kMaxAverages));
  // The measuring mode leaves the delay setting alone.
  if (mode_ != 2) MeasuringDelay::Set(ReadTestsSetting(L"dc cal meas delay", 0));
  return true;
}

void TestScreenCalibDc::OnMeasurementStopped() {
  if (mode_ == 2) return;
  const std::vector<double> measured = CompleteValues();
  // Without a full set of four values neither evaluation runs, so block_ keeps its state.
  if (measured.size() != static_cast<std::size_t>(kInputs)) return;
  if (mode_ == 0) {
    EvaluateOffsets(measured);
  } else {
    EvaluateConstants(measured);
  }
}

void TestScreenCalibDc::EvaluateOffsets(const std::vector<double>& measured) {
  const double low = ReadTestsSetting(L"dc off min", -1), high = ReadTestsSetting(L"dc off max", 1);
  CString list;
  bool storable = true;
  for (int i = 0; i < kInputs; ++i) {
    const double v = measured[static_cast<std::size_t>(i)];
    std::int16_t steps = 0;
    // A neutral fourth input short-circuits the conversion: steps stays 0 and the input counts as
    // storable whatever it measured.
    const bool ok = (i == kInputs - 1 && FourthInputNeutral()) || DcOffsetSteps(v, steps);
    storable = storable && ok;
    if (ok) block_.SetDcOffset(i, steps);
    CString head;
    head.Format(L"%s %d: %g ", channelText_, i + 1, v);
    // The band judges the measured volts, not the steps. With the default limits -1 and 1, a
    // reading of 1.2 gets a warning, but only a failed conversion clears storable.
    AddConstantLine(list, head, !ok || OutsideBand(v, low, high));
  }
  if (OfferWrite(CString(L"Write dc offsets?"), list, storable, block_)) {
    mode_ = 1;
    SetupButtons();
  }
}

// With the reference 24 V, an input that reads 23.5 V gets the constant 24 / 23.5, about 1.021.
void TestScreenCalibDc::EvaluateConstants(const std::vector<double>& measured) {
  const double low = ReadTestsSetting(L"dc cal min", 0.5), high = ReadTestsSetting(L"dc cal max", 1.5);
  if (OfferConstants(measured, low, high, CString(L"Write dc calibration constants?"),
                     [this](int i, float c) { block_.SetDc(i, c); })) {
    mode_ = 2;
    SetupButtons();
  }
}
