#include "app/CKT9App.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analyser/BatchEngine.h"
#include "analyser/BatchMeasEngine.h"
#include "app/DeviceTool.h"
#include "app/ModulePages.h"
#include "app/ProgramDialogs.h"
#include "app/ProgramSeams.h"
#include "app/SettingsSections.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/Paths.h"
#include "core/fs/TmpFolders.h"
#include "core/instrument/CalibChecker.h"
#include "core/log/Logger.h"
#include "core/text/FileTexts.h"
#include "engine/ReplayPacer.h"
#include "files/ItemNames.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "online/SerialComRegistry.h"
#include "engine/online/OnlineAdmin.h"
#include "platform/base/InputWatch.h"
#include "platform/base/TextCodec.h"
#include "platform/system/CrashDump.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/SystemPower.h"
#include "platform/ui/Display.h"
#include "platform/ui/FullRepaint.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/SdlDisplay.h"
#include "platform/ui/Wnd.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/TextCatalogue.h"
#include "core/instrument/BearDtbReader.h"
#include "shell/CKT9Dlg.h"
#include "shell/Screen.h"
#include "texts/UnitTypeTexts.h"

namespace {

constexpr int kLogLinesPerFile = 100000;
constexpr wchar_t kAnotherInstance[] = L"Another instance of the application is already running";

void Log(const wchar_t* text) { MainLog.WriteLog(0, text); }

// The error box of the desktop, else standard error (no desktop to show it on).
void ShowSystemError(const wchar_t* text) {
  if (!pm::SdlDisplay::ShowSystemMessage(L"Error", text)) {
    std::fprintf(stderr, "%s\n", pm::WideToUtf8(text).c_str());
  }
}

// With PM_CHECK_REPAINT set (by the tests that drive the program from outside), every frame
// shown is compared with a full repaint of the windows; a difference is logged and the first
// one's two pictures are kept in the log folder ("repaint-shown.png", "repaint-full.png").
void CheckScreenWhenAsked() {
  const char* asked = std::getenv("PM_CHECK_REPAINT");
  if (asked == nullptr || *asked == '\0') return;
  pm::CheckScreenWhenIdle([kept = false](const CRect& r, const pm::Surface& shown, const pm::Surface& full) mutable {
    MainLog.WriteLog(0, L"repaint check: the screen differs from a full repaint in %d,%d-%d,%d", r.left, r.top,
                     r.right, r.bottom);
    if (kept) return;
    kept = true;
    pm::SaveImageFile(shown, JoinPath(AppPaths::Get().LogDir, L"repaint-shown.png"));
    pm::SaveImageFile(full, JoinPath(AppPaths::Get().LogDir, L"repaint-full.png"));
  });
}

// With PM_CHECK_UNTOLD set (by the same tests), each line logged while a key or tap was
// handled that showed the user no box is logged again as "untold: <line>", for the tests
// to judge.
void WatchUntoldLinesWhenAsked() {
  const char* asked = std::getenv("PM_CHECK_UNTOLD");
  if (asked == nullptr || *asked == '\0') return;
  pm::SetUntoldLinesSink([](const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : lines) MainLog.WriteLog(0, L"untold: %s", line);
  });
}

std::uint64_t EntrySize(const std::wstring& folder, const WIN32_FIND_DATAW& entry) {
  if (!IsDirAttribute(entry)) return GetFindDataSize(entry);
  std::uint64_t size = 0;
  GetDirSize(size, JoinPath(folder, entry.cFileName));
  return size;
}

}  // namespace

CKT9App::CKT9App() = default;
CKT9App::~CKT9App() = default;

void CKT9App::OpenMainLog() {
  const AppPaths& paths = AppPaths::Get();
  const std::wstring file = paths.StartTimeStamp + L".log";
  MainLog.Open(CString(JoinPath(paths.LogDir, file)), kLogLinesPerFile, MainLog.IsEnabled(1) ? 10 : 2);
}

void CKT9App::TrimLogFolder(const std::wstring& folder) {
  RemoveEmptyDirs(CString(folder.c_str()));
  std::uint64_t total = 0;
  GetDirSize(total, folder);
  std::vector<WIN32_FIND_DATAW> entries;
  ListFolder(entries, folder, L"*");
  std::size_t left = entries.size();
  if (total <= kLogMaxBytes && left <= kLogMaxEntries) return;
  SortFindDataByTime(entries);
  for (const WIN32_FIND_DATAW& entry : entries) {
    const std::uint64_t size = EntrySize(folder, entry);
    const std::wstring path = JoinPath(folder, entry.cFileName);
    if (IsDirAttribute(entry)) {
      DeleteDir(path);
    } else {
      DeleteFileProgress(path);
    }
    total = total > size ? total - size : 0;
    --left;
    if (total <= kLogKeepBytes && left <= kLogKeepEntries) break;
  }
}

void CKT9App::ImportSettingsFromDisc(const std::wstring& root) {
  if (root.empty()) return;
  const std::wstring source = JoinPath(root, L"KT9.cfg");
  if (!IsFile(source)) return;
  Log(L"importing config");
  SettingsStore& store = GetSettingsStore();
  const std::wstring own = store.GetOwnFile().str();
  if (own.empty()) return;
  if (IsFile(own) && CopyFileSafe(own, own + L".backup") != 0) {
    Log(L"importing config: the current settings could not be kept; nothing imported");
    return;
  }
  if (CopyFileSafe(source, own) != 0) {
    Log(L"importing config: copy failed");
    return;
  }
  DeleteFileProgress(source);
  // The store reads the new file; one that does not load falls back to the backup.
  store.Init(CString(own.c_str()), store.GetProfilesFolder());
}

void CKT9App::MergeSettingsFromDisc(const std::wstring& root) {
  if (root.empty()) return;
  const std::wstring source = JoinPath(root, L"kt9ex.cfg");
  if (!IsFile(source)) return;
  Log(L"Loading kt9ex.cfg");
  SettingsStore& store = GetSettingsStore();
  store.MergeFile(CString(source.c_str()), false);
  store.Save();
  DeleteFileProgress(source);
}

void CKT9App::FillFreshDataFolder(const std::wstring& programWorkFolder, const std::wstring& dataFolder) {
  std::vector<WIN32_FIND_DATAW> entries;
  ListFolder(entries, programWorkFolder, L"*");
  for (const WIN32_FIND_DATAW& entry : entries) {
    const std::wstring source = JoinPath(programWorkFolder, entry.cFileName);
    const std::wstring target = JoinPath(dataFolder, entry.cFileName);
    if (IsDirAttribute(entry)) {
      CreateDirTree(target);
      FillFreshDataFolder(source, target);
    } else if (!PathExists(target.c_str())) {
      CopyFileNew(source, target);
    }
  }
}

bool CKT9App::InitInstance(int argc, const char* const* argv) {
  commandLine_.ParseArguments(argc, argv);

  AppPaths::Init(commandLine_.pathWorkdir);
  BuildVersionText();
  const AppPaths& paths = AppPaths::Get();
  const bool fresh = !IsFile(paths.SettingsFile);
  // The data, log and module folders, one level each, and the version file.
  paths.CreateStartFolders();
  if (fresh) FillFreshDataFolder(JoinPath(paths.ProgramDir, L"work"), paths.DataDir);
  TrimLogFolder(paths.LogDir);
  pm::SetCrashDumpFolder(pm::WideToUtf8(paths.LogDir));
  // The calibration record the start-up checks lies in the data folder.
  CalibChecker::SetDataFolder(paths.DataDir);

  SettingsStore& store = GetSettingsStore();
  store.Init(CString(paths.SettingsFile), CString(paths.ProfilesDir));
  store.LoadLogLevel();
  OpenMainLog();
  // What the platform layer reports (a font or a character it lacks, a system service it cannot
  // reach) belongs in the same log as the program's own lines.
  InstallPlatformLogSink();
  // Errors, the disc check, channel names and the saved source mode reach the program's own
  // boxes, board table and signal source from here on, in every mode.
  InstallProgramSeams();
  MainLog.WriteLog(0, L"Panel Mirror started...");
  MainLog.WriteLog(0, L"Version: %s", GetVersionText());

  LoadFtdiDriver();
  GetInstrument().LoadBrand();
  g_TextCatalogue.RegisterAll();
  InstallUnitConverterTexts();
  RegisterLiveGraphMakers();
  RegisterSpectrumGraphMakers();
  RegisterTrendGraphMakers();
  InstallDeviceTool();

  // The board table needs its size before the settings load: the global options tell how
  // many boards the instrument has.
  store.LoadSystemOptions(true);
  const int boards = std::max<int>(GetInstrumentGlobals().numHwBoards, 1);
  MainLog.WriteLog(0, L"Min num of boards = %d", boards);
  GetInstrument().InitCnt(boards, boards);
  RegisterAllSettingsSections(store);

  const std::wstring disc = GetFlashDiscPath();
  ImportSettingsFromDisc(disc);
  store.Load(true);
  InstallConfiguredUnitReaders();
  InstallAnglesCountingReader();
  CString critical;
  CString shutdown;
  store.LoadBatteryLevels(critical, shutdown);
  MergeSettingsFromDisc(disc);

  commandLine_.Print(KT9CCommandLineInfo::JoinArguments(argc, argv));
  if (commandLine_.online) {
    RunOnline();
  } else if (IsBatch()) {
    RunBatch();
  } else {
    // Interactive replays run in real time; a batch run keeps the unpaced default.
    SetReplayPacingFactory([] { return std::make_unique<ReplayPacer>(); });
    bearings_ = std::make_unique<BearDtbReader>(AppPaths::Get().BearingDbFile);
    InstallProgramDialogs(bearings_.get());
    InstallModulePages();
    RunInteractive();
  }
  return false;
}

void CKT9App::RunBatch() {
  GetSettingsStore().Save();
  BatchEngine engine(commandLine_.pathRecord, commandLine_.pathProject, commandLine_.id, MakeBatchMeasEngine());
  exitCode_ = engine.Run();
}

void CKT9App::RunOnline() {
  GetInstrumentGlobals().commandLineRecord = commandLine_.pathRecord;
  pm::InstanceLock lock;
  if (!lock.Acquire()) {
    Log(kAnotherInstance);
    exitCode_ = 1;
    return;
  }
  SerialComRegistry::Create();
  {
    OnlineAdmin admin;
    exitCode_ = admin.start() ? 0 : 1;
  }
  SerialComRegistry::Destroy();
  UnloadFtdiDriver();
  Log(L"App Endpoint");
  lock.Release();
}

void CKT9App::RunInteractive() {
  // The record named on the command line becomes the boards' signal source when the main
  // window's start-up loads the signal sources.
  GetInstrumentGlobals().commandLineRecord = commandLine_.pathRecord;
  pm::InstanceLock lock;
  if (!lock.Acquire()) {
    Log(kAnotherInstance);
    ShowSystemError(kAnotherInstance);
    return;
  }
  pm::SdlDisplay display;
  if (!display.Start()) {
    std::fprintf(stderr,
                 "No desktop to show the window on (DISPLAY is not set or not reachable).\n"
                 "Run it on a desktop, or headless under a virtual X server:\n"
                 "  xvfb-run -a -s '-screen 0 1280x1024x24' %s\n",
                 pm::WideToUtf8(AppPaths::Get().ModulePath).c_str());
    Log(L"no desktop: the program ends");
    exitCode_ = 1;
    return;
  }
  pm::Display* previous = pm::SetThreadDisplay(&display);
  CheckScreenWhenAsked();
  WatchUntoldLinesWhenAsked();
  SerialComRegistry::Create();
  {
    const bool desktop = GetInstrumentGlobals().virtualUseWindow;
    CKT9Dlg dialog(desktop ? CKT9Dlg::kDesktopTemplate : CKT9Dlg::kInstrumentTemplate);
    // The desktop window takes the title the start-up gave the main window.
    dialog.onPlaced = [&display, desktop](CKT9Dlg& window) {
      CString title;
      window.GetWindowText(title);
      display.Open(window, title.GetString(), desktop);
    };
    pm::SetMainWindow(&dialog);
    dialog.DoModal();
    pm::SetMainWindow(nullptr);
  }
  pm::SetThreadDisplay(previous);
  SerialComRegistry::Destroy();
  UnloadFtdiDriver();
  DeleteTmpFolders(AppPaths::Get().RecorderDir);
  Log(L"App Endpoint");
  AfterMainWindow(lock);
}

void CKT9App::AfterMainWindow(pm::InstanceLock& lock) {
  if (!PendingUpdateCommand.empty()) {
    std::vector<std::string> argv;
    for (const std::wstring& part : PendingUpdateCommand) argv.push_back(pm::WideToUtf8(part));
    Log(L"Starting the update...");
    if (!pm::StartAfterRelease(lock, argv)) Log(L"the update could not be started");
    return;
  }
  if (RestartRequested) {
    Log(L"Restarting...");
    if (!pm::StartAfterRelease(lock)) Log(L"the restart could not be started");
    return;
  }
  if (LogOffRequested) {
    Log(L"Logging off...");
    ExitWindowsEx(EWX_LOGOFF | EWX_FORCE, 0);
  }
  lock.Release();
}
