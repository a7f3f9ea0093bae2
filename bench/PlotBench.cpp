// The plot panes on a graph's 640 x 400 memory picture with a 600-pixel plot: a spectrum
// of 3 200 and of 25 600 lines drawn with its column folding (and, as the reference, the
// same points stroked as one cairo polyline, 1 px without anti-aliasing, on an image of the
// same size), a cascade of 32 gradient traces, a colour map of 64 rows and the locator's
// search over 25 600 drawn points. The line draws report their allocations per redraw.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "graphs/plot/SignalWindow3D.h"
#include "graphs/plot/SignalWindowFlat.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// The theme of the new look in the light scheme and a memory picture of a graph.
class PlotBenchScene {
 public:
  // Style and scheme are set before the layout and theme are initialised, and the background
  // colour is read only after the theme exists. The bitmap has to be selected before the fill,
  // which would otherwise miss it.
  PlotBenchScene() {
    GetInstrumentGlobals().interfaceStyle = 2;
    GetInstrumentGlobals().colorScheme = 1;
    GetMainLayout().Init(2, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = 1280;
    screen.screenHeight = screen.virtualHeight = 1024;
    GetMainLayout().Arrange(screen);
    InitGuiTheme();
    ApplyColorScheme();
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, kWidth, kHeight, GetTheme().Colour(Theme::kGraphBackgroundWord));
  }
  // The context goes first because the bitmap is still selected into it, and GDI doesn't delete a
  // selected bitmap. Pens taken from the theme must not be used after this.
  ~PlotBenchScene() {
    dc.DeleteDC();
    bitmap.DeleteObject();
    ReleaseTheme();
  }
  // The pane whose plot is 600 pixels wide.
  static RECT Pane() { return RECT{0, 0, 600 + GraphMetrics[3] + GraphMetrics[4], kHeight}; }

  CDC dc;
  CBitmap bitmap;
};

std::vector<double> Spectrum(int lines, double shift = 0.0) {
  std::vector<double> v(static_cast<std::size_t>(lines));
  for (int i = 0; i < lines; ++i) {
    const double x = static_cast<double>(i) / lines;
    v[static_cast<std::size_t>(i)] = 1e-3 + 0.02 * std::fabs(std::sin(i * 0.731)) +
                                     std::exp(-std::pow((x - 0.3 - shift) * 80.0, 2)) +
                                     0.5 * std::exp(-std::pow((x - 0.6 - shift) * 200.0, 2));
  }
  return v;
}

void SetUpSpectrumPlot(SignalWindowProporcional& plot, int lines) {
  plot.SetPlotRect(PlotBenchScene::Pane(), 0, true);
  // On a 600-pixel plot, 3200 lines put about 5 points on each pixel column and 25600 lines about
  // 43.
  plot.GetAbscissa()->SetFixedRange(0, lines - 1);
  plot.GetOrdinate()->SetRangeMode(2);
  plot.GetOrdinate()->SetFixedRange(0, 1.2);
}

void BM_DrawSpectrumLine(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  PlotBenchScene scene;
  SignalWindowProporcional plot;
  SetUpSpectrumPlot(plot, lines);
  const std::vector<double> values = Spectrum(lines);
  CPen& pen = GetTheme().colourSets[0].pen;
  plot.ClipTo(&scene.dc);
  plot.DrawLine(&scene.dc, &pen, values, 0, lines - 1);  // the first draw sizes the buffers
  const long long before = AllocationCount();
  for (auto _ : state) plot.DrawLine(&scene.dc, &pen, values, 0, lines - 1);
  // The difference is divided as a double, so one allocation in 1000 draws still shows as 0.001
  // instead of vanishing.
  state.counters["allocations_per_draw"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  plot.Unclip(&scene.dc);
}
BENCHMARK(BM_DrawSpectrumLine)->Arg(3200)->Arg(25600)->Unit(benchmark::kMicrosecond);

// The reference: every point of the same spectrum, mapped the same way, as one cairo path.
void BM_CairoPolylineReference(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  PlotBenchScene scene;
  SignalWindowProporcional plot;
  SetUpSpectrumPlot(plot, lines);
  const std::vector<double> values = Spectrum(lines);
  // The points are mapped before the timed loop, so this reference times only the path and its
  // stroke, without the mapping.
  std::vector<double> xs(values.size()), ys(values.size());
  for (int i = 0; i < lines; ++i) {
    xs[static_cast<std::size_t>(i)] = plot.GetAbscissa()->GetDataToPixel()->ApplyToPixel(i) + 0.5;
    ys[static_cast<std::size_t>(i)] =
        plot.GetOrdinate()->GetDataToPixel()->ApplyToPixel(values[static_cast<std::size_t>(i)]) + 0.5;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 0.35, 0.75, 0.35);
  for (auto _ : state) {
    // cairo_stroke clears the path, so each round builds it again from its first point.
    cairo_move_to(cr, xs[0], ys[0]);
    for (std::size_t i = 1; i < xs.size(); ++i) cairo_line_to(cr, xs[i], ys[i]);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoPolylineReference)->Arg(3200)->Arg(25600)->Unit(benchmark::kMicrosecond);

void BM_GradientCascade(benchmark::State& state) {
  constexpr int kTraces = 32;
  constexpr int kLines = 25600;
  PlotBenchScene scene;
  SignalWindow3D cascade;
  cascade.SetPlotRect(PlotBenchScene::Pane(), 0, true);
  cascade.GetAbscissa()->SetFixedRange(0, kLines - 1);
  cascade.GetOrdinate()->SetRangeMode(2);
  cascade.GetOrdinate()->SetFixedRange(0, 1.2);
  cascade.GetDepthAxis().SetFixedRange(0, kTraces);
  std::vector<std::vector<double>> traces;
  // Each trace is shifted by a further 0.005, which is 128 of 25600 lines. The last one, at 31 *
  // 0.005 = 0.155, has its peaks at 0.455 and 0.755, still inside the plot.
  for (int k = 0; k < kTraces; ++k) traces.push_back(Spectrum(kLines, k * 0.005));
  for (auto _ : state) {
    cascade.ClipTo(&scene.dc);
    // Traces are drawn from the highest depth down to 0, so a trace with a lower k paints over
    // those drawn before it.
    for (int k = kTraces - 1; k >= 0; --k) {
      cascade.DrawGradientTrace(&scene.dc, 0, traces[static_cast<std::size_t>(k)], 0, kLines - 1, k);
    }
    cascade.UnclipAndResetOffsets(&scene.dc);
  }
}
BENCHMARK(BM_GradientCascade)->Unit(benchmark::kMillisecond);

void BM_ColourMap(benchmark::State& state) {
  constexpr int kRows = 64;
  constexpr int kLines = 25600;
  PlotBenchScene scene;
  SignalWindowFlat map;
  map.SetPlotRect(PlotBenchScene::Pane(), 0, true);
  map.GetAbscissa()->SetFixedRange(0, kLines - 1);
  // The range 1 to 64 matches the row times, which are k + 1.0.
  map.GetOrdinate()->SetFixedRange(1, kRows);
  std::vector<std::vector<double>> rows;
  std::vector<double> times;
  PlotTraceList traces;
  for (int k = 0; k < kRows; ++k) {
    rows.push_back(Spectrum(kLines, k * 0.002));
    times.push_back(k + 1.0);
  }
  // The list is filled in a second loop, after rows and times have stopped growing, so an entry
  // that refers to them instead of copying stays valid.
  for (int k = 0; k < kRows; ++k) traces.push_back({times[static_cast<std::size_t>(k)], rows[static_cast<std::size_t>(k)]});
  for (auto _ : state) {
    map.ClipTo(&scene.dc);
    map.DrawColourMap(&scene.dc, traces, times, 1.0, 60.0, 1, kLines - 1);
    map.Unclip(&scene.dc);
  }
}
BENCHMARK(BM_ColourMap)->Unit(benchmark::kMillisecond);

void BM_LocatorSearch(benchmark::State& state) {
  constexpr int kLines = 25600;
  PlotBenchScene scene;
  SignalWindowProporcional plot;
  SetUpSpectrumPlot(plot, kLines);
  const std::vector<double> values = Spectrum(kLines);
  // The search works on drawn points, so the plot must be drawn once before the timed loop.
  plot.DrawLine(&scene.dc, &GetTheme().colourSets[0].pen, values, 0, kLines - 1);
  int index = 0;
  const RECT& r = plot.GetPlotRect();
  for (auto _ : state) {
    benchmark::DoNotOptimize(plot.FindCursorAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, index));
  }
}
BENCHMARK(BM_LocatorSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
