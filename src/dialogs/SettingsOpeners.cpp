/*
 * Runs the settings lists modally on copies of the program's global options or shortcuts and,
 * after OK, brings the result back into the shared record and the store. GetInstrumentGlobals
 * gives a reference to that one record, so old values needed for a comparison are copied out
 * before the assignment overwrites them. The comparisons decide whether the colour scheme is
 * applied, the keypad told or the texts reloaded. The outcome returned tells the page what is left
 * to do; after a cancel its ok flag stays false.
 */
#include "dialogs/SettingsOpeners.h"

#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/keys/UsbManager.h"
#include "controls/layout/AppearanceSetup.h"
#include "dialogs/CAppearanceDlg.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "platform/ui/Wnd.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"

namespace {
// The colour scheme, its name and the button text colour as they were before a list ran.
struct LookBefore {
  // Copies the values instead of keeping the reference, since the record itself changes before the
  // comparison.
  explicit LookBefore(const InstrumentGlobals& g)
      : scheme(g.colorScheme), name(g.colorSchemeName), buttonText(g.buttonTextColor) {}
  bool SchemeDiffers(const InstrumentGlobals& g) const { return g.ColorSchemeDiffers(scheme, name); }
  std::int32_t scheme;
  CString name;
  COLORREF buttonText;
};

// The message is only queued, so the opener returns before the window handles it. Without a main
// window or its handle nothing is posted.
void PostToMainWindow(UINT message) {
  if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) main->PostMessage(message, 0, 0);
}

// After a cancel: a scheme that changed meanwhile (its file deleted while in effect) is
// applied and stored.
SettingsOutcome AfterCancel(SettingsStore& store, const LookBefore& before) {
  SettingsOutcome outcome;
  InstrumentGlobals& globals = GetInstrumentGlobals();
  // With an unchanged scheme nothing is stored and the outcome keeps its three false flags. After
  // a changed one only relayout is set, as the list was still cancelled.
  if (before.SchemeDiffers(globals)) {
    ApplyColorScheme();
    store.SaveGlobals();
    outcome.relayout = true;
  }
  return outcome;
}
}  // namespace

SettingsOutcome OpenGlobalSettings(SettingsStore& store, const std::wstring& languageFolder) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  // Must be taken before the list runs, because the scheme in effect can change while it is open,
  // even if the user then cancels.
  const LookBefore before(globals);
  CGlobalSettingsDialog dialog(languageFolder);
  dialog.SetGlobals(globals);
  if (!dialog.DoModal(false)) return AfterCancel(store, before);
  SettingsOutcome outcome;
  outcome.ok = true;
  // Last chance to read the old language and backlight: the next assignment replaces the whole
  // record.
  const CString language = globals.language;
  const bool backlight = globals.keypadBacklight;
  globals = dialog.GetGlobals();
  if (before.SchemeDiffers(globals)) ApplyColorScheme();
  // Compared after ApplyColorScheme, so a button text colour changed by the new scheme also
  // reloads the texts.
  outcome.reloadTexts = globals.language != language || globals.buttonTextColor != before.buttonText;
  store.SaveGlobals();
  if (globals.interfaceStyle >= 2) {
    PostToMainWindow(kGlobalSettingsChangedMessage);
    if (globals.keypadBacklight != backlight) GetUsbManager().SendKeyboardOption(globals.keypadBacklight);
  }
  outcome.relayout = true;
  return outcome;
}

SettingsOutcome OpenTouchscreen(SettingsStore& store) {
  TouchscreenDlg dialog;
  dialog.SetGlobals(GetInstrumentGlobals());
  SettingsOutcome outcome;
  if (!dialog.DoModal(false)) return outcome;
  outcome.ok = true;
  // OK stores the options and notifies the window without a comparison. The record is replaced
  // before the message is posted, so its handler finds the new options.
  GetInstrumentGlobals() = dialog.GetGlobals();
  store.SaveGlobals();
  PostToMainWindow(kGlobalSettingsChangedMessage);
  outcome.relayout = true;
  return outcome;
}

SettingsOutcome OpenKeyboard(SettingsStore& store) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  KeyboardDlg dialog;
  dialog.SetGlobals(globals);
  SettingsOutcome outcome;
  if (!dialog.DoModal(false)) return outcome;
  outcome.ok = true;
  // The old backlight state is kept because the assignment overwrites it; going from on to on
  // neither saves nor sends anything.
  const bool before = globals.keypadBacklight;
  globals = dialog.GetGlobals();
  if (globals.keypadBacklight != before) {
    store.SaveGlobals();
    GetUsbManager().SendKeyboardOption(globals.keypadBacklight);
  }
  return outcome;
}

SettingsOutcome OpenDateTime(SettingsStore& store) {
  CDateTimeDialog dialog;
  dialog.SetGlobals(GetInstrumentGlobals());
  SettingsOutcome outcome;
  if (!dialog.DoModal(false)) return outcome;
  outcome.ok = true;
  // Besides setting the clock this puts the date format into the globals, and does so first.
  // SaveGlobals therefore has to follow it, and stores the new format even when the clock was
  // refused.
  dialog.SetSystemTime(GetInstrumentGlobals());
  store.SaveGlobals();
  outcome.relayout = true;  // the clock strip shows the new date
  return outcome;
}

SettingsOutcome OpenShortcuts(SettingsStore& store, int selected, const std::vector<ShortcutEntry>& entries) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  ShortcutsDlg dialog;
  // The selection only limits the rows shown. The commands of all buttons go in and come back, so
  // those of the hidden buttons survive the assignment below.
  dialog.SetShortcuts(globals.shortcuts, selected, entries);
  SettingsOutcome outcome;
  if (!dialog.DoModal(false)) return outcome;
  outcome.ok = true;
  globals.shortcuts = dialog.GetShortcuts();
  store.SaveShortcuts();
  return outcome;
}

SettingsOutcome OpenLanguage(SettingsStore& store, const std::wstring& languageFolder) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  LanguageDlg dialog(languageFolder);
  dialog.SetGlobals(globals);
  SettingsOutcome outcome;
  if (!dialog.DoModal(false)) return outcome;
  outcome.ok = true;
  const CString before = globals.language;
  globals = dialog.GetGlobals();
  // Only another language is worth a save, a reload of the texts and a new layout.
  if (globals.language != before) {
    outcome.reloadTexts = true;
    store.SaveGlobals();
    outcome.relayout = true;
  }
  return outcome;
}

SettingsOutcome OpenAppearance(SettingsStore& store, const std::wstring& schemeFolder, bool* restartRequest) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  const LookBefore before(globals);
  CAppearanceDlg dialog(schemeFolder);
  dialog.SetGlobals(globals);
  if (!dialog.DoModal(false)) return AfterCancel(store, before);
  SettingsOutcome outcome;
  outcome.ok = true;
  const std::int32_t runningStyle = globals.interfaceStyle;
  const bool runningRight = globals.useRightButtons;
  std::int32_t style = runningStyle;
  bool right = runningRight;
  // The chosen style and key column come back through the two variables, apart from the record.
  // Running with style 1 and choosing 2, the record keeps 1 while style holds 2 for the store.
  globals = dialog.GetGlobals(style, right);
  // The style and the right-hand keys take effect at the next start: the record keeps the
  // ones the program runs with.
  globals.interfaceStyle = runningStyle;
  globals.useRightButtons = runningRight;
  if (before.SchemeDiffers(globals)) ApplyColorScheme();
  outcome.reloadTexts = globals.buttonTextColor != before.buttonText;
  store.SaveGlobals();
  if (style != runningStyle || right != runningRight) {
    store.SaveLayoutStyle(style, right);
    // Committed before the question, so the choice is handed to the store whether the user
    // restarts now or later.
    store.CommitSection();
    if (ShowYesNoMessage(CString(), g_TextsCommon.RestartNow) == CMsgDlg::kYes) {
      // The request is set before the close is posted, so it is in place when the main window
      // handles WM_CLOSE. The pointer may be null; the window is then closed without a request.
      if (restartRequest) *restartRequest = true;
      PostToMainWindow(WM_CLOSE);
    }
  }
  outcome.relayout = true;
  return outcome;
}
