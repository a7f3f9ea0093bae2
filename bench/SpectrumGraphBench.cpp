// The spectrum family of graphs at 640 x 400 in the new look, each buffer filled once: the full
// repaint of an amplitude view (axes, curve, cursor, peak table) of 3 200 and 25 600 lines, of a
// 65 536-sample time waveform and of an 8 192-point cepstrum, each against its own points stroked
// as one cairo polyline on an image of the same size; the cascade of 32 stored spectra of 25 600
// lines (its repaint and the reading of its traces) and the spectrograph of them; the grid of four
// needle meters. Every repaint reports its allocations after the first.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchTempFolder.h"
#include "buffers/signals/DataBufferCeps.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "files/MeasurementSetup.h"
#include "files/ProjectItem.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/meters/CGraphValues.h"
#include "graphs/spectrum/CGraphCepstrum.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/spectrum/CGraphSpectrumViews.h"
#include "graphs/spectrum/CGraphTime.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

// The host window, the graph's rectangle and the cairo image all take these two sizes, so a
// repaint and its reference cover the same number of pixels.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr std::int64_t kT0 = 0x01D9000000001000LL;
// One second in the 100 ns ticks of a FILETIME. The cascade stamps record k with kT0 + k *
// kSecond.
constexpr std::int64_t kSecond = 10000000;

// A spectrum-like curve: a noise floor with two resonances.
std::vector<double> Curve(int n, double phase = 0.0) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / n;
    // The floor runs from 0.001 to 0.021, so no value is zero. The first resonance reaches about 1
    // at x = 0.3 + 0.1 * phase, the second about 0.5 at x = 0.6. Since x is a fraction of n, the
    // shape is the same for any line count.
    v[static_cast<std::size_t>(i)] = 1e-3 + 0.02 * std::fabs(std::sin(i * 0.731 + phase)) +
                                     std::exp(-std::pow((x - 0.3 - 0.1 * phase) * 80.0, 2)) +
                                     0.5 * std::exp(-std::pow((x - 0.6) * 200.0, 2));
  }
  return v;
}

// Builds a measurement item with its type, upper frequency and line count. The default id 7 is the
// number HeaderOf writes into itemId; change them together so that a header keeps naming the item
// its buffer holds.
ProjectItem Item(MeasType type, float high, int lines, std::uint32_t id = 7) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(type);
  def.SetHighFrequency(&high);
  def.SetLines(&lines);
  return item;
}

// The count must be the number of values copied into the buffer, as it becomes the header's
// valueCount. Both time fields get the same stamp, by which the cascade later selects a record.
MeasHeader HeaderOf(int count, std::int64_t time = kT0) {
  MeasHeader header;
  header.itemId = 7;
  header.valueCount = static_cast<std::uint32_t>(count);
  header.averages = 1;
  header.speed = 25.0;
  header.time = RecordBrowse::ToFileTime(time);
  header.measTime = header.time;
  return header;
}

// The theme of the new look, the harness and a host window.
class Scene {
 public:
  // The global style, colours and grid flag are set first, then the layout is arranged, the theme
  // built and the texts registered. The host window comes last, so it is created with all of these
  // in place.
  Scene() {
    GetInstrumentGlobals().interfaceStyle = 2;
    GetInstrumentGlobals().colorScheme = 1;
    GetInstrumentGlobals().graphGrid = true;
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
  // The derived scenes destroy their graph windows in their own destructors, which run before this
  // one, so the host is destroyed after its children and the theme is released after both.
  ~Scene() {
    host.DestroyWindow();
    g_TextCatalogue.ResetAll();
    ReleaseTheme();
  }
  // Creates the graph inside the host and gives it the whole area. Running until idle handles the
  // messages this has queued, so they do not fall into the timed loop.
  void Place(CGraph& graph, m7100::DataBuffer* buffer) {
    graph.CreateForBuffer(&host, buffer);
    graph.PlaceAndShow(CRect(0, 0, kWidth, kHeight), 0);
    ui.RunUntilIdle();
  }

  // Declared before the host, so the harness is constructed first and destroyed after it. Members
  // of derived scenes are gone earlier still.
  pm::UiHarness ui{1024, 768};
  CWnd host;
};

// Repaints the graph's picture under its buffer's lock, counting the allocations after the first.
void RunRedraws(benchmark::State& state, CGraph& graph, m7100::DataBuffer& buffer) {
  // The lock is held across the whole loop, so taking and releasing it is not part of the measured
  // time.
  buffer.Lock();
  graph.Redraw();
  // Read after the untimed repaint above, so what that one allocates to set itself up is not
  // counted.
  const long long before = AllocationCount();
  for (auto _ : state) graph.Redraw();
  // An average over the iterations, so it can be a fraction: 50 allocations in 1000 repaints show
  // as 0.05. Zero means that no repaint in the loop allocated.
  state.counters["allocations_per_redraw"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  buffer.Unlock();
}

// The points as one cairo polyline through the pane's own mapping, on an image of the graph's size.
void RunCairoReference(benchmark::State& state, const Axe& x, const Axe& y, std::span<const double> values) {
  // There must be at least one value, because the timed loop starts its path at xs[0].
  const std::size_t n = values.size();
  std::vector<double> xs(n), ys(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The mapping is done before the loop, so the reference times cairo alone. Adding 0.5 moves a
    // point to the middle of its pixel: column 10 becomes 10.5, and a line one unit wide then
    // covers that column instead of straddling two.
    xs[i] = x.GetDataToPixel()->ApplyToPixel(static_cast<double>(i)) + 0.5;
    ys[i] = y.GetDataToPixel()->ApplyToPixel(values[i]) + 0.5;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 0.35, 0.75, 0.35);
  // cairo_stroke clears the current path, so each iteration has to build it again. The image is
  // not cleared in between; later strokes go over the same pixels.
  for (auto _ : state) {
    cairo_move_to(cr, xs[0], ys[0]);
    for (std::size_t i = 1; i < n; ++i) cairo_line_to(cr, xs[i], ys[i]);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// ---- Amplitude view

class AmplitudeScene : public Scene {
 public:
  // The item is attached first because the value count comes from its definition. The buffer is
  // then filled under its lock, and the graph is placed and rebuilt after the lock is released.
  explicit AmplitudeScene(int lines) {
    buffer.AttachItem(Item(kMeasSpectrum, 10000.0f, lines), nullptr);
    MeasEvalSettings& settings = buffer.GetItem().node.measurement.evalSettings;
    // The peak list and the cursor are switched on before the graph exists, so that the measured
    // repaint includes the table and the cursor as well as the curve.
    settings.SetPeaksList(1);
    settings.SetSpectrumCursorMode(CGraphSpectrum::kSingleCursor);
    const int count = buffer.GetCurrentMeasDef().GetValueCount();
    values = Curve(count);
    buffer.Lock();
    // Has to come before the copy, which writes count values through GetArrayA.
    buffer.Allocate(count);
    std::copy(values.begin(), values.end(), buffer.GetArrayA());
    buffer.NewData(HeaderOf(count), true, false);
    // A third of the way along puts the cursor at x = 0.33, just beside the first resonance at
    // 0.3.
    buffer.GetView().SetCursor(count / 3);
    buffer.Unlock();
    Place(graph, &buffer);
    graph.Rebuild();
  }
  ~AmplitudeScene() { graph.DestroyWindow(); }

  // Declared before the graph, so the graph object is destroyed first, while the buffer it was
  // created for still exists.
  m7100::DataBufferSpec buffer;
  std::vector<double> values;
  CGraphSpectrum graph;
};

void BM_SpectrumAmplitudeRedraw(benchmark::State& state) {
  AmplitudeScene scene(static_cast<int>(state.range(0)));
  RunRedraws(state, scene.graph, scene.buffer);
}
BENCHMARK(BM_SpectrumAmplitudeRedraw)->Arg(3200)->Arg(25600)->Unit(benchmark::kMicrosecond);

// Builds the same scene as the repaint benchmark, but just for its axes and values: the loop
// strokes the polyline and does not repaint the graph.
void BM_SpectrumAmplitudeCairoReference(benchmark::State& state) {
  AmplitudeScene scene(static_cast<int>(state.range(0)));
  SignalWindowProporcional& pane = scene.graph.GetAmplitudePane();
  RunCairoReference(state, *pane.GetAbscissa(), *pane.GetOrdinate(), scene.values);
}
BENCHMARK(BM_SpectrumAmplitudeCairoReference)->Arg(3200)->Arg(25600)->Unit(benchmark::kMicrosecond);

// ---- Time waveform

class TimeScene : public Scene {
 public:
  static constexpr int kSamples = 65536;
  TimeScene() {
    ProjectItem item = Item(kMeasTime, 10000.0f, 3200);
    const std::int32_t samples = kSamples;
    // Item sets a line count but no sample count, so the 65 536 samples are put into the
    // definition here, before the buffer receives the item.
    item.node.measurement.definition.SetSampleCount(&samples);
    buffer.AttachItem(item, nullptr);
    values.resize(kSamples);
    for (int i = 0; i < kSamples; ++i)
      values[static_cast<std::size_t>(i)] = std::sin(i * 0.05) + 0.3 * std::sin(i * 0.731) + 0.05 * std::sin(i * 2.9);
    buffer.Lock();
    buffer.Allocate(kSamples);
    std::copy(values.begin(), values.end(), buffer.GetSamples());
    std::fill(buffer.GetStatusBytes(), buffer.GetStatusBytes() + kSamples, BYTE{0});
    // Marks one sample in 1024, starting with sample 0, which gives 65 536 / 1024 = 64 samples
    // with a nonzero status spread over the waveform.
    for (int i = 0; i < kSamples; i += 1024) buffer.GetStatusBytes()[i] = 1;
    buffer.NewData(HeaderOf(kSamples), true, false);
    buffer.GetView().SetCursor(kSamples / 2);
    buffer.Unlock();
    Place(graph, &buffer);
    graph.Rebuild();
  }
  ~TimeScene() { graph.DestroyWindow(); }

  m7100::DataBufferTime buffer;
  std::vector<double> values;
  CGraphTime graph;
};

void BM_TimeWaveformRedraw(benchmark::State& state) {
  TimeScene scene;
  RunRedraws(state, scene.graph, scene.buffer);
}
BENCHMARK(BM_TimeWaveformRedraw)->Unit(benchmark::kMicrosecond);

void BM_TimeWaveformCairoReference(benchmark::State& state) {
  TimeScene scene;
  SignalWindow& pane = *scene.graph.GetMainSignalWindow();
  RunCairoReference(state, *pane.GetAbscissa(), *pane.GetOrdinate(), scene.values);
}
BENCHMARK(BM_TimeWaveformCairoReference)->Unit(benchmark::kMicrosecond);

// ---- Cepstrum

class CepstrumScene : public Scene {
 public:
  CepstrumScene() {
    buffer.AttachItem(Item(kMeasCepstrum, 10000.0f, 6400), nullptr);
    const int count = buffer.GetCurrentMeasDef().GetValueCount();
    // The number of points follows from the definition, not directly from the 6400 lines, so the
    // values are sized by it. A spike of 0.5 stands at indices 0, 97, 194 and so on, over a ripple
    // of at most 0.02.
    values.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      values[static_cast<std::size_t>(i)] = 0.02 * std::fabs(std::sin(i * 0.37)) + (i % 97 == 0 ? 0.5 : 0.0);
    buffer.Lock();
    buffer.Allocate(count);
    std::copy(values.begin(), values.end(), buffer.GetCepstrum());
    buffer.NewData(HeaderOf(count), true, false);
    // Index 97 is the first spike after the one at zero, so the cursor stands on a peak.
    buffer.GetView().SetCursor(97);
    buffer.Unlock();
    Place(graph, &buffer);
    graph.Rebuild();
  }
  ~CepstrumScene() { graph.DestroyWindow(); }

  m7100::DataBufferCeps buffer;
  std::vector<double> values;
  CGraphCepstrum graph;
};

void BM_CepstrumRedraw(benchmark::State& state) {
  CepstrumScene scene;
  // Reported because the count is derived from the definition; it shows how many points the timing
  // stands for.
  state.counters["points"] = static_cast<double>(scene.values.size());
  RunRedraws(state, scene.graph, scene.buffer);
}
BENCHMARK(BM_CepstrumRedraw)->Unit(benchmark::kMicrosecond);

void BM_CepstrumCairoReference(benchmark::State& state) {
  CepstrumScene scene;
  SignalWindow& pane = *scene.graph.GetMainSignalWindow();
  RunCairoReference(state, *pane.GetAbscissa(), *pane.GetOrdinate(), scene.values);
}
BENCHMARK(BM_CepstrumCairoReference)->Unit(benchmark::kMicrosecond);

// ---- Cascade and spectrograph of 32 stored spectra

class BenchViews : public CGraphSpectrumViews {
 public:
  using CGraphSpectrumViews::BuildTraces;
};

// Stores 32 spectra through one buffer, then opens them through a second one and shows them in the
// view given to the constructor. The disk work happens here, before any timed loop.
class CascadeScene : public Scene {
 public:
  static constexpr int kLines = 25600;
  static constexpr int kRecords = 32;
  explicit CascadeScene(int view) {
    folder = MakeBenchFolder();
    const ProjectItem item = Item(kMeasSpectrum, 10000.0f, kLines);
    {
      // The inner block ends the writer's life before the second buffer opens the same folder.
      m7100::DataBufferSpec writer;
      writer.AttachItem(item, nullptr);
      const std::wstring where = std::filesystem::path(folder).wstring();
      writer.OpenOutputFile(where);
      const int count = writer.GetCurrentMeasDef().GetValueCount();
      for (int k = 0; k < kRecords; ++k) {
        // The phase grows by 1/40 per record, which moves the first resonance by 0.0025 of the
        // axis, about 64 of 25 600 lines. Record 31 has it at 0.3775, so it forms a slanting ridge
        // that stays clear of the fixed one at 0.6.
        const std::vector<double> v = Curve(count, k / 40.0);
        writer.Lock();
        writer.Allocate(count);
        std::copy(v.begin(), v.end(), writer.GetArrayA());
        writer.NewData(HeaderOf(count, kT0 + k * kSecond), true, false);
        writer.Unlock();
      }
      writer.CloseOutputFile();
    }
    buffer.AttachItem(item, nullptr);
    buffer.OpenFile(std::filesystem::path(folder).wstring(), L"");
    // Record 16, in the middle of the series. The time has to be built just as the writer stamped
    // it, kT0 plus whole seconds.
    buffer.Select(RecordBrowse::ToFileTime(kT0 + 16 * kSecond));
    RecordBrowse& browse = GetRecordBrowse();
    browse.recordMode = true;
    browse.rangeStart = kT0;
    // Record 31 is the last and is stamped kT0 + 31 s, so the range ends exactly on it, hence the
    // minus one.
    browse.rangeEnd = kT0 + (kRecords - 1) * kSecond;
    browse.current = kT0 + 16 * kSecond;
    // Set to the number of stored records so that this setting allows all 32 traces; the counter
    // "traces" shows how many the graph really holds.
    GetInstrumentGlobals().cascadeSpectra = kRecords;
    MeasEvalSettings& settings = buffer.GetItem().node.measurement.evalSettings;
    settings.SetRecordSpectrumView(static_cast<std::uint32_t>(view));
    // 60 dB is an amplitude ratio of 1000 to 1, the span from the floor's lowest value of 0.001 to
    // the first resonance near 1.
    settings.SetDbRange(60.0);
    buffer.GetView().SetCursor(kLines / 3);
    Place(graph, &buffer);
    graph.Rebuild();
  }
  // The graph's window goes first, then the buffer's file is closed, and the folder is deleted
  // last.
  ~CascadeScene() {
    graph.DestroyWindow();
    buffer.CloseOutputFile();
    // With an error code remove_all reports a failure instead of throwing, so a folder that cannot
    // be removed does not end the run from inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string folder;
  m7100::DataBufferSpec buffer;
  BenchViews graph;
};

void BM_CascadeRedraw(benchmark::State& state) {
  CascadeScene scene(CGraphSpectrumViews::kCascadeView);
  state.counters["traces"] = scene.graph.GetTraceCount();
  RunRedraws(state, scene.graph, scene.buffer);
}
BENCHMARK(BM_CascadeRedraw)->Unit(benchmark::kMillisecond);

void BM_CascadeBuildTraces(benchmark::State& state) {
  CascadeScene scene(CGraphSpectrumViews::kCascadeView);
  // BuildTraces is called directly here and not through RunRedraws, so the lock is taken by hand
  // and no painting is timed.
  scene.buffer.Lock();
  for (auto _ : state) {
    scene.graph.ResetView();  // forces the records to be read and converted again
    scene.graph.BuildTraces();
  }
  scene.buffer.Unlock();
  state.counters["traces"] = scene.graph.GetTraceCount();
}
BENCHMARK(BM_CascadeBuildTraces)->Unit(benchmark::kMillisecond);

// Uses the same 32 records as the cascade; the view passed to the scene is the one difference, so
// the two repaint times can be compared.
void BM_SpectrographRedraw(benchmark::State& state) {
  CascadeScene scene(CGraphSpectrumViews::kSpectrographView);
  state.counters["traces"] = scene.graph.GetTraceCount();
  RunRedraws(state, scene.graph, scene.buffer);
}
BENCHMARK(BM_SpectrographRedraw)->Unit(benchmark::kMillisecond);

// ---- The meter grid

void BM_MeterGridRedraw(benchmark::State& state) {
  // The plain scene is enough, as the meters get their readings through SetValues and there is no
  // data buffer to fill or lock.
  Scene scene;
  CGraphValues graph;
  graph.pictureFolder = (std::filesystem::path(PM_SOURCE_DIR_W) / L"data" / L"skins").wstring();
  graph.SetBarCount(4);
  graph.Create(&scene.host, CRect(0, 0, kWidth, kHeight), 1);
  scene.ui.RunUntilIdle();
  ValueWithText readings[4];
  // One reading per decade: 0.001, 0.01, 0.1 and 1, so the four needles have different values to
  // show.
  for (int i = 0; i < 4; ++i) readings[i].value = 0.001 * std::pow(10.0, i);
  graph.SetValues(readings, 4);
  graph.Redraw();
  const long long before = AllocationCount();
  for (auto _ : state) graph.Redraw();
  state.counters["allocations_per_redraw"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  graph.DestroyWindow();
}
BENCHMARK(BM_MeterGridRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
