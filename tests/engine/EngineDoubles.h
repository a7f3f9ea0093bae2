/*
 * Stands in for a board module and a multiplexer, so the engine can be driven without hardware. A
 * test sets the public switches, lets the engine call the overrides, then reads the counters and
 * stored objects. Both doubles can share one journal, which keeps module starts and multiplexer
 * selections in the order they happened. Start launches the loop thread, Stop only raises a flag,
 * and WaitLoop joins.
 */
#pragma once
// A module double for the engine's tests: it keeps the processors it is given, records what the engine asks
// of it, and runs a "board loop" thread that ends by itself after marking the module done.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boards/FrameSink.h"
#include "boards/Instrument.h"
#include "engine/DataProcessor.h"
#include "engine/EngineModul.h"
#include "engine/EngineMultiplexer.h"
#include "buffers/DataBuffer.h"

namespace pm::test {

struct ModulJournal {
  std::mutex mutex;
  std::vector<std::string> events;
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> guard(mutex);
    events.push_back(event);
  }
  // Swapping under the lock empties the journal in the same step, so an event is handed out once
  // and the next call returns only what came later.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> guard(mutex);
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
};

class ModulDouble : public EngineModul {
 public:
  explicit ModulDouble(ModulJournal* journal) : journal_(journal) {}
  // Destroying a joinable std::thread terminates the program, and the loop uses this object's
  // members. With holdLoop set, the loop must have been stopped first or the join does not return.
  ~ModulDouble() override { WaitLoop(); }

  bool OpenBoard(BoardConfig* board, std::uint32_t& code, std::vector<CString>& errors) override {
    if (failOpen) {
      code = 9;
      errors.push_back(CString(L"Signal source error"));
      return false;
    }
    board_ = board;
    return true;
  }
  bool AddProcessor(std::unique_ptr<DataProcessor>& processor, std::uint32_t& code,
                    std::vector<CString>& errors) override {
    // A refusal returns before the move, so the caller still owns the processor; on success its
    // pointer is left empty.
    if (refuseRate) {
      code = 7;
      errors.push_back(CString(L"Improper frequency ranges"));
      return false;
    }
    code = 0;
    processors.push_back(std::move(processor));
    return true;
  }
  bool EndInitialisation(OnlineInterface*, std::vector<CString>& errors, MeasEngine*) override {
    if (failInit) {
      errors.push_back(CString(L"Invalid treshold channel"));
    }
    // Failed attempts are counted too.
    ++initialisations;
    return !failInit;
  }
  void ClearProcessors() override { processors.clear(); }
  void EnableSpeedCheck(bool on) override { speedCheck = on; }
  void SetAutoRestart(bool on) override { autoRestart = on; }
  void SetStartTime(const FILETIME& time, LONG) override { startTime = FileTimeToU64(time); }
  bool Start() override {
    // The previous run must be joined before loop_ is assigned again, and before the stop flag is
    // cleared, or a held loop could miss its stop and spin on.
    WaitLoop();
    Event("start");
    ++starts;
    stopped = false;
    loop_ = std::thread([this] {
      while (holdLoop && !stopped) {
        std::this_thread::yield();
      }
      // The countdown runs across starts: with loopsToDone at 3, the first two runs end with done
      // still false and the third sets it. A stopped run counts as well.
      if (--loopsToDone <= 0) {
        done = true;
      }
    });
    return true;
  }
  void WaitLoop() override {
    if (loop_.joinable()) {
      loop_.join();
    }
  }
  void Stop(int, bool graceful) override {
    stopped = true;
    ++stops;
    lastGraceful = graceful;
  }
  // Only counted: the stop flag stays as it is, so a held loop keeps running.
  void StopAll() override { ++stopAlls; }
  void Pause() override { paused = true; }
  void Resume() override { paused = false; }
  void RequestRestart() override { ++restarts; }
  bool ExportTxt(const CString&) override {
    ++exports;
    return exportResult;
  }
  void LockData() override { dataLock.lock(); }
  void UnlockData() override { dataLock.unlock(); }
  BoardConfig* GetBoard() const override { return board_; }
  int GetTriggerMode() const override { return triggerMode; }
  bool AreAllDone() const override { return done; }
  bool HasCells() const override { return !processors.empty(); }
  bool IsSourceAtEnd() const override { return false; }
  bool IsHardware() const override { return false; }
  m7100::DataBuffer* FindBuffer(std::uint32_t id) const override {
    // Processors without an output buffer are skipped; the first match wins, and an unknown id
    // gives null.
    for (const auto& p : processors) {
      if (p->GetOutputBuffer() != nullptr && p->GetOutputBuffer()->GetItem().id == id) {
        return p->GetOutputBuffer();
      }
    }
    return nullptr;
  }
  void AddChannelSink(std::shared_ptr<FrameSink> sink) override { channelSinks.push_back(std::move(sink)); }
  void AddBlockSink(std::shared_ptr<FrameSink> sink) override { blockSinks.push_back(std::move(sink)); }
  void AddDcSink(std::shared_ptr<FrameSink> sink) override { dcSinks.push_back(std::move(sink)); }
  void SetDcChannelTarget(int, ExternalDcValue*) override {}

  void Event(const std::string& what) {
    if (journal_ != nullptr) {
      // Board table index 2 gives "start 2"; before a successful open the number is -1.
      journal_->Add(what + " " + std::to_string(board_ != nullptr ? board_->tableIndex : -1));
    }
  }

  bool failOpen = false;
  bool refuseRate = false;
  bool failInit = false;
  int triggerMode = 0;
  std::atomic<bool> done{false};
  // The board loop runs until the module is stopped.
  std::atomic<bool> holdLoop{false};
  std::atomic<bool> stopped{false};
  std::atomic<int> loopsToDone{1};
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
  std::atomic<int> stopAlls{0};
  std::atomic<int> restarts{0};
  int exports = 0;
  bool exportResult = true;
  int initialisations = 0;
  // Written by the engine's thread and the test's.
  std::atomic<bool> lastGraceful{false};
  std::atomic<bool> speedCheck{false};
  std::atomic<bool> autoRestart{false};
  std::atomic<bool> paused{false};
  std::atomic<std::uint64_t> startTime{0};
  // Recursive, so a thread already holding the lock may take it again; it must unlock once per
  // lock.
  std::recursive_mutex dataLock;
  std::vector<std::unique_ptr<DataProcessor>> processors;
  std::vector<std::shared_ptr<FrameSink>> channelSinks;
  std::vector<std::shared_ptr<FrameSink>> blockSinks;
  std::vector<std::shared_ptr<FrameSink>> dcSinks;

 private:
  ModulJournal* journal_;
  BoardConfig* board_ = nullptr;
  std::thread loop_;
};

class MultiplexerDouble : public EngineMultiplexer {
 public:
  explicit MultiplexerDouble(ModulJournal* journal) : journal_(journal) {}
  bool Select(int address, int, const std::uint8_t*) override {
    // Unlike the module double, this needs a non-null journal.
    journal_->Add("select " + std::to_string(address));
    return true;
  }

 private:
  ModulJournal* journal_;
};

}  // namespace pm::test
