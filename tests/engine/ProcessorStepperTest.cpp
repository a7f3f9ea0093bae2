// The stepper under the lock a page's lock-all takes: where it lets a waiting page in, and that the work ahead
// of an event is done with the lock let go while every step is made under it.

#include "engine/ProcessorStepper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "StreamFixture.h"
#include "engine/DataProcessor.h"
#include "StubProcessor.h"

namespace {

using enginetest::StreamFixture;

class CountingProcessor;

// The lock as a page sees it: always wanted, so the stepper lets the page in wherever it may. At every letting
// go it notes the positions the processors stand at.
class PageLock : public ProcessorStepper::HeldLock {
 public:
  bool IsWanted() const override { return true; }
  void Release() override;
  void Retake() override {
    EXPECT_FALSE(held);
    held = true;
  }

  bool held = true;
  const std::vector<CountingProcessor*>* processors = nullptr;
  std::vector<std::vector<long>> releases;
};

// Counts the positions it is stepped. With a period it takes runs, meets an event every period positions and
// prepares each; every call checks the lock: steps under it, preparations without it.
class CountingProcessor : public pm::test::StubProcessor {
 public:
  CountingProcessor(const PageLock* lock, long period) : lock_(lock), period_(period) {}

  bool HasRunPath() const override { return period_ > 0; }
  std::uint32_t GetRunLength(std::uint32_t limit) const override {
    return std::min<std::uint32_t>(limit, static_cast<std::uint32_t>((period_ - positions % period_) % period_));
  }
  void ProcessRun(std::uint32_t count) override {
    Held(true);
    positions += count;
  }
  void ProcessBlock() override {
    Held(true);
    if (preparedAt >= 0) {
      EXPECT_EQ(preparedAt, positions) << "a preparation not taken up at its position";
      ++taken;
      preparedAt = -1;
    }
    ++positions;
  }
  bool CanPrepareEvent() const override { return period_ > 0 && positions % period_ == 0; }
  void PrepareEvent() override {
    Held(false);
    EXPECT_EQ(preparedAt, -1);
    preparedAt = positions;
    ++prepared;
  }


  long positions = 0;
  long preparedAt = -1;
  int prepared = 0;
  int taken = 0;

 private:
  void Held(bool expected) const {
    if (lock_ != nullptr) {
      EXPECT_EQ(lock_->held, expected);
    }
  }

  const PageLock* lock_;
  long period_;
};

void PageLock::Release() {
  EXPECT_TRUE(held);
  held = false;
  std::vector<long> at;
  for (const CountingProcessor* processor : *processors) at.push_back(processor->positions);
  releases.push_back(at);
}

constexpr int kBlock = 1000;

struct Stepped {
  std::vector<long> positions;
  std::vector<int> prepared;
  std::vector<std::vector<long>> releases;
};

// A block through processors with event periods 100 and 37 on the run path and one on the per-sample path.
Stepped StepBlock(bool runs, bool withLock) {
  StreamFixture fixture(65536, kBlock);
  fixture.Start();
  fixture.streams.BeginCycle();
  PageLock lock;
  PageLock* held = withLock ? &lock : nullptr;
  CountingProcessor hundred(held, 100);
  CountingProcessor perSample(held, 0);
  CountingProcessor prime(held, 37);
  std::vector<CountingProcessor*> processors{&hundred, &perSample, &prime};
  lock.processors = &processors;
  ProcessorStepper stepper;
  stepper.SetProcessors({processors.begin(), processors.end()});
  stepper.SetRuns(runs);
  int calls = 0;
  while (stepper.Step(fixture.streams, 300, held) && ++calls < kBlock) {
  }
  EXPECT_TRUE(lock.held);
  Stepped out;
  for (const auto* processor : processors) {
    out.positions.push_back(processor->positions);
    out.prepared.push_back(processor->prepared);
    EXPECT_EQ(processor->taken, processor->prepared);
  }
  out.releases = lock.releases;
  return out;
}

TEST(ProcessorStepper, UnderThePagesLockEveryProcessorStandsAtTheSamePositionWheneverTheLockIsLetGo) {
  for (const bool runs : {true, false}) {
    SCOPED_TRACE(runs ? "run path" : "reference path");
    const Stepped stepped = StepBlock(runs, true);
    EXPECT_EQ(stepped.positions, (std::vector<long>{kBlock, kBlock, kBlock}));
    ASSERT_FALSE(stepped.releases.empty());
    for (const auto& at : stepped.releases) {
      EXPECT_TRUE(at[0] == at[1] && at[1] == at[2]) << at[0] << " " << at[1] << " " << at[2];
    }
    // The reference path lets the page in at every position; the run path at every run's end and event.
    if (!runs) {
      EXPECT_EQ(stepped.releases.size(), static_cast<std::size_t>(kBlock));
    }
  }
}

TEST(ProcessorStepper, TheRunPathPreparesEveryEventWithTheLockLetGoAndOnlyUnderALock) {
  const Stepped locked = StepBlock(true, true);
  // Events at 0, 100, ... 900 and at 0, 37, ... 999; the per-sample processor prepares nothing.
  EXPECT_EQ(locked.prepared, (std::vector<int>{10, 0, 28}));
  const Stepped free = StepBlock(true, false);
  EXPECT_EQ(free.prepared, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(free.positions, locked.positions);
  EXPECT_EQ(StepBlock(false, true).prepared, (std::vector<int>{0, 0, 0}));
}

}  // namespace
