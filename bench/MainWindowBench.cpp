// The main window 1225 x 864 in the new look with the launcher, on a temporary work folder:
// a page switch (the launcher destroyed, a plain module page created and painted) and an
// arrow key on the launcher until its pixels are repainted, each against one full repaint
// of the main window in the same program.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "BenchTempFolder.h"
#include "core/fs/AppPaths.h"
#include "platform/base/Volumes.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "shell/CKT9Dlg.h"
#include "shell/WindowLayoutSettings.h"

namespace {

constexpr int kModule = 6;

class BenchPage : public Screen {
 public:
  void Activate() override {}
  void Close(bool) override {}
  CString GetTitle() override { return L"Bench page"; }
  void SetupSoftKeys() override {}
  void SetupButtons() override {}
  void UpdateHeader() override { UpdateListHeader(); }

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(236, 233, 216));
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

struct MainScene {
  MainScene() {
    const std::string folder = MakeBenchFolder();
    work = folder;
    AppPaths::Init(CString(std::filesystem::path(folder).wstring().c_str()));
    const AppPaths& paths = AppPaths::Get();
    std::filesystem::create_directories(std::filesystem::path(paths.DataDir));
    { std::ofstream(std::filesystem::path(paths.DataDir) / "first"); }
    SettingsStore& store = GetSettingsStore();
    store.Init(CString(paths.SettingsFile.c_str()), CString(paths.ProfilesDir.c_str()));
    RegisterWindowLayoutSettings(store);
    GetInstrumentGlobals().virtualUseWindow = true;
    // A volume of known usage: no warning box at start.
    pm::SetDiskSpaceSource([](const std::string&, pm::DiskSpace& space) {
      space.total = 100;
      space.freeToCaller = space.totalFree = 50;
      return true;
    });
    CKT9Dlg::RegisterModulePage(kModule, [](const CString&) { return std::make_unique<BenchPage>(); });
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
  pm::UiHarness ui{1280, 1024};
  std::string work;
  std::unique_ptr<CKT9Dlg> dlg;
  bool ok = false;
};

void ReportRepaint(benchmark::State& state, const pm::PaintStats& before) {
  const pm::PaintStats after = pm::GetPaintStats();
  state.counters["repainted_px"] =
      static_cast<double>(after.pixels - before.pixels) / static_cast<double>(state.iterations());
}

// The reference: the main window and everything on it painted anew.
void BM_MainWindowFullRepaint(benchmark::State& state) {
  MainScene scene;
  if (!scene.ok) return state.SkipWithError("no main window");
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    scene.dlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_MainWindowFullRepaint)->Unit(benchmark::kMillisecond);

// The launcher gives way to a module page, which is created and painted. The launcher's own
// return is not timed.
void BM_PageSwitch(benchmark::State& state) {
  MainScene scene;
  if (!scene.ok) return state.SkipWithError("no main window");
  for (auto _ : state) {
    scene.dlg->OpenModule(kModule, CString());
    scene.ui.RunUntilIdle();
    state.PauseTiming();
    scene.dlg->OpenLauncher();
    scene.ui.RunUntilIdle();
    state.ResumeTiming();
  }
  if (scene.dlg->GetLauncher() == nullptr) state.SkipWithError("the launcher did not come back");
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond);

// Right on the launcher: the key through the page, the focus moved, the two icons repainted.
void BM_LauncherArrowToPixels(benchmark::State& state) {
  MainScene scene;
  if (!scene.ok) return state.SkipWithError("no main window");
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    scene.dlg->GetLauncher()->OnKey(VK_RIGHT, 0);
    scene.ui.RunUntilIdle();
  }
  ReportRepaint(state, before);
}
BENCHMARK(BM_LauncherArrowToPixels)->Unit(benchmark::kMillisecond);

}  // namespace
