#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "AdvJobFixture.h"
#include "balancing/AdvBalancerAlgorithm.h"
#include "platform/base/Clock.h"

namespace pm::test {
namespace {

using namespace std::chrono_literals;

// The messages the worker sends, for the test thread to wait on.
class Messages {
 public:
  void Post(UINT message) {
    std::lock_guard<std::mutex> lock(mutex_);
    list_.push_back(message);
    changed_.notify_all();
  }
  bool WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return list_.size() >= count; });
  }
  std::vector<UINT> List() {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<UINT> list_;
};

// A frozen clock that holds the first tick reading of one thread until released: the
// solver's refinement reads the ticks as it starts.
class HoldingClock final : public pm::Clock {
 public:
  std::uint64_t NowUtcFileTime() const override { return pm::ManualClock::kDefaultStart; }
  std::uint64_t SteadyMs() const override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (held_ == std::thread::id() || std::this_thread::get_id() != held_ || reached_) return 1000;
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
    return 1000;
  }
  void SleepMs(std::uint32_t) override {}

  void HoldThread(std::thread::id id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_ == std::thread::id()) held_ = id;
  }
  bool WaitReached() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return reached_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::thread::id held_;
  mutable bool reached_ = false;
  bool released_ = false;
};

// Two planes, three points: runs 0 to 2 measured, trial weights entered.
AdvBalancerData MakeTwoPlaneJob() {
  AdvBalancerData job = MakeJob(2, 3);
  SetRunVector(job, 0, {Cplx(3, 1), Cplx(-1, 2), Cplx(0.5, -2)});
  SetRunVector(job, 1, {Cplx(4, 2), Cplx(-2, 3), Cplx(1.5, -1)});
  SetRunVector(job, 2, {Cplx(2, 3), Cplx(0, 2.5), Cplx(-0.5, -3)});
  job.SetTrialWeight(1, 5.0, 0.0);
  job.SetTrialWeight(2, 6.0, 90.0);
  return job;
}

bool WaitNotBusy(const AdvBalancerAlgorithm& solver) {
  for (int k = 0; k < 6000 && solver.IsBusy(); ++k) std::this_thread::sleep_for(10ms);
  return !solver.IsBusy();
}

TEST(AdvBalancerJobTest, AStartedSolveReportsAndHandsBackItsCopy) {
  ManualClock clock;
  ClockScope scope(clock);
  Messages messages;
  AdvBalancerAlgorithm solver([&](UINT m) { messages.Post(m); });
  EXPECT_FALSE(solver.IsBusy());  // nothing started yet
  AdvBalancerData job = MakeTwoPlaneJob();
  ASSERT_TRUE(solver.Start(job, 0));
  EXPECT_EQ(solver.GetTargetRun(), 2);  // run 0 of two planes: the last trial run
  ASSERT_TRUE(messages.WaitFor(2));
  ASSERT_TRUE(WaitNotBusy(solver));
  EXPECT_EQ(messages.List(), (std::vector<UINT>{0x8026, 0x8027}));
  EXPECT_EQ(solver.GetJob().GetSolutionCount(2), 2);
  EXPECT_EQ(solver.GetJob().GetSolutionCount(0), 0);
  EXPECT_EQ(job.GetSolutionCount(2), 0);  // the caller's job is not touched
}

TEST(AdvBalancerJobTest, InvalidRunsStartNothing) {
  struct Case {
    const char* what;
    int run, point;
    AdvBalancerRunValue value;
    std::int32_t flags;
  };
  const double none = m7100::UndefinedValue();
  const Case cases[] = {
      {"undefined phase in a trial run", 0, 1, {0, 2.0, none, 25.0}, 0x40},
      {"negative amplitude", 0, 0, {0, -2.0, 10.0, 25.0}, 0x80},
      {"speed far off", 2, 2, {0, 2.0, 10.0, 40.0}, 0x02},
      // A run still missing an amplitude is checked alone, undefined values allowed.
      {"missing amplitude", 3, 0, {0, 2.0, 10.0, 25.0}, 0},
  };
  for (const Case& c : cases) {
    Messages messages;
    AdvBalancerAlgorithm solver([&](UINT m) { messages.Post(m); });
    AdvBalancerData job = MakeTwoPlaneJob();
    job.SetRunValue(c.run == 3 ? 3 : 1, c.point, c.value);
    EXPECT_FALSE(solver.Start(job, c.run)) << c.what;
    EXPECT_EQ(job.GetFlags(), c.flags) << c.what;
    EXPECT_FALSE(solver.IsBusy()) << c.what;
    EXPECT_TRUE(messages.List().empty()) << c.what;
  }
}

// Stopped inside the refinement: nothing stored, no end message.
TEST(AdvBalancerJobTest, AStopDuringTheRefinementStoresNothing) {
  HoldingClock clock;
  ClockScope scope(clock);
  Messages messages;
  AdvBalancerAlgorithm solver([&](UINT m) {
    if (m == AdvBalancerAlgorithm::kSolveBegin) clock.HoldThread(std::this_thread::get_id());
    messages.Post(m);
  });
  AdvBalancerData job = MakeTwoPlaneJob();
  ASSERT_TRUE(solver.Start(job, 2));
  ASSERT_TRUE(clock.WaitReached());
  EXPECT_TRUE(solver.IsBusy());
  std::thread stopper([&] { solver.Stop(); });
  ASSERT_TRUE(WaitNotBusy(solver));  // the stop is requested
  clock.Release();
  stopper.join();
  EXPECT_EQ(messages.List(), (std::vector<UINT>{0x8026}));
  EXPECT_EQ(solver.GetJob().GetSolutionCount(2), 0);
  EXPECT_EQ(solver.GetJob().GetFlags(), 0);
}

// A new start ends the running solve first; only the new one reports its end.
TEST(AdvBalancerJobTest, ANewStartEndsTheRunningSolveSilently) {
  HoldingClock clock;
  ClockScope scope(clock);
  Messages messages;
  AdvBalancerAlgorithm solver([&](UINT m) {
    if (m == AdvBalancerAlgorithm::kSolveBegin) clock.HoldThread(std::this_thread::get_id());
    messages.Post(m);
  });
  AdvBalancerData job = MakeTwoPlaneJob();
  ASSERT_TRUE(solver.Start(job, 2));
  ASSERT_TRUE(clock.WaitReached());
  bool restarted = false;
  std::thread restarter([&] { restarted = solver.Start(job, 2); });
  ASSERT_TRUE(WaitNotBusy(solver));
  clock.Release();
  restarter.join();
  ASSERT_TRUE(restarted);
  ASSERT_TRUE(messages.WaitFor(3));
  ASSERT_TRUE(WaitNotBusy(solver));
  EXPECT_EQ(messages.List(), (std::vector<UINT>{0x8026, 0x8026, 0x8027}));
  EXPECT_EQ(solver.GetJob().GetSolutionCount(2), 2);
}

// The owner may handle the end notification before the worker has returned from sending
// it: the solve must count as ended then, or the owner would drop the only notification
// and wait for ever. The worker is held inside the notification until the owner has looked.
TEST(AdvBalancerJobTest, TheEndNotifiedCountsAsEndedBeforeTheWorkerReturns) {
  ManualClock clock;
  ClockScope scope(clock);
  std::atomic<bool> notified{false};
  std::atomic<bool> looked{false};
  AdvBalancerAlgorithm solver([&](UINT m) {
    if (m != AdvBalancerAlgorithm::kSolveEnd) return;
    notified = true;
    for (int k = 0; k < 6000 && !looked; ++k) std::this_thread::sleep_for(10ms);
  });
  AdvBalancerData job = MakeTwoPlaneJob();
  ASSERT_TRUE(solver.Start(job, 2));
  for (int k = 0; k < 6000 && !notified; ++k) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(notified);
  const bool busy = solver.IsBusy();
  const int solutions = busy ? 0 : solver.GetJob().GetSolutionCount(2);
  looked = true;
  solver.Stop();
  EXPECT_FALSE(busy);
  EXPECT_EQ(solutions, 2);
}

}  // namespace
}  // namespace pm::test
