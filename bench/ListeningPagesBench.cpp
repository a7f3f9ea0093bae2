// The recorder, stethoscope and ultrasound pages on a 1225 x 864 screen in the new look, on a
// work folder of their own:
// - entering the recorder page on a folder of 20 records until its list is painted;
// - its list of 1 000 records, beside a plain listing of the folder with the same file times;
// - a key in the all-channel preview of a 60 s four-channel record until the preview is
//   repainted;
// - the recorder's timer-2 step while it records four channels at 196 608 Hz, and the message
//   latency of the user-interface thread meanwhile (the math source, the engine unpaced: it
//   records as fast as it can), beside the same loop idle;
// - the same recording in real time: the software board paces its frames on the system clock
//   (24 frames of 8192 samples a second), the engine takes them at that rate, and the page's own
//   timer 2 fires every 125 ms in the message loop while the message latency is measured; each
//   timer-2 step is timed with the repaint it causes (measured once the first blocks are
//   written: the board's set-up and settling take seconds);
// - the ultrasound page's poll: a mixed-down waveform of 65 536 samples copied into its time
//   buffer, the level and the waveform redrawn and painted;
// - a full repaint of each page.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchPageWorld.h"
#include "BenchRecords.h"
#include "BenchUiLatency.h"
#include "boards/BoardProcessValues.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/FileOps.h"
#include "engine/single/UltrasoundValues.h"
#include "modules/recorder/ScreenModulRecorder.h"
#include "modules/stethoscope/ScreenModulStethoscope.h"
#include "modules/ultrasound/ScreenModulUltrasound.h"
#include "platform/base/Clock.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/UiHarness.h"
#include "platform/usb/SoftwareBoard.h"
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
// The recorder with its own timer-2 steps timed, each with the repaint it causes.
class TimedRecorder : public ScreenModulRecorder {
 public:
  using ScreenModulRecorder::ScreenModulRecorder;
  std::vector<double> stepsMs;

 protected:
  void OnTimer(UINT_PTR id) override {
    if (id != kPollTimer) return ScreenModulRecorder::OnTimer(id);
    const auto start = std::chrono::steady_clock::now();
    ScreenModulRecorder::OnTimer(id);
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    stepsMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
};
class PolledUltrasound : public ScreenModulUltrasound {
 public:
  void Poll() { OnTimer(kPollTimer); }
};

// The world, made once: 20 short records in the recorder folder, 1 000 in another folder, a
// 60 s four-channel record and two empty ones set to record four channels at 196 608 Hz.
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
    // Recorded by the unpaced cases, and by the real-time one.
    for (const wchar_t* name : {L"Live", L"RealTime"}) {
      ok = ok && CreateRecorderProject(records, name) == m7100::NoError;
      m7100::ProjectRecorder live;
      ok = ok && live.Open(records, name) == m7100::NoError;
      if (ok) {
        RecorderHeader header = live.GetHeader();
        header.requestedChannels = pm::bench::FourChannels(196608).channels;
        ok = live.SetHeader(&header) && live.SaveHeader() == m7100::NoError;
        live.Close();
      }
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
      if (list == nullptr || list->GetCellCount() != kRecords + 3) state.SkipWithError("not the record list");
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

double RecordedBytes(const char* name = "Live") {
  std::error_code error;
  const auto size = fs::file_size(fs::path(GetWorld().records) / name / "data", error);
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

// The recording of "RealTime" (four AC channels at 196 608 Hz, like "Live") in real time on the software board behind the board driver: four sines at the
// board's pace on the system clock, the boards on their hardware source. The clock is installed
// over the harness's manual one before the page exists, so that the page's timers, the board's
// pacing and the engine all run on real time.
struct RealTimeRecording {
  RealTimeRecording() : ui(kWidth, kHeight), realClock(pm::SystemClock()) {
    SetOneBoard(false);
    pm::RegisterSoftwareBoard();
    LoadFtdiDriver(pm::kSoftwareBoardLibrary);
    pm::SoftwareBoard& board = pm::SoftwareBoard::Get();
    board.Reset();  // paced
    board.AddBoard(0);
    pm::SoftwareBoard::Signal signal;
    signal.tachoPeriod = 196608 / 25;
    board.SetSignal(0, signal);
    GetInstrument().SetHwSource();
    MinInitSeconds = 0;
    MeasuringDelay::Set(0.0);
    if (!GetWorld().ok) return;
    // The record's settings dialog (no data yet) or the question before recording over data.
    ui.ScriptKey(VK_F2);
    if (!windows.Enter(std::make_unique<TimedRecorder>(CString(L"RealTime")))) return;
    ui.RunUntilIdle();
    windows.page->OnStartKey();
    ui.RunUntilIdle();
    ok = windows.page->IsMeasuring();
  }
  ~RealTimeRecording() {
    if (windows.page) windows.page->Close(true);
    ui.RunUntilIdle();
    pm::SoftwareBoard::Get().Reset();
    UnloadFtdiDriver();
    SetOneBoard(false);
  }
  pm::UiHarness ui;
  pm::ClockScope realClock;
  pm::bench::PageWindows<TimedRecorder> windows;
  bool ok = false;
};

// Counters: the timer-2 steps' mean, 99th percentile and largest duration, how many there were
// (one per 125 ms), the message latency's 99th percentile and largest value, and the bytes
// recorded meanwhile against those of the same time at the board's rate (1 when the recording
// kept up with real time).
void BM_RecordingInRealTime(benchmark::State& state) {
  constexpr int kMessages = 4000;
  RealTimeRecording scene;
  if (!scene.ok) return state.SkipWithError("not recording");
  TimedRecorder& page = *scene.windows.page;
  // Until the record's first blocks are written (the board's set-up, start and settling take
  // seconds), and one second more.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto warm = limit;
  MSG msg;
  while (std::chrono::steady_clock::now() < warm) {
    if (warm == limit && RecordedBytes("RealTime") > 0.0) warm = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (RecordedBytes("RealTime") <= 0.0) return state.SkipWithError("nothing recorded");
  page.stepsMs.clear();
  const double before = RecordedBytes("RealTime");
  const auto start = std::chrono::steady_clock::now();
  std::vector<double> latencies;
  for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kMessages);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!page.IsMeasuring()) state.SkipWithError("the recording ended");
  std::vector<double> steps = page.stepsMs;
  std::sort(steps.begin(), steps.end());
  if (steps.empty()) return state.SkipWithError("no timer-2 step");
  double sum = 0.0;
  for (double ms : steps) sum += ms;
  state.counters["step_mean_ms"] = sum / static_cast<double>(steps.size());
  state.counters["step_p99_ms"] = steps[steps.size() * 99 / 100];
  state.counters["step_max_ms"] = steps.back();
  state.counters["steps"] = static_cast<double>(steps.size());
  pm::bench::SetLatencyCounters(state, latencies);
  // Four channels of three bytes and a tacho byte per group of eight samples, a 16-byte head per frame.
  const double bytesPerSecond = (1024.0 * (4 * 8 * 3 + 1) + 16.0) * 196608.0 / 8192.0;
  state.counters["realtime_ratio"] = (RecordedBytes("RealTime") - before) / (bytesPerSecond * seconds);
}
BENCHMARK(BM_RecordingInRealTime)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
