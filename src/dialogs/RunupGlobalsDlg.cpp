/*
 * Runs the list of run-up options on the dialog's own copy of the settings. RunRunupGlobalsDialog
 * copies the caller's options in and writes them back only when the dialog is accepted. In
 * between, picked choices go into the copy through the bound rows, and typed numbers pass
 * CheckValue. The memory row follows a rule of its own there, while the two lengths share
 * TakeTypedInt.
 */
#include "dialogs/RunupGlobalsDlg.h"


#include "controls/dialogs/MessageBoxes.h"
#include "controls/lists/ParamRows.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"

namespace {
CString TrendLengthText(const std::int32_t& minutes) {
  return minutes == 0 ? g_TextsRunupGlobals.TrendLengthMinutesAuto : FormatInt(minutes);
}
}  // namespace

// The label carries the current unit, so it changes with the time-unit row. The stored number does
// not: OnChoice only takes the picked unit, and 30 stays 30 in the new one.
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

// kMaxMemory has no case because its row offers no choices, only the text editor.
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
  // Time unit and trend axis are set by choices alone; leaving here also makes sure the label
  // below falls to the right row.
  if (rowId != kMaxMemory && rowId != kLength && rowId != kTrendLength) return;
  const CString label = rowId == kMaxMemory ? g_TextsRunupGlobals.MaxMemorySizeMB
                        : rowId == kLength  ? LengthLabel()
                                            : g_TextsRunupGlobals.TrendLengthMinutes;
  if (rowId == kMaxMemory) {
    // The memory row's own rule: a number beyond its limits is brought within them, below
    // without a word, above with the limit told; the row shows the stored value at once.
    double read = 0.0;
    const TypedNumberVerdict verdict = JudgeTypedNumber(text, kMaxMemoryLimits, read);
    if (verdict == TypedNumberVerdict::kNoNumber) {
      ShowMessage(g_TextsMessages.Error, TypedNumberRefusal(verdict, label, kMaxMemoryLimits));
      return;
    }
    if (verdict == TypedNumberVerdict::kAbove) {
      ShowMessage(g_TextsMessages.Error, TypedNumberRefusal(verdict, label, kMaxMemoryLimits));
    }
    // 512 is stored as it is, 0 becomes 1 and 20000 becomes 10000. The limits keep the result far
    // inside the range of std::int32_t, so the casts cannot overflow.
    settings_.sizeLimit = verdict == TypedNumberVerdict::kBelow   ? static_cast<std::int32_t>(kMaxMemoryLimits.lowest)
                          : verdict == TypedNumberVerdict::kAbove ? static_cast<std::int32_t>(kMaxMemoryLimits.highest)
                                                                  : static_cast<std::int32_t>(read);
    return;
  }
  int value = 0;
  // A refused number returns before the assignment, so the old length stays.
  if (!TakeTypedInt(label, text, rowId == kLength ? kLengthLimits : kTrendLengthLimits, value)) return;
  (rowId == kLength ? settings_.duration : settings_.onlineTrendMinutes) = value;
}

bool RunRunupGlobalsDialog(RunupGlobals& settings) {
  RunupGlobalsDlg dialog;
  dialog.SetSettings(settings);
  if (!dialog.DoModal(false)) return false;
  settings = dialog.GetSettings();
  return true;
}
