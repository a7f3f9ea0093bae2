#pragma once
// The process-wide state of the measurement engine, one place each: the multiplexer flags that the progress
// display reads, the hold that pauses block processing, and the speed found by the speed check of the board
// that carries the check channel, with the duration of its spectrum block. Tests reset it with Reset.

#include <atomic>
#include <mutex>

class LockedDouble {
 public:
  void Set(double value) {
    std::lock_guard<std::mutex> guard(mutex_);
    value_ = value;
  }
  double Get() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  double value_ = 0.0;
};

struct EngineState {
  // The engine steps through two or more multiplexer positions.
  std::atomic<bool> multiplexerCycling{false};
  // A multiplexer position is being selected with retries ("Opening mpx").
  std::atomic<bool> multiplexerBusy{false};
  // While set, the modules wait before they process a block.
  std::atomic<bool> processingHold{false};
  // The last speed the speed check found (Hz) and the block time of its spectrum (s); made by the module
  // whose board carries the check channel.
  LockedDouble speedCheckFrequency;
  LockedDouble speedCheckBlockTime;
  // A board of the measurement checks the speed: every module's blocks carry the speed it found, whichever
  // board holds the check channel.
  std::atomic<bool> speedCheckMade{false};

  void Reset() {
    multiplexerCycling = false;
    multiplexerBusy = false;
    processingHold = false;
    speedCheckFrequency.Set(0.0);
    speedCheckBlockTime.Set(0.0);
    speedCheckMade = false;
  }
};

EngineState& GetEngineState();
