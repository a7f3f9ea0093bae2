// The main window's start-up: window, skin, keys and indicators, the data volume's imports
// and scripts, the wait after a cold start, the channel probe, the disc-space warning and
// the first page.

#include <algorithm>
#include <array>
#include <cwchar>
#include <memory>
#include <vector>

#include "boards/BoardProcessValues.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "boards/SignalSourceHw.h"
#include "controls/Skin.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/SystemPowerManagement.h"
#include "controls/keys/BtnWindows.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "controls/widgets/BatteryChecker.h"
#include "controls/widgets/ClockBar.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/DiskSpace.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/instrument/BearingDatabase.h"
#include "core/instrument/CalibChecker.h"
#include "core/log/Logger.h"
#include "core/system/SystemHelpers.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinTime.h"
#include "platform/system/ExecutionState.h"
#include "platform/system/PowerWatcher.h"
#include "platform/system/SessionEndWatcher.h"
#include "platform/system/SystemPower.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SdlDisplay.h"
#include "platform/ui/Surface.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMessages.h"
#include "shell/CKT9Dlg.h"
#include "shell/DiscHousekeeping.h"
#include "shell/DiscImports.h"
#include "shell/FlashDiscCommands.h"
#include "shell/WindowLayoutSettings.h"

namespace {

// StartWait compares with a strict less-than, so an uptime of 29999 ms still waits and one of
// exactly 30000 ms does not.
constexpr DWORD kColdStartMs = 30000;
constexpr DWORD kColdStartWaitMs = 3000;
// WarnFullDisc returns on this value itself: 80 gives no warning, 81 does.
constexpr int kFullDiscPercent = 80;
constexpr DWORD kSplashMs = 2000;

// The start-module table: index = module number, the empty name is the launcher.
constexpr std::array<const wchar_t*, 13> kStartModules = {
    L"", L"analyzer", L"route", L"runup", L"balancer", L"recorder", L"stethoscope", L"gliss", L"kovan", L"octave",
    L"calib", L"bumptest", L"zep"};

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

// The high bit tells that the key is down at this moment. The low bit, a press since an earlier
// call, is masked off, so a key already released does not count.
bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// The "/"-separated tokens of a text, empty ones skipped.
std::vector<CString> Tokens(const CString& text) {
  std::vector<CString> out;
  CString token;
  // The loop runs one index past the last character so that the end of the text closes the last
  // token like a separator. The length test stands first in the condition, so that extra index
  // never reads a character. For example, "/route//x" gives "route" and "x".
  for (int i = 0; i <= text.GetLength(); ++i) {
    if (i == text.GetLength() || text[i] == L'/') {
      if (!token.IsEmpty()) out.push_back(token);
      token.Empty();
    } else {
      token += text[i];
    }
  }
  return out;
}

}  // namespace

// Runs the whole start-up in one call, and the order of the steps matters. The skin is installed
// before it is loaded, the battery window exists before the PC indicator is placed beside it, and
// the volume's imports end before the settings are loaded and the first page opens. The splash,
// the notices and the cold-start wait all hold up this method, so the first page appears only
// after them.
BOOL CKT9Dlg::OnInitDialog() {
  Log(L"CKT9Dlg::OnInitDialog");
  SettingsStore& store = GetSettingsStore();
  MainLayout& layout = GetMainLayout();
  InitWindowLayout(store, layout);

  // A result of 0 means the request was refused, as happens where away mode is not available. The
  // second call then asks only that the system stays awake. ES_CONTINUOUS keeps the state in force
  // after the call returns, until another call changes it.
  if (SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED) == 0) {
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  }
  LogOffAllowed = false;

  CDialog::OnInitDialog();
  const CString title = GetInstrumentGlobals().virtualTitle;
  SetWindowText(title.IsEmpty() ? L"Panel Mirror" : title.GetString());
  LogHeldKeys();
  Invalidate();
  LoadLanguageTexts(true);
  SetProgramIcon();

  layout.Apply(this);
  // The callback runs after the layout has placed the window but before the keys, the clock and
  // the indicators are created, so it must not rely on those.
  if (onPlaced) onPlaced(*this);

  const AppPaths& paths = AppPaths::Get();
  // Comes before the skin is loaded: a skin folder on the volume is installed into DataBmpDir,
  // which the next line reads, so it already shows in this start. An empty path does nothing.
  FindSkinFolders(GetFlashDiscPath());
  GetSkin().Load(paths.DataBmpDir, paths.BmpDir);
  logo_.Load(&GetSkin().pictures[Skin::kLogoPicture]);
  GetInstrument().ApplyBrandCode();

  InitGuiTheme();
  LoadButtonBitmaps();
  // Types above 1 are the new look with the soft-key bar. The others get the button windows, the
  // standard panel attached to them and the labels. ShowSplash uses the same test.
  if (layout.type > 1) {
    GetSoftKeyBar().CreateWindows(this);
  } else {
    GetBtnWindows().CreateButtons(this);
    GetStandardPanel().Attach(&GetBtnWindows());
    GetStandardPanel().ResetEnabled(1);
    CreateButtonLabels(this);
  }
  BringWindowToTop();
  ShowSplash();

  GetPowerManagement().Init();
  GetClockBar().CreateInParent(this);
  StartSystemWatchers();
  GetBatteryChecker().Init(this);
  CreatePcIndicator();

  ShowCursor(TRUE);
  Invalidate();
  BringWindowToTop();
  store.SaveSystemOptions();
  store.SaveSpecSettings();

  // The marker file limits the notice to one start per data folder. It is created in the old look
  // too, where no notice is shown, so a later change to the new look does not bring the notice up.
  const std::wstring firstMarker = JoinPath(paths.DataDir, L"first");
  if (!PathExists(firstMarker.c_str())) {
    CreateFileIn(paths.DataDir, L"first");
    if (layout.type > 1) ShowMessage(g_TextsCommon.NewInterfaceInfo, CString());
  }

  bool calibration = false;
  PrepareDisc(calibration);
  StartWait();

  // Loaded after PrepareDisc, so that whatever its imports have written to the settings by then is
  // taken in, and before OpenStartModule is given the setting "open".
  store.Load(true);
  GetInstrument().LoadSignalSources(paths.SettingsFile.c_str());
  if (!calibration) ProbeChannels();

  Invalidate();
  WarnFullDisc(GetDiskUsedPercent(paths.WorkRoot));
  const CString calibText = CalibChecker::Check();
  if (!calibText.IsEmpty()) ShowMessage(CString(), calibText);

  OpenStartModule(calibration, GetInstrumentGlobals().open);
  BringWindowToTop();
  splash_.Clear();
  Invalidate();
  // By the dialog convention, FALSE leaves the focus where it was set here; TRUE would let the
  // dialog give it to its first control instead of the page just opened.
  return FALSE;
}

// Returns a reference to the member or to the application's path, not a copy, so a caller must not
// keep it across a change of pictureFolder.
const std::wstring& CKT9Dlg::PictureFolder() const {
  return pictureFolder.empty() ? AppPaths::Get().BmpDir : pictureFolder;
}

void CKT9Dlg::SetProgramIcon() {
  pm::Surface picture;
  // Without the picture the desktop's own icon stays.
  if (pm::LoadImageFile(JoinPath(PictureFolder(), kIconPicture), picture) != pm::ImageError::None) return;
  // Only a desktop display shows a window icon.
  if (auto* desktop = dynamic_cast<pm::SdlDisplay*>(pm::ThreadDisplay())) desktop->SetIcon(picture);
}

void CKT9Dlg::ShowSplash() {
  const bool newLook = GetMainLayout().type > 1;
  if (!GetInstrumentGlobals().IsInstrumentMode() || !newLook || !GetInstrument().IsSplashBrand()) return;
  Log(L"KT9Dlg: Loading splash...");
  // The picture does not come with every skin: without it the start goes on at once.
  if (!splash_.LoadFile(JoinPath(PictureFolder(), kSplashPicture))) return;
  Log(L"KT9Dlg: Showing splash...");
  // UpdateWindow paints at once. The Sleep below blocks the message loop, so with Invalidate alone
  // the picture would not be painted during its own display time.
  Invalidate();
  UpdateWindow();
  Sleep(kSplashMs);
}

void CKT9Dlg::StartSystemWatchers() {
  pm::SetShutdownAction([](bool reboot) { return pm::RequestSystemPowerOff(reboot); });
  // The code is reset first and changed only when the watcher starts: 0x8013 after a successful
  // registration, 10 otherwise. A second start therefore does not keep the value of an earlier
  // one.
  powerEventCode_ = kPowerStatusChange;
  // The callbacks capture the handle, not the object. Each looks the window up again and drops the
  // event when it is gone, so a late event cannot reach a destroyed window. They post instead of
  // calling, so the window handles the event from its own message queue.
  const HWND self = GetSafeHwnd();
  powerWatcher_ = std::make_unique<pm::PowerWatcher>([self](UINT event) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(self)) wnd->PostMessage(WM_POWERBROADCAST, event, 0);
  });
  if (powerWatcher_->Start()) {
    powerEventCode_ = kPowerSettingChange;
  } else {
    Log(L"RegisterPowerNotify no register");
  }
  sessionWatcher_ = std::make_unique<pm::SessionEndWatcher>([self](pm::SessionEvent event) {
    CWnd* wnd = CWnd::FromHandlePermanent(self);
    if (wnd == nullptr) return;
    // Every event other than the query is posted as the real end of the session; the 1 in wParam
    // says that the session is ending. As the messages are posted, the watcher gets no answer back
    // from the window.
    if (event == pm::SessionEvent::kQueryEnd) {
      wnd->PostMessage(WM_QUERYENDSESSION, 0, 0);
    } else {
      wnd->PostMessage(WM_ENDSESSION, 1, 0);
    }
  });
  if (!sessionWatcher_->Start()) Log(L"Session end: no signal watch");
}

// Both watchers are stopped before either object is destroyed. The null tests allow a call before
// the start or a second call.
void CKT9Dlg::StopSystemWatchers() {
  if (powerWatcher_) powerWatcher_->Stop();
  if (sessionWatcher_) sessionWatcher_->Stop();
  powerWatcher_.reset();
  sessionWatcher_.reset();
}

void CKT9Dlg::CreatePcIndicator() {
  if (!pcIndicator_.picture.LoadFromFile(JoinPath(PictureFolder(), L"computer.bmp"))) {
    Log(L"computer.bmp not loaded");
  }
  const CSize size = pcIndicator_.picture.GetSize();
  CRect battery;
  // GetWindowRect gives screen coordinates, while a child is placed in client coordinates, hence
  // the conversion. Without a battery window the rectangle shrinks to the client area's right
  // edge, which puts the indicator in the bottom right corner.
  if (GetBatteryChecker().GetSafeHwnd() != nullptr) {
    GetBatteryChecker().GetWindowRect(&battery);
    ScreenToClient(&battery);
  } else {
    GetClientRect(&battery);
    battery.left = battery.right;
  }
  // The picture ends where the battery begins and shares its bottom edge. With the battery's left
  // at 700, its bottom at 40 and a 32 x 32 picture, the place is (668, 8, 700, 40).
  const CRect place(battery.left - size.cx, battery.bottom - size.cy, battery.left, battery.bottom);
  // Created without WS_VISIBLE, so the indicator stays hidden until it is shown explicitly.
  pcIndicator_.Create(nullptr, L"", WS_CHILD, place, this, 0);
}

void CKT9Dlg::LogHeldKeys() {
  for (int f = 1; f <= 11; ++f) {
    if (Held(VK_F1 + f - 1)) MainLog.WriteLog(Logger::kDefaultLevel, L"F%d pressed", f);
  }
  const std::pair<int, const wchar_t*> keys[] = {
      {VK_UP, L"Up pressed"},         {VK_DOWN, L"Down pressed"},     {VK_LEFT, L"Left pressed"},
      {VK_RIGHT, L"Right pressed"},   {VK_RETURN, L"Enter pressed"},  {VK_ESCAPE, L"Escape pressed"},
      {VK_TAB, L"Tab pressed"},       {VK_HOME, L"Home pressed"},     {VK_BACK, L"Backspace pressed"}};
  for (const auto& [vk, text] : keys) {
    if (Held(vk)) Log(text);
  }
}

void CKT9Dlg::PrepareDisc(bool& calibration) {
  // Set first, so that both early returns below, no disc or an empty root, mean a normal start.
  calibration = false;
  if (!HasFlashDisc()) return;
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return;
  BusyNotifier busy(ReplaceKT9WithPX6(g_TextsMessages.CheckingDisk), false, false);
  Log(L"Writing version...");
  AppPaths::WriteVersionFile(root.c_str());
  Log(L"Creating KT9_DISC dirs...");
  for (const wchar_t* folder : {L"KT9analyser", L"KT9balancer", L"KT9route", L"KT9runup"}) {
    CreateDirTree(JoinPath(root, folder));
  }
  Log(L"Clearing KT9_DISC...");
  // The clearing may ask about each old project: the notice goes first, so that no question
  // stands on a narrower framed box.
  busy.Close();
  Invalidate();
  ClearObsoleteData();
  Log(L"Imports from KT9_DISC...");
  RunStartupScripts(root);
  // Only the presence of the file counts; its content is not read. The result makes OnInitDialog
  // skip the channel probe and OpenStartModule open the calibration module.
  calibration = IsFile(JoinPath(root, L"kt9calibrationon"));
  busy.CloseAndFlush();
}

void CKT9Dlg::StartWait() {
  const DWORD uptime = GetTickCount();
  // Holds the tick only while this method runs and is set back to 0 at the end, on both paths.
  LastWakeTick = uptime;
  if (uptime < kColdStartMs) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"uptime = %u miliseconds - sleep %u miliseconds", uptime,
                     kColdStartWaitMs);
    Sleep(kColdStartWaitMs);
  } else {
    MainLog.WriteLog(Logger::kDefaultLevel, L"uptime = %u miliseconds - no sleep", uptime);
  }
  LastWakeTick = 0;
}

// Sets the channel count to the smallest number found on any board that answered. Boards answering
// with 4 and 2 channels give 2; a board that is skipped or does not answer lowers nothing, so with
// no answer at all the count stays 4. With no boards the count is not set here.
void CKT9Dlg::ProbeChannels() {
  Instrument& instrument = GetInstrument();
  if (instrument.GetBoardCount() < 1) return;
  int usable = 4;
  // The driver is tested again before each board, so the loop ends as soon as it is no longer
  // loaded. The count reached so far is still passed on below.
  for (int i = 0; i < instrument.GetBoardCount() && IsFtdiDriverLoaded(); ++i) {
    BoardConfig* board = instrument.GetBoard(i);
    // A board that measures from a demonstration, a file or the sound card has no device
    // to ask.
    if (board == nullptr || (board->sourceKind >= kSourceRecord && board->sourceKind <= kSourceMath)) continue;
    // The save, the comparison after an answer and the clearing belong together. The clearing
    // stands outside the answer's branch, so a failed query leaves no copy behind either.
    board->SaveChannelUse();
    auto source = std::make_unique<SignalSourceHw>();
    BYTE answer[62] = {};
    if (source->QueryChannels(board, answer)) {
      int count = 0;
      for (int c = 0; c < 4; ++c) {
        // A channel counts as usable when its value in the answer is not exactly zero. The buffer
        // starts zeroed, so bytes the query leaves unwritten count as unused channels.
        if (SignalSourceHw::AnswerFloat(answer, c) != 0.0f) ++count;
      }
      usable = std::min(usable, count);
      if (board->ChannelUseChanged()) source->SendChannelSet(board);
    }
    board->ClearChannelUseCopy();
  }
  instrument.InitChannelsCnt(usable, usable);
}

void CKT9Dlg::WarnFullDisc(int usedPercent) {
  if (usedPercent <= kFullDiscPercent) return;
  CString text;
  // The percentage fills the text's format, so each translation of FullDisk needs exactly one
  // integer place.
  text.Format(g_TextsMessages.FullDisk.GetString(), usedPercent);
  ShowMessage(text, CString());
}

int CKT9Dlg::FindStartModule(const CString& name) {
  // Starts at 1 because index 0 is the launcher's empty name, which is also the result for an
  // unknown name. The comparison is exact and the table is in lower case, so the caller lowers the
  // name first: "gliss" gives 7, "Gliss" gives 0.
  for (std::size_t i = 1; i < kStartModules.size(); ++i) {
    if (name == kStartModules[i]) return static_cast<int>(i);
  }
  return 0;
}

void CKT9Dlg::OpenStartModule(bool calibration, const CString& open) {
  // 10 is the index of "calib" in kStartModules. The flag wins over the setting, which is not read
  // at all then.
  if (calibration) return OpenModule(10, CString());
  const std::vector<CString> tokens = Tokens(open);
  CString name = tokens.empty() ? CString() : tokens[0];
  name.MakeLower();
  // Only the module name is lowered; the argument keeps its case, and tokens after the second are
  // ignored. "Route/Pump 3" opens module 2 with the argument "Pump 3".
  const CString argument = tokens.size() > 1 ? tokens[1] : CString();
  OpenModule(FindStartModule(name), argument);
}

// ---- Imports from the data volume ----

void CKT9Dlg::RunStartupScripts(const std::wstring& root) {
  if (root.empty()) return;
  const AppPaths& paths = AppPaths::Get();
  // Set anew on each run with a volume, so a volume without the file clears it. With an empty root
  // the earlier value stays.
  RemoteScriptPresent = IsFile(JoinPath(root, L"remote.bat"));
  ConvertBearingDatabase(root);
  ImportFilesFromDisc(root, L"icons.json", paths.DataDir, true);
  ImportFilesFromDisc(root, L"bal1_templ.rtf", paths.TemplatesDir, true);
  ImportFilesFromDisc(root, L"bal2_templ.rtf", paths.TemplatesDir, true);
  CopyFilesReporting(root, L".col", paths.ColorsDir, true);
  CopyFilesReporting(root, L".model", paths.GetModelsPath(), true);
  CopyFilesReporting(root, L".lin", paths.GetSensorsPath(), true);
  ImportFilesFromDisc(root, L"sensors.json", paths.GetSensorsPath(), true);
  ImportFilesFromDisc(root, AppPaths::GetMeasTemplatesName(), paths.TemplatesDir, true);
  ImportFilesFromDisc(root, L"calibration.txt", paths.DataDir, true);
  // The command files come after all the imports, so they find the imported files in place. The
  // .bat files are started before the .cmd files.
  RunFlashDiscCommands(L"OnStartup*.bat");
  RunFlashDiscCommands(L"OnStartup*.cmd");
}

// Both sources write the same database file. The table is converted first and bdx01.kt9 is
// installed second, so when the volume holds both, the ready database has the last word. A failed
// conversion does not stop the second step.
void CKT9Dlg::ConvertBearingDatabase(const std::wstring& root) {
  const AppPaths& paths = AppPaths::Get();
  CreateDirTree(paths.DtbDir);
  const std::wstring table = JoinPath(root, L"BearTable.csv");
  if (IsFile(table)) {
    BusyNotifier busy(g_TextsBearingSettingsDlg.Import, false, false);
    Invalidate();
    CString message;
    // The table goes only once its database is made: a failed conversion keeps it on the
    // volume for another try.
    if (::ConvertBearingDatabase(table, paths.BearingDbFile, message)) {
      DeleteFileProgress(table);
    } else {
      MainLog.WriteLog(Logger::kDefaultLevel, L"Could not convert bearing database: %s", message);
      ShowMessage(L"Could not convert bearing database", message);
    }
  }
  const std::wstring database = JoinPath(root, L"bdx01.kt9");
  if (!IsFile(database)) return;
  BusyNotifier busy(g_TextsBearingSettingsDlg.Import, false, false);
  BearingDatabase installer;
  if (installer.InstallFrom(database, paths.BearingDbFile)) {
    DeleteFileProgress(database);
    return;
  }
  const int code = installer.GetError();
  CString caption;
  caption.Format(L"%s (%d)", g_TextsBearingSettingsDlg.Error, code);
  // The caption goes through "%s" because it holds a translated text: a percent sign in it must
  // not be taken as a format.
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s", caption);
  ShowMessage(caption, GetBearingDatabaseErrorText(code));
  // A file that is no usable database would be refused at every start; one that could not be
  // written here stays for another try.
  if (code != BearingDatabase::kWriteError) DeleteFileProgress(database);
}

void CKT9Dlg::FindSkinFolders(const std::wstring& root) {
  if (root.empty()) return;
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, root, L"SKIN*");
  // The volume's own listing order is the order of the names.
  std::sort(listing.begin(), listing.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    return std::wcscmp(a.cFileName, b.cFileName) < 0;
  });
  // Files that match the pattern are passed over. Only the first folder is installed, and it is
  // deleted from the volume afterwards, so a second skin folder gets its turn at the next start.
  auto first = std::find_if(listing.begin(), listing.end(), [](const WIN32_FIND_DATAW& e) { return IsDirAttribute(e); });
  if (first == listing.end()) return;
  const std::wstring source = JoinPath(root, first->cFileName);
  const std::wstring skin = AppPaths::Get().DataBmpDir;
  // The new skin is copied beside the installed one and takes its place only when the copy
  // is whole, so a failing volume leaves the user's skin as it was.
  const std::wstring fresh = skin + L".tmp";
  // Both names are the skin's path with a suffix, which makes them neighbours of the skin folder,
  // so the moves below are renames within one folder. The path must not end in a separator, or
  // they would land inside the skin itself.
  const std::wstring old = skin + L".bck";
  // Removes what an interrupted run may have left, so that the new copy is not mixed with old
  // files.
  DeletePath(fresh);
  if (CreateDirTree(fresh) != 0 || CopyDir(source, fresh) != 0) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Skin %s not installed", source);
    DeletePath(fresh);
    return;
  }
  // The moves use no replace flag and fail when their target exists, so an earlier backup has to
  // go first. Without an installed skin the first move is skipped.
  DeletePath(old);
  if (PathExists(skin.c_str()) && !MoveFileExW(skin.c_str(), old.c_str(), 0)) {
    DeletePath(fresh);
    return;
  }
  if (!MoveFileExW(fresh.c_str(), skin.c_str(), 0)) {
    // Puts the previous skin back under its name when the new one could not take its place.
    MoveFileExW(old.c_str(), skin.c_str(), 0);
    DeletePath(fresh);
    return;
  }
  DeletePath(old);
  // The volume's folder is deleted last. After a failure in any earlier step it is still there,
  // and the next start tries again.
  DeletePath(source);
  MainLog.WriteLog(Logger::kDefaultLevel, L"Skin %s installed", source);
}
