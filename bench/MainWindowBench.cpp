// The main window 1225 x 864 in the new look with the launcher, on a temporary work folder:
// a page switch (the launcher destroyed, a plain module page created and painted) and an
// arrow key on the launcher until its pixels are repainted, each against one full repaint
// of the main window in the same program.

#include <benchmark/benchmark.h>

#include "BenchMainScene.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WndDc.h"

namespace {

using pm::bench::kBenchModule;
using pm::bench::MainScene;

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
    scene.dlg->OpenModule(kBenchModule, CString());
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
