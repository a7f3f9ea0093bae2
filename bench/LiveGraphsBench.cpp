// The live graph kinds at 640 x 400 in the new look, each a full repaint of its memory
// picture with the data of a running measurement: the frequency response's view 0 at 3 200
// lines, a 1/3-octave spectrum with its totals, an 8 192-point orbit, a density graph of
// about 60 classes, the ultrasound meters, the KOVAN board (pie, legends, six tiles with
// their bars and pictures, the ISO tile) and the motor-current board (four condition tiles,
// table, phasors, three phase tiles, message box). Each benchmark reports, beside its time:
// - vs_cairo: its time over one cairo polyline of the same number of points (four periods
//   of a sine across the picture; for the boards one point per pixel column) stroked on an
//   image of the same size, in the same run;
// - allocations_per_redraw: global allocations per repaint after the first.
// And 100 KOVAN graph constructions over one picture set, which read the files once.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchTempFolder.h"
#include "analysis/limits/KovanEvaluation.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferFresp.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/values/DataBufferDensity.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferMca.h"
#include "controls/BitmapBuffer.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "files/MeasurementSetup.h"
#include "files/ProjectItem.h"
#include "graphs/live/CGraphDensity.h"
#include "graphs/live/CGraphFresp.h"
#include "graphs/live/CGraphOctave.h"
#include "graphs/live/CGraphOrbit.h"
#include "graphs/meters/CGraphUltrasound.h"
#include "graphs/tiles/CGraphKovan.h"
#include "graphs/tiles/CGraphMca.h"
#include "graphs/tiles/KovanPictures.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// Seconds of one cairo polyline of n points over the picture, the best of a few runs.
double CairoPolylineSeconds(int n) {
  std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    xs[static_cast<std::size_t>(i)] = std::floor(static_cast<double>(i) * kWidth / n) + 0.5;
    ys[static_cast<std::size_t>(i)] = std::floor(kHeight / 2 + 0.4 * kHeight * std::sin(i * 25.0 / n)) + 0.5;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  double best = 1e9;
  for (int round = 0; round < 20; ++round) {
    const auto start = std::chrono::steady_clock::now();
    cairo_move_to(cr, xs[0], ys[0]);
    for (int i = 1; i < n; ++i) cairo_line_to(cr, xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)]);
    cairo_stroke(cr);
    cairo_surface_flush(surface);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return best;
}

class Scene {
 public:
  Scene() {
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
  }
  ~Scene() {
    host.DestroyWindow();
    g_TextCatalogue.ResetAll();
    ReleaseTheme();
  }
  void Place(CGraph& graph, m7100::DataBuffer* buffer) {
    graph.CreateForBuffer(&host, buffer);
    graph.PlaceAndShow(CRect(0, 0, kWidth, kHeight), 0);
    ui.RunUntilIdle();
  }

  pm::UiHarness ui{1024, 768};
  CWnd host;
};

std::unique_ptr<m7100::DataBuffer> Make(MeasType type, const std::function<void(ProjectItem&)>& configure) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 5;
  item.node.measurement.definition.SetType(type);
  configure(item);
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

// The repaint loop of a placed graph under its buffer's lock, with the counters.
template <class Wnd>
void RunRedraws(benchmark::State& state, Wnd& wnd, m7100::DataBuffer* buffer, int points) {
  if (buffer != nullptr) buffer->Lock();
  wnd.Redraw();  // the first repaint sizes what it keeps
  const long long before = AllocationCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) wnd.Redraw();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long allocations = AllocationCount() - before;
  if (buffer != nullptr) buffer->Unlock();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["allocations_per_redraw"] = static_cast<double>(allocations) / iterations;
  state.counters["points"] = points;
  const double cairo = CairoPolylineSeconds(points);
  state.counters["cairo_us"] = cairo * 1e6;
  state.counters["vs_cairo"] = seconds / iterations / cairo;
}

void BM_FrespView0(benchmark::State& state) {
  Scene scene;
  auto buffer = Make(kMeasFrf, [](ProjectItem& item) {
    item.node.measurement.definition.settings.frf.lines = 3200;
    item.node.measurement.definition.settings.frf.highFrequency = 3200.0f;
    item.node.measurement.evalSettings.SetFrfView(0);
  });
  auto& f = dynamic_cast<m7100::DataBufferFresp&>(*buffer);
  f.Lock();
  const int n = 3201;
  double* re = f.GetInputAValues(n);
  double* im = f.GetInputBValues(n);
  double* coh = f.GetInputCValues(n);
  for (int i = 0; i < n; ++i) {
    const double r = i / 800.0, a = 1 - r * r, b = 0.02 * r;
    re[i] = a / (a * a + b * b);
    im[i] = -b / (a * a + b * b);
    coh[i] = 0.5 + 0.5 * std::exp(-std::fabs(r - 1) * 3);
  }
  f.ResizeSignalSets();
  const int length = static_cast<int>(f.GetResultSetA()->GetValueVector(0).size());
  double* tin = f.GetResultAValues(length);
  double* tout = f.GetResultBValues(length);
  for (int i = 0; i < length; ++i) tin[i] = tout[i] = std::sin(i * 0.05);
  double* ain = f.GetResultCValues(n);
  double* aout = f.GetResultDValues(n);
  for (int i = 0; i < n; ++i) ain[i] = aout[i] = 1.0 + 0.1 * std::sin(i * 0.1);
  MeasHeader header;
  header.valueCount = n;
  header.averages = 1;
  f.NewData(header, true, false);
  f.Unlock();
  CGraphFresp graph;
  scene.Place(graph, buffer.get());
  RunRedraws(state, graph, buffer.get(), n);
  graph.DestroyWindow();
}
BENCHMARK(BM_FrespView0)->Unit(benchmark::kMicrosecond);

void BM_OctaveThird(benchmark::State& state) {
  Scene scene;
  auto buffer = Make(kMeasOctave, [](ProjectItem& item) {
    item.node.measurement.definition.settings.octave.bandFraction = 1;
    item.node.measurement.definition.settings.octave.weighting = 1;
  });
  auto& o = dynamic_cast<m7100::DataBufferOctave&>(*buffer);
  o.Lock();
  const int n = o.GetMeasDef().GetValueCount();
  o.Allocate(n);
  for (int i = 0; i < n; ++i) o.GetBands()[i] = 0.2 + std::exp(-0.5 * (i - 14) * (i - 14) / 9.0);
  for (int k = 0; k < 3; ++k) o.GetOverallValues()[k] = 2.0 + k;
  MeasHeader header;
  header.valueCount = static_cast<std::uint32_t>(n);
  header.averages = 1;
  o.NewData(header, true, false);
  o.Unlock();
  CGraphOctave graph;
  scene.Place(graph, buffer.get());
  RunRedraws(state, graph, buffer.get(), n + 2);
  graph.DestroyWindow();
}
BENCHMARK(BM_OctaveThird)->Unit(benchmark::kMicrosecond);

void BM_Orbit8192(benchmark::State& state) {
  Scene scene;
  auto buffer = Make(kMeasOrbit, [](ProjectItem& item) {
    item.node.measurement.definition.settings.orbit.sampleCount = 8192;
  });
  auto& o = dynamic_cast<m7100::DataBufferOrbit&>(*buffer);
  for (int i = 0; i < 2; ++i) {
    AcSensor sensor;
    sensor.position = i == 0 ? 45.0f : 135.0f;
    o.SetAcChannelDescriptor(i, sensor);
  }
  o.Lock();
  const int n = o.GetMeasDef().GetValueCount();
  o.Allocate(n);
  for (int i = 0; i < n; ++i) {
    const double phi = 8 * M_PI * i / n;
    o.GetX()[i] = std::cos(phi) + 0.2 * std::cos(3 * phi);
    o.GetY()[i] = 0.7 * std::sin(phi);
    o.GetChannelA()[i] = o.GetX()[i];
    o.GetChannelB()[i] = o.GetY()[i];
    o.GetStatusBytes()[i] = i % 2048 == 0 ? 1 : 0;
  }
  o.SetRange(-1.2, 1.2);
  MeasHeader header;
  header.valueCount = static_cast<std::uint32_t>(n);
  header.averages = 1;
  o.NewData(header, true, false);
  o.Unlock();
  CGraphOrbit graph;
  scene.Place(graph, buffer.get());
  RunRedraws(state, graph, buffer.get(), n);
  graph.DestroyWindow();
}
BENCHMARK(BM_Orbit8192)->Unit(benchmark::kMicrosecond);

void BM_Density60(benchmark::State& state) {
  Scene scene;
  auto buffer = Make(kMeasDensity, [](ProjectItem&) {});
  auto& d = dynamic_cast<m7100::DataBufferDensity&>(*buffer);
  d.Lock();
  DensityValues& h = d.GetHistogram();
  h.Clear();
  h.intervalBase = 10;
  h.bandsPerInterval = 10;
  // Six decades of ten classes each, both signs.
  for (int i = 0; i < 6000; ++i) {
    const double v = std::pow(10.0, -3.0 + 6.0 * i / 6000);
    h.Add(v);
    if (i % 3 == 0) h.Add(-v);
  }
  MeasHeader header;
  header.valueCount = 1;
  header.secondsDone = 1;
  d.NewData(header, true, false);
  d.Unlock();
  CGraphDensity graph;
  scene.Place(graph, buffer.get());
  RunRedraws(state, graph, buffer.get(), 120);
  graph.DestroyWindow();
}
BENCHMARK(BM_Density60)->Unit(benchmark::kMicrosecond);

void BM_UltrasoundMeters(benchmark::State& state) {
  Scene scene;
  CGraphUltrasound meters;
  meters.Create(&scene.host, CRect(0, 0, kWidth, kHeight), 1);
  meters.SetRange(0, 100);
  UltrasoundReading reading;
  reading.level = 0.1;
  reading.shockFactor = 12.0;
  meters.SetReading(reading);
  scene.ui.RunUntilIdle();
  RunRedraws(state, meters, nullptr, 4);
  meters.DestroyWindow();
}
BENCHMARK(BM_UltrasoundMeters)->Unit(benchmark::kMicrosecond);

// ---- The result boards

// Small black-and-white pictures for the KOVAN tiles (the program data ship none).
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

// The scene with the boards' row height and the KOVAN pictures in a temporary folder.
class BoardScene : public Scene {
 public:
  BoardScene() {
    GraphMetrics[14] = 84;  // the row height of height class 0, which the boards lay out in
    folder = MakeBenchFolder();
    files = WritePictures(folder);
  }
  ~BoardScene() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  std::string folder;
  KovanPictures::Files files;
};

// A KOVAN result: 0.41 g and 3.2 ips, mixed condition bytes, four energies, a group.
void FillKovan(m7100::DataBuffer& buffer) {
  auto& kovan = static_cast<m7100::DataBufferKovan&>(buffer);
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

// A three-phase motor-current result with every condition byte set and a message.
void FillMca(m7100::DataBuffer& buffer) {
  auto& mca = static_cast<m7100::DataBufferMca&>(buffer);
  auto& v = mca.GetResults();
  v[0] = std::bit_cast<float>(std::uint32_t{20u | 90u << 8 | 180u << 16 | 40u << 24});
  const float values[13] = {4.1f, 4.0f, 4.2f, 120.5f, 119.0f, 120.5f, 0.02f, 0.03f, 0.01f, 50.0f, 25.0f, 24.4f, 0.6f};
  for (int i = 0; i < 13; ++i) v[static_cast<std::size_t>(1 + i)] = values[i];
  MeasHeader header;
  header.valueCount = 1;
  header.averages = 1;
  mca.NewData(header, true, false);
}

void BM_KovanBoardRedraw(benchmark::State& state) {
  BoardScene scene;
  KovanPictures pictures(scene.files);
  auto buffer = Make(kMeasKovan, [](ProjectItem&) {});
  FillKovan(*buffer);
  CGraphKovan graph(&pictures);
  scene.Place(graph, buffer.get());
  RunRedraws(state, graph, buffer.get(), kWidth);
  graph.DestroyWindow();
}
BENCHMARK(BM_KovanBoardRedraw)->Unit(benchmark::kMicrosecond);

void BM_McaBoardRedraw(benchmark::State& state) {
  BoardScene scene;
  auto buffer = Make(kMeasMcsa, [](ProjectItem&) {});
  FillMca(*buffer);
  CGraphMca graph;
  scene.Place(graph, buffer.get());
  RunRedraws(state, graph, buffer.get(), kWidth);
  graph.DestroyWindow();
}
BENCHMARK(BM_McaBoardRedraw)->Unit(benchmark::kMicrosecond);

// 100 graphs made and destroyed over one picture set: the files are read by the first.
void BM_KovanConstructions(benchmark::State& state) {
  BoardScene scene;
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
