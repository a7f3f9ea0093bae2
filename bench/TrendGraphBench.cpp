// The static value graphs at 640 x 400 in the new look, their buffers filled through the
// new-data path:
// - BM_TrendRedraw: the full repaint of a wideband trend of 1 000 and 10 000 points, beside
//   BM_TrendCairoReference, the same points stroked as one cairo polyline (1 px, no
//   anti-aliasing) on an image of the same size (vs_cairo is the ratio of the two);
// - BM_OrdaView: the repaint of each of the six order-analysis views over a 500-point trend;
// - BM_FOrbitView: the repaint of the filtered orbit view; BM_OrbitRebuild: the orbit
//   rebuilt from 11 orders (1 024 points);
// - BM_BuildStatistics: the statistics box over 100 000 stored points.
// The repaints report their allocations per redraw after the first.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <functional>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendRing.h"
#include "files/ProjectItem.h"
#include "graphs/base/GraphHost.h"
#include "graphs/base/LiveTrendWindow.h"
#include "graphs/trends/CGraphStaticFOrbit.h"
#include "graphs/trends/CGraphStaticOrda.h"
#include "graphs/trends/CGraphStaticWideband.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// A graph window of a run-up: its trend graphs show their live trends.
class RunUpHost : public CWnd, public GraphHost {
 public:
  bool IsRunUpTask() const override { return true; }
};

FILETIME At(double seconds) {
  const std::uint64_t t = 134120808000000000ULL + static_cast<std::uint64_t>(seconds * 1e7);
  return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

std::unique_ptr<m7100::DataBuffer> MakeBuffer(MeasType type, const std::function<void(MeasDef&)>& configure = nullptr) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 7;
  item.node.measurement.definition.SetType(type);
  if (configure) configure(item.node.measurement.definition);
  item.node.measurement.evalSettings.words10to15[1] = 1;  // trend
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

// n points through the buffer's new-data path, fill writing point i's values.
void FeedPoints(m7100::DataBuffer& buffer, int n, const std::function<void(int)>& fill) {
  buffer.Lock();
  buffer.ResetTrendRing(n + 10, n + 20, 1);
  for (int i = 0; i < n; ++i) {
    fill(i);
    buffer.PostRead();
    MeasHeader header;
    header.time = header.measTime = At(i);
    header.averages = 1;
    header.speed = 20.0 + 0.01 * i;
    buffer.NewData(header, true, false);
  }
  buffer.Unlock();
}

// Theme, texts, the harness and the host window; the live trends show every point.
class TrendBenchScene {
 public:
  TrendBenchScene() {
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
    SetTrendSpanMinutes(0);
    MeasTimeBase::Reset();
    MeasTimeBase::SetIfUnset(At(0));
    host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
  }
  ~TrendBenchScene() {
    host.DestroyWindow();
    g_TextCatalogue.ResetAll();
    ReleaseTheme();
  }
  void Place(CGraph& graph, m7100::DataBuffer& buffer) {
    graph.CreateForBuffer(&host, &buffer);
    graph.PlaceAndShow(CRect(0, 0, kWidth, kHeight), 0);
    graph.Rebuild();
    ui.RunUntilIdle();
  }

  pm::UiHarness ui{1024, 768};
  RunUpHost host;
};

// Repaints the graph (its buffer locked); the first sizes the buffers.
void MeasureRedraws(benchmark::State& state, CGraph& graph, m7100::DataBuffer& buffer) {
  buffer.Lock();
  graph.Redraw();
  const long long before = AllocationCount();
  for (auto _ : state) graph.Redraw();
  state.counters["allocations_per_redraw"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  buffer.Unlock();
}

std::unique_ptr<m7100::DataBuffer> WidebandTrend(int n) {
  auto buffer = MakeBuffer(kMeasStat);
  auto& stat = static_cast<m7100::DataBufferStatic&>(*buffer);
  FeedPoints(*buffer, n, [&](int i) { stat.SetValue(1.0 + 0.3 * std::sin(i * 0.01) + 0.05 * std::sin(i * 0.7)); });
  return buffer;
}


void BM_TrendRedraw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TrendBenchScene scene;
  auto buffer = WidebandTrend(n);
  CGraphStaticWideband graph;
  scene.Place(graph, *buffer);
  MeasureRedraws(state, graph, *buffer);
  graph.DestroyWindow();
}
BENCHMARK(BM_TrendRedraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The reference: the graph's own points, mapped by its pane, as one cairo path.
void BM_TrendCairoReference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TrendBenchScene scene;
  auto buffer = WidebandTrend(n);
  CGraphStaticWideband graph;
  scene.Place(graph, *buffer);
  const TrendRing* trend = buffer->GetLiveTrend();
  SignalWindowProporcional& pane = graph.GetPane();
  std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    xs[static_cast<std::size_t>(i)] = pane.GetAbscissa()->GetDataToPixel()->ApplyToPixel(trend->GetSeconds()[i]) + 0.5;
    ys[static_cast<std::size_t>(i)] = pane.GetOrdinate()->GetDataToPixel()->ApplyToPixel(trend->GetRow(0)[i]) + 0.5;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 0.35, 0.75, 0.35);
  for (auto _ : state) {
    cairo_move_to(cr, xs[0], ys[0]);
    for (std::size_t i = 1; i < xs.size(); ++i) cairo_line_to(cr, xs[i], ys[i]);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  graph.DestroyWindow();
}
BENCHMARK(BM_TrendCairoReference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void FillOrders(m7100::DataBufferOrda& orda, int i) {
  for (int k = 0; k < m7100::DataBufferOrda::kOrders; ++k) {
    orda.GetAmplitudes()[static_cast<std::size_t>(k)] = (k + 1) * (1.0 + 0.5 * std::sin(i * 0.02 + k));
    orda.GetPhases()[static_cast<std::size_t>(k)] = std::fmod(3.0 * i + 10.0 * k, 360.0) - 180.0;
  }
}

void BM_OrdaView(benchmark::State& state) {
  const auto view = static_cast<std::uint32_t>(state.range(0));
  TrendBenchScene scene;
  auto buffer = MakeBuffer(kMeasOrda);
  auto& orda = static_cast<m7100::DataBufferOrda&>(*buffer);
  FeedPoints(*buffer, 500, [&](int i) { FillOrders(orda, i); });
  buffer->GetItem().node.measurement.evalSettings.words1to5[2] = view;
  buffer->GetItem().node.measurement.evalSettings.bytes3and4[0] = 1;
  buffer->GetView().SetCursor(1);
  CGraphStaticOrda graph;
  scene.Place(graph, *buffer);
  MeasureRedraws(state, graph, *buffer);
  graph.DestroyWindow();
}
BENCHMARK(BM_OrdaView)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

std::unique_ptr<m7100::DataBuffer> FilteredOrbit() {
  auto buffer = MakeBuffer(kMeasFilteredOrbit);
  auto& ac = buffer->GetLiveAcDescriptors();
  if (ac.size() < 2) ac.resize(2);
  ac[0].position = 45.0f;
  ac[1].position = 135.0f;
  auto& f = static_cast<m7100::DataBufferFOrbit&>(*buffer);
  FeedPoints(*buffer, 1, [&](int) {
    for (int k = 0; k < m7100::DataBufferFOrbit::kOrders; ++k) {
      const auto i = static_cast<std::size_t>(k);
      f.GetAmplitudesA()[i] = 1.0 / (k + 1);
      f.GetAmplitudesB()[i] = 0.8 / (k + 1);
      f.GetPhasesA()[i] = 30.0 * k;
      f.GetPhasesB()[i] = 30.0 * k + 90.0;
    }
  });
  return buffer;
}

void BM_FOrbitView(benchmark::State& state) {
  TrendBenchScene scene;
  auto buffer = FilteredOrbit();
  CGraphStaticFOrbit graph;
  scene.Place(graph, *buffer);
  MeasureRedraws(state, graph, *buffer);
  graph.DestroyWindow();
}
BENCHMARK(BM_FOrbitView)->Unit(benchmark::kMicrosecond);

void BM_OrbitRebuild(benchmark::State& state) {
  TrendBenchScene scene;
  auto buffer = FilteredOrbit();
  CGraphStaticFOrbit graph;
  scene.Place(graph, *buffer);
  buffer->Lock();
  for (auto _ : state) {
    graph.RebuildOrbit();
    benchmark::DoNotOptimize(graph.GetOrbitX().data());
  }
  buffer->Unlock();
  graph.DestroyWindow();
}
BENCHMARK(BM_OrbitRebuild)->Unit(benchmark::kMicrosecond);

void BM_BuildStatistics(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TrendBenchScene scene;
  auto buffer = WidebandTrend(n);
  CGraphStaticWideband graph;
  scene.Place(graph, *buffer);
  buffer->Lock();
  for (auto _ : state) {
    graph.BuildStatistics(buffer->GetLiveTrend());
    benchmark::DoNotOptimize(graph.GetStatistics().GetUsedRows());
  }
  buffer->Unlock();
  graph.DestroyWindow();
}
BENCHMARK(BM_BuildStatistics)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
