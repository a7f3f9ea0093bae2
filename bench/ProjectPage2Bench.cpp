// The project module page base with the tests' project page and window, on a 1225 x 864
// screen in the new look and a work folder of its own:
// - entering the page on a module folder of 20 projects until its project list is painted;
// - a full repaint of the open project window (three value displays);
// - Down in the project list until the moved selection is painted;
// - the message latency of the user-interface thread while the page's engine measures four
//   channels at 196 608 Hz (spectra of 100 000 averages, real clock, the engine unpaced),
//   beside the same loop idle.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchPageWorld.h"
#include "BenchUiLatency.h"
#include "ProjectPage2.h"
#include "boards/Instrument.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/AppPaths.h"
#include "platform/ui/Messages.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/UiHarness.h"
#include "shell/Screen.h"

namespace {

namespace fs = std::filesystem;
using pm::test::TestProjectPage;

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;
constexpr int kProjects = 20;

struct World {
  World() {
    work = pm::bench::MakePageWorld();
    if (work.empty()) return;
    const fs::path folder = fs::path(AppPaths::Get().DataDir) / "KT9testproject";
    for (int i = 1; i <= kProjects; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Rotor%02d", i);
      fs::create_directories(folder / name / "data");
      std::ofstream(folder / name / "settings.txt") << "speed 1480";
      std::ofstream(folder / name / "data" / "run1.bin") << "0123";
    }
    ok = fs::exists(folder / "Rotor20" / "settings.txt");
  }
  ~World() {
    if (!work.empty()) fs::remove_all(work);
  }
  std::string work;
  bool ok = false;
};

World& GetWorld() {
  static World world;
  return world;
}

using pm::bench::SetOneBoard;

struct PageWindows : pm::bench::PageWindows<TestProjectPage> {
  bool Enter(const CString& project, bool fast = false) {
    auto made = std::make_unique<TestProjectPage>();
    made->SetStartProject(project);
    made->configure = [fast](pm::test::TestProjectWnd& window) {
      window.fastWaveforms = fast;
      if (fast) window.fastAverages = 100000;
      window.channels = {0, 1, 2, 3};
    };
    return pm::bench::PageWindows<TestProjectPage>::Enter(std::move(made));
  }
};

void BM_EnterToPaintedProjectList(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    {
      PageWindows windows;
      ui.RunUntilIdle();
      state.ResumeTiming();
      if (!windows.Enter(CString())) state.SkipWithError("no page");
      ui.RunUntilIdle();  // painted
      state.PauseTiming();
      MySelectDlg* list = windows.page->GetProjectList();
      if (list == nullptr || list->GetCellCount() != kProjects) state.SkipWithError("not the project list");
    }
    ui.RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EnterToPaintedProjectList)->Unit(benchmark::kMillisecond);

void BM_OpenWindowFullRepaint(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  PageWindows windows;
  if (!windows.Enter(L"Rotor01") || windows.page->GetProjectWindow() == nullptr) {
    return state.SkipWithError("no project window");
  }
  ui.RunUntilIdle();
  for (auto _ : state) {
    windows.page->GetProjectWindow()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    ui.RunUntilIdle();
  }
}
BENCHMARK(BM_OpenWindowFullRepaint)->Unit(benchmark::kMillisecond);

void BM_DownInTheListToPaintedPixels(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  PageWindows windows;
  if (!windows.Enter(CString()) || windows.page->GetProjectList() == nullptr) return state.SkipWithError("no list");
  ui.RunUntilIdle();
  for (auto _ : state) {
    MySelectDlg* list = windows.page->GetProjectList();
    if (list->GetCurIndex() + 1 >= list->GetCellCount()) {
      state.PauseTiming();
      list->SelectCellClamped(0);
      ui.RunUntilIdle();
      state.ResumeTiming();
    }
    windows.page->OnKey(VK_DOWN, 0);
    ui.RunUntilIdle();
  }
}
BENCHMARK(BM_DownInTheListToPaintedPixels)->Unit(benchmark::kMillisecond);

// Another thread posts a stamped message every millisecond; the page's thread takes them out
// in its message loop, where the page's timer hands the window its results every 125 ms.
// Counters: the 99th percentile and the largest latency in milliseconds.
void BM_UiLatencyWhilePageMeasures(benchmark::State& state) {
  constexpr int kMessages = 3000;
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  const bool measuring = state.range(0) != 0;
  SetOneBoard(true);
  GetInstrument().GetMeasSettings(0)->options.trigger = 1;
  pm::OffscreenDisplay display(kWidth, kHeight);
  pm::Display* previous = pm::SetThreadDisplay(&display);
  {
    PageWindows windows;
    if (!windows.Enter(L"Rotor01", true) || windows.page->GetProjectWindow() == nullptr) {
      windows.page.reset();
      pm::SetThreadDisplay(previous);
      return state.SkipWithError("no project window");
    }
    if (measuring) {
      windows.page->StartMeasurement();
      if (!windows.page->IsMeasuring()) {
        windows.page.reset();
        pm::SetThreadDisplay(previous);
        return state.SkipWithError("the page did not measure");
      }
    }
    std::vector<double> latencies;
    for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kMessages);
    if (measuring && !windows.page->IsMeasuring()) state.SkipWithError("the measurement ended");
    windows.page->StopMeasurement();
    pm::bench::SetLatencyCounters(state, latencies);
  }
  pm::SetThreadDisplay(previous);
}
BENCHMARK(BM_UiLatencyWhilePageMeasures)->Apply(pm::bench::IdleAndMeasuring);

}  // namespace
