// A whole graph at 640 x 400 in the new look: the full repaint of its memory picture
// (background, header, axes with labels, grid, the curve of a 3 200 and of a 25 600 line
// spectrum, frame), against the same points stroked as one cairo polyline on an image of the
// same size; the refresh step of a graph whose buffer did not change; and the allocations of
// a repaint after the first.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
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
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// A live graph of one pane: axes, grid and the spectrum as a line.
class SpectrumGraph : public CGraphDynamic {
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

std::vector<double> Spectrum(int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / n;
    v[static_cast<std::size_t>(i)] = 1e-3 + 0.02 * std::fabs(std::sin(i * 0.731)) +
                                     std::exp(-std::pow((x - 0.3) * 80.0, 2)) +
                                     0.5 * std::exp(-std::pow((x - 0.6) * 200.0, 2));
  }
  return v;
}

// The theme of the new look, the harness, a host window and a placed graph of a spectrum.
class GraphBenchScene {
 public:
  explicit GraphBenchScene(int lines) {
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
    host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    ProjectItem item;
    item.MakeMeasurement();
    MeasDef& def = item.node.measurement.definition;
    def.SetType(kMeasSpectrum);
    const float high = 10000.0f;
    def.SetHighFrequency(&high);
    def.SetLines(&lines);
    buffer.AttachItem(item, nullptr);
    const int count = def.GetValueCount();
    values = Spectrum(count);
    buffer.Allocate(count);
    std::copy(values.begin(), values.end(), buffer.GetArrayA());
    MeasHeader header;
    header.valueCount = static_cast<std::uint32_t>(count);
    header.averages = 1;
    buffer.NewData(header, true, false);
    graph.CreateForBuffer(&host, &buffer);
    graph.PlaceAndShow(CRect(0, 0, kWidth, kHeight), 0);
    ui.RunUntilIdle();
  }
  ~GraphBenchScene() {
    graph.DestroyWindow();
    host.DestroyWindow();
    g_TextCatalogue.ResetAll();
    ReleaseTheme();
  }

  pm::UiHarness ui{1024, 768};
  CWnd host;
  m7100::DataBufferSpec buffer;
  std::vector<double> values;
  SpectrumGraph graph;
};

void BM_GraphRedraw(benchmark::State& state) {
  GraphBenchScene scene(static_cast<int>(state.range(0)));
  scene.buffer.Lock();
  scene.graph.Redraw();  // the first repaint sizes the buffers
  const long long before = AllocationCount();
  for (auto _ : state) scene.graph.Redraw();
  state.counters["allocations_per_redraw"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  scene.buffer.Unlock();
}
BENCHMARK(BM_GraphRedraw)->Arg(3200)->Arg(25600)->Unit(benchmark::kMicrosecond);

// The refresh step of a graph whose buffer did not change: no recompute, one repaint.
void BM_GraphRefreshUnchanged(benchmark::State& state) {
  GraphBenchScene scene(3200);
  scene.graph.RefreshDisplay(true, false);
  for (auto _ : state) scene.graph.RefreshDisplay(true, false);
}
BENCHMARK(BM_GraphRefreshUnchanged)->Unit(benchmark::kMicrosecond);

// The reference: the graph's own points, mapped by its plot, as one cairo path on an image of
// the graph's size.
void BM_GraphCairoReference(benchmark::State& state) {
  GraphBenchScene scene(static_cast<int>(state.range(0)));
  SignalWindowProporcional& plot = scene.graph.plot;
  const std::size_t n = scene.values.size();
  std::vector<double> xs(n), ys(n);
  for (std::size_t i = 0; i < n; ++i) {
    xs[i] = plot.GetAbscissa()->GetDataToPixel()->ApplyToPixel(static_cast<double>(i)) + 0.5;
    ys[i] = plot.GetOrdinate()->GetDataToPixel()->ApplyToPixel(scene.values[i]) + 0.5;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 0.35, 0.75, 0.35);
  for (auto _ : state) {
    cairo_move_to(cr, xs[0], ys[0]);
    for (std::size_t i = 1; i < n; ++i) cairo_line_to(cr, xs[i], ys[i]);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_GraphCairoReference)->Arg(3200)->Arg(25600)->Unit(benchmark::kMicrosecond);

}  // namespace
