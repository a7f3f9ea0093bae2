// The analyser page on a 1225 x 864 screen in the new look, on a work folder of its own:
// - entering the page on a folder of 20 sets until its project list is painted;
// - the 125 ms poll with four shown graphs (a 3 200-line spectrum among them) that all got
//   new data, beside the same graphs' own redraw alone;
// - building the route list of 1 000 projects, beside a plain listing of the folder with
//   each project's info read;
// - the message latency of the user-interface thread while the page measures four channels
//   at 196 608 Hz and polls its graphs (real clock; the engine unpaced), beside the same
//   loop with the page idle.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchPageWorld.h"
#include "BenchUiLatency.h"
#include "BenchProjectNode.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileOps.h"
#include "datamodel/records/MeasHeader.h"
#include "files/ProjectItem.h"
#include "graphs/base/CGraph.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "platform/base/CWinThread.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Messages.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "projects/ProjectAnalyser.h"
#include "projects/RouteProjectFiles.h"
#include "settings/InstrumentGlobals.h"
#include "shell/Screen.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;
constexpr int kSets = 20;
constexpr int kRoutes = 1000;


// The page with its poll open to the benchmark.
class PolledPage : public ScreenModulAnalyser {
 public:
  explicit PolledPage(const CString& project = CString()) : ScreenModulAnalyser(project) {}
  void Poll() { OnTimer(kPollTimer); }
};

using pm::bench::ProjectNode;

ProjectItem Meas(std::uint32_t id, MeasType type, std::uint8_t channel, float high, std::int32_t lines) {
  ProjectItem item = ProjectNode(id, 1, kNodeMeasurement, "M");
  MeasDef& def = item.node.measurement.definition;
  def.SetType(type);
  def.SetChannel(&channel);
  item.node.measurement.valid = 1;
  if (high > 0.0f) {
    const float low = 0.0f;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
  }
  if (lines > 0) def.SetLines(&lines);
  if (type == kMeasTime) {
    const std::int32_t samples = 8192;
    def.SetSampleCount(&samples);
  }
  return item;
}

bool Save(const std::wstring& folder, const std::wstring& name, const std::vector<ProjectItem>& items) {
  fs::create_directories(fs::path(folder) / name);
  m7100::ProjectAnalyser project;
  project.InitEmpty();
  for (const ProjectItem& item : items) project.AppendItem(item);
  return project.SaveAs(folder, name) == m7100::NoError;
}

// The program's world, made once: work folder, texts, layout, theme, graph makers, the projects.
struct World {
  World() {
    work = pm::bench::MakePageWorld();
    if (work.empty()) return;
    const AppPaths& paths = AppPaths::Get();
    GetInstrumentGlobals().askSaveData = false;
    RegisterLiveGraphMakers();
    RegisterSpectrumGraphMakers();
    RegisterTrendGraphMakers();
    ok = true;
    for (int i = 0; i < kSets && ok; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Set%02d", i);
      ok = Save(paths.AnalyserDir, pm::Utf8ToWide(name),
                {ProjectNode(1, 0, kNodeMeasPlace, name), Meas(2, kMeasSpectrum, 0, 800.0f, 3200),
                 Meas(3, kMeasStat, 0, 0, 0)});
    }
    // The set of the poll: four graphs, the 3 200-line spectrum first.
    ok = ok && Save(paths.AnalyserDir, L"Four",
                    {ProjectNode(1, 0, kNodeMeasPlace, "Four"), Meas(2, kMeasSpectrum, 0, 800.0f, 3200),
                     Meas(3, kMeasSpectrum, 1, 200.0f, 400), Meas(4, kMeasTime, 0, 1000.0f, 0),
                     Meas(5, kMeasStat, 0, 0, 0)});
    // Four waveforms of the high band: the board runs at 196 608 Hz.
    ok = ok && Save(paths.AnalyserDir, L"Fast",
                    {ProjectNode(1, 0, kNodeMeasPlace, "Fast"), Meas(2, kMeasTime, 0, 90000.0f, 0),
                     Meas(3, kMeasTime, 1, 90000.0f, 0), Meas(4, kMeasTime, 2, 90000.0f, 0),
                     Meas(5, kMeasTime, 3, 90000.0f, 0)});
    const std::vector<ProjectItem> route = {ProjectNode(1, 0, kNodeRoot, "R"), ProjectNode(2, 1, kNodeMachine, "Pump"),
                                            ProjectNode(3, 2, kNodeMeasPlace, "P01"), Meas(4, kMeasStat, 0, 0, 0)};
    for (int i = 0; i < kRoutes && ok; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Route%04d", i);
      ok = Save(paths.RouteDir, pm::Utf8ToWide(name), route);
    }
  }
  ~World() {
    if (!work.empty()) fs::remove_all(work);
  }
  std::string work;
  bool ok = false;
};

World& GetWorld() {
  static World world;
  return world;
}

// The instrument of one board: the demonstration source (nothing measures here) or the math
// source at its full rate, each AC sensor in the unit of the measurements.
void SetBoard(bool math) {
  pm::bench::SetOneBoard(math);
  Instrument& instrument = GetInstrument();
  const MeasDef def = Meas(2, kMeasTime, 0, 90000.0f, 0).node.measurement.definition;
  for (int c = 0; c < 4; ++c) {
    AcSensor sensor = *instrument.GetAcSensorConfig(c);
    sensor.unit = def.GetUnitOrDefault();
    instrument.SetAcSensorConfig(c, &sensor);
  }
}

struct PageWindows : pm::bench::PageWindows<PolledPage> {
  bool Enter(int module, const CString& project) {
    SetCurrentModule(module);
    return pm::bench::PageWindows<PolledPage>::Enter(std::make_unique<PolledPage>(project));
  }
};

// ---- Entering the page

void BM_EnterToPaintedProjectList(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  SetBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    {
      PageWindows windows;
      ui.RunUntilIdle();
      state.ResumeTiming();
      if (!windows.Enter(1, CString())) state.SkipWithError("no page");
      ui.RunUntilIdle();  // painted
      state.PauseTiming();
      if (windows.page->GetListWindow() == nullptr || windows.page->GetListWindow()->GetCellCount() != kSets + 2) {
        state.SkipWithError("not the project list");
      }
    }
    ui.RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EnterToPaintedProjectList)->Unit(benchmark::kMillisecond);

// ---- The poll of four graphs

// New values in every buffer of the set, as the engine leaves them: a line spectrum, a sine.
void GiveValues(AnalyzerCore& core, int round) {
  for (auto& buffer : *core.GetActualSetItems()) {
    const int count = buffer->GetMeasDef().GetValueCount();
    if (count > 0 && buffer->GetValues() == nullptr) buffer->Allocate(count);
    if (double* values = buffer->GetValues()) {
      for (int i = 0; i < count; ++i) values[i] = 1.0 + std::sin(0.01 * (i + round)) + (i % 97 == 0 ? 20.0 : 0.0);
    }
    MeasHeader header = buffer->GetLiveHeader();
    header.averages = 1;
    header.itemId = buffer->GetItem().id;
    buffer->NewData(header, true, false);
  }
}

struct FourGraphs {
  FourGraphs() : ui(kWidth, kHeight) {
    SetBoard(false);
    ok = GetWorld().ok && windows.Enter(1, L"Four") && windows.page->GetGraphWindow() != nullptr &&
         windows.page->GetGraphWindow()->GetShownList().size() == 4;
    ui.RunUntilIdle();
  }
  pm::UiHarness ui;
  PageWindows windows;
  bool ok = false;
};

void BM_PollStepFourGraphs(benchmark::State& state) {
  FourGraphs scene;
  if (!scene.ok) return state.SkipWithError("not four shown graphs");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GiveValues(scene.windows.page->GetCore(), ++round);
    state.ResumeTiming();
    scene.windows.page->Poll();
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_PollStepFourGraphs)->Unit(benchmark::kMillisecond);

// The reference: each shown graph redraws itself from its changed buffer, and is painted.
void BM_FourGraphsRedrawAlone(benchmark::State& state) {
  FourGraphs scene;
  if (!scene.ok) return state.SkipWithError("not four shown graphs");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GiveValues(scene.windows.page->GetCore(), ++round);
    state.ResumeTiming();
    for (CGraph* graph : scene.windows.page->GetGraphWindow()->GetShownList()) graph->RefreshDisplay(true, false);
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_FourGraphsRedrawAlone)->Unit(benchmark::kMillisecond);

// ---- The route list of 1 000 projects

void BM_FillProjectList1000(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  SetBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  PageWindows windows;
  if (!windows.Enter(2, CString())) return state.SkipWithError("no page");
  ui.RunUntilIdle();
  for (auto _ : state) {
    windows.page->FillProjectList();
  }
  if (windows.page->GetListWindow() == nullptr || windows.page->GetListWindow()->GetCellCount() != kRoutes) {
    state.SkipWithError("not the route list");
  }
}
BENCHMARK(BM_FillProjectList1000)->Unit(benchmark::kMillisecond);

// The reference: the folder listed and each project's info read.
void BM_ListingAndProjectInfo1000(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  const std::wstring folder = AppPaths::Get().RouteDir;
  for (auto _ : state) {
    std::vector<WIN32_FIND_DATAW> listing;
    ListFolder(listing, folder, L"*");
    std::uint32_t flags = 0;
    for (const WIN32_FIND_DATAW& entry : listing) {
      ProjectInfo info;
      ReadProjectInfo(folder, entry.cFileName, info);
      flags |= info.summaryFlags;
    }
    benchmark::DoNotOptimize(flags);
    if (listing.size() != kRoutes) state.SkipWithError("not the route folder");
  }
}
BENCHMARK(BM_ListingAndProjectInfo1000)->Unit(benchmark::kMillisecond);

// ---- Message latency while measuring

// Another thread posts a stamped message every millisecond; the page's thread takes them out
// in its message loop, where the page's timer polls the measurement every 125 ms and its
// graphs are painted. Counters: the 99th percentile and the largest latency in milliseconds.
void BM_UiLatencyWhilePageMeasures(benchmark::State& state) {
  constexpr int kMessages = 3000;
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  const bool measuring = state.range(0) != 0;
  SetBoard(true);
  // Every result complete: the processors start again without end.
  GetInstrument().GetMeasSettings(0)->options.trigger = 1;
  pm::OffscreenDisplay display(kWidth, kHeight);
  pm::Display* previous = pm::SetThreadDisplay(&display);
  {
    PageWindows windows;
    if (!windows.Enter(1, L"Fast")) {
      pm::SetThreadDisplay(previous);
      return state.SkipWithError("no page");
    }
    if (measuring) {
      windows.page->OnRestart(false);
      if (!windows.page->IsMeasuring()) {
        windows.page.reset();
        pm::SetThreadDisplay(previous);
        return state.SkipWithError("the page did not measure");
      }
    }
    std::vector<double> latencies;
    for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kMessages);
    if (measuring && !windows.page->IsMeasuring()) state.SkipWithError("the measurement ended");
    windows.page->StopMeasurement();
    pm::bench::SetLatencyCounters(state, latencies);
  }
  pm::SetThreadDisplay(previous);
}
BENCHMARK(BM_UiLatencyWhilePageMeasures)->Arg(0)->Arg(1)->ArgName("measuring")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
