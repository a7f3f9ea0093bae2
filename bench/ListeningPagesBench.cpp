// The recorder, stethoscope and ultrasound pages on a 1225 x 864 screen in the new look, on a
// work folder of their own:
// - entering the recorder page on a folder of 20 records until its list is painted;
// - its list of 1 000 records, beside a plain listing of the folder with the same file times;
// - a key in the all-channel preview of a 60 s four-channel record until the preview is
//   repainted;
// - the recorder's timer-2 step while it records four channels at 196 608 Hz, and the message
//   latency of the user-interface thread meanwhile (real clock; the engine unpaced), beside the
//   same loop idle;
// - the ultrasound page's poll: a mixed-down waveform of 65 536 samples copied into its time
//   buffer, the level and the waveform redrawn and painted;
// - a full repaint of each page.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchPageWorld.h"
#include "BenchRecords.h"
#include "BenchUiLatency.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/FileOps.h"
#include "engine/single/UltrasoundValues.h"
#include "modules/recorder/ScreenModulRecorder.h"
#include "modules/stethoscope/ScreenModulStethoscope.h"
#include "modules/ultrasound/ScreenModulUltrasound.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/UiHarness.h"
#include "shell/LayerWndRecPreviewAll.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;
constexpr int kRecords = 20;
constexpr int kManyRecords = 1000;

// The pages with their poll open to the benchmark.
class PolledRecorder : public ScreenModulRecorder {
 public:
  using ScreenModulRecorder::ScreenModulRecorder;
  void Poll() { OnTimer(kPollTimer); }
};
class PolledUltrasound : public ScreenModulUltrasound {
 public:
  void Poll() { OnTimer(kPollTimer); }
};

// The world, made once: 20 short records in the recorder folder, 1 000 in another folder, a
// 60 s four-channel record and an empty one set to record four channels at 196 608 Hz.
struct World {
  World() {
    work = pm::bench::MakePageWorld();
    if (work.empty()) return;
    records = AppPaths::Get().RecorderDir;
    many = pm::Utf8ToWide(work) + L"/many";
    fs::create_directories(records);
    fs::create_directories(many);
    const RecordingSetup setup = pm::bench::FourChannels();
    ok = true;
    for (int i = 1; i <= kRecords && ok; ++i) {
      ok = pm::bench::WriteRecord(records, Name(L"Rec", i), setup, 8);
    }
    for (int i = 1; i <= kManyRecords && ok; ++i) {
      ok = pm::bench::WriteRecord(many, Name(L"Many", i), setup, 1);
    }
    // 60 s: blocks of the setup's length.
    const std::int64_t blocks = 60LL * setup.GetSampleRate() / setup.SamplesPerBlock();
    ok = ok && pm::bench::WriteRecord(records, L"Long", setup, blocks);
    ok = ok && CreateRecorderProject(records, L"Live") == m7100::NoError;
    m7100::ProjectRecorder live;
    ok = ok && live.Open(records, L"Live") == m7100::NoError;
    if (ok) {
      RecorderHeader header = live.GetHeader();
      header.requestedChannels = pm::bench::FourChannels(196608).channels;
      ok = live.SetHeader(&header) && live.SaveHeader() == m7100::NoError;
      live.Close();
    }
  }
  ~World() {
    if (!work.empty()) fs::remove_all(work);
  }
  static std::wstring Name(const wchar_t* stem, int i) {
    wchar_t name[32];
    std::swprintf(name, 32, L"%ls%04d", stem, i);
    return name;
  }
  std::string work;
  std::wstring records;
  std::wstring many;
  bool ok = false;
};

World& GetWorld() {
  static World world;
  return world;
}

using pm::bench::SetOneBoard;

using RecorderWindows = pm::bench::PageWindows<PolledRecorder>;

// ---- The record list

void BM_RecorderEnterToPaintedList(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no records");
  SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    {
      RecorderWindows windows;
      ui.RunUntilIdle();
      state.ResumeTiming();
      if (!windows.Enter(std::make_unique<PolledRecorder>())) state.SkipWithError("no page");
      ui.RunUntilIdle();  // painted
      state.PauseTiming();
      MySelectDlg* list = windows.page->GetListWindow();
      if (list == nullptr || list->GetCellCount() != kRecords + 2) state.SkipWithError("not the record list");
    }
    ui.RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RecorderEnterToPaintedList)->Unit(benchmark::kMillisecond);

// The list of 1 000 records: the recorder folder is the folder of 1 000 for this one.
void BM_RecorderList1000(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.ok) return state.SkipWithError("no records");
  SetOneBoard(false);
  AppPaths& paths = const_cast<AppPaths&>(AppPaths::Get());
  const std::wstring saved = paths.RecorderDir;
  paths.RecorderDir = world.many;
  pm::UiHarness ui{kWidth, kHeight};
  {
    RecorderWindows windows;
    if (!windows.Enter(std::make_unique<PolledRecorder>())) state.SkipWithError("no page");
    ui.RunUntilIdle();
    for (auto _ : state) {
      // Escape in the list leaves it open; the list is built again as on a return to it.
      windows.page->Activate();
      ui.RunUntilIdle();
    }
    MySelectDlg* list = windows.page->GetListWindow();
    if (list == nullptr || list->GetCellCount() != kManyRecords) state.SkipWithError("not the list of 1 000");
  }
  paths.RecorderDir = saved;
}
BENCHMARK(BM_RecorderList1000)->Unit(benchmark::kMillisecond);

// The reference: the folder listed, the names sorted and each record's time read as the list
// shows it (the modification time of its data file).
void BM_PlainListing1000(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.ok) return state.SkipWithError("no records");
  for (auto _ : state) {
    std::vector<WIN32_FIND_DATAW> listing;
    ListFolder(listing, world.many, L"*");
    std::vector<std::wstring> names;
    names.reserve(listing.size());
    for (const WIN32_FIND_DATAW& entry : listing) names.emplace_back(entry.cFileName);
    std::sort(names.begin(), names.end());
    std::int64_t newest = 0;
    for (const std::wstring& name : names) {
      struct stat info {};
      if (::stat(pm::WideToUtf8(world.many + L"/" + name + L"/data").c_str(), &info) == 0) {
        newest = std::max<std::int64_t>(newest, info.st_mtime);
      }
    }
    benchmark::DoNotOptimize(newest);
    if (listing.size() != kManyRecords) state.SkipWithError("not the folder of 1 000");
  }
}
BENCHMARK(BM_PlainListing1000)->Unit(benchmark::kMillisecond);

// ---- The preview of a 60 s four-channel record

struct LongPreview {
  LongPreview() : ui(kWidth, kHeight) {
    SetOneBoard(false);
    ok = GetWorld().ok && windows.Enter(std::make_unique<PolledRecorder>(CString(L"Long")));
    LayerWndRecPreviewAll* preview = ok ? windows.page->GetPreviewAll() : nullptr;
    ok = preview != nullptr;
    for (int round = 0; ok && round < 20000 && preview->IsComputing(); ++round) {
      ui.AdvanceClock(LayerWndRecPreviewAll::kRedrawMs);
    }
    ui.AdvanceClock(LayerWndRecPreviewAll::kRedrawMs);
    ui.RunUntilIdle();
  }
  pm::UiHarness ui;
  RecorderWindows windows;
  bool ok = false;
};

// Up shrinks the selection, Down grows it back: each key moves the selection's edge and the
// preview is repainted.
void BM_PreviewKeyToRepaintedPixels(benchmark::State& state) {
  LongPreview scene;
  if (!scene.ok) return state.SkipWithError("no preview");
  bool up = true;
  for (auto _ : state) {
    scene.windows.page->OnKey(up ? VK_UP : VK_DOWN, 0);
    scene.ui.RunUntilIdle();
    up = !up;
  }
}
BENCHMARK(BM_PreviewKeyToRepaintedPixels)->Unit(benchmark::kMillisecond);

void BM_RecorderPreviewFullRepaint(benchmark::State& state) {
  LongPreview scene;
  if (!scene.ok) return state.SkipWithError("no preview");
  for (auto _ : state) {
    scene.windows.page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_RecorderPreviewFullRepaint)->Unit(benchmark::kMillisecond);

// ---- Recording four channels at 196 608 Hz

// The page on the record "Live" (four AC channels at 196 608 Hz, no data yet: its settings
// dialog is saved by the script's F2), recording from the math source.
struct Recording {
  explicit Recording(pm::UiHarness& ui) {
    SetOneBoard(true);
    if (!GetWorld().ok) return;
    ui.ScriptKey(VK_F2);
    if (!windows.Enter(std::make_unique<PolledRecorder>(CString(L"Live")))) return;
    ui.RunUntilIdle();
    windows.page->OnStartKey();
    ok = windows.page->IsMeasuring();
  }
  ~Recording() {
    if (windows.page) windows.page->Close(true);
  }
  PolledRecorder& Page() { return *windows.page; }
  RecorderWindows windows;
  bool ok = false;
};

double RecordedBytes() {
  std::error_code error;
  const auto size = fs::file_size(fs::path(GetWorld().records) / "Live" / "data", error);
  return error ? 0.0 : static_cast<double>(size);
}

void BM_RecorderTimerStepWhileRecording(benchmark::State& state) {
  pm::UiHarness ui{kWidth, kHeight};
  Recording scene(ui);
  if (!scene.ok) return state.SkipWithError("not recording");
  const double before = RecordedBytes();
  for (auto _ : state) {
    scene.Page().Poll();
    ui.RunUntilIdle();
  }
  if (!scene.Page().IsMeasuring()) state.SkipWithError("the recording ended");
  // What the engine wrote meanwhile, so that the figure says how much recording it ran beside.
  state.counters["recorded_MB"] = (RecordedBytes() - before) / 1e6;
}
BENCHMARK(BM_RecorderTimerStepWhileRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

// Another thread posts a stamped message every millisecond; the page's thread takes them out
// in its message loop, where the page's timer 2 shows the recording every 125 ms.
// Counters: the 99th percentile and the largest latency in milliseconds.
void BM_UiLatencyWhileRecording(benchmark::State& state) {
  constexpr int kMessages = 3000;
  const bool recording = state.range(0) != 0;
  pm::UiHarness ui{kWidth, kHeight};
  std::unique_ptr<Recording> scene;
  RecorderWindows idle;
  if (recording) {
    scene = std::make_unique<Recording>(ui);
    if (!scene->ok) return state.SkipWithError("not recording");
  } else {
    SetOneBoard(false);
    if (!idle.Enter(std::make_unique<PolledRecorder>())) return state.SkipWithError("no page");
  }
  const double before = RecordedBytes();
  std::vector<double> latencies;
  for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kMessages);
  if (recording && !scene->Page().IsMeasuring()) state.SkipWithError("the recording ended");
  pm::bench::SetLatencyCounters(state, latencies);
  if (recording) state.counters["recorded_MB"] = (RecordedBytes() - before) / 1e6;
}
BENCHMARK(BM_UiLatencyWhileRecording)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("recording")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- The ultrasound page

// A mixed-down waveform as the engine hands it over: 65 536 samples of a 2 kHz tone at the
// ultrasound rate, and a reading.
UltrasoundValues Waveform(int round) {
  UltrasoundValues values;
  values.rms = 40.0 + round % 7;
  values.crest = 3.0;
  values.audio.resize(65536);
  for (std::size_t i = 0; i < values.audio.size(); ++i) {
    values.audio[i] = 0.01 * std::sin(2.0 * M_PI * 2000.0 * static_cast<double>(i + round) / 196608.0);
  }
  return values;
}

struct UltrasoundScene {
  UltrasoundScene() : ui(kWidth, kHeight) {
    SetOneBoard(false);
    ok = GetWorld().ok && windows.Enter(std::make_unique<PolledUltrasound>());
    ui.RunUntilIdle();
  }
  pm::UiHarness ui;
  pm::bench::PageWindows<PolledUltrasound> windows;
  bool ok = false;
};

void BM_UltrasoundPoll(benchmark::State& state) {
  UltrasoundScene scene;
  if (!scene.ok) return state.SkipWithError("no page");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const UltrasoundValues values = Waveform(++round);
    state.ResumeTiming();
    scene.windows.page->TakeReading(values);
    scene.windows.page->Poll();
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_UltrasoundPoll)->Unit(benchmark::kMillisecond);

void BM_UltrasoundFullRepaint(benchmark::State& state) {
  UltrasoundScene scene;
  if (!scene.ok) return state.SkipWithError("no page");
  scene.windows.page->TakeReading(Waveform(1));
  scene.windows.page->Poll();
  scene.ui.RunUntilIdle();
  for (auto _ : state) {
    scene.windows.page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_UltrasoundFullRepaint)->Unit(benchmark::kMillisecond);

// ---- The stethoscope page (four meters)

void BM_StethoscopeFullRepaint(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  pm::bench::PageWindows<ScreenModulStethoscope> windows;
  if (!windows.Enter(std::make_unique<ScreenModulStethoscope>()) || windows.page->GetValuesGraph() == nullptr) {
    return state.SkipWithError("no page");
  }
  ui.RunUntilIdle();
  for (auto _ : state) {
    windows.page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    ui.RunUntilIdle();
  }
}
BENCHMARK(BM_StethoscopeFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
