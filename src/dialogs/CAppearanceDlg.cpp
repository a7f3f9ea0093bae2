/*
 * Two list dialogs edit private copies of the global options: one the look of the program, the
 * other its language. SetGlobals fills the copy and lists the names found in the folder, FillRows
 * shows the fields, FillChoices offers the values for an opened row, and OnChoice puts the picked
 * entry into the copy, which the caller fetches with GetGlobals. Colour schemes are files as well
 * as values, so their row has its own selecting, saving and deleting. Deleting a scheme also
 * changes the running options at once.
 */
#include "dialogs/CAppearanceDlg.h"

#include <cstring>

#include "controls/dialogs/MessageBoxes.h"
#include "controls/layout/AppearanceSetup.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "dialogs/FolderNames.h"
#include "dialogs/ParamChoices.h"
#include "platform/base/WinFile.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMessages.h"

namespace {
CString StyleText(std::int32_t style) {
  CString text;
  switch (style) {
    case 0: text.Format(L"%s (KT9 I)", g_TextsGlobalDlg.InterfaceStyleOld); break;
    case 1: text.Format(L"%s (KT9 II)", g_TextsGlobalDlg.InterfaceStyleOld); break;
    case 2: text.Format(L"%s (PX6)", g_TextsGlobalDlg.InterfaceStyleNew); break;
    default: text = L"???"; break;
  }
  return text;
}

CString SchemeText(std::int32_t scheme, const CString& name) {
  if (scheme == 0) return g_TextsGlobalDlg.ColorSchemeBlack;
  if (scheme == 1) return g_TextsGlobalDlg.ColorSchemeWhite;
  if (scheme == 2) return name;
  return L"???";
}

CString ButtonTextColourText(COLORREF colour) {
  if (colour == RGB(0, 0, 0)) return g_TextsGlobalDlg.ButtonTextColorBlack;
  if (colour == RGB(255, 255, 255)) return g_TextsGlobalDlg.ButtonTextColorWhite;
  return L"???";
}

// Reads the number behind the highlighted entry, or gives -1 when there is no entry or its buffer
// is shorter than four bytes. Callers look for 2, for kCreateScheme or for a value of at least 0,
// so -1 matches none of them. The copy through memcpy avoids relying on the alignment of the byte
// buffer.
std::int32_t ChoiceScheme(const ModalParamSubmenu* menu) {
  if (!menu || !menu->HasCurrent()) return -1;
  const BYTE* bytes = menu->GetCurrentEditBuffer();
  if (!bytes || menu->GetCurrentValueSize() < sizeof(std::int32_t)) return -1;
  std::int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
}  // namespace

CAppearanceDlg::CAppearanceDlg() : CAppearanceDlg(AppPaths::Get().ColorsDir) {}

CAppearanceDlg::CAppearanceDlg(std::wstring schemeFolder) : folder_(std::move(schemeFolder)) {}

void CAppearanceDlg::SetGlobals(const InstrumentGlobals& globals) {
  globals_ = globals;
  const InstrumentGlobals& running = GetInstrumentGlobals();
  runningStyle_ = running.interfaceStyle;
  // This overwrites any style set earlier, so a caller that wants another starting style has to
  // call SetStyle after SetGlobals.
  SetStyle(runningStyle_, running.useRightButtons);
  ListFolderNames(schemes_, folder_, false);
}

void CAppearanceDlg::SetStyle(std::int32_t style, bool rightButtons) {
  style_ = style;
  givenRightButtons_ = rightButtons;
  rightButtons_ = rightButtons ? 1 : 0;
}

const InstrumentGlobals& CAppearanceDlg::GetGlobals(std::int32_t& style, bool& rightButtons) const {
  style = style_;
  // With any style but 2 the flag goes back as it was given, even if its row was edited meanwhile.
  // Opened with true, switched off under style 2 and then moved to style 1, the dialog returns
  // true.
  rightButtons = style_ == 2 ? rightButtons_ != 0 : givenRightButtons_;
  return globals_;
}

void CAppearanceDlg::FillRows() {
  AddItem(g_TextsGlobalDlg.InterfaceStyle, StyleText(style_), kStyleRow, &style_, &style_, sizeof style_);
  // This row depends on the style being edited, the button text row below on the running one. In
  // instrument mode, picking style 2 while style 1 runs therefore allows both.
  if (globals_.IsInstrumentMode() && style_ == 2) {
    AddItem(g_TextsGlobalDlg.UseRightButtons, YesNoText(rightButtons_ != 0), kRightButtonsRow, &rightButtons_,
            &rightButtons_, sizeof rightButtons_);
  }
  AddItem(g_TextsGlobalDlg.ColorScheme, SchemeText(globals_.colorScheme, globals_.colorSchemeName), kSchemeRow,
          &globals_.colorScheme, &globals_.colorScheme, sizeof globals_.colorScheme);
  if (runningStyle_ < 2) {
    AddItem(g_TextsGlobalDlg.ButtonTextColor, ButtonTextColourText(globals_.buttonTextColor), kButtonTextRow,
            &globals_.buttonTextColor, &globals_.buttonTextColor, sizeof globals_.buttonTextColor);
  }
}

void CAppearanceDlg::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kStyleRow:
      for (std::int32_t style : {0, 1, 2}) AddValueChoice(menu, StyleText(style), style);
      break;
    case kRightButtonsRow:
      AddYesNoChoices(menu);
      break;
    case kSchemeRow:
      AddValueChoice(menu, g_TextsGlobalDlg.ColorSchemeBlack, std::int32_t{0});
      AddValueChoice(menu, g_TextsGlobalDlg.ColorSchemeWhite, std::int32_t{1});
      // All named schemes share the value 2 and only the label tells them apart, which is why
      // selecting and storing them goes by text.
      for (const CString& name : schemes_) AddValueChoice(menu, name, std::int32_t{2});
      if (runningStyle_ < 2) AddValueChoice(menu, g_TextsGlobalDlg.ColorSchemeCreate, kCreateScheme);
      break;
    case kButtonTextRow:
      AddValueChoice(menu, g_TextsGlobalDlg.ButtonTextColorBlack, COLORREF{RGB(0, 0, 0)});
      AddValueChoice(menu, g_TextsGlobalDlg.ButtonTextColorWhite, COLORREF{RGB(255, 255, 255)});
      break;
    default:
      break;
  }
}

void CAppearanceDlg::SelectCurrentChoice(UINT rowId) {
  ModalParamSubmenu* menu = GetSubmenu();
  if (rowId != kSchemeRow || globals_.colorScheme != 2 || !menu) {
    ModalParamDlg::SelectCurrentChoice(rowId);
    return;
  }
  // Cells 0 and 1 are black and white, so the search for a name starts behind them. If the name is
  // no longer listed, black is highlighted, but the record keeps its scheme until something is
  // chosen.
  for (UINT i = 2; i < menu->GetCellCount(); ++i) {
    if (menu->GetRow(i)->label == globals_.colorSchemeName) {
      menu->SelectCell(i, true);
      return;
    }
  }
  menu->SelectCell(0, true);
}

void CAppearanceDlg::OnChoice() {
  // The scheme row must not take its value directly: 3 is a command rather than a scheme, and 2 is
  // incomplete without the name.
  if (GetCurItemId() != kSchemeRow) {
    TakeChoiceValue();
    return;
  }
  const ModalParamSubmenu* menu = GetSubmenu();
  const std::int32_t value = ChoiceScheme(menu);
  if (value == kCreateScheme) {
    CreateSchemeCopy();
  } else if (value >= 0) {
    globals_.colorScheme = value;
    // The menu cannot be null here, since ChoiceScheme gives -1 without one. Black and white clear
    // the name, so a name is stored only together with the value 2.
    globals_.colorSchemeName = value == 2 ? menu->GetCurText() : CString();
  }
}

void CAppearanceDlg::CreateSchemeCopy() {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return;
  // The file is named after the scheme the program is running with, not after the one being edited
  // in the copy.
  const InstrumentGlobals& inEffect = GetInstrumentGlobals();
  const CString name = SchemeText(inEffect.colorScheme, inEffect.colorSchemeName);
  const std::wstring path = root + L"/" + name.GetString() + L".col.cpy";
  if (!SaveColorScheme(path)) utils::ShowFileFailure(g_TextsMessages.NotSaved, path, ::GetLastError());
}

CString CAppearanceDlg::HighlightedScheme() const {
  const ModalParamSubmenu* menu = GetSubmenu();
  if (GetOpenRow() < 0 || GetItemId(static_cast<UINT>(GetOpenRow())) != kSchemeRow) return CString();
  return ChoiceScheme(menu) == 2 ? menu->GetCurText() : CString();
}

void CAppearanceDlg::Hook114() {
  if (!IsChoosing()) return;
  ShowDeleteKey(HighlightedScheme().IsEmpty() ? 0 : 1);
}

void CAppearanceDlg::Hook116() {
  const CString name = HighlightedScheme();
  if (name.IsEmpty() || !AskConfirm(name)) return;
  const std::wstring path = folder_ + L"/" + name.GetString() + L".col";
  // A scheme whose file stays stays in use and in the list.
  if (!DeleteFileW(path.c_str())) return utils::ShowFileFailure(g_TextsMessages.NotDeleted, path, ::GetLastError());
  // Reached only after the file is gone; a failed deletion returns before either record is
  // touched. Case is ignored as in Windows file names, so deleting "Night" also resets a record
  // that holds "night".
  if (globals_.colorScheme == 2 && globals_.colorSchemeName.CompareNoCase(name) == 0) {
    globals_.colorScheme = 0;
    globals_.colorSchemeName.Empty();
  }
  // The scheme in effect goes at once: its file is about to disappear.
  InstrumentGlobals& inEffect = GetInstrumentGlobals();
  if (inEffect.colorScheme == 2 && inEffect.colorSchemeName.CompareNoCase(name) == 0) {
    inEffect.colorScheme = 0;
    inEffect.colorSchemeName.Empty();
  }
  // The names are read again before the rebuild, because FillChoices offers whatever schemes_
  // holds.
  ListFolderNames(schemes_, folder_, false);
  Rebuild();
}

// ---- Language

LanguageDlg::LanguageDlg() : LanguageDlg(AppPaths::Get().LangDir) {}

LanguageDlg::LanguageDlg(std::wstring languageFolder) : folder_(std::move(languageFolder)) {}

void LanguageDlg::SetGlobals(const InstrumentGlobals& globals) {
  globals_ = globals;
  ListFolderNames(languages_, folder_, true);
  languageIndex_ = FindName(languages_, globals_.language);
}

void LanguageDlg::FillRows() {
  AddItem(g_TextsGlobalDlg.Language, globals_.language, kLanguageRow, &languageIndex_, &languageIndex_,
          sizeof languageIndex_);
}

void LanguageDlg::FillChoices(UINT rowId) {
  if (rowId != kLanguageRow) return;
  // The value of a choice is its position in languages_, so the list must stay unchanged between
  // filling the menu and OnChoice.
  for (std::size_t i = 0; i < languages_.size(); ++i) {
    AddValueChoice(*GetSubmenu(), languages_[i], static_cast<std::int32_t>(i));
  }
}

void LanguageDlg::OnChoice() {
  TakeChoiceValue();
  // An index outside the list, such as the initial -1, leaves the language name as it was.
  if (languageIndex_ >= 0 && static_cast<std::size_t>(languageIndex_) < languages_.size()) {
    globals_.language = languages_[static_cast<std::size_t>(languageIndex_)];
  }
}
