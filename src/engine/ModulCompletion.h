#pragma once
// When a board's result is complete, block by block: by the board's run-time trigger mode (completion mode
// 0 to 7; the plain mode 0 completes as mode 1, any or all processors done), the processors' done states, the speed and the stream time; and the bookkeeping of a board that
// waits, for the board status and the position time-out.

#include <cstdint>
#include <limits>

class BoardStatus;

// What one data block tells the completion rule.
struct CompletionFacts {
  // Over the processors that are not recorders: some done, all done, none there at all.
  bool any = false;
  bool all = false;
  bool none = true;
  // Every such processor reports that it waits for a trigger.
  bool allTriggered = false;
  double speed = 0.0;
  std::int64_t now = 0;  // stream time, 100 ns units
  bool manualTrigger = false;
  // The block carries the trigger the stream manager waits for (always without one).
  bool triggered = true;
  bool running = true;
};

struct CompletionResult {
  bool complete = false;
  bool speedOutside = false;
  // The board waited past its position time-out: its loop ends.
  bool timedOut = false;
};

class ModulCompletion {
 public:
  // Per loop round: the rule's parameters; blocks in 2.5 s and in the position time-out (-1: none).
  void Setup(int triggerMode, double speedStep, std::int64_t timerPeriod, double speedMin, double speedMax,
             int waitLimit, int timeoutLimit);
  // Back to the state before the first result of a measurement.
  void Restart();
  CompletionResult Evaluate(const CompletionFacts& facts, BoardStatus* status);

  std::int64_t GetRemaining() const { return remaining_; }
  double GetLastSpeed() const { return lastSpeed_; }
  std::int64_t GetLastTime() const { return lastTime_; }
  int GetWaitCount() const { return waitCount_; }
  int GetTriggerWaitCount() const { return triggerWaitCount_; }

 private:
  bool CompleteByMode(const CompletionFacts& facts);

  int triggerMode_ = 0;
  double speedStep_ = 0.0;
  std::int64_t timerPeriod_ = 0;
  double speedMin_ = 0.0;
  double speedMax_ = std::numeric_limits<float>::max();
  int waitLimit_ = 0;
  int timeoutLimit_ = -1;
  double lastSpeed_ = std::numeric_limits<double>::lowest();
  std::int64_t lastTime_ = 0;
  std::int64_t remaining_ = 0;
  int waitCount_ = 0;
  int triggerWaitCount_ = 0;
};
