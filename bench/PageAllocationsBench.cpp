// Allocations of a steady-state full redraw: the main window 1225 x 864 in the new look on a
// work folder of its own, with the launcher or one module page opened as the program opens it
// (the launcher's module numbers, the page's settings dialog left with Escape), everything on
// the screen invalidated, erased and painted. A few redraws first let the caches fill; then
// the counters give the C++ allocations per redraw, and the time.
//
// Left out: none of the pages needs hardware to open on the demonstration source; a page that
// closes itself when opened (as the calibration station may without its link) is skipped with
// that message.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>

#include "AllocationCounter.h"
#include "BenchMainScene.h"
#include "BenchPageWorld.h"
#include "analysis/filters/FilterCoefs.h"
#include "app/ModulePages.h"
#include "boards/Instrument.h"
#include "core/fs/AppPaths.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "modules/advbalancer/ScreenModulAdvBalancer.h"
#include "platform/ui/Messages.h"
#include "settings/TextCatalogue.h"

namespace {

constexpr int kLauncher = 0;
constexpr int kWarmUpRedraws = 3;

// The texts, graph makers and filter coefficients the program installs at start, and the
// demonstration source's profile, as a new work folder gets it.
void PrepareWorld(const AppPaths& paths) {
  g_TextCatalogue.RegisterAll();
  RegisterLiveGraphMakers();
  RegisterSpectrumGraphMakers();
  RegisterTrendGraphMakers();
  SetFilterCoefFolder(PM_COEF_DIR_W);
  const std::filesystem::path demo(paths.GetDemoPath());
  std::error_code error;
  std::filesystem::create_directories(demo, error);
  std::filesystem::copy_file(std::filesystem::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                             demo / "KT9demo.txt", std::filesystem::copy_options::overwrite_existing, error);
  pm::bench::SetOneBoard(false);
}

void RedrawAll(pm::bench::MainScene& scene) {
  scene.dlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  scene.ui.RunUntilIdle();
}

void BM_PageRedrawAllocations(benchmark::State& state, int module) {
  pm::bench::MainScene scene(PrepareWorld);
  if (!scene.ok) return state.SkipWithError("no main window");
  InstallModulePages();
  if (module != kLauncher) {
    scene.ui.ScriptKey(VK_ESCAPE);
    scene.dlg->OpenModule(module, CString());
    scene.ui.RunUntilIdle();
    if (scene.dlg->GetModulePage() == nullptr) return state.SkipWithError("the page closed when opened");
  }
  for (int i = 0; i < kWarmUpRedraws; ++i) RedrawAll(scene);
  const long long before = AllocationCount();
  for (auto _ : state) RedrawAll(scene);
  state.counters["allocs_per_redraw"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  // The page closes its windows and engine before it goes, as the main window closes it.
  if (Screen* page = scene.dlg->GetModulePage()) {
    page->Close(true);
    scene.dlg->OpenLauncher();
    scene.ui.RunUntilIdle();
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_PageRedrawAllocations, launcher, kLauncher)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, analyser, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, route, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, runup, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, octave, 9)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, balancer, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, advbalancer, ScreenModulAdvBalancer::kModuleNumber)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, recorder, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, stethoscope, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, gliss, 7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, kovan, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, calibration, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, bumptest, 11)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, zep, 12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, servicetests, 13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, ultrasound, 14)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, mca, 18)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRedrawAllocations, wavanimation, 20)->Unit(benchmark::kMillisecond);
