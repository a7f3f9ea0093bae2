#include "engine/ProcessorStepper.h"

#include <algorithm>
#include <cstdint>

#include "analysis/filters/ChannelStreamManager.h"
#include "engine/DataProcessor.h"

void ProcessorStepper::SetProcessors(const std::vector<DataProcessor*>& processors) {
  all_ = processors;
  runProcessors_.clear();
  stepProcessors_.clear();
  for (DataProcessor* processor : all_) {
    (processor->HasRunPath() ? runProcessors_ : stepProcessors_).push_back(processor);
  }
  preparing_.clear();
  preparing_.reserve(runProcessors_.size());
}

bool ProcessorStepper::Step(ChannelStreamManager& streams, int positions, HeldLock* lock) {
  // A block without positions still gets the one step the reference path makes.
  return runs_ && !runProcessors_.empty() && streams.PositionsLeft() > 0
             ? StepRuns(streams, positions, lock)
             : StepPositions(all_, streams, positions, lock);
}

void ProcessorStepper::LetWaiterIn(HeldLock* lock) {
  if (lock != nullptr && lock->IsWanted()) {
    lock->Release();
    lock->Retake();
  }
}

bool ProcessorStepper::StepPositions(const std::vector<DataProcessor*>& processors, ChannelStreamManager& streams,
                                     int positions, HeldLock* lock) {
  bool more = true;
  for (int n = 0; n < positions && more; ++n) {
    LetWaiterIn(lock);
    for (DataProcessor* processor : processors) {
      processor->ProcessBlock();
    }
    more = streams.AdvanceSample();
  }
  return more;
}

void ProcessorStepper::PrepareEvent(HeldLock& lock) {
  preparing_.clear();
  for (DataProcessor* processor : runProcessors_) {
    if (processor->CanPrepareEvent()) {
      preparing_.push_back(processor);
    }
  }
  if (preparing_.empty()) {
    return;
  }
  lock.Release();
  for (DataProcessor* processor : preparing_) {
    processor->PrepareEvent();
  }
  lock.Retake();
}

bool ProcessorStepper::StepRuns(ChannelStreamManager& streams, int positions, HeldLock* lock) {
  bool more = true;
  int left = std::min(positions, streams.PositionsLeft());
  while (left > 0 && more) {
    // Every processor stands at the same position here.
    LetWaiterIn(lock);
    auto run = static_cast<std::uint32_t>(left);
    for (const DataProcessor* processor : runProcessors_) {
      run = std::min(run, processor->GetRunLength(run));
      if (run == 0) {
        break;
      }
    }
    if (run == 0) {
      if (lock != nullptr) {
        PrepareEvent(*lock);
      }
      more = StepPositions(all_, streams, 1, nullptr);
      --left;
      continue;
    }
    // No processor with a run path meets an event inside the run, so nothing it does there is seen by the
    // others before they reach the run's end: it may take the run before they step through it.
    for (DataProcessor* processor : runProcessors_) {
      processor->ProcessRun(run);
    }
    more = stepProcessors_.empty() ? streams.AdvanceSamples(static_cast<int>(run))
                                   : StepPositions(stepProcessors_, streams, static_cast<int>(run), nullptr);
    left -= static_cast<int>(run);
  }
  return more;
}
