#pragma once
// The trigger and run-up options that every board measures with: analyser trigger mode,
// run-up trigger mode with its speed and time steps and speed range, trigger source,
// amplitude trigger and tacho, negative averaging and pretrigger. Edits a copy of board 0's
// block; the opener hands it to every board after OK.

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "files/MeasPlaceSetup.h"

class MeasDefLimits;
struct BoardConfig;

// Reads the text as a speed in the configured speed unit into target (base unit); a value
// above maximum or below minimum is refused with the message naming the limit in the speed
// unit, text that is no finite number with "invalid value". True when stored.
bool ParseSpeedInRange(float& target, const CString& label, const CString& text, double minimum, double maximum);

class CMeasSettingsDialog : public ModalParamDlg {
 public:
  // The amplitude trigger's threshold, in the measured unit: a billion either way is beyond
  // any signal and still fits the row.
  static constexpr NumberLimits kThresholdLevelLimits{-1e9, 1e9, false};
  enum Row : UINT {
    kTriggerSource = 79,
    kAnalyzerTriggerMode = 80,
    kPretrigger = 81,
    kLevel = 82,
    kLevelChannel = 83,
    kRunupTriggerMode = 84,
    kSpeedChange = 85,
    kTimeChange = 86,
    kMinSpeed = 87,
    kMaxSpeed = 88,
    kUseAmplitudeTacho = 89,
    kHysteresis = 90,
    kNegativeAveraging = 91,
  };
  // Trigger sources and run-up trigger modes of the block.
  using enum MeasPlaceOptions::TriggerSource;
  using enum MeasPlaceOptions::RunupMode;

  // Copies the block; keeps the limits (pretrigger range, least speed and time steps) and the
  // board (its tacho and AC sensors) for the dialog's run.
  void SetSettings(const MeasPlaceOptions& block, const MeasDefLimits* limits, BoardConfig* board);
  const MeasPlaceOptions& GetSettings() const { return block_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT rowId) override {
    return rowId == kLevel || rowId == kSpeedChange || rowId == kTimeChange || rowId == kHysteresis;
  }

 private:
  bool SeveralBoards() const;
  CString LabelWithSensorUnit(const CString& name) const;
  CString SpeedRangeLabel(const CString& name) const;
  void CheckPretrigger(const CString& text);

  MeasPlaceOptions block_;
  const MeasDefLimits* limits_ = nullptr;
  BoardConfig* board_ = nullptr;
};

// The list of the settings-menu command over a trigger block, checked against the first
// board's sensors; after OK (true) the block holds the edited values. The command gives it to
// every board and saves the measurement settings.
bool RunMeasSettingsDialog(MeasPlaceOptions& block);
