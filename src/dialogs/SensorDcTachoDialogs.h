#pragma once
// The lists of a DC input's sensor and of a board's tacho input, for one channel or board or
// for all of them at once (with the opener's states of the rows that differ).

#include <memory>

#include "boards/Instrument.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "datamodel/sensors/SensorList.h"

class SensorHelperWindow;

class CSensorDCDialog : public ModalParamDlg {
 public:
  enum RowId : UINT { kUnitRow = 28, kNameRow = 67, kSensitivityRow = 71, kOffsetRow = 72, kPositionRow = 73 };
  static constexpr int kMaxUnitNameLength = 19;

  CSensorDCDialog();
  ~CSensorDCDialog() override;

  // several: the list edits all DC channels (no position row); viewOnly: the list only shows.
  void SetDcChannel(const DcSensor& sensor, bool several, bool viewOnly);
  const DcSensor& GetDcChannel() const { return sensor_; }
  void SetStates(MultiValueStates* states);
  const SensorList& GetSensorList() const { return list_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT rowId) override { return rowId == kNameRow; }
  CString GetEditText() override;
  int GetEditKeyboardMode() override;
  int GetEditMaxLength(UINT rowId) override { return rowId == kUnitRow ? kMaxUnitNameLength : 0; }
  void SelectCurrentChoice(UINT rowId) override;
  void Hook112() override;
  void Hook113() override;

 private:
  UINT OpenRowId() const { return GetItemId(static_cast<UINT>(GetOpenRow())); }

  DcSensor sensor_;
  bool several_ = false;
  SensorList list_;
  std::unique_ptr<SensorHelperWindow> anglePicture_;
  MultiValueStates* states_ = nullptr;
};

class CSensorTachoDlg : public ModalParamDlg {
 public:
  enum RowId : UINT { kLevelRow = 74, kEdgeRow = 75, kPulsesRow = 76, kMinSpeedRow = 78 };
  // The highest trigger level of the tacho input, volts.
  static constexpr float kMaxTriggerLevel = 10.0f;
  static constexpr double kMinSpeed = 0.01;
  // Typed rows: the level in volts (above 0), the pulses of one rotation (a gear ratio may
  // make them a fraction), the lowest speed in hertz (shown in the speed unit).
  static constexpr NumberLimits kLevelLimits{0.0, kMaxTriggerLevel, false, true};
  static constexpr NumberLimits kPulsesLimits{0.0, 100000.0, false, true};
  static constexpr NumberLimits kMinSpeedLimits{kMinSpeed, 1000.0, false};

  void SetTacho(const TachoSensor& tacho) { tacho_ = tacho; }
  const TachoSensor& GetTacho() const { return tacho_; }
  void SetStates(MultiValueStates* states) { SetMultiValueStates(states); }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT rowId) override { return rowId == kLevelRow; }

  CString MinSpeedLabel() const;

 private:
  TachoSensor tacho_;
};
