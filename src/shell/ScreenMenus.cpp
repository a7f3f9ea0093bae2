// The page menus, the settings commands, the shortcuts, the exit commands and the language.

#include <algorithm>
#include <optional>
#include <typeinfo>

#include "analysis/McaParams.h"
#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "controls/Theme.h"
#include "controls/dialogs/AboutDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialogBrightness.h"
#include "controls/dialogs/SystemPowerManagement.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/html/HtmlDlg.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/MainMenuDialog.h"
#include "controls/lists/MyListBox.h"
#include "controls/widgets/ClockBar.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/log/Logger.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "files/MeasPlaceSetup.h"
#include "platform/base/FileFind.h"
#include "platform/ui/Messages.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/RunupGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/SpecSettings.h"
#include "settings/TextCatalogue.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/Screen.h"
#include "texts/MeasNames.h"

namespace {

// Offers the page menus and settings commands and runs the one chosen. The main menu dialog and
// the shortcuts meet in OnSettingsMenu, which checks the command, takes the menu down and passes
// the number to RunSettingsCommand. Option dialogs edit a copy that replaces the shared settings
// only on OK; redrawing, saving and telling the page follow from there. ReloadTexts brings the
// labels in line with the language in the globals, which LoadLanguageTexts may itself change when
// the file is missing. An exit or restart sets its flag first and then posts WM_CLOSE to the main
// window.
constexpr int kCommandIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                               30, 17, 18, 19, 28, 20, 21, 22, 23, 27, 24, 25, 26, 29};

bool InstrumentMode() { return GetInstrumentGlobals().IsInstrumentMode(); }
// 2 is the dividing value: below it the settings menu is a popup list, from 2 on it is the
// MainMenuDialog.
int Style() { return GetInstrumentGlobals().interfaceStyle; }

void NotAvailable(int id) { MainLog.WriteLog(Logger::kDefaultLevel, L"settings command %d not available", id); }

// Posted, not sent: a message loop takes it up later, so the calling code finishes its own steps
// first. Without a main window the message is dropped.
void PostToMain(UINT message) {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(message, 0, 0);
}

// What commands 1 and 6 compare after their dialog.
struct GlobalsMark {
  std::int32_t scheme;
  CString schemeName;
  COLORREF buttonText;
  CString language;
  bool keypad;
  // The values are copied because the globals are later overwritten in place; a reference would
  // compare the new values with themselves.
  explicit GlobalsMark(const InstrumentGlobals& g)
      : scheme(g.colorScheme), schemeName(g.colorSchemeName), buttonText(g.buttonTextColor), language(g.language),
        keypad(g.keypadBacklight) {}
  bool SchemeDiffers(const InstrumentGlobals& g) const {
    return g.colorScheme != scheme || g.colorSchemeName != schemeName;
  }
};

// The language file of a language option; empty for an option that is not a plain name.
std::wstring LanguageFile(const CString& language) {
  // Only builds the path: ENG gives ENG.txt in LangDir. Whether the file exists is for the caller
  // to test.
  const std::wstring name(language.GetString());
  if (!IsValidBaseName(name)) return std::wstring();
  return JoinPath(AppPaths::Get().LangDir, name + L".txt");
}

// The help page of the current language, else the English one, in the help folder of the
// style (the pages are shipped in the languages' sub-folders); empty when neither exists.
std::wstring CurrentHelpPage() {
  const CString& language = GetInstrumentGlobals().language;
  // LanguageFile serves here just to test the name: a language that is no plain name is passed on
  // as an empty string.
  const std::wstring path = HelpPagePath(AppPaths::Get().GetHelpPath(Style()),
                                         LanguageFile(language).empty() ? std::wstring() : std::wstring(language.GetString()));
  return IsFile(path) ? path : std::wstring();
}

bool HelpFileExists() { return !CurrentHelpPage().empty(); }

}  // namespace

// ---- Menus ----

bool Screen::OpenMenuOfKind(int kind) {
  // Kind 1 is the first bottom button, so kind must lie between 1 and the number of bottom
  // buttons.
  const RECT& button = SoftKeyButtons.bottom[static_cast<std::size_t>(kind - 1)];
  int left = button.left;
  int right = button.right;
  if (kind == kSettingsMenu) {
    left = SoftKeyButtons.bottom[4].right;
    right = SoftKeyButtons.bottom[3].right;
  }
  OpenPopupMenu(left, right, kind, kind + 5);
  // The rows must be in before the scroll state and the first enabled row are worked out from
  // them. Without a list, the views are still refreshed and the result is still true.
  if (menuList_ != nullptr) {
    FillMenu(kind);
    menuList_->UpdateScroll(false);
    menuList_->SelectFirstEnabled();
  }
  RefreshViews();
  return true;
}

void Screen::FillMenu(int kind) {
  switch (kind) {
    case kModuleMenu: FillModuleMenu(menuList_); break;
    case kSensorMenu: FillSensorMenu(menuList_); break;
    case kToolsMenu: FillToolsMenu(menuList_); break;
    default: FillSettingsMenu(menuList_); break;
  }
}

bool Screen::OpenModuleMenu() { return OpenMenuOfKind(kModuleMenu); }
bool Screen::OpenSensorMenu() { return OpenMenuOfKind(kSensorMenu); }
bool Screen::OpenToolsMenu() { return OpenMenuOfKind(kToolsMenu); }

bool Screen::OpenMainMenu() {
  // From style 2 on, the dialog gets the full command list with its flags, disabled commands
  // included. Result 1 means a row was chosen; OnSettingsMenu then tests that command again.
  if (Style() < 2) return OpenMenuOfKind(kSettingsMenu);
  std::vector<SettingsItem> items;
  GetSettingsItems(items);
  std::vector<MainMenuEntry> entries;
  for (const SettingsItem& item : items) {
    entries.push_back({static_cast<UINT>(item.id), static_cast<BYTE>(item.allowed), static_cast<BYTE>(item.enabled)});
  }
  MainMenuDialog dialog(&entries);
  int result = 0;
  {
    // The caption lives only in this block, so it is gone before the chosen command puts up its
    // own.
    StatusBarCaption caption(g_TextsMenuGlobals.MENU);
    result = dialog.DoModal();
  }
  if (result == 1) {
    CString empty;
    OnSettingsMenu(0, static_cast<int>(dialog.GetBox().GetCurItemId()), empty);
  } else if (GetSafeHwnd() != nullptr) {
    // The menu gave the focus to the main window: the page's window that had it takes it back,
    // so that the next key acts on what is drawn as focused.
    RefreshViews();
  }
  return true;
}

void Screen::FillSettingsMenu(MyListBox* menu) {
  if (menu == nullptr) return;
  // The popup has its own row order, independent of kCommandIds, and leaves out conditional
  // commands that do not apply. Command 11 differs: its row is added even when not allowed, with
  // that state passed along.
  auto add = [&](int id) { menu->AddCommandItem(GetMenuItemLabelOneLine(id), static_cast<UINT>(id)); };
  if (HasMeasSettings()) add(12);
  add(1);
  add(6);
  add(13);
  if (HasSpecSettings()) add(14);
  add(9);
  if (IsSettingsItemEnabled(15)) menu->AddCommandItem(L"Speed Check", 15);
  if (HasGraphSettings()) {
    add(8);
    add(7);
  }
  add(24);
  if (HelpFileExists()) add(22);
  add(23);
  if (GetPowerManagement().IsAvailable()) add(5);
  CString source;
  source.Format(L"%s = %s", g_TextsSignalSource.SignalSource, GetInstrument().GetSourceName());
  menu->AddCommandItem(source, 11, IsItem11Allowed());
}

void Screen::GetSettingsItems(std::vector<SettingsItem>& items) {
  // The order of kCommandIds is the order in which the main menu and the shortcut dialog receive
  // the commands: 30 follows 16, 28 follows 19 and 27 follows 23. Items are appended, so the
  // vector should come in empty.
  for (int id : kCommandIds) {
    items.push_back({id, IsSettingsItemEnabled(static_cast<unsigned>(id)), id == 11 ? IsItem11Allowed() : true});
  }
}

// Menus, shortcuts and OnSettingsMenu all ask here whether a command can run. A number without a
// case counts as enabled, so a new command that depends on the page or device needs a case.
// Permission for command 11 is asked separately, through IsItem11Allowed.
bool Screen::IsSettingsItemEnabled(unsigned id) {
  const InstrumentGlobals& g = GetInstrumentGlobals();
  switch (id) {
    case 2:
    case 3: return InstrumentMode();
    case 5: return GetPowerManagement().IsAvailable();
    case 7:
    case 8: return HasGraphSettings();
    case 12: return HasMeasSettings();
    case 14: return HasSpecSettings();
    case 15: return g.enableSpeedCheck || GetSpeedCheckParams().use;
    case 17:
    case 18:
    case 19:
    case 25: return false;
    case 20: return RemoteScriptPresent;
    case 21: return IsLauncher();
    case 22: return HelpFileExists();
    // Style 1 gives false in any case. Style 2 on an instrument without the touchscreen option
    // also gives false; style 2 outside instrument mode gives true.
    case 28: return Style() >= 2 && (g.enableTouchscreen || !InstrumentMode());
    case 29: return LogOffAllowed && InstrumentMode();
    default: return true;
  }
}

// ---- Settings commands ----

void Screen::OnSettingsMenu(int /*row*/, int id, CString& /*text*/) {
  // A shortcut can hold a command that this page does not allow; it ends here, before an open menu
  // is touched.
  if (id == 11 && !IsItem11Allowed()) return;
  if (!IsSettingsItemEnabled(static_cast<unsigned>(id))) return;
  headerText_.Empty();
  // The menu goes before the command starts, because commands such as 11 and 16 open a list of
  // their own and command 23 takes a picture of the screen.
  DestroyMenuList();
  RefreshViews();
  StatusBarCaption caption(GetMenuItemLabelOneLine(id));
  RunSettingsCommand(id);
  // The command's dialog gave the focus to the main window when it closed: the page, or the
  // list the command opened, takes it back so that the next key reaches it.
  if (GetSafeHwnd() != nullptr) RefreshViews();
}

// Serves command 6 (appearance) and command 1. After OK the globals are replaced, and the parts
// that depend on them are updated by comparison with the mark taken before the dialog. Style and
// button side can change only in the appearance dialog.
void Screen::EditGlobals(bool appearance) {
  SettingsDialogs& dialogs = GetSettingsDialogs();
  const int id = appearance ? 6 : 1;
  if (appearance ? !dialogs.appearance : !dialogs.globalSettings) return NotAvailable(id);
  InstrumentGlobals& g = GetInstrumentGlobals();
  const GlobalsMark mark(g);
  const int style = g.interfaceStyle;
  const bool right = g.useRightButtons;
  InstrumentGlobals copy = g;
  SettingsStore& store = GetSettingsStore();
  // The dialog offers what the next start takes: a style answered "No" at the restart
  // question waits in the file and can be taken back.
  std::int32_t storedStyle = style;
  bool storedRight = right;
  store.LoadLayoutStyle(storedStyle, storedRight);
  int newStyle = storedStyle;
  bool newRight = storedRight;
  const bool ok = appearance ? dialogs.appearance(copy, newStyle, newRight) : dialogs.globalSettings(copy);
  if (!ok) {
    // A cancel drops the copy, yet the globals themselves may hold another scheme than before the
    // dialog. That scheme is applied and saved, not rolled back.
    if (mark.SchemeDiffers(g)) {
      ApplyColorScheme();
      store.SaveGlobals();
      OnSettingsChanged();
    }
    return;
  }
  g = copy;
  // Where the data volume is looked up follows the option at once.
  SetTryExternalFlash(g.tryExternalFlash);
  if (mark.SchemeDiffers(g)) ApplyColorScheme();
  // Comes before SaveGlobals because a missing language file makes LoadLanguageTexts put another
  // language into the globals, and the saved language must be the loaded one.
  if (g.buttonTextColor != mark.buttonText || (!appearance && g.language != mark.language)) ReloadTexts();
  // With style 1 running and 2 in the file, the dialog starts at 2. Left at 2, it differs from the
  // running style, so it is saved and the restart question comes again. Set back to 1, it differs
  // only from the file, so it is saved without a question.
  const bool differsFromRunning = newStyle != style || newRight != right;
  // A style kept for the next start goes with the globals' save, at once and in the same
  // write, so that a file that cannot be written is told once.
  if (appearance && (differsFromRunning || newStyle != storedStyle || newRight != storedRight))
    store.SaveLayoutStyle(newStyle, newRight);
  store.SaveGlobals();
  if (appearance) {
    if (differsFromRunning && ShowYesNoMessage(CString(), g_TextsCommon.RestartNow) == 8) {
      // The flag is set before the close is posted, so the shutdown finds it. OnSettingsChanged
      // below still runs first.
      RestartRequested = true;
      PostToMain(WM_CLOSE);
    }
    OnSettingsChanged();
    return;
  }
  GetClockBar().UpdateTime();
  if (Style() >= 2) PostToMain(kGlobalsChangedMessage);
  if (g.keypadBacklight != mark.keypad) GetUsbManager().SendKeyboardOption(g.keypadBacklight);
  OnSettingsChanged();
}

void Screen::RunHelp() {
  const std::wstring folder = AppPaths::Get().GetHelpPath(Style());
  std::wstring path = CurrentHelpPage();
  // If the current page is missing, the sub-folders are sorted by name and just the last is tried.
  // With CZE and ENG that is ENG; if it has no help.htm, CZE is not looked at and the method logs
  // and returns.
  if (path.empty()) {
    std::vector<WIN32_FIND_DATAW> listing;
    ListFolder(listing, folder, L"*");
    std::vector<std::wstring> folders;
    for (const WIN32_FIND_DATAW& entry : listing) {
      const std::wstring name = entry.cFileName;
      if (IsDirAttribute(entry) && name != L"." && name != L"..") folders.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    path.clear();
    if (!folders.empty() && IsFile(JoinPath3(folder, folders.back(), L"help.htm"))) {
      path = JoinPath3(folder, folders.back(), L"help.htm");
    }
  }
  if (path.empty()) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"help: no help page in %s", folder);
    return;
  }
  HtmlDlg help;
  help.SetAddress(CString(path.c_str()));
  help.DoModal();
}

void Screen::RunSettingsCommand(int id) {
  SettingsDialogs& dialogs = GetSettingsDialogs();
  SettingsStore& store = GetSettingsStore();
  InstrumentGlobals& g = GetInstrumentGlobals();
  // Commands 2 to 4: a dialog on a copy of the global options.
  auto editCopy = [&](const std::function<bool(InstrumentGlobals&)>& dialog, int command) -> bool {
    // False stands for a dialog that is not set as well as for one not confirmed. The globals
    // change only on true, so callers put their saving and updates behind it. Command 9 uses this
    // too.
    if (!dialog) {
      NotAvailable(command);
      return false;
    }
    InstrumentGlobals copy = g;
    if (!dialog(copy)) return false;
    g = copy;
    return true;
  };
  switch (id) {
    case 1: EditGlobals(false); break;
    case 2:
      if (editCopy(dialogs.touchscreen, 2)) {
        store.SaveGlobals();
        PostToMain(kGlobalsChangedMessage);
        OnSettingsChanged();
      }
      break;
    case 3: {
      // Read before editCopy replaces g. The condition runs the dialog first and compares
      // afterwards, so saving and sending happen only if this option changed.
      const bool keypad = g.keypadBacklight;
      if (editCopy(dialogs.keyboard, 3) && g.keypadBacklight != keypad) {
        store.SaveGlobals();
        GetUsbManager().SendKeyboardOption(g.keypadBacklight);
      }
      break;
    }
    case 4: {
      const CString language = g.language;
      if (editCopy(dialogs.language, 4) && g.language != language) {
        ReloadTexts();
        store.SaveGlobals();
        OnSettingsChanged();
      }
      break;
    }
    case 5: {
      MyDialogBrightness brightness;
      brightness.DoModal();
      break;
    }
    case 6: EditGlobals(true); break;
    case 7: OpenProfileList(); break;
    case 8: {
      const std::wstring folder = AppPaths::Get().TemplatesDir;
      if (!EnsureDir(folder)) {
        ShowMessage(g_TextsMessages.Error, L"Could not create KT9Template directory");
        break;
      }
      ShowNotices(CString(JoinPath(folder, L"user_notices.txt").c_str()), g_TextsMenuGlobals.UserNotices);
      break;
    }
    case 9:
      if (editCopy(dialogs.dateTime, 9)) {
        GetClockBar().UpdateTime();
        store.SaveGlobals();
      }
      break;
    case 10: OpenShortcuts(-1); break;
    case 11: OpenSourceList(); break;
    case 12: {
      if (!dialogs.measSettings) return NotAvailable(12);
      Instrument& instrument = GetInstrument();
      // Board 0 supplies the starting values, and on OK the edited block overwrites that of each
      // board that has one, earlier differences included. If the second of three boards returns
      // null, boards 0 and 2 are written. Without a block on board 0 no dialog opens.
      MeasPlaceOptions* first = instrument.GetBoardMeasBlock(0);
      if (first == nullptr) break;
      MeasPlaceOptions block = *first;
      if (!dialogs.measSettings(block)) break;
      for (std::size_t i = 0; i < instrument.boards.size(); ++i) {
        if (MeasPlaceOptions* target = instrument.GetBoardMeasBlock(static_cast<int>(i))) *target = block;
      }
      SaveMeasSettings(store);
      break;
    }
    case 13: {
      if (!dialogs.runup) return NotAvailable(13);
      // Commands 13, 14 and 15 share a pattern: edit a copy, put it in place on OK, save it. They
      // differ in telling the page: 13 calls OnSettingsChanged, 14 OnSpecSettingsChanged, 15
      // neither.
      RunupGlobals copy = GetRunupGlobals();
      if (!dialogs.runup(copy)) break;
      GetRunupGlobals() = copy;
      store.SaveRunupGlobals();
      OnSettingsChanged();
      break;
    }
    case 14: {
      if (!dialogs.spectrum) return NotAvailable(14);
      SpecSettings copy = GetSpecSettings();
      if (!dialogs.spectrum(copy)) break;
      GetSpecSettings() = copy;
      store.SaveSpecSettings();
      OnSpecSettingsChanged();
      break;
    }
    case 15: {
      if (!dialogs.speedCheck) return NotAvailable(15);
      McaParams copy = GetSpeedCheckParams();
      if (!dialogs.speedCheck(copy)) break;
      GetSpeedCheckParams() = copy;
      store.SaveSpeedCheck();
      break;
    }
    case 16:
      OpenSensorMenu();
      // Set last, because OnSettingsMenu emptied the header before starting this command.
      headerText_ = GetMenuItemLabelOneLine(16);
      break;
    case 20: RunRemoteScript(); break;
    case 21:
      if (!CheckBattery(false)) OpenFileList();
      break;
    case 22: RunHelp(); break;
    case 23:
      // Out of the picture, the command's own caption with it.
      statusBarNew_.ShowWindow(SW_HIDE);
      // UpdateWindow paints at once instead of waiting for the message loop, so the place of the
      // hidden bar is redrawn before the picture is taken.
      UpdateWindow();
      SaveScreenshot();
      break;
    case 24: {
      AboutDlg about;
      about.DoModal();
      break;
    }
    case 25: {
      CTextEditDlg edit(L"Enter hw cfg number", CString(), 8, CString(), true);
      if (edit.DoModal() != 1) break;
      int number = 0;
      if (!TakeTypedInt(CString(L"hw cfg number"), edit.GetText(), kHwCfgNumberLimits, number)) break;
      if (number != 0) GetUsbManager().Register(2, number);
      break;
    }
    case 26:
      MainLog.WriteLog(Logger::kDefaultLevel, L"power off item selected");
      UserExit(false);
      break;
    case 27:
      if (!dialogs.copyDataFolders) return NotAvailable(27);
      dialogs.copyDataFolders();
      break;
    case 28:
      if (!dialogs.calculator) return NotAvailable(28);
      dialogs.calculator();
      break;
    case 29:
      MainLog.WriteLog(Logger::kDefaultLevel, L"log off item selected");
      UserExit(true);
      break;
    case 30: {
      if (!dialogs.makeStethoscopePage) return NotAvailable(30);
      // Chosen from its own settings menu, the stethoscope is the one already open, whether
      // this menu's command or its launcher tile opened it.
      static bool stethoscopeOpen = false;
      if (stethoscopeOpen) break;
      std::unique_ptr<Screen> page(dialogs.makeStethoscopePage());
      // The flag is shared by all pages but is set only here; the type test catches a stethoscope
      // page that was opened some other way. The new page belongs to this block and is deleted
      // after its modal loop ends.
      if (!page || typeid(*page) == typeid(*this)) break;
      stethoscopeOpen = true;
      page->DoModal();
      stethoscopeOpen = false;
      break;
    }
    default: break;
  }
}

void Screen::UserExit(bool logOff) {
  // In instrument mode only the answer 8 goes on; another answer changes nothing. Outside it there
  // is no question. LogOffRequested is written for both kinds of exit, so no earlier value stays
  // behind.
  if (InstrumentMode()) {
    const CString& question = logOff ? g_TextsMessages.LogOffQuestion : g_TextsMessages.PowerOffQuestion;
    if (ShowYesNoMessage(CString(), question) != 8) return;
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"User Exit (logoff = %d)", logOff ? 1 : 0);
  LogOffRequested = logOff;
  PostToMain(WM_CLOSE);
}

// ---- Shortcuts ----

void Screen::OnShortcut(int i) {
  const std::vector<std::uint32_t>& table = GetInstrumentGlobals().shortcuts;
  if (i < 0 || i >= static_cast<int>(table.size())) return;
  // The number is copied out before the command runs, since command 10 can replace the table
  // meanwhile. An empty slot, 0, opens the shortcut dialog for that slot.
  const int id = static_cast<int>(table[static_cast<std::size_t>(i)]);
  if (id > 0) {
    CString empty;
    OnSettingsMenu(0, id, empty);
    return;
  }
  StatusBarCaption caption(g_TextsMenuGlobals.Shortcuts);
  OpenShortcuts(i);
}

// The index is the slot to assign; -1, passed by command 10, names none. A cancel leaves the
// stored table as it was.
void Screen::OpenShortcuts(int index) {
  SettingsDialogs& dialogs = GetSettingsDialogs();
  if (!dialogs.shortcuts) return NotAvailable(10);
  std::vector<std::uint32_t> table = GetInstrumentGlobals().shortcuts;
  std::vector<SettingsItem> items;
  GetSettingsItems(items);
  if (!dialogs.shortcuts(table, items, index)) return;
  GetInstrumentGlobals().shortcuts = table;
  GetSettingsStore().SaveShortcuts();
}

CString GetShortcutLabel(int i) {
  const std::vector<std::uint32_t>& table = GetInstrumentGlobals().shortcuts;
  if (i < 0 || i >= static_cast<int>(table.size()) || table[static_cast<std::size_t>(i)] == 0) return L".";
  return GetMenuItemLabel(static_cast<int>(table[static_cast<std::size_t>(i)]));
}

// Asks the same two questions as OnSettingsMenu, so true means the key's command would be let
// through on this page. An empty slot is unusable here, although OnShortcut answers it with the
// shortcut dialog.
bool IsShortcutUsable(Screen& page, int i) {
  const std::vector<std::uint32_t>& table = GetInstrumentGlobals().shortcuts;
  if (i < 0 || i >= static_cast<int>(table.size())) return false;
  const std::uint32_t id = table[static_cast<std::size_t>(i)];
  if (id == 0) return false;
  if (id == 11 && !page.IsItem11Allowed()) return false;
  return page.IsSettingsItemEnabled(id);
}

// ---- Language ----

void Screen::ChooseLanguage() {
  InstrumentGlobals& g = GetInstrumentGlobals();
  // ENG goes to CZE; any other language goes to ENG. The file is looked for before the globals
  // change, so a missing one leaves language and texts alone.
  const CString next = g.language == L"ENG" ? CString(L"CZE") : CString(L"ENG");
  const std::wstring file = LanguageFile(next);
  if (file.empty() || !IsFile(file)) return;
  g.language = next;
  ReloadTexts();
  OnSettingsChanged();
  GetSettingsStore().SaveGlobals();
}

void Screen::ReloadTexts() {
  // The texts come first because the keys and labels are set up again after them. Invalidate then
  // has the main window redrawn at its next paint.
  LoadLanguageTexts(true);
  if (SoftKeyMode) GetSoftKeyBar().ClearKeys();
  UpdateSoftKeys();
  GetStandardPanel().ApplyFonts();
  SetButtonLabelsFont(&GetTheme().SmallFont());
  if (CWnd* main = AfxGetMainWnd()) main->Invalidate();
}

// With search false only the language in the globals is tried, and a failure changes nothing. With
// search true the files in LangDir are then tried, each by a call with search false, so the
// recursion is one level deep.
bool LoadLanguageTexts(bool search) {
  InstrumentGlobals& g = GetInstrumentGlobals();
  const AppPaths& paths = AppPaths::Get();
  const std::wstring file = LanguageFile(g.language);
  if (!file.empty() && IsFile(file)) {
    CString brandFile;
    const CString brand = Instrument::GetBrandText();
    if (!brand.IsEmpty()) {
      // For ENG and brand X this is ENG_X.txt in folder X under LangBrandDir. If it is missing,
      // the language still loads, with an empty brand path.
      const std::wstring name = std::wstring(g.language.GetString()) + L"_" + brand.GetString() + L".txt";
      const std::wstring candidate = JoinPath3(paths.LangBrandDir, brand.GetString(), name);
      if (IsFile(candidate)) brandFile = candidate.c_str();
    }
    g_TextCatalogue.LoadLanguage(CString(file.c_str()), brandFile);
    return true;
  }
  if (!search) return false;
  std::vector<WIN32_FIND_DATAW> listing;
  CString mask;
  mask.Format(L"*%s", L".txt");
  ListFolder(listing, paths.LangDir, mask.GetString());
  // Sorting keeps the choice independent of the listing order: with DEU set but missing, and
  // CZE.txt and ENG.txt present, CZE is taken.
  std::sort(listing.begin(), listing.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    return std::wcscmp(a.cFileName, b.cFileName) < 0;
  });
  const CString previous = g.language;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (IsDirAttribute(entry)) continue;
    CString name(entry.cFileName);
    // ENG_X.txt is cut to ENG_X and then to ENG, so the call below looks for ENG.txt and fails if
    // only the longer name exists.
    CutAtFirstDot(name);
    CutAtFirstUnderscore(name);
    // The inner call reads the candidate from the globals. A hit stays there and is saved; if none
    // loads, the previous language is put back.
    g.language = name;
    if (LoadLanguageTexts(false)) {
      GetSettingsStore().SaveGlobals();
      return true;
    }
  }
  g.language = previous;
  MainLog.WriteLog(Logger::kDefaultLevel, L"no language file for %s", previous);
  return false;
}
