// The balancing drawings at 400 x 400: one live polar frame (the frame with its labels, a
// trend cloud of 1000 values and the current value) beside the same circles, lines and dots
// drawn with cairo itself; the run diagram of a one-plane project with four runs; and the
// report's picture (drawing and PNG encoding) beside the encoding of the same bitmap alone.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "KeyBarScene.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "graphs/balancing/BalanceRunsPainter.h"
#include "graphs/balancing/PolarPlot.h"
#include "graphs/balancing/RunVectorsPicture.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Gdiplus.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "projects/ProjectBalancer.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

constexpr int kSide = 400;
constexpr double kPi = 3.14159265358979323846;

// The new-look theme and the catalogue's texts, once.
void SetUpTheme() {
  static bool done = false;
  if (done) return;
  done = true;
  pm::bench::ArrangeNewLook();
  GetInstrumentGlobals().colorScheme = 1;
  ApplyColorScheme();
}

struct Canvas {
  Canvas() {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kSide, kSide);
    dc.SelectObject(&bitmap);
  }
  ~Canvas() {
    dc.DeleteDC();
    bitmap.DeleteObject();
  }
  CDC dc;
  CBitmap bitmap;
};

struct Trend {
  Trend() {
    for (int i = 0; i < 1000; ++i) {
      amplitudes.push_back(6.0 + 1.5 * std::sin(i * 0.37));
      angles.push_back(40.0 + 25.0 * std::cos(i * 0.91));
    }
  }
  std::vector<double> amplitudes, angles;
};

void BM_LivePolarFrame(benchmark::State& state) {
  SetUpTheme();
  Canvas canvas;
  const Trend trend;
  const CString title(L"4.20 mm/s RMS");
  for (auto _ : state) {
    canvas.dc.FillSolidRect(0, 0, kSide, kSide, RGB(255, 255, 255));
    PolarPlot plot;
    plot.DrawAxisLabels(&canvas.dc, RECT{0, 0, kSide, kSide}, 10.0, title, false);
    Gdiplus::Graphics g(canvas.dc.GetSafeHdc());
    plot.DrawValueCloud(g, trend.amplitudes, trend.angles);
    plot.DrawValueDot(g, trend.amplitudes.back(), trend.angles.back());
  }
}
BENCHMARK(BM_LivePolarFrame)->Unit(benchmark::kMillisecond);

// The same shapes straight onto a cairo image: the rings (dashed), the outer circle, the
// diagonals and axes, 1000 dots on a half-transparent layer and the value dot; no texts.
void BM_LivePolarCairoReference(benchmark::State& state) {
  const Trend trend;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  const double cx = 200, cy = 200, r = 170;
  const double dash[1] = {4};
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 150 / 255.0, 150 / 255.0, 150 / 255.0);
    cairo_set_line_width(cr, 1);
    cairo_set_dash(cr, dash, 1, 0);
    for (int i = 1; i < 4; ++i) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, cy, r * i / 4, 0, 2 * kPi);
    }
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, cx - r, cy - r);
    cairo_line_to(cr, cx + r, cy + r);
    cairo_move_to(cr, cx - r, cy + r);
    cairo_line_to(cr, cx + r, cy - r);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, cx, cy - r);
    cairo_line_to(cr, cx, cy + r);
    cairo_move_to(cr, cx - r, cy);
    cairo_line_to(cr, cx + r, cy);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_stroke(cr);
    // The cloud as the painter makes it: opaque dots on a layer laid on at half opacity.
    cairo_push_group(cr);
    cairo_set_source_rgb(cr, 0, 0.5, 0);
    const double scale = r / 10.0;
    for (std::size_t i = 0; i < trend.amplitudes.size(); ++i) {
      const double t = trend.angles[i] * kPi / 180;
      cairo_arc(cr, cx + trend.amplitudes[i] * scale * std::cos(t), cy - trend.amplitudes[i] * scale * std::sin(t), 3,
                0, 2 * kPi);
      cairo_fill(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.5);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_arc(cr, cx + 60, cy - 50, 5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_LivePolarCairoReference)->Unit(benchmark::kMillisecond);

// One plane: the initial run, the trial run and two correction runs.
void MakeProject(m7100::ProjectBalancer& project) {
  project.settings.mode = 4;
  project.settings.amplitudeMode = 3;
  project.ResizeChannelTable(1);
  project.AppendRun();
  const double runs[4][2] = {{4.0, 30.0}, {6.5, 75.0}, {1.2, 140.0}, {0.5, -20.0}};
  FILETIME time{};
  time.dwHighDateTime = 0x01D00000u;
  for (int run = 0; run < 4; ++run) {
    if (run == 1) project.SetTrialWeight(0, 10.0, 0.0);
    time.dwLowDateTime = static_cast<DWORD>(run);
    project.StoreRunVector(run, 0, time, 0, runs[run][0], runs[run][1], 1500.0);
  }
}

void BM_RunDiagram(benchmark::State& state) {
  SetUpTheme();
  Canvas canvas;
  m7100::ProjectBalancer project;
  MakeProject(project);
  const ComplexSeries series = MakeRunSeries(project);
  if (series.GetCount() != 1 || series.GetSeries(0).size() != 4) state.SkipWithError("the project has no four runs");
  for (auto _ : state) {
    BalanceRunsPainter painter(series, project);
    painter.SaveCdc(&canvas.dc);
    painter.DrawPlane(0, RECT{0, 0, kSide, kSide});
    painter.Finish();
  }
}
BENCHMARK(BM_RunDiagram)->Unit(benchmark::kMillisecond);

void BM_MakeRunVectorsPicture(benchmark::State& state) {
  SetUpTheme();
  m7100::ProjectBalancer project;
  MakeProject(project);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = MakeRunVectorsPicture(project, 0).size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MakeRunVectorsPicture)->Unit(benchmark::kMillisecond);

// The encoding alone, of the same picture's pixels.
void BM_EncodePngOfThePicture(benchmark::State& state) {
  SetUpTheme();
  m7100::ProjectBalancer project;
  MakeProject(project);
  pm::Surface pixels;
  if (pm::DecodeImage(MakeRunVectorsPicture(project, 0), pixels) != pm::ImageError::None) {
    state.SkipWithError("no picture");
    return;
  }
  std::string png;
  for (auto _ : state) {
    png.clear();
    pm::EncodePng(pixels, png);
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodePngOfThePicture)->Unit(benchmark::kMillisecond);

}  // namespace
