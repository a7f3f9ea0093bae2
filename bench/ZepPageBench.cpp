// The ZEP page on a 1225 x 864 screen in the new look:
// - entering the page on 20 projects until the project list is painted;
// - opening a project whose model has 2 000 vertices, 2 000 edges and 2 000 directions until
//   the model is painted;
// - a direction key that shows another stored 3 200-line frequency-response block, until the
//   graph's pixels are painted again;
// - a full repaint of the page in layout 1 (model above, graph below);
// - the message latency of the user-interface thread while the page measures a 3 200-line
//   frequency response on the math source at its full rate (4 channels at 196 608 Hz).
// The responses span 3 200 Hz, one of the ranges the instrument offers: a range between them
// is refused at the start.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchPageWorld.h"
#include "BenchUiLatency.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/AppPaths.h"
#include "files/MeasPlaceSetup.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "modules/zep/ScreenModulZEP.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/UiHarness.h"
#include "shell/Screen.h"
#include "zep/Binder.h"
#include "zep/MeshModel.h"
#include "zep/Project.h"
#include "zepview/ZepWindow.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;
constexpr int kListProjects = 20;  // the 18 of the loop, "Large" and "Stored"
constexpr int kModelSize = 2000;
constexpr std::int32_t kLines = 3200;
constexpr float kHighFrequency = 3200.0f;

fs::path Root() { return fs::path(AppPaths::Get().DataDir) / "KT9zep"; }

void WriteModel(const fs::path& folder, const MeshModel& model) {
  Json::Value value;
  model.ToJson(value);
  std::ofstream(folder / "mesh", std::ios::binary) << Json::writeString(Json::StreamWriterBuilder(), value);
}

// Three points with two directions each beside the reference: enough for the keys.
MeshModel SmallModel() {
  MeshModel model;
  model.vertices = {{"A", 0.0, 0.0, 0.0}, {"B", 1.0, 0.0, 0.0}, {"C", 1.0, 1.0, 0.0}};
  model.edges = {{"A", "B"}, {"B", "C"}};
  model.dirs = {{1, "A", 0.0, 0.0}, {2, "A", 1.5707963267948966, 0.0}, {3, "A", 0.0, 1.5707963267948966},
                {4, "B", 0.0, 0.0}, {5, "C", 0.0, 0.0}};
  return model;
}

// A ring of vertices on a wavy cylinder, each joined to the next, one direction each.
MeshModel LargeModel() {
  MeshModel model;
  for (int i = 0; i < kModelSize; ++i) {
    const double a = 2.0 * M_PI * i / 100.0;
    model.vertices.push_back({"P" + std::to_string(i), std::cos(a), std::sin(a), i / 100.0});
    model.edges.push_back({"P" + std::to_string(i), "P" + std::to_string((i + 1) % kModelSize)});
    model.dirs.push_back({i + 1, "P" + std::to_string(i), a, 0.3});
  }
  return model;
}

MeasurementSetup FrequencyResponse(const zep::Project& project, std::uint32_t averages) {
  MeasurementSetup setup = project.GetMeasItem().node.measurement;
  setup.definition.SetType(kMeasFrf);
  const float high = kHighFrequency;
  const std::int32_t lines = kLines;
  setup.definition.SetHighFrequency(&high);
  setup.definition.SetLines(&lines);
  *setup.definition.GetFrfEstimatorPtr() = 1;
  setup.definition.SetAverageCount(&averages);
  return setup;
}

// A frequency-response project of the small model with blocks stored on directions 2 and 3.
bool MakeStoredProject(const std::wstring& name) {
  const fs::path folder = Root() / name;
  fs::remove_all(folder);
  zep::Project project;
  project.Create(folder.wstring());
  project.SetMeasurementSetup(FrequencyResponse(project, 4));
  WriteModel(folder, SmallModel());
  zep::BinderFresp binder(project.GetMeasItem());
  const std::uint32_t n = binder.GetArrayLength();
  if (n < static_cast<std::uint32_t>(kLines)) return false;
  for (std::uint32_t direction : {2u, 3u}) {
    MeasHeader& header = binder.GetHeader();
    header.itemId = zep::kMeasItemId;
    header.valueCount = n;
    header.averages = 4;
    for (std::uint32_t i = 0; i < n; ++i) {
      binder.GetArray(0)[i] = std::sin(0.01 * i * direction);
      binder.GetArray(1)[i] = std::cos(0.013 * i);
      binder.GetArray(2)[i] = 1.0 + 0.001 * i;
    }
    project.AddRecord(direction, binder, binder.GetFirstCharacteristic(), MeasPlaceSetup());
  }
  return project.HasRecordData(2) && project.HasRecordData(3);
}

struct World {
  World() {
    work = pm::bench::MakePageWorld();
    if (work.empty()) return;
    RegisterLiveGraphMakers();
    RegisterSpectrumGraphMakers();
    RegisterTrendGraphMakers();
    fs::remove_all(Root());
    fs::create_directories(Root());
    try {
      for (int i = 0; i < kListProjects - 2; ++i) {
        zep::Project project;
        const fs::path folder = Root() / ("Machine" + std::to_string(i));
        project.Create(folder.wstring());
        WriteModel(folder, SmallModel());
      }
      zep::Project large;
      large.Create((Root() / "Large").wstring());
      WriteModel(Root() / "Large", LargeModel());
      ok = MakeStoredProject(L"Stored");
    } catch (...) {
      ok = false;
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

using ZepWindows = pm::bench::PageWindows<ScreenModulZEP>;

bool Enter(ZepWindows& windows, const CString& project) {
  SetCurrentModule(12);
  if (!windows.Enter(std::make_unique<ScreenModulZEP>(project))) return false;
  CurrentPage = windows.page.get();
  return true;
}

void Leave(ZepWindows& windows) {
  if (windows.page == nullptr) return;
  windows.page->Close(true);
  windows.page->DestroyWindow();
  windows.page.reset();
  CurrentPage = nullptr;
}

// ---- Entering and opening

// Each round: the page entered (on the project, or on the list without one) until painted;
// the check tells what should be shown, else the loop ends with its error.
void EnterRounds(benchmark::State& state, const CString& project,
                 const std::function<const char*(ScreenModulZEP&)>& check) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  const char* failed = nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    {
      ZepWindows windows;
      ui.RunUntilIdle();
      state.ResumeTiming();
      const bool entered = Enter(windows, project);
      ui.RunUntilIdle();  // painted
      state.PauseTiming();
      failed = entered ? check(*windows.page) : "no page";
      Leave(windows);
    }
    ui.RunUntilIdle();
    state.ResumeTiming();
    if (failed != nullptr) break;
  }
  if (failed != nullptr) state.SkipWithError(failed);
}

void BM_EnterToPaintedList(benchmark::State& state) {
  EnterRounds(state, CString(), [](ScreenModulZEP& page) -> const char* {
    MySelectDlg* list = page.GetListWindow();
    return list == nullptr || list->GetCellCount() != kListProjects ? "not the list of 20" : nullptr;
  });
}
BENCHMARK(BM_EnterToPaintedList)->Unit(benchmark::kMillisecond);

void BM_OpenLargeModelToPaintedModel(benchmark::State& state) {
  EnterRounds(state, CString(L"Large"), [](ScreenModulZEP& page) -> const char* {
    zep::ZepWindow* view = page.GetModelView();
    return view == nullptr || view->Model().dirs.size() != kModelSize ? "the model did not open" : nullptr;
  });
}
BENCHMARK(BM_OpenLargeModelToPaintedModel)->Unit(benchmark::kMillisecond);

// ---- Keys and repaints on the stored frequency responses

// The stored project open in layout 1 on direction 2 with its block shown.
bool OpenStored(ZepWindows& windows, pm::UiHarness& ui) {
  if (!Enter(windows, CString(L"Stored"))) return false;
  ui.RunUntilIdle();
  ScreenModulZEP& page = *windows.page;
  page.SetLayout(1);
  page.SelectCurrentPoint(2);
  page.ShowPointRecord(-1);
  ui.RunUntilIdle();
  return page.GetBinder() != nullptr && page.GetBinder()->GetBuffer()->HasData();
}

void BM_DirectionKeyToPixels(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  ZepWindows windows;
  if (!OpenStored(windows, ui)) return state.SkipWithError("no stored block shown");
  ScreenModulZEP& page = *windows.page;
  bool right = true;
  int shown = 0;
  for (auto _ : state) {
    page.OnKey(right ? VK_RIGHT : VK_LEFT, 0);
    ui.RunUntilIdle();
    right = !right;
    shown += page.GetBinder()->GetBuffer()->HasData() ? 1 : 0;
  }
  if (shown != static_cast<int>(state.iterations())) state.SkipWithError("a key did not show a stored block");
  Leave(windows);
}
BENCHMARK(BM_DirectionKeyToPixels)->Unit(benchmark::kMillisecond);

void BM_FullRepaintLayout1(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  ZepWindows windows;
  if (!OpenStored(windows, ui)) return state.SkipWithError("no stored block shown");
  for (auto _ : state) {
    windows.page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    ui.RunUntilIdle();
  }
  Leave(windows);
}
BENCHMARK(BM_FullRepaintLayout1)->Unit(benchmark::kMillisecond);

// ---- Message latency while measuring

// Another thread posts a stamped message every millisecond; the page's thread takes them out
// in its message loop, where the page's timer polls the measurement and redraws the graph.
// The frequency response averages long enough to measure for the whole run. Counters: the
// 99th percentile and the largest latency in milliseconds.
void BM_UiLatencyWhileMeasuring(benchmark::State& state) {
  constexpr int kMessages = 3000;
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  const bool measuring = state.range(0) != 0;
  pm::bench::SetOneBoard(true);
  // A project without blocks: no sensor is compared, so no box waits for an answer.
  {
    zep::Project project;
    fs::remove_all(Root() / "Live");
    project.Create((Root() / "Live").wstring());
    project.SetMeasurementSetup(FrequencyResponse(project, 1000));
    WriteModel(Root() / "Live", SmallModel());
  }
  pm::OffscreenDisplay display(kWidth, kHeight);
  pm::Display* previous = pm::SetThreadDisplay(&display);
  {
    ZepWindows windows;
    if (!Enter(windows, CString(L"Live"))) {
      pm::SetThreadDisplay(previous);
      return state.SkipWithError("no page");
    }
    ScreenModulZEP& page = *windows.page;
    page.SetLayout(1);
    page.SelectCurrentPoint(2);
    if (measuring) {
      page.OnStartKey();
      if (!page.IsMeasuring()) {
        Leave(windows);
        pm::SetThreadDisplay(previous);
        return state.SkipWithError("the page did not measure");
      }
    }
    std::vector<double> latencies;
    for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kMessages);
    if (measuring && !page.IsMeasuring()) state.SkipWithError("the measurement ended");
    Leave(windows);
    pm::bench::SetLatencyCounters(state, latencies);
  }
  pm::SetThreadDisplay(previous);
  fs::remove_all(Root() / "Live");
}
BENCHMARK(BM_UiLatencyWhileMeasuring)->Apply(pm::bench::IdleAndMeasuring);

}  // namespace
