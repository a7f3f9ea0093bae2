// The calibration station page on a 1225 x 864 screen in the new look, in one program with the
// analyser page's benchmarks (AnalyserPageBench.cpp is built into it), so that each figure has
// the analyser page's beside it from the same run:
// - entering the page until it is painted (the settings list that entering opens is shown and
//   left with Escape), beside entering the analyser page (BM_EnterToPaintedProjectList);
// - the result window given a record with a 32 768-sample time signal (its spectrum computed
//   for showing) and repainted whole, beside the analyser's poll of four graphs
//   (BM_PollStepFourGraphs);
// - the same for the first record of block lengths not shown before, whose transform is set
//   up inside the call;
// - the connection key pressed until the key and the header are repainted, beside a key in
//   the analyser's project list;
// - the message latency of the user-interface thread while the calibration engine measures on
//   the software board (the page selects the boards' hardware sources; a 50 Hz sine at the
//   board's pace, real clock) and a peer polls the link over a pseudo-terminal every 20 ms,
//   beside the analyser page measuring (BM_UiLatencyWhilePageMeasures).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchPageWorld.h"
#include "BenchUiLatency.h"
#include "boards/BoardProcessValues.h"
#include "boards/CommDevSerial.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "calibration/KpEngine.h"
#include "calibration/KpResults.h"
#include "calibration/KpThread.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/AppPaths.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "modules/calibration/KpWnd.h"
#include "modules/calibration/ScreenModulCalib.h"
#include "platform/base/CWinThread.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/ui/Messages.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/UiHarness.h"
#include "platform/usb/SoftwareBoard.h"
#include "shell/Screen.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = pm::bench::kMainWidth;
constexpr int kHeight = pm::bench::kMainHeight;
constexpr int kSamples = 32768;

// The work folder: the one the analyser's benchmarks of this program made when they ran first
// (their sets must stay found), else one of its own.
struct World {
  World() {
    if (AppPaths::Get().DataDir.empty() || !fs::exists(AppPaths::Get().DataDir)) {
      work = pm::bench::MakePageWorld();
      owned = !work.empty();
    }
    ok = !AppPaths::Get().DataDir.empty() && fs::exists(AppPaths::Get().DataDir);
    // The analyser's project list of the key reference lists this folder's sets.
    for (const char* set : {"Bench1", "Bench2"}) {
      if (ok) fs::create_directories(fs::path(AppPaths::Get().AnalyserDir) / set);
    }
  }
  ~World() {
    if (owned) fs::remove_all(work);
  }
  std::string work;
  bool owned = false;
  bool ok = false;
};

World& GetWorld() {
  static World world;
  return world;
}

using CalibWindows = pm::bench::PageWindows<ScreenModulCalib>;

// The page made and entered: the settings list it opens is left with Escape.
bool EnterCalib(CalibWindows& windows, pm::UiHarness* ui) {
  SetCurrentModule(10);
  windows.page = std::make_unique<ScreenModulCalib>();
  if (!windows.page->CreatePage(&windows.main)) return false;
  CurrentPage = windows.page.get();
  windows.page->Activate();
  if (ui != nullptr) {
    ui->ScriptKey(VK_ESCAPE);
    windows.page->OnEnter();
  } else {
    windows.page->CreateResultWnd();
  }
  return windows.page->GetResultWnd() != nullptr;
}

void Leave(CalibWindows& windows) {
  if (windows.page == nullptr) return;
  windows.page->Close(true);
  windows.page->DestroyWindow();
  windows.page.reset();
  CurrentPage = nullptr;
}

// ---- Entering the page

void BM_EnterCalibrationPage(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    {
      CalibWindows windows;
      ui.RunUntilIdle();
      state.ResumeTiming();
      if (!EnterCalib(windows, &ui)) state.SkipWithError("no page");
      ui.RunUntilIdle();  // painted
      state.PauseTiming();
      Leave(windows);
    }
    ui.RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EnterCalibrationPage)->Unit(benchmark::kMillisecond);

// ---- The result window

KpResults Record(int round, int samples = kSamples) {
  KpResults r;
  r.stamp = static_cast<std::uint32_t>(round + 1);
  for (int i = 0; i < 3; ++i) {
    r.amplitudes.push_back(9.81 + 0.001 * ((round + i) % 7));
    r.frequencies.push_back(159.2 + 0.01 * ((round + i) % 5));
  }
  r.viewSamples.resize(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) r.viewSamples[static_cast<std::size_t>(i)] = 13.87 * std::sin(2 * M_PI * 159.2 * i / 32768.0 + 0.01 * round);
  return r;
}

// Per iteration the result window of the entered page is given a record and repainted
// whole; `record` makes the round's record (untimed).
template <class MakeRecord>
void ShowAndRepaint(benchmark::State& state, MakeRecord record) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  CalibWindows windows;
  if (!EnterCalib(windows, &ui)) return state.SkipWithError("no page");
  ui.RunUntilIdle();
  KpWnd* wnd = windows.page->GetResultWnd();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const KpResults shown = record(round++);
    state.ResumeTiming();
    wnd->ShowResults(shown);
    wnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    ui.RunUntilIdle();
  }
  if (!wnd->GetBuffer(KpWnd::kSpectrumGraph)->HasData()) state.SkipWithError("no spectrum shown");
  Leave(windows);
}

// The first record of a block length the process has not shown before (a new measured
// length): the transform for that length is set up inside the call. Each iteration takes
// another length, none shown before in the program (the steady benchmark of 32 768 samples
// runs after this one).
constexpr int kNewLengths[] = {32768, 30000, 49152, 40000, 49160, 131072};

void BM_FirstShowResultsOfALength(benchmark::State& state) {
  ShowAndRepaint(state, [](int round) {
    return Record(round, kNewLengths[static_cast<std::size_t>(round) % std::size(kNewLengths)]);
  });
}
BENCHMARK(BM_FirstShowResultsOfALength)->Iterations(std::size(kNewLengths))->Unit(benchmark::kMillisecond);

void BM_ShowResultsAndRepaint(benchmark::State& state) {
  std::vector<KpResults> records;
  for (int i = 0; i < 4; ++i) records.push_back(Record(i));
  ShowAndRepaint(state, [&records](int round) { return records[static_cast<std::size_t>(round % 4)]; });
}
BENCHMARK(BM_ShowResultsAndRepaint)->Unit(benchmark::kMillisecond);

// ---- A key until its pixels are painted

// The connection key: connecting (the key's label and the header change), then stopping it.
// A key enters the page as the main dialog hands it on (Screen::OnKey), then is painted.
void BM_CalibKeyToPixels(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  CalibWindows windows;
  if (!EnterCalib(windows, &ui)) return state.SkipWithError("no page");
  ui.RunUntilIdle();
  int previous = windows.page->GetConnectionState(), changes = 0;
  for (auto _ : state) {
    windows.page->OnKey(VK_F2, 0);
    ui.RunUntilIdle();
    changes += windows.page->GetConnectionState() != previous;
    previous = windows.page->GetConnectionState();
  }
  if (changes != static_cast<int>(state.iterations())) state.SkipWithError("a press did not change the connection");
  Leave(windows);
}
BENCHMARK(BM_CalibKeyToPixels)->Unit(benchmark::kMillisecond);

class ListedAnalyser : public ScreenModulAnalyser {};

// The reference: Down and Up in the analyser page's project list of the same work folder.
void BM_AnalyserKeyToPixels(benchmark::State& state) {
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  pm::bench::SetOneBoard(false);
  pm::UiHarness ui{kWidth, kHeight};
  pm::bench::PageWindows<ListedAnalyser> windows;
  SetCurrentModule(1);
  if (!windows.Enter(std::make_unique<ListedAnalyser>())) return state.SkipWithError("no page");
  ui.RunUntilIdle();
  MySelectDlg* list = windows.page->GetListWindow();
  if (list == nullptr) return state.SkipWithError("no project list");
  if (list->GetCellCount() < 2) return state.SkipWithError("fewer than two rows");
  bool down = true;
  for (auto _ : state) {
    windows.page->OnKey(down ? VK_DOWN : VK_UP, 0);
    ui.RunUntilIdle();
    down = !down;
  }
}
BENCHMARK(BM_AnalyserKeyToPixels)->Unit(benchmark::kMillisecond);

// ---- Message latency while the engine measures and the link is polled

// The peer on the PC: sets one renewed result, starts, then asks for results every 20 ms.
class Peer {
 public:
  explicit Peer(pm::PseudoTerminal& pty) : pty_(pty) {}
  ~Peer() { Stop(); }
  bool Begin() {
    std::string reply;
    if (!pty_.Send("s:meas.proc.measCnt=1,meas.proc.settlingLen=0;") || !pty_.ReceiveUntil(';', reply, 5000) ||
        reply != "1;")
      return false;
    if (!pty_.Send("X;") || !pty_.ReceiveUntil(';', reply, 5000) || reply != "1;") return false;
    thread_ = std::thread([this] {
      while (!stop_) {
        std::string answer;
        if (!pty_.Send("g;") || !pty_.ReceiveUntil(';', answer, 5000)) return;
        if (answer.size() > 2) ++results_;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    return true;
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Results() const { return results_; }

 private:
  pm::PseudoTerminal& pty_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> results_{0};
};

// Dispatches the thread's messages until the condition holds (real time bounded).
bool PumpUntil(const std::function<bool()>& condition, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  MSG msg;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void BM_UiLatencyWhileCalibrating(benchmark::State& state) {
  constexpr int kMessages = 3000;
  if (!GetWorld().ok) return state.SkipWithError("no work folder");
  pm::bench::SetOneBoard(false);
  pm::RegisterSoftwareBoard();
  LoadFtdiDriver(pm::kSoftwareBoardLibrary);
  pm::SoftwareBoard& board = pm::SoftwareBoard::Get();
  board.Reset();
  pm::SoftwareBoard::Signal signal;
  signal.amplitude = {1000000.0, 0.0, 0.0, 0.0};
  signal.frequency = {50.0, 50.0, 50.0, 50.0};
  board.AddBoard(0);
  board.SetSignal(0, signal);
  GetInstrument().SetHwSource();
  MinInitSeconds = 0;
  MeasuringDelay::Set(0.0);
  auto pty = std::make_unique<pm::PseudoTerminal>();
  pm::PseudoTerminal* port = pty.get();
  SetCalibLinkDevices({[] { return std::make_unique<CommDevSerial>(); },
                       [port](CommDev& device, KpThread& link, const KpPort&) {
                         if (!static_cast<CommDevSerial&>(device).Open(port->SlavePath())) link.RecordError(L"Error open");
                       }});
  pm::OffscreenDisplay display(kWidth, kHeight);
  pm::Display* previous = pm::SetThreadDisplay(&display);
  {
    CalibWindows windows;
    std::vector<double> latencies;
    Peer peer(*pty);
    if (!EnterCalib(windows, nullptr)) {
      state.SkipWithError("no page");
    } else if (windows.page->OnGraphKey4(),
               !PumpUntil([&] { return windows.page->GetConnectionState() == ScreenModulCalib::kConnected; }, 10000)) {
      state.SkipWithError("no link");
    } else if (!peer.Begin() || !PumpUntil([&] { return peer.Results() > 0; }, 20000)) {
      state.SkipWithError("no results through the link");
    } else {
      for (auto _ : state) latencies = pm::bench::MeasureMessageLatencies(kMessages);
      if (!windows.page->IsMeasuring()) state.SkipWithError("the measurement ended");
      state.counters["results"] = peer.Results();
    }
    peer.Stop();
    if (windows.page != nullptr) {
      windows.page->StopMeasurement();
      PumpUntil([&] { return !windows.page->IsMeasuring(); }, 10000);
    }
    Leave(windows);
    pm::bench::SetLatencyCounters(state, latencies);
  }
  SetCalibLinkDevices({});
  pm::SetThreadDisplay(previous);
  board.Reset();
  UnloadFtdiDriver();
  pm::bench::SetOneBoard(false);
}
BENCHMARK(BM_UiLatencyWhileCalibrating)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
