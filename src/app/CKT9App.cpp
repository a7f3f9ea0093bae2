#include "app/CKT9App.h"

#include "analyser/BatchEngine.h"
#include "analyser/BatchMeasEngine.h"
#include "app/ProgramDialogs.h"
#include "app/SettingsSections.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "engine/ReplayPacer.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/TextCatalogue.h"

namespace {

constexpr int kLogLinesPerFile = 100000;

}  // namespace

void CKT9App::OpenMainLog() {
  const AppPaths& paths = AppPaths::Get();
  const std::wstring file = paths.StartTimeStamp + L".log";
  MainLog.Open(CString(JoinPath(paths.LogDir, file)), kLogLinesPerFile, MainLog.IsEnabled(1) ? 10 : 2);
}

bool CKT9App::InitInstance(int argc, const char* const* argv) {
  commandLine_.ParseArguments(argc, argv);

  AppPaths::Init(commandLine_.pathWorkdir);
  BuildVersionText();
  const AppPaths& paths = AppPaths::Get();
  // The data, log and module folders, one level each, and the version file.
  paths.CreateStartFolders();

  SettingsStore& store = GetSettingsStore();
  store.Init(CString(paths.SettingsFile), CString(paths.ProfilesDir));
  store.LoadLogLevel();
  OpenMainLog();
  MainLog.WriteLog(0, L"Panel Mirror started...");
  MainLog.WriteLog(0, L"Version: %s", GetVersionText());

  LoadFtdiDriver();
  GetInstrument().LoadBrand();
  g_TextCatalogue.RegisterAll();
  RegisterLiveGraphMakers();
  RegisterSpectrumGraphMakers();
  RegisterTrendGraphMakers();

  // As the shell does before the settings load: the board table has its entries.
  GetInstrument().InitCnt(1, 1);
  RegisterAllSettingsSections(store);
  store.Load(true);
  InstallConfiguredUnitReaders();
  InstallAnglesCountingReader();
  CString critical;
  CString shutdown;
  store.LoadBatteryLevels(critical, shutdown);

  commandLine_.Print(KT9CCommandLineInfo::JoinArguments(argc, argv));
  if (IsBatch()) {
    RunBatch();
  } else {
    // Interactive replays run in real time; a batch run keeps the unpaced default.
    SetReplayPacingFactory([] { return std::make_unique<ReplayPacer>(); });
    InstallProgramDialogs();
  }
  return false;
}

void CKT9App::RunBatch() {
  GetSettingsStore().Save();
  BatchEngine engine(commandLine_.pathRecord, commandLine_.pathProject, commandLine_.id, MakeBatchMeasEngine());
  exitCode_ = engine.Run();
}
