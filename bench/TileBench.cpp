// The result boards at 640 x 400 in the new look: the full repaint of the KOVAN board (pie,
// legends, six tiles with their bars and pictures, the ISO tile) and of the motor-current
// board (four condition tiles, table, phasors, three phase tiles, message box), with the
// allocations of a repaint after the first; as reference a cairo polyline of one point per
// pixel column over the same image size; and 100 KOVAN graph constructions, which read the
// picture files once.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "BenchTempFolder.h"
#include "analysis/limits/KovanEvaluation.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferMca.h"
#include "controls/BitmapBuffer.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ProjectItem.h"
#include "graphs/tiles/CGraphKovan.h"
#include "graphs/tiles/CGraphMca.h"
#include "graphs/tiles/KovanPictures.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

KovanPictures::Files WritePictures(const std::string& folder) {
  KovanPictures::Files files;
  for (int i = 0; i < KovanPictures::kCount; ++i) {
    const std::wstring path = std::filesystem::path(folder + "/p" + std::to_string(i) + ".bmp").wstring();
    BitmapBuffer picture;
    picture.Create(32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) picture.SetPixelAt(x, y, (x + y) % 7 == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    picture.SaveToFile(path);
    files[static_cast<std::size_t>(i)] = path;
  }
  return files;
}

std::unique_ptr<m7100::DataBuffer> MakeBuffer(MeasType type) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = static_cast<std::uint32_t>(type);
  item.node.measurement.definition.SetType(type);
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

// The new look's theme, a host window and the two boards, each with a full result.
class TileBenchScene {
 public:
  TileBenchScene() {
    GetInstrumentGlobals().interfaceStyle = 2;
    GetInstrumentGlobals().colorScheme = 1;
    GetMainLayout().Init(2, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = 1280;
    screen.screenHeight = screen.virtualHeight = 1024;
    GetMainLayout().Arrange(screen);
    InitGuiTheme();
    ApplyColorScheme();
    GraphMetrics[14] = 84;
    g_TextCatalogue.RegisterAll();
    host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    folder = MakeBenchFolder();
    files = WritePictures(folder);
    pictures = std::make_unique<KovanPictures>(files);
    kovanBuffer = MakeBuffer(kMeasKovan);
    mcaBuffer = MakeBuffer(kMeasMcsa);
    FillKovan();
    FillMca();
  }
  ~TileBenchScene() {
    host.DestroyWindow();
    g_TextCatalogue.ResetAll();
    pictures.reset();
    ReleaseTheme();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
  void FillKovan() {
    auto& kovan = static_cast<m7100::DataBufferKovan&>(*kovanBuffer);
    auto& block = kovan.GetResultBlock();
    KovanWriteDouble(block, 0, 0.41);
    KovanWriteDouble(block, 8, 3.2);
    const BYTE bytes[6] = {120, 60, 200, 30, 90, 10};
    for (int i = 0; i < 6; ++i) block[static_cast<std::size_t>(16 + i)] = bytes[i];
    const double energies[4] = {40, 20, 25, 15};
    for (int i = 0; i < 4; ++i) KovanWriteDouble(block, static_cast<std::size_t>(38 + 8 * i), energies[i]);
    MeasHeader header;
    header.valueCount = 1;
    header.averages = 1;
    header.speed = 24.5;
    header.proc32 = 2;
    header.proc36 = std::bit_cast<std::uint32_t>(2.8f);
    header.proc40 = 0x42;
    kovan.NewData(header, true, false);
  }
  void FillMca() {
    auto& mca = static_cast<m7100::DataBufferMca&>(*mcaBuffer);
    auto& v = mca.GetResults();
    v[0] = std::bit_cast<float>(std::uint32_t{20u | 90u << 8 | 180u << 16 | 40u << 24});
    const float values[13] = {4.1f, 4.0f, 4.2f, 120.5f, 119.0f, 120.5f, 0.02f, 0.03f, 0.01f, 50.0f, 25.0f, 24.4f, 0.6f};
    for (int i = 0; i < 13; ++i) v[static_cast<std::size_t>(1 + i)] = values[i];
    MeasHeader header;
    header.valueCount = 1;
    header.averages = 1;
    mca.NewData(header, true, false);
  }
  void Place(CGraph& graph, m7100::DataBuffer* buffer) {
    graph.CreateForBuffer(&host, buffer);
    graph.PlaceAndShow(CRect(0, 0, kWidth, kHeight), 0);
    ui.RunUntilIdle();
  }

  pm::UiHarness ui{1024, 768};
  CWnd host;
  std::string folder;
  KovanPictures::Files files;
  std::unique_ptr<KovanPictures> pictures;
  std::unique_ptr<m7100::DataBuffer> kovanBuffer;
  std::unique_ptr<m7100::DataBuffer> mcaBuffer;
};

void Redraws(benchmark::State& state, CGraph& graph, m7100::DataBuffer& buffer) {
  buffer.Lock();
  graph.Redraw();  // the first repaint sizes the buffers and fits the fonts
  const long long before = AllocationCount();
  for (auto _ : state) graph.Redraw();
  state.counters["allocations_per_redraw"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  buffer.Unlock();
}

void BM_KovanBoardRedraw(benchmark::State& state) {
  TileBenchScene scene;
  CGraphKovan graph(scene.pictures.get());
  scene.Place(graph, scene.kovanBuffer.get());
  Redraws(state, graph, *scene.kovanBuffer);
  graph.DestroyWindow();
}
BENCHMARK(BM_KovanBoardRedraw)->Unit(benchmark::kMicrosecond);

void BM_McaBoardRedraw(benchmark::State& state) {
  TileBenchScene scene;
  CGraphMca graph;
  scene.Place(graph, scene.mcaBuffer.get());
  Redraws(state, graph, *scene.mcaBuffer);
  graph.DestroyWindow();
}
BENCHMARK(BM_McaBoardRedraw)->Unit(benchmark::kMicrosecond);

// The reference: one point per pixel column across the image, stroked by cairo.
void BM_TileCairoReference(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 0.35, 0.75, 0.35);
  for (auto _ : state) {
    cairo_move_to(cr, 0.5, kHeight / 2.0);
    for (int x = 1; x < kWidth; ++x) cairo_line_to(cr, x + 0.5, kHeight / 2.0 + 150.0 * std::sin(x * 0.05) + 0.5);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_TileCairoReference)->Unit(benchmark::kMicrosecond);

// 100 graphs made and destroyed over one picture set: the files are read by the first.
void BM_KovanConstructions(benchmark::State& state) {
  TileBenchScene scene;
  for (auto _ : state) {
    KovanPictures shared(scene.files);
    for (int i = 0; i < 100; ++i) {
      CGraphKovan graph(&shared);
      benchmark::DoNotOptimize(graph.GetHeightClass());
    }
    state.counters["picture_loads"] = shared.GetLoadCount();
  }
}
BENCHMARK(BM_KovanConstructions)->Unit(benchmark::kMillisecond);

}  // namespace
