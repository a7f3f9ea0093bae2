/*
 * Gives the service test pages their shared helpers: window creation, button setup, and the
 * reading of limits, counts and reference values from section TESTS. The readers replace a value
 * that is no finite number by the caller's default, so the pages can calculate with the result
 * directly. The two question boxes return true on OK alone, and a page uses that answer to go on
 * or to abandon a start.
 */
#include "modules/servicetests/TestScreen.h"

#include <algorithm>
#include <cmath>

#include "controls/Theme.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "core/fs/AppPaths.h"
#include "settings/IniValues.h"
#include "shell/ScreenModul.h"

bool TestScreen::CreatePageWindow(const RECT& rect) {
  return Create(nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS, rect, module_, kControlId) !=
         FALSE;
}

void TestScreen::DisablePageButtons() {
  ButtonPanel& panel = GetStandardPanel();
  for (int b = 0; b < kFunctionButtons; ++b) panel.SetButtonWithText(b, nullptr, CString(), 0, 0);
  for (int b : kNavigationButtons) panel.SetButtonEnabled(b, 0, 0);
}

void TestScreen::SetFunctionButton(int button, const CString& text, bool enabled, bool selected) {
  GetStandardPanel().SetButtonWithText(button, selected ? GetButtonPicture(ButtonPicture::kSelectedMirrored) : nullptr,
                                       text, enabled ? 1 : 0, 0);
}

COLORREF TestScreen::TextColour() {
  constexpr int kTileTextWord = 13;
  return GetTheme().Colour(kTileTextWord);
}

bool BoardDiagnosticsEnabled() {
  return ReadIniBool(L"INSTRUMENT", L"board diagnostics", false, AppPaths::Get().SettingsFile.c_str());
}

double ReadTestsSetting(const wchar_t* key, double defaultValue) {
  const double value = ReadIniDouble(L"TESTS", key, defaultValue, AppPaths::Get().SettingsFile.c_str());
  return std::isfinite(value) ? value : defaultValue;
}

// Rounds after clamping: with a maximum of 10000, 0.4 becomes 1, 8.5 becomes 9 and 20000 becomes
// 10000. The default passes through the same clamp.
int ReadTestsCount(const wchar_t* key, int defaultValue, int maximum) {
  // Clamped before the conversion: a double beyond the int range has no int value.
  return static_cast<int>(std::lround(std::clamp(ReadTestsSetting(key, defaultValue), 1.0, static_cast<double>(maximum))));
}

bool ConfirmMessage(const CString& text) {
  CMsgDlg box(text, CMsgDlg::kOk | CMsgDlg::kCancel, 0, CString());
  return MyDialog::DoModal(box) == CMsgDlg::kOk;
}

// The setting is stored before the question, so Cancel leaves the newly read value in place.
bool PromptCalibratorSetting(double& value, const CString& unit, const wchar_t* key) {
  value = ReadTestsSetting(key, value);
  CString text;
  text.Format(L"SET %g %s !!!", value, unit);
  return ConfirmMessage(text);
}
