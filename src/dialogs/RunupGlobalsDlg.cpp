#include "dialogs/RunupGlobalsDlg.h"

#include <climits>
#include <cstdlib>

#include "controls/dialogs/MessageBoxes.h"
#include "controls/lists/ParamRows.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"

namespace {
CString TrendLengthText(const std::int32_t& minutes) {
  return minutes == 0 ? g_TextsRunupGlobals.TrendLengthMinutesAuto : FormatInt(minutes);
}
}  // namespace

CString RunupGlobalsDlg::LengthLabel() const {
  CString label;
  label.Format(L"%s[%s]", g_TextsRunupGlobals.Length, FormatRunupTimeUnit(&settings_.timeUnit));
  return label;
}

void RunupGlobalsDlg::FillRows() {
  AddBoundRow(*this, g_TextsRunupGlobals.MaxMemorySizeMB, FormatInt(settings_.sizeLimit), kMaxMemory,
              settings_.sizeLimit);
  AddBoundRow(*this, g_TextsRunupGlobals.TimeUnit, FormatRunupTimeUnit(&settings_.timeUnit), kTimeUnit,
              settings_.timeUnit);
  AddBoundRow(*this, LengthLabel(), FormatCountOrUndef(&settings_.duration), kLength, settings_.duration);
  AddBoundRow(*this, g_TextsRunupGlobals.TrendTimeAxe, FormatRunupTimeMode(&settings_.trendAxis), kTrendAxis,
              settings_.trendAxis);
  AddBoundRow(*this, g_TextsRunupGlobals.TrendLengthMinutes, TrendLengthText(settings_.onlineTrendMinutes),
              kTrendLength, settings_.onlineTrendMinutes);
}

void RunupGlobalsDlg::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  const std::int32_t none = 0;
  switch (rowId) {
    case kTimeUnit:
      for (std::int32_t unit : {0, 1, 2}) AddChoice(menu, FormatRunupTimeUnit(&unit), unit);
      break;
    case kLength:
      AddChoice(menu, FormatCountOrUndef(&none), none);
      AddUserChoice(menu);
      break;
    case kTrendAxis:
      for (std::int32_t axis : {0, 1}) AddChoice(menu, FormatRunupTimeMode(&axis), axis);
      break;
    case kTrendLength:
      AddChoice(menu, TrendLengthText(none), none);
      AddUserChoice(menu);
      break;
    default:
      break;
  }
}

void RunupGlobalsDlg::CheckValue(const CString& text, UINT rowId) {
  int value = 0;
  if (rowId != kMaxMemory && rowId != kLength && rowId != kTrendLength) return;
  const CString label = rowId == kMaxMemory ? g_TextsRunupGlobals.MaxMemorySizeMB
                        : rowId == kLength  ? LengthLabel()
                                            : g_TextsRunupGlobals.TrendLengthMinutes;
  if (!TryParseInt(value, text)) {
    ShowInvalidValue(label, text);
    return;
  }
  switch (rowId) {
    case kMaxMemory:
      if (value < 1) value = 1;
      if (value > kMaxMemoryLimit) {
        ShowMustBeLessOrEqual(label, text, FormatInt(kMaxMemoryLimit));
        value = kMaxMemoryLimit;
      }
      settings_.sizeLimit = value;
      break;
    case kLength:
      // Read back as unsigned, a negative length would be a run-up of many years.
      if (value < 0) {
        ShowMustBeGreaterOrEqual(label, text, FormatInt(0));
        return;
      }
      settings_.duration = value;
      break;
    default:
      settings_.onlineTrendMinutes = value == INT_MIN ? INT_MAX : std::abs(value);
      break;
  }
}

bool RunRunupGlobalsDialog(RunupGlobals& settings) {
  RunupGlobalsDlg dialog;
  dialog.SetSettings(settings);
  if (!dialog.DoModal(false)) return false;
  settings = dialog.GetSettings();
  return true;
}
