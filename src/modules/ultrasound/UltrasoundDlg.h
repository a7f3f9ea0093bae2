#pragma once
// The scale of the ultrasound page's graph: its minimum and maximum, both typed. Edits a
// copy; the page takes it back after OK.

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "modules/ultrasound/UltrasoundSettings.h"

class UltrasoundDlg : public ModalParamDlg {
 public:
  enum Row : UINT { kScaleMin = 1, kScaleMax = 2 };
  // The level scale in decibels; besides, the minimum stays below the maximum.
  static constexpr NumberLimits kScaleLimits{-200.0, 200.0, true};

  void SetSettings(const UltrasoundSettings& settings) { settings_ = settings; }
  const UltrasoundSettings& GetSettings() const { return settings_; }

  void FillRows() override;
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT rowId) override { return rowId == kScaleMin || rowId == kScaleMax; }

 private:
  UltrasoundSettings settings_;
};
