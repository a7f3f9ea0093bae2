// The two balancer pages on a 1225 x 864 screen in the new look and a work folder of their own:
// - the classic balancer: entering the page on a folder of 20 jobs until the list is painted;
//   a full repaint of a two-plane job's measurement window; Down from the trial run's run view
//   until its result view (two rotor diagrams) is painted;
// - the advanced balancer: opening a job of 8 planes, 8 points and 12 runs until its run view
//   is painted; a full repaint of its result view with two solutions; Down from a run view to
//   the painted run view of the next run;
// - the message latency of the user-interface thread (another thread posts a stamped message
//   every millisecond) while each page measures on the math source at its full rate (the
//   classic page its two planes' channels, the advanced page four points on four channels),
//   beside the same loop idle, and while the advanced page's solver refines a job of 8 points
//   and 7 planes.

#include <benchmark/benchmark.h>

#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchPageWorld.h"
#include "BenchUiLatency.h"
#include "balancing/AdvBalancerData.h"
#include "balancing/AdvBalancerSettings.h"
#include "balancing/BalancerCore.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/AppPaths.h"
#include "modules/advbalancer/AdvBalancerWnd.h"
#include "modules/advbalancer/ScreenModulAdvBalancer.h"
#include "modules/balancer/BalancerMeasWnd.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "platform/ui/Messages.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/UiHarness.h"
#include "projects/ProjectBalancer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;
constexpr int kJobs = 20;
constexpr int kPlanes = 8;
constexpr int kPoints = 8;
constexpr int kRuns = 12;

// Two planes: run 0 and both trial runs typed, each trial weight moving mostly its own plane.
bool FillTwoPlaneRuns(const std::wstring& folder, const std::wstring& name) {
  BalancerCore core;
  bool convertible = false;
  if (!core.OpenProject(folder, name, convertible, nullptr)) return false;
  core.Restart();
  const FILETIME time{};
  const bool filled = core.StoreRunVector(0, time, 1, 10, 0, 1500) && core.StoreRunVector(1, time, 1, 8, 180, 1500) &&
                      core.NextRun() && core.SetInitialValue(0, 5, 0) &&
                      core.StoreRunVector(0, time, 1, 10, 90, 1500) && core.StoreRunVector(1, time, 1, 7, 200, 1500) &&
                      core.NextRun() && core.SetInitialValue(1, 4, 0) &&
                      core.StoreRunVector(0, time, 1, 9, 20, 1500) && core.StoreRunVector(1, time, 1, 8, 270, 1500);
  core.CloseProject();
  return filled;
}

// 8 planes, 8 points, 12 runs of values; run 8 holds two solutions.
AdvBalancerData BigAdvancedJob() {
  AdvBalancerSettings s;
  s.planes = kPlanes;
  s.points = kPoints;
  s.amplitudeMode = 3;
  s.NormalizeSizes();
  AdvBalancerData job;
  job.InitFromSettings(s);
  for (int r = 0; r < kRuns; ++r) {
    for (int j = 0; j < kPoints; ++j)
      job.SetRunValue(r, j, AdvBalancerRunValue{0, 1.0 + r + j, 10.0 * r + j, 25.0});
    if (r > 0 && r <= kPlanes) job.SetTrialWeight(r, 2.0, 0.0);
  }
  std::vector<std::vector<AdvBalancerMass>> masses(2);
  std::vector<std::vector<AdvBalancerVibration>> residuals(2);
  std::vector<AdvBalancerTolerance> tolerances(2);
  for (int q = 0; q < 2; ++q) {
    for (int k = 0; k < kPlanes; ++k) masses[q].push_back(AdvBalancerMass(1.0 + k, 10.0 + q));
    for (int j = 0; j < kPoints; ++j) residuals[q].push_back(AdvBalancerVibration(0.5, 0.0));
    for (float percent : {5.0f, 10.0f, 20.0f}) {
      AdvBalancerToleranceEntry e;
      e.percent = percent;
      e.values.assign(static_cast<std::size_t>(kPoints), percent / 10.0);
      tolerances[q].entries.push_back(e);
    }
  }
  job.StoreRunResults(kPlanes, masses, residuals, tolerances);
  return job;
}

// One plane, four points on channels 0 to 3 (one group) measured by the online meter: run 0
// measured, the trial weight given, the trial run to be measured.
AdvBalancerData FourPointJob() {
  AdvBalancerSettings s;
  s.points = 4;
  s.amplitudeMode = 3;
  s.NormalizeSizes();
  s.pointChannels = {0, 1, 2, 3};
  s.measurementMode = 0;  // the online meter: measures until stopped
  AdvBalancerData job;
  job.InitFromSettings(s);
  for (int j = 0; j < 4; ++j) job.SetRunValue(0, j, AdvBalancerRunValue{0, 1.0 + j, 10.0 * j, 25.0});
  job.SetTrialWeight(1, 2.0, 0.0);
  return job;
}

// 7 planes, 8 points: runs 0 to 7 complete, none solved.
AdvBalancerData SevenPlaneJob() {
  AdvBalancerSettings s;
  s.planes = 7;
  s.points = kPoints;
  s.amplitudeMode = 3;
  s.NormalizeSizes();
  AdvBalancerData job;
  job.InitFromSettings(s);
  for (int r = 0; r <= 7; ++r) {
    for (int j = 0; j < kPoints; ++j) {
      job.SetRunValue(r, j, AdvBalancerRunValue{0, 1.0 + r + 0.5 * j, 10.0 * r + 7.0 * j, 25.0});
    }
    if (r > 0) job.SetTrialWeight(r, 2.0, 30.0 * r);
  }
  return job;
}

struct World {
  World() {
    work = pm::bench::MakePageWorld();
    if (work.empty()) return;
    why = "no jobs";
    const fs::path jobs(AppPaths::Get().BalancerDir);
    fs::create_directories(jobs);
    for (int i = 1; i <= kJobs; ++i) {
      wchar_t name[16];
      std::swprintf(name, 16, L"Balancer%02d", i);
      BalancerSettings settings;
      settings.mode = 5;  // two planes
      if (CreateBalancerProject(jobs.wstring(), name, settings) != m7100::NoError) return;
    }
    why = "no runs";
    if (!FillTwoPlaneRuns(jobs.wstring(), L"Balancer01")) return;
    why = "no advanced job";
    const fs::path advanced = fs::path(AppPaths::Get().DataDir) / ScreenModulAdvBalancer::kFolderName;
    fs::create_directories(advanced);
    AdvBalancerData job = BigAdvancedJob();
    if (job.SaveAs((advanced / "Big").wstring()) != m7100::NoError) return;
    if (FourPointJob().SaveAs((advanced / "Four").wstring()) != m7100::NoError) return;
    if (SevenPlaneJob().SaveAs((advanced / "Seven").wstring()) != m7100::NoError) return;
    ok = true;
  }
  ~World() {
    if (!work.empty()) fs::remove_all(work);
  }
  std::string work;
  bool ok = false;
  const char* why = "no work folder";
};

World& GetWorld() {
  static World world;
  return world;
}

using Classic = pm::bench::PageWindows<ScreenModulBalancer>;
using Advanced = pm::bench::PageWindows<ScreenModulAdvBalancer>;

// The classic page opened on the two-plane job, with its measurement window.
bool EnterTwoPlaneJob(Classic& windows) {
  return windows.Enter(std::make_unique<ScreenModulBalancer>(CString(L"Balancer01"))) &&
         windows.page->GetMeasWnd() != nullptr;
}

std::unique_ptr<ScreenModulAdvBalancer> MakeAdvanced(const CString& job) {
  auto made = std::make_unique<ScreenModulAdvBalancer>();
  made->SetStartProject(job);
  return made;
}

void BM_BalancerEnterToPaintedList(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError(GetWorld().why);
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    {
      Classic windows;
      ui.RunUntilIdle();
      state.ResumeTiming();
      if (!windows.Enter(std::make_unique<ScreenModulBalancer>())) state.SkipWithError("no page");
      ui.RunUntilIdle();  // painted
      state.PauseTiming();
      MySelectDlg* list = windows.page->GetListWindow();
      if (list == nullptr || list->GetCellCount() != kJobs) state.SkipWithError("not the job list");
    }
    ui.RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BalancerEnterToPaintedList)->Unit(benchmark::kMillisecond);

void BM_BalancerTwoPlaneWindowFullRepaint(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError(GetWorld().why);
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  Classic windows;
  if (!EnterTwoPlaneJob(windows)) return state.SkipWithError("no measurement window");
  ui.RunUntilIdle();
  for (auto _ : state) {
    windows.page->GetMeasWnd()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    ui.RunUntilIdle();
  }
}
BENCHMARK(BM_BalancerTwoPlaneWindowFullRepaint)->Unit(benchmark::kMillisecond);

// From the run view of the last trial run, Down shows its result: both rotor diagrams.
void BM_BalancerDownToPaintedResult(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError(GetWorld().why);
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  Classic windows;
  if (!EnterTwoPlaneJob(windows)) return state.SkipWithError("no measurement window");
  BalancerMeasWnd& wnd = *windows.page->GetMeasWnd();
  if (!wnd.StepForward() || !wnd.StepForward()) return state.SkipWithError("no trial run");
  ui.RunUntilIdle();
  for (auto _ : state) {
    windows.page->HandleKey(VK_DOWN, 0);
    ui.RunUntilIdle();
    state.PauseTiming();
    if (wnd.GetMode() != 1) state.SkipWithError("no result view");
    wnd.StepBack();
    ui.RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BalancerDownToPaintedResult)->Unit(benchmark::kMillisecond);

void BM_AdvBalancerOpenToPaintedRunView(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError(GetWorld().why);
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    {
      Advanced windows;
      ui.RunUntilIdle();
      state.ResumeTiming();
      if (!windows.Enter(MakeAdvanced(CString(L"Big")))) state.SkipWithError("no page");
      ui.RunUntilIdle();  // painted
      state.PauseTiming();
      if (dynamic_cast<AdvBalancerWnd*>(windows.page->GetProjectWindow()) == nullptr) state.SkipWithError("no job");
    }
    ui.RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AdvBalancerOpenToPaintedRunView)->Unit(benchmark::kMillisecond);

AdvBalancerWnd* OpenBig(Advanced& windows, pm::UiHarness& ui) {
  if (!windows.Enter(MakeAdvanced(CString(L"Big")))) return nullptr;
  ui.RunUntilIdle();
  return dynamic_cast<AdvBalancerWnd*>(windows.page->GetProjectWindow());
}

void BM_AdvBalancerResultFullRepaint(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError(GetWorld().why);
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  Advanced windows;
  AdvBalancerWnd* wnd = OpenBig(windows, ui);
  if (wnd == nullptr) return state.SkipWithError("no job");
  wnd->GoToRun(kPlanes, true);
  ui.RunUntilIdle();
  if (!wnd->IsResultView()) return state.SkipWithError("no result view");
  for (auto _ : state) {
    wnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    ui.RunUntilIdle();
  }
}
BENCHMARK(BM_AdvBalancerResultFullRepaint)->Unit(benchmark::kMillisecond);

// Down from the run view of run 2 to the painted run view of run 3 (8 point rows each).
void BM_AdvBalancerDownToPaintedRun(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError(GetWorld().why);
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  Advanced windows;
  AdvBalancerWnd* wnd = OpenBig(windows, ui);
  if (wnd == nullptr) return state.SkipWithError("no job");
  for (auto _ : state) {
    state.PauseTiming();
    wnd->GoToRun(2, false);
    ui.RunUntilIdle();
    state.ResumeTiming();
    wnd->NextRun();
    ui.RunUntilIdle();
    state.PauseTiming();
    if (wnd->GetRun() != 3 || wnd->IsResultView()) state.SkipWithError("did not move");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AdvBalancerDownToPaintedRun)->Unit(benchmark::kMillisecond);

// The page's loop takes the stamped messages while it measures: 3 000 messages, one a
// millisecond. Counters: the 99th percentile and the largest latency in milliseconds.
constexpr int kLatencyMessages = 3000;

template <class Page>
void MeasureLatency(benchmark::State& state, pm::bench::PageWindows<Page>& windows, bool measuring) {
  std::vector<double> latencies;
  for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kLatencyMessages);
  if (measuring && !windows.page->IsMeasuring()) state.SkipWithError("the measurement ended");
  if (windows.page->IsMeasuring()) windows.page->StopMeasurement();
  pm::bench::SetLatencyCounters(state, latencies);
}

// The classic page on its two-plane job, at its first correction run (nothing to overwrite).
void BM_BalancerUiLatencyWhileMeasuring(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError(GetWorld().why);
  const bool measuring = state.range(0) != 0;
  pm::bench::SetOneBoard(true);
  pm::OffscreenDisplay display(kWidth, kHeight);
  pm::Display* previous = pm::SetThreadDisplay(&display);
  {
    Classic windows;
    if (!EnterTwoPlaneJob(windows)) {
      windows.page.reset();
      pm::SetThreadDisplay(previous);
      return state.SkipWithError("no measurement window");
    }
    BalancerCore& core = windows.page->GetCore();
    while (core.GetCurrentRun() < 3 && core.NextRun()) {
    }
    windows.page->GetMeasWnd()->SetMode(0);
    if (measuring) windows.page->StartMeasurement();
    if (measuring && !windows.page->IsMeasuring()) {
      windows.page.reset();
      pm::SetThreadDisplay(previous);
      return state.SkipWithError("the page did not measure");
    }
    MeasureLatency(state, windows, measuring);
  }
  pm::SetThreadDisplay(previous);
}
BENCHMARK(BM_BalancerUiLatencyWhileMeasuring)->Apply(pm::bench::IdleAndMeasuring);

// The advanced page on its four-point job's trial run, the four points measured together.
void BM_AdvBalancerUiLatencyWhileMeasuring(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError(GetWorld().why);
  const bool measuring = state.range(0) != 0;
  pm::bench::SetOneBoard(true);
  pm::OffscreenDisplay display(kWidth, kHeight);
  pm::Display* previous = pm::SetThreadDisplay(&display);
  {
    Advanced windows;
    auto* wnd = windows.Enter(MakeAdvanced(CString(L"Four")))
                    ? dynamic_cast<AdvBalancerWnd*>(windows.page->GetProjectWindow())
                    : nullptr;
    if (wnd != nullptr) {
      wnd->GoToRun(1, false);
      if (measuring) windows.page->StartMeasurement();
    }
    if (wnd == nullptr || (measuring && !windows.page->IsMeasuring())) {
      windows.page.reset();
      pm::SetThreadDisplay(previous);
      return state.SkipWithError("the page did not measure");
    }
    state.counters["channels"] = wnd->GetGroupEnd() - wnd->GetGroupFirst();
    MeasureLatency(state, windows, measuring);
  }
  pm::SetThreadDisplay(previous);
}
BENCHMARK(BM_AdvBalancerUiLatencyWhileMeasuring)->Apply(pm::bench::IdleAndMeasuring);

// The solver refines the 7-plane, 8-point job's last trial run on its worker while the loop
// takes the messages; a solve that has ended (its end message handled in the loop) is started
// again, so the whole run overlaps solving. Counter solves: how many solves ran.
void BM_AdvBalancerUiLatencyWhileSolving(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError(GetWorld().why);
  pm::bench::SetOneBoard(false);
  pm::OffscreenDisplay display(kWidth, kHeight);
  pm::Display* previous = pm::SetThreadDisplay(&display);
  {
    Advanced windows;
    auto* wnd = windows.Enter(MakeAdvanced(CString(L"Seven")))
                    ? dynamic_cast<AdvBalancerWnd*>(windows.page->GetProjectWindow())
                    : nullptr;
    if (wnd == nullptr) {
      windows.page.reset();
      pm::SetThreadDisplay(previous);
      return state.SkipWithError("no job");
    }
    int solves = 0;
    bool refused = false;
    auto solveAgain = [&] {
      if (wnd->IsSolving()) return;
      wnd->CalculateRun(7);
      ++solves;
      refused = refused || !wnd->IsSolving();
    };
    std::vector<double> latencies;
    for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kLatencyMessages, solveAgain);
    if (refused) state.SkipWithError("the solver refused the run");
    state.counters["solves"] = solves;
    pm::bench::SetLatencyCounters(state, latencies);
  }  // closing the page stops the solver and waits for its worker
  pm::SetThreadDisplay(previous);
}
BENCHMARK(BM_AdvBalancerUiLatencyWhileSolving)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
