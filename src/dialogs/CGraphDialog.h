#pragma once
// The measurement setup dialog: the type and every setting the type has, one row each, built
// again from the accepted setup after every change. A change is made on a working copy and
// reaches the accepted setup only when the whole definition passes the checks of the limits;
// otherwise the first broken rule is shown and the change is dropped. A recording shows the
// recorder rows. In view-only mode every row can be read and nothing can be changed.

#include <cstdint>
#include <vector>

#include "controls/entry/TypedNumbers.h"
#include "datamodel/measdef/MeasDef.h"
#include "dialogs/RecSettingsDlgHelper.h"
#include "files/MeasurementSetup.h"

class MeasDefLimits;

class CGraphDialog : public RecSettingsDlgHelper {
 public:
  // Rows without a setting id of the definition.
  static constexpr UINT kAllChannelsRow = 10;
  static constexpr UINT kSourceIdRow = 63;
  static constexpr UINT kWarningRow = 64;
  static constexpr UINT kDangerRow = 65;
  static constexpr UINT kRef100Row = 66;
  // The longest user unit name, in UTF-16 units.
  static constexpr int kMaxUserUnitLength = 19;
  // Typed rows: the limits a typed number must keep before the measurement limits table
  // judges the whole definition. Where that table bounds nothing, these are the bounds.
  static constexpr NumberLimits kKovanMultiplierLimits{0.0, 1000.0, false, true};
  static constexpr NumberLimits kAveragesLimits{1.0, 10000.0, true};
  static constexpr NumberLimits kLeqSecondsLimits{1.0, 100000.0, true};
  static constexpr NumberLimits kSamplesLimits{1.0, 2147483647.0, true};
  static constexpr NumberLimits kCountLimits{0.0, 2147483647.0, true};
  static constexpr NumberLimits kRotorBarsLimits{1.0, 32767.0, true};
  // An order, a window share or a level: a billion either way is beyond any of them, and a
  // number that still fits its row.
  static constexpr NumberLimits kFloatLimits{-1e9, 1e9, false};

  CGraphDialog();
  ~CGraphDialog() override;

  // keepBoards false resets the boards' run-time state first.
  void SetMeasurementSetup(const MeasurementSetup& setup, const MeasDefLimits* limits, bool viewOnly,
                           bool allChannelsAllowed, bool octaveOnly, bool keepBoards);
  // The accepted setup; allChannelsOut (when given) the "All Channels" answer, 0 when the row
  // was not offered.
  void GetMeasurementSetup(MeasurementSetup& setup, BYTE* allChannelsOut) const;
  void SetHideFlags(bool hideType, bool hideChannels) {
    hideType_ = hideType ? 1 : 0;
    hideChannels_ = hideChannels ? 1 : 0;
  }
  const MeasurementSetup& GetWorkingSetup() const { return working_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void CheckValue(const CString& text, UINT rowId) override;
  void OnChoice() override;
  bool UsesTextEditor(UINT rowId) override;
  int GetEditKeyboardMode() override;
  int GetEditMaxLength(UINT rowId) override;
  void SelectCurrentChoice(UINT rowId) override;

  // The sensor check of an MCSA channel: "INVALID" without a sensor, "Improper sensor" for
  // one that does not measure current, else empty (and empty for other types).
  static CString GetSensorCheckText(const MeasDef& def, std::uint8_t channel);

 private:
  MeasDef& Def() { return working_.definition; }
  const MeasDef& Def() const { return working_.definition; }
  bool IsRecording() const { return Def().GetEffectiveMeasType() == kMeasRecord; }

  // ---- Rows (CGraphDialog.cpp)
  void Prepare();
  void AddDefRow(UINT id, void* field, unsigned size, bool alwaysEnabled = false, const CString& extra = CString());
  void AddDefRowText(UINT id, const CString& value, void* field, unsigned size, bool alwaysEnabled = false,
                     const CString& extra = CString());
  void AddTypeRows();
  bool AddManualEntryRows();
  void AddChannelRows();
  void AddWindowRows(bool second);
  void AddBandRows();
  void AddBlockRows();
  void AddAveragingRows();
  void AddOrderRows();
  void AddMcsaKovanAndEvaluationRows();
  CString HighFrequencyExtra() const;

  // ---- Changes (CGraphDialogChanges.cpp)
  void FillTypeChoices(UINT rowId);
  void FillFrequencyChoices(UINT rowId);
  void FillCountChoices(UINT rowId);
  void FillUnitChoices();
  void AddTypedChoiceIf(bool typed);
  void ApplyType(UINT rowId);
  void SeparateChannels(UINT rowId);
  void UpdateRevolutions(UINT rowId);
  void ApplyManualEntry();
  void ValidateAndAccept();
  void RememberFixedFrequency();
  bool CheckTypedRow(const CString& text, UINT rowId);
  std::vector<m7100::Unit> SensorUnits() const;

  MeasurementSetup accepted_;
  MeasurementSetup working_;
  const MeasDefLimits* limits_ = nullptr;
  BYTE allChannels_ = 0;
  BYTE allChannelsAllowed_ = 0;
  BYTE manualEntry_ = 0;
  BYTE octaveOnly_ = 0;
  BYTE hideType_ = 0;
  BYTE hideChannels_ = 0;
  BYTE viewing_ = 0;
  bool editable_ = true;
};

// The dialog over the setup as the analyser page opens it (the inputs of SetMeasurementSetup);
// after OK the setup becomes the accepted one, except in view-only form. True after OK.
bool RunGraphDialog(MeasurementSetup& setup, const MeasDefLimits* limits, bool viewOnly, bool allChannelsAllowed,
                    bool octaveOnly, bool keepBoards, BYTE* allChannelsOut);
