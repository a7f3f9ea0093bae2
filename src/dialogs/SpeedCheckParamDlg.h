#pragma once
// The speed check of the program: whether it is used, its AC channel, the expected speed and
// the tolerance. Edits a copy; the opener takes it back after OK.

#include "analysis/McaParams.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"

class SpeedCheckParamDlg : public ModalParamDlg {
 public:
  enum Row : UINT { kUse = 1, kChannel = 2, kExpectedSpeed = 3, kTolerance = 4 };
  // The expected speed in hertz (shown in the speed unit; 0: the whole spectrum is searched)
  // up to what a speed input follows; the tolerance in percent of it.
  static constexpr NumberLimits kExpectedSpeedLimitsHz{0.0, 1000.0, false};
  static constexpr NumberLimits kToleranceLimits{0.0, 100.0, true};

  void SetSettings(const McaParams& settings) { settings_ = settings; }
  const McaParams& GetSettings() const { return settings_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT rowId) override { return rowId == kExpectedSpeed || rowId == kTolerance; }

 private:
  McaParams settings_;
};

// The list of the settings-menu command over the parameters given; after OK (true) they hold
// the edited ones. The command takes them into the program and saves them.
bool RunSpeedCheckParamDialog(McaParams& settings);
