#pragma once
// What the settings and sensor menus do around the settings lists: run the list on a copy,
// take the result back into the program's records, store what changed and say what the
// page still has to do (texts reloaded, graphs laid out again). The page framework calls
// these from its settings menu; tests call them directly.

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/SmallSettingsDialogs.h"

class SettingsStore;

// What the page does after a list closed.
struct SettingsOutcome {
  bool ok = false;           // closed with Save
  bool reloadTexts = false;  // the texts and the whole window are redrawn
  bool relayout = false;     // the page lays out its graphs again
};

// The main window learns that global settings changed (new interface style only).
inline constexpr UINT kGlobalSettingsChangedMessage = 0x8021;

SettingsOutcome OpenGlobalSettings(SettingsStore& store, const std::wstring& languageFolder);
SettingsOutcome OpenTouchscreen(SettingsStore& store);
// The keypad is told and the options saved only when the backlight changed.
SettingsOutcome OpenKeyboard(SettingsStore& store);
SettingsOutcome OpenDateTime(SettingsStore& store);
// selected: the button whose row alone is shown (negative: all buttons).
SettingsOutcome OpenShortcuts(SettingsStore& store, int selected, const std::vector<ShortcutEntry>& entries);
SettingsOutcome OpenLanguage(SettingsStore& store, const std::wstring& languageFolder);
// A changed style or right-hand key column is stored for the next start and the user asked
// to restart now: Yes sets the restart request and closes the main window.
SettingsOutcome OpenAppearance(SettingsStore& store, const std::wstring& schemeFolder, bool* restartRequest);
