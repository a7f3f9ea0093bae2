#pragma once
// The spectrum options of the whole program: detection, axis scales, peaks list and graph
// lines. Edits a copy; the opener takes it back after OK.

#include "controls/lists/ModalParamDlg.h"
#include "settings/SpecSettings.h"

class SpecSettingsDlg : public ModalParamDlg {
 public:
  enum Row : UINT { kDetect = 1, kAxisX = 2, kAxisY = 3, kPeaksList = 4, kGraphLines = 5 };

  void SetSettings(const SpecSettings& settings) { settings_ = settings; }
  const SpecSettings& GetSettings() const { return settings_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }

 private:
  SpecSettings settings_;
};

// The list of the settings-menu command over the options given; after OK (true) they hold
// the edited ones. The command takes them into the program and saves them.
bool RunSpecSettingsDialog(SpecSettings& settings);
