#pragma once
// What the AC and DC calibration pages share: four measurements of one kind on the inputs of
// the first board, the page's mode with its buttons, the reference value and the copy of the
// board's calibration block, and the lines of the four values.

#include <functional>
#include <vector>

#include "calibration/CalibrationBlock.h"
#include "modules/servicetests/TestScreenMeas.h"

class TestScreenCalibMeas : public TestScreenMeas {
 public:
  // The most averages a page takes from the settings file.
  static constexpr int kMaxAverages = 10000;
  // type: 1 overall values of the AC inputs, 15 DC values; the mode texts name the buttons.
  TestScreenCalibMeas(ScreenModul* module, int type, const CString& channelText, const CString& unit, double reference,
                      std::vector<CString> modeTexts);

  void SetupButtons() override;
  void OnKey4() override { ChooseMode(0); }
  void OnKey1() override { ChooseMode(1); }
  void UpdateResults() override;

  int GetMode() const { return mode_; }
  double GetReference() const { return reference_; }
  const CalibrationBlock& GetBlock() const { return block_; }
  int GetAverages() const { return averages_; }
  // With the board-diagnostics option the fourth input stays neutral.
  static bool FourthInputNeutral();

 protected:
  void ChooseMode(int mode);
  // The four definitions with this many averages.
  void SetAverages(int averages);
  // The measured values when every input completed its averages; empty otherwise.
  std::vector<double> CompleteValues();
  // The constants reference / measured (1 for a neutral fourth input) stored through set and
  // listed with their warnings ([low, high]); the list is offered for writing. True when
  // written.
  bool OfferConstants(const std::vector<double>& measured, double low, double high, const CString& question,
                      const std::function<void(int, float)>& set);

  int mode_ = 0;
  double reference_;
  CString unit_;
  CString channelText_;
  CalibrationBlock block_;

 private:
  int type_;
  int averages_ = 1;
  std::vector<CString> modeTexts_;
};
