/*
 * Decides for each data block whether a board's result counts as complete, and counts the blocks
 * spent waiting. Setup loads the parameters and clears the wait counters but keeps the time and
 * speed of the last result, so a timer runs on across loop rounds; Restart clears those as well.
 * Evaluate first applies the speed range and the trigger mode, then updates counters and status,
 * and last accepts or withdraws the result.
 */
#include "engine/ModulCompletion.h"

#include <algorithm>
#include <cmath>

#include "boards/BoardStatus.h"

void ModulCompletion::Setup(int triggerMode, double speedStep, std::int64_t timerPeriod, double speedMin,
                            double speedMax, int waitLimit, int timeoutLimit) {
  triggerMode_ = triggerMode;
  speedStep_ = speedStep;
  timerPeriod_ = timerPeriod;
  speedMin_ = speedMin;
  speedMax_ = speedMax;
  waitLimit_ = waitLimit;
  timeoutLimit_ = timeoutLimit;
  waitCount_ = 0;
  triggerWaitCount_ = 0;
}

void ModulCompletion::Restart() {
  // So far from a real speed that the first speed test after a restart passes.
  lastSpeed_ = std::numeric_limits<double>::lowest();
  lastTime_ = 0;
  remaining_ = 0;
  waitCount_ = 0;
  triggerWaitCount_ = 0;
}

bool ModulCompletion::CompleteByMode(const CompletionFacts& facts) {
  const bool timerPassed = facts.now - lastTime_ >= timerPeriod_;
  const bool speedChanged = std::fabs(facts.speed - lastSpeed_) >= speedStep_;
  switch (triggerMode_) {
    // The plain mode starts each processor again whenever it is done, until its result is final.
    case 0:
    case 1: return facts.any || facts.all;
    case 2: return facts.all;
    case 3: return facts.all && timerPassed;
    case 4: return facts.all && speedChanged;
    case 5: return facts.all && facts.manualTrigger;
    case 6: return facts.any && facts.manualTrigger;
    case 7: return facts.all && (timerPassed || speedChanged);
    default: return false;
  }
}

CompletionResult ModulCompletion::Evaluate(const CompletionFacts& facts, BoardStatus* status) {
  CompletionResult result;
  if (triggerMode_ == 3 || triggerMode_ == 7) {
    // With a period of 100000000 (10 s), the last result at 50000000 and now at 120000000,
    // 30000000 (3 s) remain.
    remaining_ = std::max<std::int64_t>(0, lastTime_ + timerPeriod_ - facts.now);
  }
  if (facts.speed >= speedMin_ && facts.speed <= speedMax_) {
    result.complete = CompleteByMode(facts);
  } else {
    result.speedOutside = true;
  }
  // The processors are done but the mode or the speed holds the result back. This excludes the
  // wait for a trigger below, so at most one of the two counters is above zero.
  const bool waiting = facts.all && !result.complete && !facts.none;
  if (!facts.triggered && !waiting && facts.allTriggered) {
    ++triggerWaitCount_;
    waitCount_ = 0;
    if (status != nullptr) {
      status->SetFlagBit(triggerWaitCount_ > waitLimit_);
    }
    // Only the wait for a trigger can time out; a limit of 0 does so on the first such block.
    if (timeoutLimit_ >= 0 && triggerWaitCount_ > timeoutLimit_) {
      result.timedOut = true;
    }
  } else {
    triggerWaitCount_ = 0;
    if (status != nullptr) {
      status->SetFlagBit(false);
    }
  }
  if (waiting) {
    ++waitCount_;
    if (waitCount_ > waitLimit_ && status != nullptr) {
      if (result.speedOutside) {
        status->SetSpeedWait(true);
      } else {
        status->SetRetriggerWait(true, remaining_);
      }
    }
  } else {
    waitCount_ = 0;
    if (status != nullptr) {
      status->SetSpeedWait(false);
      status->SetRetriggerWait(false, 0);
    }
  }
  // Only an accepted block becomes the reference for the next timer and speed tests; a block
  // without its trigger leaves both as they were.
  if (result.complete && facts.triggered && facts.running) {
    lastSpeed_ = facts.speed;
    lastTime_ = facts.now;
  } else {
    result.complete = false;
  }
  return result;
}
