/*
 * Fills the rows and choices of the small settings lists, which edit members of their own dialog.
 * A row is added with the address and size of the member it shows, and choices carry values of the
 * same kind. SetGlobals or SetShortcuts has to run before the list opens, because the rows show
 * what it copied. The date list does more than the others: it checks typed numbers and converts
 * the hour whenever the clock changes between 12 and 24 hours.
 */
#include "dialogs/SmallSettingsDialogs.h"

#include <algorithm>

#include "controls/dialogs/MessageBoxes.h"
#include "core/log/Logger.h"
#include "core/values/DateRepair.h"
#include "dialogs/ParamChoices.h"
#include "dialogs/TypedNumbers.h"
#include "platform/base/LastError.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "texts/DateTexts.h"
#include "texts/MeasNames.h"

// ---- Date and time

void CDateTimeDialog::SetGlobals(const InstrumentGlobals& globals) {
  // The options are copied first because TwelveHours reads the date format from them. With format
  // 2, a local time of 15:20 is then kept as hour 3 with the afternoon flag set.
  globals_ = globals;
  GetLocalTime(&time_);
  afternoon_ = 0;
  if (TwelveHours()) {
    int pm = 0;
    To12Hour(time_, pm);
    afternoon_ = pm;
  }
}

SYSTEMTIME CDateTimeDialog::GetTime24() const {
  // Works on a copy, so the time being edited keeps its 12-hour form.
  SYSTEMTIME t = time_;
  if (TwelveHours()) From12Hour(t, afternoon_);
  return t;
}

bool CDateTimeDialog::SetSystemTime(InstrumentGlobals& globals) {
  // The format is handed over before the clock is touched, so it is taken even if setting the time
  // fails.
  globals.dateFormat = globals_.dateFormat;
  const SYSTEMTIME t = GetTime24();
  // The first call can be refused while the clock changes its daylight state; the second
  // one tells.
  SetLocalTime(&t);
  if (SetLocalTime(&t)) return true;
  // Read at once, before logging or the message box can replace the thread's last error.
  const DWORD error = GetLastError();
  MainLog.WriteLog(0, L"set time failed with error code %d", error);
  CString text;
  text.Format(L"set time failed with error code %d", error);
  ShowMessage(g_TextsMessages.Error, text);
  return false;
}

void CDateTimeDialog::FillRows() {
  // Asks the running program's style, not the copy's; below style 2 the format cannot be changed
  // here.
  if (GetInstrumentGlobals().interfaceStyle >= 2) {
    const int order = globals_.dateFormat;
    AddItem(g_TextsGlobalDlg.DateFormat, FormatDateOrder(&order), kDateFormatRow, &globals_.dateFormat,
            &globals_.dateFormat, sizeof globals_.dateFormat);
  }
  CString year;
  year.Format(L"%d", time_.wYear);
  AddItem(g_TextsDateTimeDlg.Year, year, kFieldRow, &time_.wYear, &time_.wYear, sizeof time_.wYear);
  // These are all WORD members of time_, so they can share one row id; CheckValue tells them apart
  // by the address of the current value.
  const std::pair<const CString*, WORD*> fields[] = {{&g_TextsDateTimeDlg.Month, &time_.wMonth},
                                                     {&g_TextsDateTimeDlg.Day, &time_.wDay},
                                                     {&g_TextsDateTimeDlg.Hour, &time_.wHour},
                                                     {&g_TextsDateTimeDlg.Minute, &time_.wMinute},
                                                     {&g_TextsDateTimeDlg.Second, &time_.wSecond}};
  for (const auto& [label, field] : fields) {
    CString value;
    value.Format(L"%02d", *field);
    AddItem(*label, value, kFieldRow, field, field, sizeof *field);
  }
  // The AM/PM row has no label and exists only while the hour is in 12-hour form.
  if (TwelveHours()) {
    const int pm = afternoon_;
    AddItem(CString(), FormatAmPm(&pm), kAfternoonRow, &afternoon_, &afternoon_, sizeof afternoon_);
  }
}

void CDateTimeDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  if (rowId == kDateFormatRow) {
    for (std::int32_t order : {0, 1, 2}) AddValueChoice(menu, FormatDateOrder(&order), order);
  } else if (rowId == kAfternoonRow) {
    for (std::int32_t pm : {0, 1}) AddValueChoice(menu, FormatAmPm(&pm), pm);
  }
}

void CDateTimeDialog::OnChoice() {
  // Must be read before the choice is taken, as that choice may be the date format itself.
  const bool wasTwelve = TwelveHours();
  TakeChoiceValue();
  // A change between formats 0 and 1, or of the AM/PM row, leaves the kind of clock and so the
  // hour alone.
  if (wasTwelve == TwelveHours()) return;
  // The hour follows the clock of the new format.
  if (wasTwelve) {
    // Hour 3 in the afternoon becomes 15; the flag is then cleared, as the 24-hour form does not
    // use it.
    From12Hour(time_, afternoon_);
    afternoon_ = 0;
  } else {
    int pm = 0;
    To12Hour(time_, pm);
    afternoon_ = pm;
  }
}

void CDateTimeDialog::CheckValue(const CString& text, UINT rowId) {
  if (rowId != kFieldRow) return;
  WORD* field = static_cast<WORD*>(GetCurrentValuePtr());
  // The number is written through a WORD pointer, so a value of another size is not touched.
  if (!field || GetCurrentValueSize() != sizeof(WORD)) return;
  // The time before the edit, which FixDate gets beside the changed one.
  const SYSTEMTIME kept = time_;
  // A text that is no whole number is refused, not read as 0; the date's own rules then
  // bring a day or hour beyond its range back within it.
  int value = 0;
  // 65535 is the most a WORD holds, so the cast below loses nothing; 70000 or "abc" is reported
  // and the field keeps its value.
  if (!TryParseInt(value, text) || value < 0 || value > 0xFFFF) {
    CString name = GetCurText();
    name.Trim();
    ShowInvalidValue(name, text);
    return;
  }
  *field = static_cast<WORD>(value);
  FixDate(time_, kept, !TwelveHours());
}

// ---- Touch screen and keypad backlight

void TouchscreenDlg::FillRows() {
  AddItem(g_TextsGlobalDlg.EnableTouchscreen, YesNoText(globals_.enableTouchscreen), kTouchRow,
          &globals_.enableTouchscreen, &globals_.enableTouchscreen, sizeof globals_.enableTouchscreen);
}

void TouchscreenDlg::FillChoices(UINT rowId) {
  if (rowId == kTouchRow) AddYesNoChoices(*GetSubmenu());
}

void KeyboardDlg::FillRows() {
  AddItem(g_TextsGlobalDlg.KeyboardBacklight, OnOffText(globals_.keypadBacklight), kBacklightRow,
          &globals_.keypadBacklight, &globals_.keypadBacklight, sizeof globals_.keypadBacklight);
}

void KeyboardDlg::FillChoices(UINT rowId) {
  if (rowId == kBacklightRow) AddOnOffChoices(*GetSubmenu());
}

// ---- Shortcuts

void ShortcutsDlg::SetShortcuts(const std::vector<std::uint32_t>& shortcuts, int selected,
                                std::vector<ShortcutEntry> entries) {
  shortcuts_ = shortcuts;
  selected_ = selected;
  entries_ = std::move(entries);
}

CString ShortcutsDlg::CommandText(std::uint32_t command) {
  // Command 0 stands for an unassigned button and has no menu label to look up.
  if (command == 0) return g_TextsShortcutsDlg.NotUsed;
  return GetMenuItemLabelOneLine(static_cast<int>(command));
}

void ShortcutsDlg::FillRows() {
  for (std::size_t i = 0; i < shortcuts_.size(); ++i) {
    // Selected 2 shows the third button alone, labelled "3"; a negative value shows all of them.
    if (selected_ >= 0 && static_cast<std::size_t>(selected_) != i) continue;
    CString label;
    label.Format(L"%d", static_cast<int>(i) + 1);
    // A reference, because the row keeps the address of the element: shortcuts_ must not be
    // resized while the rows are in use.
    std::uint32_t& command = shortcuts_[i];
    AddItem(label, CommandText(command), kButtonRow, &command, &command, sizeof command);
  }
}

void ShortcutsDlg::FillChoices(UINT rowId) {
  if (rowId != kButtonRow) return;
  for (const ShortcutEntry& entry : entries_) {
    // Entries not offered cannot be chosen, but a button that already has such a command still
    // shows its text, as the rows do not consult entries_.
    if (entry.offered) AddValueChoice(*GetSubmenu(), CommandText(entry.command), entry.command);
  }
}
