#pragma once
// The bump test's settings list: channel, hits, frequency range, unit and negative averaging,
// edited on a copy of the page's settings that the page takes back after OK.

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "modules/bumptest/BumpTestSettings.h"

class BumpTestDialog : public ModalParamDlg {
 public:
  // The hits one spectrum averages (a byte keeps the count).
  static constexpr NumberLimits kHitsLimits{1.0, 255.0, true};
  enum RowId : UINT { kChannelRow = 1, kHitsRow = 2, kRangeRow = 3, kUnitRow = 4, kAveragingRow = 5 };

  // Copies the record; an empty unit becomes the default of the configured unit system.
  void SetSettings(const BumpTestSettings& settings);
  const BumpTestSettings& GetSettings() const { return settings_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT rowId) override { return rowId == kHitsRow; }
  void SelectCurrentChoice(UINT rowId) override;

 private:
  BumpTestSettings settings_;
};
