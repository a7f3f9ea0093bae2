// The measurement thread of the engine: one common start time for all boards, then the board loops of each
// multiplexer position in turn until nothing is left to measure or the measurement is stopped.

#include <chrono>
#include <exception>
#include <thread>

#include "boards/Instrument.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "engine/EngineModul.h"
#include "engine/EngineMultiplexer.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "engine/MultiplexerCycle.h"
#include "online/OnlineBoard.h"
#include "online/OnlineInterface.h"

namespace {

constexpr int kQuietLevel = 999;
// A multiplexer that does not answer is tried again after 5 s.
constexpr int kSelectRetrySteps = 50;

// Takes a snapshot in list order, so an index into the result is also an index into modules_. The
// done flags age, so each choice of a position needs a new snapshot. A module without a board
// counts as address 0, the address MultiplexerCycle gives when there are no positions.
std::vector<CycleModul> DescribeModules(const std::vector<std::unique_ptr<EngineModul>>& modules) {
  std::vector<CycleModul> described;
  described.reserve(modules.size());
  for (const auto& modul : modules) {
    const BoardConfig* board = modul->GetBoard();
    described.push_back({board != nullptr ? board->muxPosition : 0, modul->GetTriggerMode(), modul->AreAllDone()});
  }
  return described;
}

}  // namespace

// threadAlive_ stays true until a handler, too, has stopped and waited for the module loops. The
// catch blocks keep an exception of ThreadBody from leaving the thread's function, which would end
// the process.
void MeasEngine::RunThread() {
  threadAlive_ = true;
  try {
    ThreadBody();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"MeasEngine thread exception: %hs", e.what());
    Stop(0, false);
    WaitForModuls();
  } catch (...) {
    MainLog.WriteLog(0, L"MeasEngine thread exception");
    Stop(0, false);
    WaitForModuls();
  }
  threadAlive_ = false;
}

void MeasEngine::ThreadBody() {
  cycleFlag_ = false;
  positionIndex_ = 0;
  if (modules_.empty() && onlineBoards_.empty()) {
    runRequested_ = false;
  }
  FILETIME now{};
  LONG bias = 0;
  GetLocalFileTimeAndBias(now, bias);
  StartModuls(now, bias);
  if (runRequested_) {
    SelectMultiplexerPosition();
    if (runRequested_) {
      onlineThreads_.clear();
      for (const auto& board : onlineBoards_) {
        if (board->startThread()) {
          onlineThreads_.push_back(board.get());
        }
      }
    }
  }
  while (runRequested_) {
    // Returns when the loops started at this position have ended; the done states that
    // NextMultiplexerPosition reads below are then those of finished loops.
    WaitForModulThreads();
    for (const auto& modul : modules_) {
      modul->StopAll();
    }
    if (!GetEngineState().multiplexerCycling) {
      WaitForOnlineThreads();
      runRequested_ = false;
      break;
    }
    MainLog.SetDefaultLevel(kQuietLevel);
    bool cycleCompleted = false;
    if (!NextMultiplexerPosition(positionIndex_, cycleCompleted)) {
      Stop(0, false);
      continue;
    }
    // The on-line boards get one update per pass: in round robin over three positions, on the step
    // from index 2 back to 0.
    if (cycleCompleted) {
      for (const auto& board : onlineBoards_) {
        board->requestUpdate();
      }
      cycleFlag_ = false;
    }
    SelectMultiplexerPosition();
  }
  MainLog.SetDefaultLevel(0);
  // A stop during SelectMultiplexerPosition can leave started loops behind, and they are joined
  // here. Each wait clears its list, so a loop already joined above is not joined again.
  Stop(0, false);
  WaitForModuls();
  WaitForOnlineThreads();
}

void MeasEngine::WaitForOnlineThreads() {
  for (OnlineBoard* board : onlineThreads_) {
    board->joinThread();
  }
  onlineThreads_.clear();
}

// Only hands out the time; the loops start later, in SelectMultiplexerPosition and startThread, so
// this has to run before both.
void MeasEngine::StartModuls(const FILETIME& time, LONG bias) {
  for (const auto& modul : modules_) {
    modul->SetStartTime(time, bias);
  }
  for (const auto& board : onlineBoards_) {
    board->signalStart(time, bias);
  }
}

void MeasEngine::SelectMultiplexerPosition() {
  moduleThreads_.clear();
  // MultiplexerCycle keeps references to its lists, so this one needs a name and must outlive
  // cycle; a temporary passed to the constructor would be gone after that statement.
  const std::vector<CycleModul> described = DescribeModules(modules_);
  const MultiplexerCycle cycle(positions_, described, binaryInterfaceLow_ != nullptr);
  const int address = cycle.AddressAt(positionIndex_);
  if (multiplexer_ != nullptr && !positions_.empty()) {
    // The inputs are switched before a module starts. The call can block until the multiplexer
    // answers or the run is stopped; after a stop the loop below starts nothing.
    SelectAddress(address);
  }
  const bool speedCheck = cycle.SpeedCheckAtPosition();
  for (std::size_t i : cycle.ModulesToStart(address)) {
    if (!runRequested_) {
      break;
    }
    EngineModul& modul = *modules_[i];
    // Both settings go in before Start, and only a loop that did start is waited for later.
    modul.SetAutoRestart(cycle.AutoRestart());
    modul.EnableSpeedCheck(speedCheck);
    if (modul.Start()) {
      moduleThreads_.push_back(&modul);
    }
  }
}

void MeasEngine::SelectAddress(int address) {
  std::uint8_t inputModes[4] = {};
  Instrument* instrument = context_.instrument;
  const int boardCount = instrument != nullptr ? instrument->GetBoardCount() : 0;
  // The input modes stay zero unless the instrument has exactly one board and an entry with this
  // address.
  if (boardCount == 1) {
    for (BoardConfig& board : instrument->boards) {
      if (board.muxPosition == address) {
        board.GetAcSensorFlags(inputModes);
        break;
      }
    }
  }
  EngineState& state = GetEngineState();
  while (runRequested_) {
    if (multiplexer_->Select(address, boardCount, inputModes)) {
      break;
    }
    state.multiplexerBusy = true;
    // The wait is cut into 100 ms steps so that a stop is noticed within about one step.
    for (int step = 0; step < kSelectRetrySteps && runRequested_; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  state.multiplexerBusy = false;
}

bool MeasEngine::NextMultiplexerPosition(int& index, bool& cycleCompleted) {
  const std::vector<CycleModul> described = DescribeModules(modules_);
  return MultiplexerCycle(positions_, described, binaryInterfaceLow_ != nullptr).NextPosition(index, cycleCompleted);
}

void MeasEngine::WaitForModulThreads() {
  for (EngineModul* modul : moduleThreads_) {
    modul->WaitLoop();
  }
  moduleThreads_.clear();
}

void MeasEngine::WaitForModuls() {
  WaitForModulThreads();
  for (const auto& modul : modules_) {
    modul->StopAll();
  }
}
