// The model views at the page's work rectangle of the 1225 x 864 main window, with a model of
// 2 000 vertices, 2 000 edges and 2 000 directions: a still frame of the ZEP model window and
// an animation frame of the animation window (a sine per direction), each against drawing the
// same dots and segments with cairo directly, a key (next direction) to repainted pixels and
// a rotation step.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <json/json.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "KeyBarScene.h"
#include "platform/base/TextCodec.h"
#include "zep/Animation.h"
#include "zep/MeshModel.h"
#include "zepview/AnimationWnd.h"
#include "zepview/ZepWindow.h"

namespace {

constexpr int kCount = 2000;
constexpr double kPi = 3.14159265358979323846;

// A lattice of 20 x 10 x 10 points, an edge from each to the next one and two directions
// each on the first thousand points (numbers 1 to 2 000).
MeshModel LatticeModel() {
  MeshModel model;
  for (int i = 0; i < kCount; ++i) {
    model.vertices.push_back({"v" + std::to_string(i), (i % 20) * 0.1, (i / 20 % 10) * 0.1, (i / 200) * 0.1});
    model.edges.push_back({"v" + std::to_string(i), "v" + std::to_string((i + 1) % kCount)});
    model.dirs.push_back({i + 1, "v" + std::to_string(i / 2), (i % 2) * kPi / 2, (i % 3) * 0.3});
  }
  model.hasCamera = true;
  model.azimuth = -0.5;
  model.elevation = 1.1;
  model.scale = 250;
  return model;
}

class SineAnimation : public Animation {
 public:
  double GetValueAt(int id, double& time) override { return std::sin(2 * kPi * (1 + id % 7) * time + id); }
  double GetAmplitude(int) override { return 1.0; }
  void ClearData() override {}
  void OnModelLoaded() override {}
};

class ViewScene {
 public:
  ViewScene() {
    const MainLayout& layout = pm::bench::ArrangeNewLook();
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, layout.width, layout.height), nullptr, 0);
    page = CRect(PageArea);
    folder = MakeBenchFolder();
    if (folder.empty()) return;
    Json::Value value;
    model.ToJson(value);
    std::ofstream(folder + "/mesh", std::ios::binary) << Json::writeString(Json::StreamWriterBuilder(), value);
    ui.RunUntilIdle();
  }
  ~ViewScene() {
    main.DestroyWindow();
    ReleaseTheme();
    g_TextCatalogue.ResetAll();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  // A model window over the page with the lattice loaded; null without a bench folder.
  // The model window on the bench model; none, with the benchmark skipped, without the folder.
  std::unique_ptr<zep::ZepWindow> OpenModelWindow(benchmark::State& state) {
    if (folder.empty()) {
      state.SkipWithError("no bench folder");
      return nullptr;
    }
    auto view = std::make_unique<zep::ZepWindow>(&main, page);
    view->LoadModel(pm::Utf8ToWide(folder + "/mesh"));
    return view;
  }

  pm::UiHarness ui{1280, 1024};
  CWnd main;
  CRect page;
  MeshModel model = LatticeModel();
  std::string folder;
};

void BM_ZepWindowStillFrame(benchmark::State& state) {
  ViewScene scene;
  auto view = scene.OpenModelWindow(state);
  if (!view) return;
  view->SetShowDirectionLabels(false);
  view->SetMeasuredIds({1, 2, 3, 500, 501});
  scene.ui.RunUntilIdle();
  for (auto _ : state) view->SetReferenceId(0);  // invalidates and paints at once
}
BENCHMARK(BM_ZepWindowStillFrame)->Unit(benchmark::kMillisecond);

void BM_AnimationWndFrame(benchmark::State& state) {
  ViewScene scene;
  SineAnimation animation;
  animation.SetModel(L"lattice", scene.model, AnimationParameters());
  zep::AnimationWnd view(&scene.main, scene.page, &animation);
  view.SetShowDirectionLabels(false);
  view.SetShowLegend(true);
  scene.ui.RunUntilIdle();
  double t = 0;
  for (auto _ : state) {
    t += 0.005;
    view.SetTime(t);
    view.UpdateWindow();
  }
}
BENCHMARK(BM_AnimationWndFrame)->Unit(benchmark::kMillisecond);

void BM_ZepWindowNextDirectionKey(benchmark::State& state) {
  ViewScene scene;
  auto view = scene.OpenModelWindow(state);
  if (!view) return;
  view->SetShowDirectionLabels(true);
  scene.ui.RunUntilIdle();
  for (auto _ : state) {
    view->SelectPointRight();
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_ZepWindowNextDirectionKey)->Unit(benchmark::kMillisecond);

// A turn of the view by a small step and its repaint (labels off): every direction's stroke
// takes a new vector each frame, as while the user holds a rotation key.
void BM_ZepWindowRotateStep(benchmark::State& state) {
  ViewScene scene;
  auto view = scene.OpenModelWindow(state);
  if (!view) return;
  view->SetShowDirectionLabels(false);
  scene.ui.RunUntilIdle();
  for (auto _ : state) view->Rotate(0.013, 0.0);  // repaints at once
}
BENCHMARK(BM_ZepWindowRotateStep)->Unit(benchmark::kMillisecond);

// The same dots and segments drawn with cairo directly at the same places: the reference of
// both frames.
void BM_CairoReferenceFrame(benchmark::State& state) {
  ViewScene scene;
  auto view = scene.OpenModelWindow(state);
  if (!view) return;
  std::vector<zep::ViewPoint> dots;
  for (const MeshVertex& v : scene.model.vertices) dots.push_back(view->Project({v.x, v.y, v.z}));
  std::vector<std::pair<zep::ViewPoint, zep::ViewPoint>> segments;
  for (int i = 0; i < kCount; ++i) {
    const MeshDirection& d = scene.model.dirs[static_cast<std::size_t>(i)];
    const zep::ViewPoint start = dots[static_cast<std::size_t>(i / 2)];
    segments.emplace_back(start, view->ProjectDirection({std::cos(d.azim) * std::cos(d.elev),
                                                        std::sin(d.azim) * std::cos(d.elev), std::sin(d.elev)},
                                                       start));
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.page.Width(), scene.page.Height());
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (const zep::ViewPoint& p : dots) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, std::floor(p.x), std::floor(p.y), 2, 0, 2 * kPi);
    }
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < kCount; ++i) {
      const zep::ViewPoint& a = dots[static_cast<std::size_t>(i)];
      const zep::ViewPoint& b = dots[static_cast<std::size_t>((i + 1) % kCount)];
      cairo_move_to(cr, std::floor(a.x) + 0.5, std::floor(a.y) + 0.5);
      cairo_line_to(cr, std::floor(b.x) + 0.5, std::floor(b.y) + 0.5);
    }
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 0, 0.6, 1);
    for (const auto& [a, b] : segments) {
      cairo_move_to(cr, std::floor(a.x), std::floor(a.y));
      cairo_line_to(cr, std::floor(b.x), std::floor(b.y));
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoReferenceFrame)->Unit(benchmark::kMillisecond);

}  // namespace
