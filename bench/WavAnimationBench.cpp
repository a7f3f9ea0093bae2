// The waveform animation page and the KOVAN, Gliss and MCA result windows on a 1225 x 864
// screen in the new look, on a work folder of their own:
// - an animation frame of the shipped frame model's four directions, each a 4 096-sample
//   waveform, with the four graph cursors moved to the frame's time, beside drawing the same
//   edges, points and direction segments with cairo directly;
// - a full repaint of each result window after one of its buffers changed;
// - entering the waveform animation page until its project list is painted (page switch);
// - the message latency of the user-interface thread while the page measures four channels
//   at 196 608 Hz and polls its graphs (real clock), beside the same loop with the page idle.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchPageWorld.h"
#include "BenchUiLatency.h"
#include "analyser/AnalyzerCore.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferMca.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "datamodel/records/MeasHeader.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "modules/gliss/GlissMeas.h"
#include "modules/gliss/WndGliss.h"
#include "modules/kovan/KovanMeasurement.h"
#include "modules/kovan/WndKovan.h"
#include "modules/mca/WndMca.h"
#include "modules/wavanimation/ScreenModulWavAnimation.h"
#include "modules/wavanimation/WavAnimationWnd.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/UiHarness.h"
#include "zep/MeshModel.h"
#include "zepview/AnimationWnd.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;
constexpr int kSamples = 4096;
constexpr double kPi = 3.14159265358979323846;

// The program's world, made once: work folder, texts, layout, theme, graph makers, one board
// of four AC inputs, the shipped model in the models folder.
struct World {
  World() {
    work = pm::bench::MakePageWorld();
    if (work.empty()) return;
    GetInstrumentGlobals().askSaveData = false;
    RegisterLiveGraphMakers();
    RegisterSpectrumGraphMakers();
    RegisterTrendGraphMakers();
    const fs::path models(AppPaths::Get().GetModelsPath());
    fs::create_directories(models);
    std::error_code ec;
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "models" / "Frame.model", models / "Frame.model",
                  fs::copy_options::overwrite_existing, ec);
    model = MeshModel::TryLoadFile((models / "Frame.model").wstring());
    ok = !ec && model.dirs.size() == 4;
  }
  std::string work;
  MeshModel model;
  bool ok = false;
};

World& GetWorld() {
  static World world;
  return world;
}

void SetBoard(bool math) {
  Instrument& instrument = GetInstrument();
  instrument = Instrument();
  instrument.InitCnt(1, 4);
  for (BoardConfig& board : instrument.boards) {
    if (math) {
      board.SetMathSource();
    } else {
      board.SetDemoSource(CString(L"KT9demo.txt"));
    }
  }
}

// The page with a project "01" open: four waveforms on channels 0-3 of the band that makes
// the board sample at the given rate's band, the animation view shown or not.
struct AnimationPage {
  AnimationPage(bool math, float highFrequency) : ui(kWidth, kHeight) {
    SetBoard(math);
    if (!GetWorld().ok || !windows.Enter(std::make_unique<ScreenModulWavAnimation>())) return;
    ScreenModulWavAnimation& page = *windows.page;
    // A project of its own for each scene of the one work folder.
    static int made = 0;
    const CString name(std::to_wstring(++made).c_str());
    page.CreateProject(name);
    // Its settings dialog ends at once (nothing scripted); the choice is applied as after OK.
    page.OpenProject(name);
    page.CloseList(true);
    window = dynamic_cast<WavAnimationWnd*>(page.GetProjectWindow());
    if (window == nullptr) return;
    WavAnimationWnd::Choice choice;
    choice.setup.definition.SetType(kMeasTime);
    const float low = 0.0f;
    choice.setup.definition.SetLowFrequency(&low);
    choice.setup.definition.SetHighFrequency(&highFrequency);
    const std::int32_t samples = kSamples;
    choice.setup.definition.SetSampleCount(&samples);
    choice.modelName = L"Frame";
    choice.model = GetWorld().model;
    for (const MeshDirection& d : choice.model.dirs) choice.channels[static_cast<std::uint32_t>(d.id)] = d.id - 1;
    // The sensors measure in the waveforms' unit: no box about a changed unit.
    Instrument& instrument = GetInstrument();
    for (int c = 0; c < 4; ++c) {
      AcSensor sensor = *instrument.GetAcSensorConfig(c);
      sensor.unit = choice.setup.definition.GetUnitOrDefault();
      instrument.SetAcSensorConfig(c, &sensor);
    }
    ok = window->ApplySettings(choice, window->GetSetup());
    ui.RunUntilIdle();
  }
  std::vector<m7100::DataBuffer*> Buffers() {
    std::vector<m7100::DataBuffer*> buffers;
    windows.page->GetCore().GetActualBuffers(buffers);
    return buffers;
  }
  // A sine of its own frequency in each waveform, as the engine leaves it.
  bool GiveWaveforms() {
    int n = 0;
    for (m7100::DataBuffer* buffer : Buffers()) {
      auto* time = dynamic_cast<m7100::DataBufferTime*>(buffer);
      if (time == nullptr) return false;
      if (time->GetCapacity() < static_cast<std::uint32_t>(kSamples)) time->Allocate(kSamples);
      if (time->GetCapacity() < static_cast<std::uint32_t>(kSamples)) return false;
      time->Lock();
      double* samples = time->GetSamples();
      for (int i = 0; i < kSamples; ++i) samples[i] = std::sin(2 * kPi * (n + 1) * 25.0 * i / kSamples);
      MeasHeader header = time->GetLiveHeader();
      header.valueCount = kSamples;
      header.averages = 1;
      header.itemId = time->GetItem().id;
      time->NewData(header, true, false);
      time->Unlock();
      ++n;
    }
    return n == 4;
  }

  pm::UiHarness ui;
  pm::bench::PageWindows<ScreenModulWavAnimation> windows;
  WavAnimationWnd* window = nullptr;
  bool ok = false;
};

void BM_WaveformAnimationFrameWithCursors(benchmark::State& state) {
  AnimationPage scene(false, 1000.0f);
  if (!scene.ok || !scene.GiveWaveforms()) return state.SkipWithError("no project of four waveforms");
  scene.window->Refresh();
  scene.window->OnToolsMenuKey();  // the animation view
  scene.ui.RunUntilIdle();
  zep::AnimationWnd* view = scene.window->GetAnimationWindow();
  if (view == nullptr || !view->IsWindowVisible()) return state.SkipWithError("no animation view");
  double t = 0;
  for (auto _ : state) {
    t += 0.0101;
    view->SetTime(t);  // the listener moves the four cursors
    view->UpdateWindow();
  }
}
BENCHMARK(BM_WaveformAnimationFrameWithCursors)->Unit(benchmark::kMillisecond);

// The reference: the model's edges, points and direction segments drawn with cairo directly
// over an image of the same size.
void BM_CairoSameSegments(benchmark::State& state) {
  AnimationPage scene(false, 1000.0f);
  if (!scene.ok) return state.SkipWithError("no project");
  scene.window->OnToolsMenuKey();
  scene.ui.RunUntilIdle();
  zep::AnimationWnd* view = scene.window->GetAnimationWindow();
  const MeshModel& model = GetWorld().model;
  std::map<std::string, zep::ViewPoint> points;
  for (const MeshVertex& v : model.vertices) points[v.id] = view->Project({v.x, v.y, v.z});
  CRect client;
  view->GetClientRect(&client);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, client.Width(), client.Height());
  cairo_t* cr = cairo_create(surface);
  double t = 0;
  for (auto _ : state) {
    t += 0.0101;
    const double shift = 5 * std::sin(2 * kPi * 25 * t);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    for (const MeshEdge& e : model.edges) {
      const zep::ViewPoint& a = points[e.a];
      const zep::ViewPoint& b = points[e.b];
      cairo_move_to(cr, a.x + shift, a.y);
      cairo_line_to(cr, b.x + shift, b.y);
    }
    cairo_stroke(cr);
    for (const auto& [id, p] : points) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, p.x + shift, p.y, 2, 0, 2 * kPi);
    }
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0.6, 1);
    cairo_set_line_width(cr, 2);
    for (const MeshDirection& d : model.dirs) {
      const zep::ViewPoint& a = points[d.vert_id];
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, a.x + 30 * std::cos(d.azim), a.y - 30 * std::sin(d.elev));
    }
    cairo_stroke(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoSameSegments)->Unit(benchmark::kMillisecond);

// ---- Result windows: one buffer changed, the window's poll, everything repainted

struct ResultWindowScene {
  ResultWindowScene() : ui(kWidth, kHeight) {
    SetBoard(false);
    ok = GetWorld().ok;
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    area = CRect(PageArea);
  }
  ~ResultWindowScene() { main.DestroyWindow(); }
  void Repaint(CWnd& window) {
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  pm::UiHarness ui;
  pm::bench::BenchMain main;
  CRect area;
  bool ok = false;
};

MeasHeader NextHeader(m7100::DataBuffer& buffer, int round) {
  MeasHeader header = buffer.GetLiveHeader();
  header.itemId = buffer.GetItem().id;
  header.valueCount = std::max<std::uint32_t>(header.valueCount, 1);
  header.averages = 1;
  header.time = FILETIME{static_cast<DWORD>(1000 + round), 0};
  header.measTime = header.time;
  return header;
}

void BM_KovanWindowRepaint(benchmark::State& state) {
  ResultWindowScene scene;
  if (!scene.ok) return state.SkipWithError("no world");
  KovanMeasurement measurement;
  measurement.Create(::KovanSettings{});
  WndKovan window(&measurement);
  if (!window.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, scene.area, &scene.main, 1)) {
    return state.SkipWithError("no window");
  }
  window.UpdateValues();
  scene.ui.RunUntilIdle();
  int round = 0;
  for (auto _ : state) {
    m7100::DataBufferKovan* buffer = measurement.GetBuffer();
    buffer->Lock();
    buffer->NewData(NextHeader(*buffer, ++round), true, false);
    buffer->Unlock();
    window.OnTimerUpdate();
    scene.Repaint(window);
  }
  window.DestroyWindow();
}
BENCHMARK(BM_KovanWindowRepaint)->Unit(benchmark::kMillisecond);

void BM_GlissWindowRepaint(benchmark::State& state) {
  ResultWindowScene scene;
  if (!scene.ok) return state.SkipWithError("no world");
  GlissMeas measurement;
  measurement.Setup(0);
  WndGliss window(&measurement);
  if (!window.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, scene.area, &scene.main, 1)) {
    return state.SkipWithError("no window");
  }
  window.UpdateValues();
  scene.ui.RunUntilIdle();
  auto* overall = dynamic_cast<m7100::DataBufferStatic*>(measurement.GetOverall().Get());
  if (overall == nullptr) return state.SkipWithError("no overall buffer");
  int round = 0;
  for (auto _ : state) {
    overall->Lock();
    overall->SetValue(2.0 - 0.001 * (round % 1000));
    overall->NewData(NextHeader(*overall, ++round), true, false);
    overall->Unlock();
    window.OnTimerUpdate();
    scene.Repaint(window);
  }
  window.DestroyWindow();
}
BENCHMARK(BM_GlissWindowRepaint)->Unit(benchmark::kMillisecond);

void BM_McaWindowRepaint(benchmark::State& state) {
  ResultWindowScene scene;
  if (!scene.ok) return state.SkipWithError("no world");
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 32;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(kMeasMcsa);
  *def.GetMcsaCountBPtr() = 28;
  std::unique_ptr<m7100::DataBuffer> holder = m7100::CreateDataBufferForItem(&item, nullptr);
  auto* mca = dynamic_cast<m7100::DataBufferMca*>(holder.get());
  if (mca == nullptr) return state.SkipWithError("no MCA buffer");
  mca->Evaluate(50.0, 24.4);
  WndMca window(mca);
  if (!window.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, scene.area, &scene.main, 1)) {
    return state.SkipWithError("no window");
  }
  window.UpdateGraphs();
  scene.ui.RunUntilIdle();
  int round = 0;
  for (auto _ : state) {
    mca->Lock();
    mca->NewData(NextHeader(*mca, ++round), true, false);
    mca->Unlock();
    window.RefreshGraphs();
    scene.Repaint(window);
  }
  window.DestroyWindow();
}
BENCHMARK(BM_McaWindowRepaint)->Unit(benchmark::kMillisecond);

// ---- Page switch: the page made and entered until its (empty) project list is painted.

void BM_EnterWaveformAnimationPage(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no world");
  SetBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    auto windows = std::make_unique<pm::bench::PageWindows<ScreenModulWavAnimation>>();
    ui.RunUntilIdle();
    state.ResumeTiming();
    const bool entered = windows->Enter(std::make_unique<ScreenModulWavAnimation>());
    ui.RunUntilIdle();
    state.PauseTiming();
    windows.reset();
    state.ResumeTiming();
    if (!entered) return state.SkipWithError("no page");
  }
}
BENCHMARK(BM_EnterWaveformAnimationPage)->Unit(benchmark::kMillisecond);

// ---- Message latency while the page measures its four waveforms at 196 608 Hz

void BM_UiLatencyWhileWaveformsMeasure(benchmark::State& state) {
  constexpr int kMessages = 3000;
  if (!GetWorld().ok) return state.SkipWithError("no world");
  const bool measuring = state.range(0) != 0;
  pm::OffscreenDisplay display(kWidth, kHeight);
  pm::Display* previous = pm::SetThreadDisplay(&display);
  {
    AnimationPage scene(true, 90000.0f);
    if (!scene.ok) {
      pm::SetThreadDisplay(previous);
      return state.SkipWithError("no project");
    }
    // Every record complete: the processors start again without end.
    if (MeasPlaceSetup* place = GetInstrument().GetMeasSettings(0)) place->options.trigger = 1;
    if (measuring) {
      std::string box;
      scene.ui.ScriptCall([&] {
        for (CWnd* w : ListChildWindows(&scene.windows.main, nullptr, nullptr, true))
          if (auto* dialog = dynamic_cast<CMsgDlg*>(w)) box = pm::WideToUtf8((dialog->CaptionLabel().GetStoredText() + L"|" + dialog->TextLabel().GetStoredText()).str());
      });
      scene.windows.page->StartMeasurement();
      if (!scene.windows.page->IsMeasuring()) {
        pm::SetThreadDisplay(previous);
        const std::string why = "the page did not measure: " + box;
        return state.SkipWithError(why.c_str());
      }
    }
    std::vector<double> latencies;
    for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kMessages);
    if (measuring && !scene.windows.page->IsMeasuring()) state.SkipWithError("the measurement ended");
    scene.windows.page->StopMeasurement();
    pm::bench::SetLatencyCounters(state, latencies);
  }
  pm::SetThreadDisplay(previous);
}
BENCHMARK(BM_UiLatencyWhileWaveformsMeasure)->Arg(0)->Arg(1)->ArgName("measuring")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
