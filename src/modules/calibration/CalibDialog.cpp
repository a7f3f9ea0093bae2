/*
 * Lets the user edit the settings of a calibration run as a list of rows over config_. FillRows
 * shows each setting, mostly bound to its field by address, and the row id then decides how it is
 * edited. Rows with fixed values get their choices from FillChoices; typed rows go through
 * UsesTextEditor, GetEditText and CheckValue, which stores the accepted text. The results file has
 * its own way in, through the right key and a file dialog. A new row therefore needs its id
 * handled consistently in these methods.
 */
#include "modules/calibration/CalibDialog.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "calibration/KpEngine.h"
#include "calibration/KpThread.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/AppPaths.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/KernelObject.h"
#include "dialogs/ParamChoices.h"
#include "dialogs/TypedNumbers.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"
#include "platform/ui/FileDialog.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "datamodel/units/Unit.h"
#include "texts/FrequencyTexts.h"
#include "texts/NumberTexts.h"

namespace {
CString IntText(long long value) {
  CString text;
  text.Format(L"%lld", value);
  return text;
}

// Writes the field only if TakeTypedNumber accepts the text, so a refused entry leaves the old
// value. For an integer field the cast cuts a fraction, 12.7 becoming 12, and the limits must lie
// within the field's type because an out-of-range cast is undefined.
template <class T>
void StoreTyped(T& target, const CString& text, const CString& rowName, const NumberLimits& limits) {
  double value = 0.0;
  if (TakeTypedNumber(rowName, text, limits, value)) target = static_cast<T>(value);
}

// A file that holds at least one byte.
bool HoldsData(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // A file that does not exist or cannot be queried counts as holding no data, so no question is
  // asked about it.
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // The size comes in two 32-bit halves: a file of exactly 4 GiB has a low half of 0 and a high
  // half of 1, so both must be tested.
  return data.nFileSizeHigh != 0 || data.nFileSizeLow != 0;
}

bool EmptyFile(const CString& path) {
  // CREATE_ALWAYS cuts an existing file to zero length. With share mode 0 the call fails while
  // another program has the file open, and the caller then shows the system's error text.
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  return CloseHandle(file) != FALSE;
}
}  // namespace

// Hands raw addresses inside config_ to the rows, so config_ must stay in place as long as the
// rows are in use.
void CalibDialog::FillRows() {
  KpDevice& device = config_.device;
  KpOutput& output = config_.output;
  auto add = [this](const CString& label, const CString& value, UINT id, void* field, unsigned size) {
    AddItem(label, value, id, field, field, size);
  };
  // A stored view other than 0 or 1 is shown as question marks instead of passing for a valid
  // choice.
  add(L"View", output.view == 0 ? L"amplitude" : (output.view == 1 ? L"frequency" : L"???"), kViewRow, &output.view,
      sizeof output.view);
  add(L"Sensor Sensitivity", FormatNumber(device.sensor.sensitivity, 4, false, false, false, false), kSensitivityRow,
      &device.sensor.sensitivity, sizeof device.sensor.sensitivity);
  // The text settings are strings, not plain values of a fixed size, so their rows carry no field
  // address. GetEditText and CheckValue reach the units through the row id, and ChooseCsvPath
  // handles the path.
  AddItem(L"Sensor Unit", device.sensor.unit, kSensorUnitRow, nullptr, nullptr, 0);
  AddItem(L"Meas Unit", config_.meas.unit, kMeasUnitRow, nullptr, nullptr, 0);
  add(g_TextsCalibDlg.Channel, AcChannelText(device.input.channel), kChannelRow, &device.input.channel,
      sizeof device.input.channel);
  // The label contains the frequency unit, so it is formatted anew each time the rows are filled.
  CString samplingLabel;
  samplingLabel.Format(g_TextsCalibDlg.Fs, GetFrequencyUnitText());
  add(samplingLabel, FormatFrequencySetting(&device.input.fsc), kSamplingRow, &device.input.fsc,
      sizeof device.input.fsc);
  add(L"ICP", OnOffText(device.input.icp), kIcpRow, &device.input.icp, sizeof device.input.icp);
  add(L"Turn off hp", YesNoText(device.input.turnOffHipass), kHighPassOffRow, &device.input.turnOffHipass,
      sizeof device.input.turnOffHipass);
  add(g_TextsCalibDlg.SettlingNS, IntText(device.proc.settlingLen), kSettlingLengthRow, &device.proc.settlingLen,
      sizeof device.proc.settlingLen);
  add(L"Use Settling Hann", IntText(device.proc.useSettlingHann), kSettlingHannRow, &device.proc.useSettlingHann,
      sizeof device.proc.useSettlingHann);
  add(g_TextsCalibDlg.MeasNS, IntText(device.proc.measLen), kMeasLengthRow, &device.proc.measLen,
      sizeof device.proc.measLen);
  add(g_TextsCalibDlg.NumberOfMeasurements, IntText(device.proc.measCnt), kMeasCountRow, &device.proc.measCnt,
      sizeof device.proc.measCnt);
  add(g_TextsCalibDlg.UseDcCanceler, YesNoText(device.filters.useDcCanceler), kDcCancellerRow,
      &device.filters.useDcCanceler, sizeof device.filters.useDcCanceler);
  add(g_TextsCalibDlg.UseFIR, YesNoText(device.filters.useFir), kFirRow, &device.filters.useFir,
      sizeof device.filters.useFir);
  // Both filter settings are shown as whole numbers, whatever the type of their fields.
  add(g_TextsCalibDlg.Highpass, IntText(static_cast<long long>(device.filters.hp)), kHighPassRow, &device.filters.hp,
      sizeof device.filters.hp);
  add(g_TextsCalibDlg.Lowpass, IntText(static_cast<long long>(device.filters.lp)), kLowPassRow, &device.filters.lp,
      sizeof device.filters.lp);
  add(g_TextsCalibDlg.Envelope, YesNoText(device.filters.useEnvelope), kEnvelopeRow, &device.filters.useEnvelope,
      sizeof device.filters.useEnvelope);
  add(g_TextsCalibDlg.ExportToCsv, OnOffText(output.exportCsv), kExportRow, &output.exportCsv,
      sizeof output.exportCsv);
  AddItem(g_TextsCalibDlg.CsvPath, output.csvPath, kCsvPathRow, nullptr, nullptr, 0);
}

void CalibDialog::FillChoices(UINT rowId) {
  // The submenu must already exist when this is called; the pointer is not checked.
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kViewRow:
      // The explicit std::int32_t fixes the type of the stored choice, which should agree with the
      // size that FillRows registers for the row.
      AddValueChoice(menu, L"amplitude", std::int32_t{0});
      AddValueChoice(menu, L"frequency", std::int32_t{1});
      break;
    case kChannelRow:
      AddAcChannelChoices(menu);
      break;
    case kSamplingRow:
      for (std::int32_t rate : {32768, 65536, 196608}) AddValueChoice(menu, FormatFrequencySetting(&rate), rate);
      break;
    case kIcpRow:
    case kExportRow:
      AddOnOffChoices(menu);
      break;
    case kHighPassOffRow:
    case kDcCancellerRow:
    case kFirRow:
    case kEnvelopeRow:
      AddYesNoChoices(menu);
      break;
    case kSettlingHannRow:
      AddValueChoice(menu, L"0", std::int32_t{0});
      AddValueChoice(menu, L"1", std::int32_t{1});
      break;
    // Typed rows and the results file have no fixed values, so their list stays empty.
    default:
      break;
  }
}

// These ids must match the cases of CheckValue: a row listed only here would open the editor and
// then drop what was typed. The results file is left out because it is picked in a file dialog.
bool CalibDialog::UsesTextEditor(UINT rowId) {
  switch (rowId) {
    case kSensitivityRow:
    case kSensorUnitRow:
    case kMeasUnitRow:
    case kMeasCountRow:
    case kMeasLengthRow:
    case kSettlingLengthRow:
    case kHighPassRow:
    case kLowPassRow:
      return true;
    default:
      return false;
  }
}

int CalibDialog::GetEditKeyboardMode() {
  const UINT id = GetCurItemId();
  // The two unit rows take free text and use mode 0; the other typed rows hold numbers and use
  // mode 1.
  return id == kSensorUnitRow || id == kMeasUnitRow ? 0 : 1;
}

// The unit rows have no field address from FillRows, so their current text is taken from config_
// here; the other rows are left to the base class.
CString CalibDialog::GetEditText() {
  const UINT id = GetCurItemId();
  if (id == kSensorUnitRow) return config_.device.sensor.unit;
  if (id == kMeasUnitRow) return config_.meas.unit;
  return ModalParamDlg::GetEditText();
}

void CalibDialog::CheckValue(const CString& text, UINT rowId) {
  KpDevice& device = config_.device;
  switch (rowId) {
    case kSensitivityRow:
      StoreTyped(device.sensor.sensitivity, text, CString(L"Sensor Sensitivity"), kSensitivityLimits);
      break;
    case kSensorUnitRow:
      // Units are stored exactly as typed, with no check, unlike the numbers, which must pass
      // their limits in StoreTyped.
      device.sensor.unit = text;
      break;
    case kMeasUnitRow:
      config_.meas.unit = text;
      break;
    case kMeasCountRow:
      StoreTyped(device.proc.measCnt, text, g_TextsCalibDlg.NumberOfMeasurements, kMeasCountLimits);
      break;
    case kMeasLengthRow:
      StoreTyped(device.proc.measLen, text, g_TextsCalibDlg.MeasNS, kMeasLengthLimits);
      break;
    case kSettlingLengthRow:
      StoreTyped(device.proc.settlingLen, text, g_TextsCalibDlg.SettlingNS, kSettlingLengthLimits);
      break;
    case kHighPassRow:
      StoreTyped(device.filters.hp, text, g_TextsCalibDlg.Highpass, kFilterLimits);
      break;
    case kLowPassRow:
      StoreTyped(device.filters.lp, text, g_TextsCalibDlg.Lowpass, kFilterLimits);
      break;
    default:
      break;
  }
}

void CalibDialog::OnKeyRight() {
  // HasCurrent is tested first because the row id means nothing without a current row. While a
  // choice is open the key keeps its usual meaning.
  if (HasCurrent() && GetCurItemId() == kCsvPathRow && !IsChoosing()) {
    ChooseCsvPath();
    return;
  }
  ModalParamDlg::OnKeyRight();
}

void CalibDialog::ChooseCsvPath() {
  // The results file may be a new one: only its folder must exist. The list opens where the
  // page writes a bare name, the data folder.
  const std::wstring start = config_.output.csvPath.IsEmpty() ? AppPaths::Get().DataDir
                                                                : ResolveInDataFolder(config_.output.csvPath);
  CFileDialog files(TRUE, L".csv", start.c_str(), OFN_PATHMUSTEXIST, kCsvFilter, AfxGetMainWnd());
  if (files.DoModal() == IDOK) {
    // Set before the question below, so the new path stays even if the user declines to delete the
    // old data or the deletion fails.
    config_.output.csvPath = files.GetPathName();
    // The order of the tests matters: the question appears only for a file with content, the file
    // is emptied only after a Yes, and the message appears only if emptying failed.
    if (HoldsData(config_.output.csvPath) &&
        ShowYesNoMessage(g_TextsCalibDlg.DeleteOldDataQuestion, CString()) == CMsgDlg::kYes &&
        !EmptyFile(config_.output.csvPath)) {
      ShowMessage(g_TextsMessages.Error, g_TextsCalibDlg.DataCouldNotBeDeleted + L"\n" + GetLastErrorText());
    }
  }
  // Runs after a cancel too; the list then simply shows the unchanged path.
  RefreshList(false);
  // The file dialog took the keyboard focus, so it is brought back, provided the window still
  // exists after the modal loop.
  if (GetSafeHwnd()) SetFocus();
}
