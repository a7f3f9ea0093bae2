#pragma once
// The program's main window in the new look with the launcher, on a temporary work folder:
// what the main-window benchmarks start. A plain module page (BenchPage as module
// kBenchModule) stands for the pages the launcher gives way to.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "BenchPage.h"
#include "BenchTempFolder.h"
#include "core/fs/AppPaths.h"
#include "platform/base/Volumes.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "shell/CKT9Dlg.h"
#include "shell/WindowLayoutSettings.h"

namespace pm::bench {

constexpr int kBenchModule = 6;

struct MainScene {
  // `prepare` fills the work folder before the main window starts (and with it the start-up
  // work on the data volume); every volume reports `freePercent` of its size free.
  explicit MainScene(const std::function<void(const AppPaths&)>& prepare = {}, int freePercent = 50) {
    const std::string folder = MakeBenchFolder();
    work = folder;
    AppPaths::Init(CString(std::filesystem::path(folder).wstring().c_str()));
    const AppPaths& paths = AppPaths::Get();
    std::filesystem::create_directories(std::filesystem::path(paths.DataDir));
    { std::ofstream(std::filesystem::path(paths.DataDir) / "first"); }
    if (prepare) prepare(paths);
    SettingsStore& store = GetSettingsStore();
    store.Init(CString(paths.SettingsFile.c_str()), CString(paths.ProfilesDir.c_str()));
    RegisterWindowLayoutSettings(store);
    GetInstrumentGlobals().virtualUseWindow = true;
    // A volume of known usage (no full-volume warning at start below 90 % used).
    pm::SetDiskSpaceSource([freePercent](const std::string&, pm::DiskSpace& space) {
      space.total = 100;
      space.freeToCaller = space.totalFree = static_cast<std::uint64_t>(freePercent);
      return true;
    });
    CKT9Dlg::RegisterModulePage(kBenchModule, [](const CString&) { return std::make_unique<BenchPage>(); });
    dlg = std::make_unique<CKT9Dlg>(CKT9Dlg::kDesktopTemplate);
    pm::SetMainWindow(dlg.get());
    ok = dlg->Create(CKT9Dlg::kDesktopTemplate) && dlg->GetLauncher() != nullptr;
    ui.RunUntilIdle();
  }
  ~MainScene() {
    if (dlg->GetSafeHwnd() != nullptr) dlg->DestroyWindow();
    dlg.reset();
    pm::SetMainWindow(nullptr);
    CKT9Dlg::ClearModulePages();
    pm::SetDiskSpaceSource(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
  }
  MainScene(const MainScene&) = delete;
  MainScene& operator=(const MainScene&) = delete;

  pm::UiHarness ui{1280, 1024};
  std::string work;
  std::unique_ptr<CKT9Dlg> dlg;
  bool ok = false;
};

}  // namespace pm::bench
