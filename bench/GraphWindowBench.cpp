// The graph window with eight spectrum graphs of 3 200 lines at 640 x 720: the poll when
// every buffer changed against one graph's redraw, the header-only update of a new progress
// second, the layout of the eight rows (whole, and without the graphs' rebuild that ends it),
// and a zoom key press in key mode 2 up to the repainted graph.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "buffers/signals/DataBufferSpec.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "files/ProjectItem.h"
#include "graphs/base/AxeFeedback.h"
#include "graphs/base/CGraphDynamic.h"
#include "graphs/base/View.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/window/CGraphWnd.h"
#include "graphs/window/GraphFactory.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

constexpr int kGraphs = 8;
constexpr int kWidth = 640;
constexpr int kHeight = 720;
constexpr int kLines = 3200;

class RowGraph : public CGraphDynamic {
 public:
  SignalWindow* GetMainSignalWindow() override { return &plot; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int) override {
    plot.SetPlotRect(RECT{left, top, right, bottom}, 1, true);
  }
  void BuildView() override {
    auto view = std::make_unique<ViewDynamics>(&buffer_->GetCurrentMeasDef(), &IndexWindow());
    view->AddWindow(&plot);
    SetView(std::move(view));
    xFeedback.SetAxes(plot.GetAbscissa());
    xFeedback.SetRange(&IndexWindow(), false);
    plot.GetOrdinate()->SetRangeMode(2);
    plot.GetOrdinate()->SetFixedRange(0, 1.2);
  }
  void DrawData() override {
    const TrendView& view = IndexWindow();
    plot.SetAbscissaRange(view.GetFirstShown(), view.GetLastShown(), false);
    CDC* dc = &m_memDC;
    plot.DrawXGridLines(dc, plot.GetPlotRect(), false);
    plot.DrawYGridLines(dc, plot.GetPlotRect(), false);
    plot.DrawXAxis(dc, plot.GetPlotRect());
    plot.DrawYAxis(dc, plot.GetPlotRect());
    auto* spec = static_cast<m7100::DataBufferSpec*>(buffer_);
    const std::span<const double> values(spec->GetArrayA(), spec->GetSpectrumValueCount());
    plot.ClipTo(dc);
    plot.DrawLine(dc, &curveStyles_.front()->pen, values, view.GetFirstShown(), view.GetLastShown());
    plot.Unclip(dc);
  }
  SignalWindowProporcional plot;
  AxeFeedbackAbscissa xFeedback;
};

class ProgressBuffer : public m7100::DataBufferSpec {
 public:
  double GetBlockDuration() const override { return 60.0; }
};

class WindowBenchScene {
 public:
  WindowBenchScene() {
    GetInstrumentGlobals().interfaceStyle = 2;
    GetInstrumentGlobals().colorScheme = 1;
    GetMainLayout().Init(2, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = 1280;
    screen.screenHeight = screen.virtualHeight = 1024;
    GetMainLayout().Arrange(screen);
    InitGuiTheme();
    ApplyColorScheme();
    g_TextCatalogue.RegisterAll();
    for (int m : {14, 16, 17, 18, 19}) GraphMetrics[m] = kHeight / kGraphs;
    GraphFactory::RegisterMaker(GraphClass::Spectrum, [] { return std::make_unique<RowGraph>(); });
    host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    wnd = std::make_unique<CGraphWnd>(&host, nullptr, nullptr, CRect(0, 0, kWidth, kHeight));
    wnd->MoveWindow(0, 0, kWidth, kHeight);
    for (int i = 0; i < kGraphs; ++i) {
      auto buffer = std::make_unique<ProgressBuffer>();
      ProjectItem item;
      item.MakeMeasurement();
      item.id = static_cast<std::uint32_t>(i + 1);
      MeasDef& def = item.node.measurement.definition;
      def.SetType(kMeasSpectrum);
      const float high = 10000.0f;
      const int lines = kLines;
      def.SetHighFrequency(&high);
      def.SetLines(&lines);
      buffer->AttachItem(item, nullptr);
      const int count = def.GetValueCount();
      buffer->Allocate(count);
      for (int k = 0; k < count; ++k) buffer->GetArrayA()[k] = 0.1 + std::fabs(std::sin(k * 0.731 + i));
      MeasHeader header;
      header.valueCount = static_cast<std::uint32_t>(count);
      header.averages = 1;
      buffer->NewData(header, true, false);
      wnd->AddGraphForBuffer(i == 0, buffer.get(), false, 0);
      buffers.push_back(std::move(buffer));
    }
    wnd->RebuildShownList();
    ui.RunUntilIdle();
  }
  ~WindowBenchScene() {
    wnd.reset();
    buffers.clear();
    GraphFactory::ClearMakers();
    host.DestroyWindow();
    g_TextCatalogue.ResetAll();
    ReleaseTheme();
  }

  pm::UiHarness ui{1024, 768};
  CWnd host;
  std::vector<std::unique_ptr<ProgressBuffer>> buffers;
  std::unique_ptr<CGraphWnd> wnd;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// The poll, and in each iteration also (outside the timing) one of the same graphs redrawn
// alone: "ratio" is the poll's time over that redraw's, both measured under the same load.
void BM_GraphWindowPollAllChanged(benchmark::State& state) {
  WindowBenchScene scene;
  CGraph* first = scene.wnd->GetShownList().front();
  double poll = 0.0;
  double redraw = 0.0;
  for (auto _ : state) {
    for (auto& b : scene.buffers) b->SetDisplayChanged(true);
    const Clock::time_point t0 = Clock::now();
    scene.wnd->UpdateShownGraphs();
    const Clock::time_point t1 = Clock::now();
    state.PauseTiming();
    scene.buffers.front()->Lock();
    const Clock::time_point t2 = Clock::now();
    first->Redraw();
    const Clock::time_point t3 = Clock::now();
    scene.buffers.front()->Unlock();
    poll += Seconds(t0, t1);
    redraw += Seconds(t2, t3);
    state.ResumeTiming();
  }
  state.counters["placed"] = scene.wnd->GetLastShown() - scene.wnd->GetFirstShown() + 1;
  state.counters["ratio"] = redraw > 0.0 ? poll / redraw : 0.0;
}
BENCHMARK(BM_GraphWindowPollAllChanged)->Unit(benchmark::kMillisecond);

// The reference of the poll: one of the same graphs redrawn.
void BM_GraphWindowOneRedraw(benchmark::State& state) {
  WindowBenchScene scene;
  CGraph* graph = scene.wnd->GetShownList().front();
  scene.buffers.front()->Lock();
  for (auto _ : state) graph->Redraw();
  scene.buffers.front()->Unlock();
}
BENCHMARK(BM_GraphWindowOneRedraw)->Unit(benchmark::kMillisecond);

void BM_GraphWindowHeaderOnly(benchmark::State& state) {
  WindowBenchScene scene;
  for (auto& b : scene.buffers) {
    b->SetDisplayChanged(false);
    b->SetProgressByTime(true);
  }
  for (CGraph* g : scene.wnd->GetShownList()) g->GetBlockTimeText().Set(60.0);
  int second = 0;
  for (auto _ : state) {
    second = second % 59 + 1;
    scene.buffers.front()->SetProgressSeconds(second);
    scene.wnd->UpdateShownGraphs();
  }
}
BENCHMARK(BM_GraphWindowHeaderOnly)->Unit(benchmark::kMicrosecond);

// The layout with the rebuild of the placed graphs that ends it.
void BM_GraphWindowLayout(benchmark::State& state) {
  WindowBenchScene scene;
  for (auto _ : state) scene.wnd->LayoutGraphs();
}
BENCHMARK(BM_GraphWindowLayout)->Unit(benchmark::kMillisecond);

// The layout's own work (rows, placing, selection, key labels): each iteration times the
// layout and the same rebuild of all graphs that ends it, and counts the difference. The
// order alternates, so that neither gains from the memory pictures the other left warm.
void BM_GraphWindowLayoutWithoutRebuild(benchmark::State& state) {
  WindowBenchScene scene;
  double rebuild = 0.0;
  bool layoutFirst = true;
  for (auto _ : state) {
    double layout = 0.0;
    double own = 0.0;
    for (int part = 0; part < 2; ++part) {
      const bool isLayout = (part == 0) == layoutFirst;
      const Clock::time_point t0 = Clock::now();
      if (isLayout) scene.wnd->LayoutGraphs(); else scene.wnd->RebuildAll(false);
      (isLayout ? layout : own) = Seconds(t0, Clock::now());
    }
    layoutFirst = !layoutFirst;
    state.SetIterationTime(std::max(0.0, layout - own));
    rebuild += own;
  }
  state.counters["rebuild_ms"] = state.iterations() > 0 ? rebuild * 1e3 / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(BM_GraphWindowLayoutWithoutRebuild)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A zoom key in key mode 2 (X in, then out) up to the repainted graph.
void BM_GraphWindowZoomKey(benchmark::State& state) {
  WindowBenchScene scene;
  scene.wnd->SetKeyMode(2);
  scene.wnd->RefreshSubMode();
  bool in = true;
  for (auto _ : state) {
    if (in) scene.wnd->OnArrowUp(0); else scene.wnd->OnArrowDown(0);
    in = !in;
  }
}
BENCHMARK(BM_GraphWindowZoomKey)->Unit(benchmark::kMillisecond);

}  // namespace
