#pragma once
// The calibration page's settings list: what the calibration measurement measures and how,
// edited on a copy of the page's configuration. The CSV path row opens the file choice.

#include "calibration/KpConfig.h"
#include "calibration/KpEngine.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"

class CalibDialog : public ModalParamDlg {
 public:
  enum RowId : UINT {
    kViewRow = 1,
    kSensitivityRow = 2,
    kSensorUnitRow = 3,
    kMeasUnitRow = 4,
    kChannelRow = 5,
    kSamplingRow = 6,
    kIcpRow = 7,
    kHighPassOffRow = 8,
    kMeasCountRow = 9,
    kMeasLengthRow = 10,
    kSettlingLengthRow = 11,
    kSettlingHannRow = 12,
    kDcCancellerRow = 13,
    kFirRow = 14,
    kHighPassRow = 15,
    kLowPassRow = 16,
    kEnvelopeRow = 17,
    kExportRow = 18,
    kCsvPathRow = 19,
  };
  // A sensitivity of 0 would divide every value by 0, a negative one turn every phase over.
  static constexpr NumberLimits kSensitivityLimits{0.0, 100000.0, false, true};
  static constexpr NumberLimits kMeasCountLimits{1.0, KpEngine::kMaxMeasCnt, true};
  static constexpr NumberLimits kMeasLengthLimits{1.0, KpEngine::kMaxBlockSamples, true};
  static constexpr NumberLimits kSettlingLengthLimits{0.0, KpEngine::kMaxBlockSamples, true};
  // Filter corners in hertz; 0 switches the filter off.
  static constexpr NumberLimits kFilterLimits{0.0, 100000.0, false};
  static constexpr const wchar_t* kCsvFilter = L"csv files (*.csv)|*.csv|All Files (*.*)|*.*||";

  void SetConfig(const KpConfig& config) { config_ = config; }
  const KpConfig& GetConfig() const { return config_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT rowId) override;
  int GetEditKeyboardMode() override;
  CString GetEditText() override;
  void OnKeyRight() override;
  void OnKeyEnter() override { OnKeyRight(); }

  // Opens the file choice on the CSV path; a chosen file that holds data may be emptied.
  void ChooseCsvPath();

 private:
  KpConfig config_;
};
