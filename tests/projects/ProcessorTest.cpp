#include "projects/Processor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/WinTime.h"

namespace {

// Asks one question (when told to) and then waits for the run request to drop.
class AskingJob : public Processor {
 public:
  void Run() override {
    answer = Ask(L"Keep?", kSkip | kCancel, L"second");
    asked.store(true);
    while (IsRunRequested() && untilCancelled) Sleep(1);
    ClearRunning();
  }
  void OnCancel() override { cancelHook.store(true); }

  std::atomic<int> answer{-1};
  std::atomic<bool> asked{false};
  std::atomic<bool> cancelHook{false};
  bool untilCancelled = false;
};

TEST(Processor, GivesThePercentageTruncatedTowardZero) {
  struct Case {
    std::int64_t done;
    std::int64_t total;
    int percent;
  } cases[] = {{0, 0, 0}, {5, 0, 0}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {-1, 3, -33}, {5, 2, 250},
               {9000000000000LL, 18000000000000LL, 50},
               // Counts whose product with 100 leaves 64 bits, and quotients beyond an int.
               {INT64_MAX, INT64_MAX, 100}, {INT64_MAX / 2, INT64_MAX, 49}, {INT64_MIN, INT64_MIN, 100},
               {INT64_MAX, 1, INT_MAX}, {INT64_MIN, 1, INT_MIN}, {30000000, 1, INT_MAX}};
  AskingJob job;
  for (const Case& c : cases) {
    job.SetDone(c.done);
    job.SetTotal(c.total);
    EXPECT_EQ(job.GetPercent(), c.percent) << c.done << "/" << c.total;
  }
}

TEST(Processor, AQuestionWithoutAnyoneToAskIsAnsweredZeroAtOnce) {
  AskingJob job;
  job.Run();
  EXPECT_EQ(job.answer.load(), 0);
  EXPECT_FALSE(job.IsQuestionPending());
}

TEST(Processor, TheWorkerWaitsForTheAnswerAndTheRenamedName) {
  AskingJob job;
  std::atomic<int> notified{0};
  job.SetNotify([&] { ++notified; });
  ASSERT_TRUE(job.Start());
  while (!job.IsQuestionPending()) std::this_thread::yield();
  EXPECT_EQ(job.GetQuestionText(), CString(L"Keep?"));
  EXPECT_EQ(job.GetButtons(), Processor::kSkip | Processor::kCancel);
  EXPECT_EQ(job.GetSecondText(), CString(L"second"));
  EXPECT_FALSE(job.asked.load());
  job.SetAnswerText(L"New name");
  job.SetAnswer(Processor::kRename);
  while (job.IsRunning()) std::this_thread::yield();
  EXPECT_EQ(job.answer.load(), Processor::kRename);
  EXPECT_EQ(job.GetQuestionText(), CString(L"New name"));
  EXPECT_EQ(notified.load(), 1);
}

// Two questions in a row: the first awaits no answer from the moment it was given one, while it
// may still be pending until the worker wakes, so a watcher takes only the second for the next.
TEST(Processor, AnAnsweredQuestionIsNeverTakenForTheNextOne) {
  class TwiceAsking : public Processor {
   public:
    void Run() override {
      first = Ask(L"First?", kSkip, L"");
      // The second question waits for the test's look at the answered first.
      while (!askSecond) std::this_thread::yield();
      second = Ask(L"Second?", kSkip, L"");
      ClearRunning();
    }
    std::atomic<int> first{-1};
    std::atomic<int> second{-1};
    std::atomic<bool> askSecond{false};
  } job;
  job.SetNotify([] {});
  EXPECT_FALSE(job.AwaitsAnswer());
  ASSERT_TRUE(job.Start());
  while (!job.AwaitsAnswer()) std::this_thread::yield();
  EXPECT_EQ(job.GetQuestionText(), CString(L"First?"));
  job.SetAnswer(Processor::kSkip);
  EXPECT_FALSE(job.AwaitsAnswer());
  job.askSecond = true;
  while (!job.AwaitsAnswer()) std::this_thread::yield();
  EXPECT_EQ(job.GetQuestionText(), CString(L"Second?"));
  job.SetAnswer(Processor::kCancel);
  while (job.IsRunning()) std::this_thread::yield();
  EXPECT_FALSE(job.AwaitsAnswer());
  EXPECT_EQ(job.first.load(), Processor::kSkip);
  EXPECT_EQ(job.second.load(), Processor::kCancel);
}

TEST(Processor, CancelReleasesAPendingQuestionAndWaitsForTheEnd) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  AskingJob job;
  job.untilCancelled = true;
  job.SetNotify([] {});
  ASSERT_TRUE(job.Start());
  while (!job.IsQuestionPending()) std::this_thread::yield();
  job.Cancel();
  EXPECT_FALSE(job.IsRunning());
  EXPECT_FALSE(job.IsRunRequested());
  EXPECT_TRUE(job.cancelHook.load());
  EXPECT_EQ(job.answer.load(), 0);
}

// The job's own state lies outside it: the base destructor waits while the job ends.
class OutsideStateJob : public Processor {
 public:
  OutsideStateJob(std::atomic<int>& answer, std::atomic<bool>& cancelHook) : answer_(answer), cancelHook_(cancelHook) {}
  void Run() override {
    answer_.store(Ask(L"Keep?", kSkip, L""));
    while (IsRunRequested()) Sleep(1);
    ClearRunning();
  }
  void OnCancel() override { cancelHook_.store(true); }

 private:
  std::atomic<int>& answer_;
  std::atomic<bool>& cancelHook_;
};

TEST(Processor, TheDestructorStopsTheJobWithoutTheCancelHook) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  std::atomic<int> answer{-1};
  std::atomic<bool> cancelHook{false};
  auto job = std::make_unique<OutsideStateJob>(answer, cancelHook);
  job->SetNotify([] {});
  ASSERT_TRUE(job->Start());
  while (!job->IsQuestionPending()) std::this_thread::yield();
  job.reset();  // returns only once the job has stopped
  EXPECT_EQ(answer.load(), 0);
  EXPECT_FALSE(cancelHook.load());
}

// A job whose Run uses members of its own class: its destructor ends the job first (EndJob), so a member is never
// destroyed while Run may still reach it, even when the job waits in a question then.
class OwnStateJob : public Processor {
 public:
  explicit OwnStateJob(std::atomic<int>& runningAtMemberEnd) : state_{this, runningAtMemberEnd} {}
  ~OwnStateJob() override { EndJob(); }
  void Run() override {
    state_.answer = Ask(L"Keep?", kSkip, L"");
    while (IsRunRequested()) Sleep(1);
    state_.answer += 1;  // the member, after the question
    ClearRunning();
  }

 private:
  struct State {
    ~State() { runningAtEnd.store(job->IsRunning() ? 1 : 0); }
    Processor* job;
    std::atomic<int>& runningAtEnd;
    int answer = -1;
  } state_;
};

TEST(Processor, AJobClassEndsItsJobBeforeItsMembersGo) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  std::atomic<int> runningAtMemberEnd{-1};
  auto job = std::make_unique<OwnStateJob>(runningAtMemberEnd);
  job->SetNotify([] {});
  ASSERT_TRUE(job->Start());
  while (!job->IsQuestionPending()) std::this_thread::yield();
  job.reset();
  EXPECT_EQ(runningAtMemberEnd.load(), 0);
}

}  // namespace

namespace {

class ThrowingJob : public Processor {
 public:
  void Run() override { throw std::runtime_error("disc gone"); }
};

}  // namespace

TEST(Processor, AJobEndingByAnExceptionStopsRunningSoCancelReturns) {
  ThrowingJob job;
  ASSERT_TRUE(job.Start());
  for (int i = 0; i < 5000 && job.IsRunning(); ++i) Sleep(1);
  EXPECT_FALSE(job.IsRunning());
  job.Cancel();  // would wait for ever while the flag stayed set
}
