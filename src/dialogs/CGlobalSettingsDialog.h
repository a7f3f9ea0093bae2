#pragma once
// The list of the program-wide options, edited on a copy of the global options record: route
// behaviour, units, power-line frequency, phase range, date format, language, graph options,
// record replay, WAV encoding and the angle-counting convention. The opener copies the result
// back, applies what changed and saves it.

#include <string>
#include <vector>

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "settings/InstrumentGlobals.h"

class CGlobalSettingsDialog : public ModalParamDlg {
 public:
  // The mains frequency in hertz (shown in the frequency unit); 0, "undef", is a choice.
  static constexpr NumberLimits kPowerLineLimits{0.0, 1000.0, false, true};
  enum RowId : UINT {
    kRouteValuesRow = 2,
    kSmallValuesRow = 3,
    kStopIcpRow = 4,
    kRouteSaveRow = 5,
    kRouteForwardRow = 6,
    kCheckSensorsRow = 8,
    kUnitsRow = 9,
    kCascadeRow = 10,
    kDateFormatRow = 11,
    kLanguageRow = 12,
    kSpeedUnitRow = 15,
    kFrequencyUnitRow = 16,
    kPowerLineRow = 17,
    kPhaseRangeRow = 18,
    kAlignRow = 19,
    kGridRow = 20,
    kCursorRow = 25,
    kPlaySpeedRow = 26,
    kPlayStartRow = 27,
    kWavEncodingRow = 32,
    kAnglesRow = 33,
  };

  // The language files are looked for in the folder (the program's language folder unless
  // another is given); the interface style is the one the program runs in now.
  CGlobalSettingsDialog();
  explicit CGlobalSettingsDialog(std::wstring languageFolder);

  // Copies the record and builds the language list and index.
  void SetGlobals(const InstrumentGlobals& globals);
  const InstrumentGlobals& GetGlobals() const { return globals_; }
  const std::vector<CString>& GetLanguages() const { return languages_; }
  int GetLanguageIndex() const { return languageIndex_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void CheckValue(const CString& text, UINT rowId) override;

  CString PowerLineLabel() const;

 private:
  void AddBoolRow(const CString& label, UINT id, bool& field, bool yesNo);
  CString FrequencyUnitText() const;
  double FrequencyUnitFactor() const;

  std::wstring languageFolder_;
  int style_;
  InstrumentGlobals globals_;
  std::vector<CString> languages_;
  std::int32_t languageIndex_ = -1;
};
