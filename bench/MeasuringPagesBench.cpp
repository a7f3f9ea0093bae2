// The measuring pages beside the analyser page, in one program (this file is linked with
// the analyser page's benchmarks, whose figures are the references of the same run):
// - launcher to the painted bump test page (its settings dialog answered with OK), beside
//   entering the analyser page (BM_EnterToPaintedProjectList);
// - the full repaint of the bump test's 800-line spectrum phase and of the motor current
//   page, beside the analyser's four graphs redrawn alone (BM_FourGraphsRedrawAlone);
// - a key press to repainted pixels: Start on the bump test page, a view key on the motor
//   current page, beside the analyser's poll step (BM_PollStepFourGraphs);
// - the message latency of the user-interface thread with the bump test page current, idle and
//   while its trigger pass measures the demonstration source (real clock), beside the analyser
//   page measuring four channels at 196 608 Hz (BM_UiLatencyWhilePageMeasures).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "BenchPageWorld.h"
#include "BenchUiLatency.h"
#include "buffers/DataBuffer.h"
#include "core/fs/AppPaths.h"
#include "datamodel/records/MeasHeader.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "modules/bumptest/BumpTestSettings.h"
#include "modules/bumptest/ScreenModulBumpTest.h"
#include "modules/mca/McaSettings.h"
#include "modules/mca/ScreenModulMca.h"
#include "modules/mca/WndMca.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/UiHarness.h"
#include "settings/texts/TextsModules.h"
#include "shell/CKT9Dlg.h"

namespace {

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;

// The world of these pages, made once on a work folder of its own (the analyser
// benchmarks of the same program make theirs first when they run first; both are kept).
bool PagesWorld() {
  static const bool ok = [] {
    if (pm::bench::MakePageWorld().empty()) return false;
    g_TextsMCA.BindTexts();
    // The demonstration source's profile, as a new work folder gets it.
    const std::filesystem::path demo(AppPaths::Get().GetDemoPath());
    std::error_code error;
    std::filesystem::create_directories(demo, error);
    std::filesystem::copy_file(std::filesystem::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                               demo / "KT9demo.txt", std::filesystem::copy_options::overwrite_existing, error);
    return !error;
  }();
  return ok;
}

void Repaint(CWnd& window) { window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

// ---- The bump test page

// The page entered with its settings dialog answered OK: range 400 Hz, 800 lines.
struct BumpPage {
  explicit BumpPage(pm::UiHarness& ui) {
    GetBumpTestSettings() = BumpTestSettings();
    ok = windows.Enter(std::make_unique<ScreenModulBumpTest>());
    if (!ok) return;
    ui.ScriptKey(VK_LEFT);
    windows.page->OnEnter();
    ui.RunUntilIdle();
    windows.page->UpdateSoftKeys();
  }
  pm::bench::PageWindows<ScreenModulBumpTest> windows;
  bool ok = false;
};

// Closes the page while another thread moves the clock: the demonstration source paces its
// blocks by the clock, and the engine's loop ends only after the block it waits for.
void CloseRunningPage(pm::UiHarness& ui, ScreenModulBumpTest& page) {
  std::atomic<bool> closing{true};
  std::thread ticker([&] {
    while (closing) {
      ui.Clock().AdvanceMs(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  page.Close(true);
  closing = false;
  ticker.join();
}

void BM_EnterBumpTestPage(benchmark::State& state) {
  if (!PagesWorld()) return state.SkipWithError("no world");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    ui.RunUntilIdle();
    state.ResumeTiming();
    bool entered = false;
    {
      BumpPage page(ui);
      entered = page.ok && page.windows.page->GetValuesView() != nullptr;
      state.PauseTiming();
    }
    ui.RunUntilIdle();
    state.ResumeTiming();
    if (!entered) return state.SkipWithError("no page");
  }
}
BENCHMARK(BM_EnterBumpTestPage)->Unit(benchmark::kMillisecond);

// New spectrum lines in the page's buffer, as the engine leaves them: a peak on a floor.
void GiveSpectrum(m7100::DataBuffer& buffer, int round) {
  buffer.Lock();
  const int count = buffer.GetMeasDef().GetValueCount();
  if (count > 0 && buffer.GetValues() == nullptr) buffer.Allocate(count);
  if (double* values = buffer.GetValues()) {
    for (int i = 0; i < count; ++i) values[i] = 0.01 + 0.001 * std::sin(0.1 * (i + round)) + (i == 100 ? 4.0 : 0.0);
  }
  MeasHeader header = buffer.GetLiveHeader();
  header.averages = 4;
  header.itemId = buffer.GetItem().id;
  buffer.NewData(header, true, false);
  buffer.Unlock();
}

void BM_BumpTestSpectrumFullRepaint(benchmark::State& state) {
  if (!PagesWorld()) return state.SkipWithError("no world");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  BumpPage page(ui);
  if (!page.ok) return state.SkipWithError("no page");
  ScreenModulBumpTest& bump = *page.windows.page;
  bump.ShowSpectrumView();
  bump.LayoutViews();
  if (bump.GetSpectrumGraph() == nullptr || bump.GetBuffer() == nullptr) return state.SkipWithError("no spectrum");
  if (bump.GetBuffer()->GetMeasDef().GetValueCount() < 800) return state.SkipWithError("not 800 lines");
  ui.RunUntilIdle();
  int round = 0;
  for (auto _ : state) {
    GiveSpectrum(*bump.GetBuffer(), ++round);
    bump.GetSpectrumGraph()->Rebuild();
    Repaint(bump);
  }
}
BENCHMARK(BM_BumpTestSpectrumFullRepaint)->Unit(benchmark::kMillisecond);

// Start on the idle page: the trigger pass's engine starts and the page shows it. Each round
// has a page of its own, closed with its engine outside the timing.
void BM_BumpTestStartKeyToPixels(benchmark::State& state) {
  if (!PagesWorld()) return state.SkipWithError("no world");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<BumpPage>(ui);
    if (!page->ok) return state.SkipWithError("no page");
    ScreenModulBumpTest& bump = *page->windows.page;
    state.ResumeTiming();
    bump.OnStartKey();
    ui.RunUntilIdle();
    state.PauseTiming();
    const bool started = bump.GetValueEngine() != nullptr;
    CloseRunningPage(ui, bump);
    page.reset();
    ui.RunUntilIdle();
    state.ResumeTiming();
    if (!started) return state.SkipWithError("no pass started");
  }
}
BENCHMARK(BM_BumpTestStartKeyToPixels)->Unit(benchmark::kMillisecond);

// ---- The motor current page

// The page entered with its settings list left as it is, on current clamps at 50 Hz supply.
struct McaPage {
  explicit McaPage(pm::UiHarness& ui) {
    GetMcaSettings() = McaSettings();
    GetMcaSettings().lineFrequency = 50.0f;
    GetMcaSettings().speedFrequency = 24.4f;
    GetMcaSettings().rotorBars = 28;
    for (AcSensor& sensor : GetMcaSettings().sensors) sensor.unit = m7100::kUnitAmpere;
    ok = windows.Enter(std::make_unique<ScreenModulMca>());
    if (!ok) return;
    ui.ScriptKey(VK_ESCAPE);
    windows.page->OnEnter();
    ui.RunUntilIdle();
    ok = windows.page->GetWindow() != nullptr;
  }
  // The page closes its window and engine before it goes, as the main window closes it.
  ~McaPage() {
    if (windows.page != nullptr && windows.page->GetSafeHwnd() != nullptr) windows.page->Close(true);
  }
  pm::bench::PageWindows<ScreenModulMca> windows;
  bool ok = false;
};

void BM_McaPageFullRepaint(benchmark::State& state) {
  if (!PagesWorld()) return state.SkipWithError("no world");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  McaPage page(ui);
  if (!page.ok) return state.SkipWithError("no page");
  for (auto _ : state) Repaint(*page.windows.page);
}
BENCHMARK(BM_McaPageFullRepaint)->Unit(benchmark::kMillisecond);

// A view key: the next view of the results and the header, painted.
void BM_McaViewKeyToPixels(benchmark::State& state) {
  if (!PagesWorld()) return state.SkipWithError("no world");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  McaPage page(ui);
  if (!page.ok) return state.SkipWithError("no page");
  ScreenModulMca& mca = *page.windows.page;
  int round = 0;
  for (auto _ : state) {
    if (++round % 2 == 0) {
      mca.OnGraphKey1();
    } else {
      mca.OnGraphKey4();
    }
    ui.RunUntilIdle();
  }
}
BENCHMARK(BM_McaViewKeyToPixels)->Unit(benchmark::kMillisecond);

// The bump test page current, idle and during its trigger pass (the value engine measures
// without end until Stop).
void BM_UiLatencyWhileBumpTestMeasures(benchmark::State& state) {
  constexpr int kMessages = 3000;
  if (!PagesWorld()) return state.SkipWithError("no world");
  const bool measuring = state.range(0) != 0;
  pm::bench::SetOneBoard(false);
  pm::OffscreenDisplay display(kWidth, kHeight);
  pm::Display* previous = pm::SetThreadDisplay(&display);
  {
    pm::UiHarness ui{kWidth, kHeight};
    BumpPage page(ui);
    ScreenModulBumpTest* bump = page.ok ? page.windows.page.get() : nullptr;
    if (bump != nullptr && measuring) bump->OnStartKey();
    if (bump == nullptr || (measuring && bump->GetValueEngine() == nullptr)) {
      pm::SetThreadDisplay(previous);
      return state.SkipWithError("the page did not measure");
    }
    std::vector<double> latencies;
    for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kMessages);
    if (measuring && bump->GetValueEngine() == nullptr) state.SkipWithError("the measurement ended");
    CloseRunningPage(ui, *bump);
    pm::bench::SetLatencyCounters(state, latencies);
  }
  pm::SetThreadDisplay(previous);
}
BENCHMARK(BM_UiLatencyWhileBumpTestMeasures)->Arg(0)->Arg(1)->ArgName("measuring")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
