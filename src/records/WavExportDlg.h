#pragma once
// The settings list of the WAV export of recordings: one factor per AC channel, the mixer and
// the input range. The opener fills `settings` from the global record and copies it back
// after OK.

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "records/WavExportSettings.h"

class WavExportDlg : public ModalParamDlg {
 public:
  enum RowId : UINT { kRangeRow = 1, kMixerRow = 2, kFirstFactorRow = 3 };
  enum RangeKind : std::int32_t { kFixedRange = 0, kMaxRange = 1, kAutoRange = 2 };
  static constexpr double kMinRange = 0.1;
  static constexpr double kMaxRangeVolts = 12.0;
  static constexpr double kOfferedRange = 1.5;
  // The fixed input range in volts; a channel's factor (0 mutes it; a million times is
  // beyond any sensible gain).
  static constexpr NumberLimits kRangeLimits{kMinRange, kMaxRangeVolts, false};
  static constexpr NumberLimits kFactorLimits{0.0, 1000000.0, false};

  WavExportSettings settings;

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void CheckValue(const CString& text, UINT rowId) override;

  CString RangeLabel() const;
  CString RangeText() const;
};
