#pragma once
// The run-up options of the whole program: file size limit, run-up length in a time unit,
// trend time axis and on-line trend length. Edits a copy; the opener takes it back after OK.

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "settings/RunupGlobals.h"

class RunupGlobalsDlg : public ModalParamDlg {
 public:
  enum Row : UINT { kMaxMemory = 1, kTimeUnit = 2, kLength = 3, kTrendAxis = 4, kTrendLength = 5 };
  // The typed rows' limits. Memory in MB: below 1 becomes 1, above 10000 is told and becomes
  // 10000. The run-up length in the time unit (0: undefined); the on-line trend in minutes, at
  // most a year (0: automatic).
  static constexpr NumberLimits kMaxMemoryLimits{1.0, 10000.0, true};
  static constexpr NumberLimits kLengthLimits{0.0, 100000.0, true};
  static constexpr NumberLimits kTrendLengthLimits{0.0, 525600.0, true};

  void SetSettings(const RunupGlobals& settings) { settings_ = settings; }
  const RunupGlobals& GetSettings() const { return settings_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT rowId) override { return rowId == kMaxMemory || rowId == kTrendLength; }

 private:
  CString LengthLabel() const;
  RunupGlobals settings_;
};

// The list of the settings-menu command over the options given; after OK (true) they hold
// the edited ones. The command takes them into the program and saves them.
bool RunRunupGlobalsDialog(RunupGlobals& settings);
