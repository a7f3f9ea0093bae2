/*
 * Tests a restartable worker that runs a function body, and a thread base class whose Run is
 * overridden; both are ended through a stop event. A body is expected to watch that event, and the
 * tests cover bodies that do, that return early, that throw and that ignore it. Manual-reset
 * events and atomics order the steps between threads, and most waits are bounded so that a failure
 * does not hang the run. Overruns and exceptions are checked through the log file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/TempDir.h"
#include "core/log/Logger.h"
#include "core/log/Thread.h"
#include "core/log/WorkerThread.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/Sync.h"

namespace {

using namespace std::chrono_literals;

// Long enough for any healthy wake-up on a loaded machine; only reached when a test fails.
constexpr DWORD kLongMs = 5000;

// Polls once per millisecond for states that have no event to wait on. The condition is tested
// before the time, so one that already holds returns true without sleeping. The steady clock keeps
// the limit unaffected by changes of the system time.
template <class F>
bool Eventually(F condition, std::chrono::milliseconds limit = std::chrono::milliseconds(kLongMs)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Points the main log at a file of the test's own folder, and away from it again at the end.
class WorkerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { MainLog.Open(CString(dir_.WFile(L"worker.log").c_str()), 100000, 2); }
  // TearDown runs before the fixture's members are destroyed, so the log has left the folder by
  // the time dir_ ends.
  void TearDown() override { MainLog.Open(CString(), 1, 1); }

  // The log opened as worker.log is found on disk with "_(1)" before the extension.
  std::string Log() const { return pm::test::ReadFileBytes(dir_.File("worker_(1).log")); }
  bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }

  pm::test::TempDir dir_;
};

// A body that ignores the stop request until the test releases it, and then still uses
// its worker and the state captured in the body; ASan reports any of it that was freed.
struct StubbornBody {
  // Must be set before Start, because the body dereferences it. The whole struct must outlive the
  // body too, which works through this.
  WorkerThread* worker = nullptr;
  // Manual reset: once set it stays set, so it does not matter whether the body signals before or
  // after the test begins to wait.
  CEvent entered{FALSE, TRUE};
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  // Starts as true, so a false at the end can only have been written by the body.
  std::atomic<bool> keepRunningAtEnd{true};
  std::atomic<int> capturedSum{0};

  // Captures a copy of the numbers 1 to 64 in the body itself. Summing them after the release
  // shows that the worker kept the body's own state alive until the end.
  WorkerThread::Body Make() {
    std::vector<int> captured(64);
    std::iota(captured.begin(), captured.end(), 1);
    return [this, captured] {
      entered.SetEvent();
      while (!release) std::this_thread::sleep_for(1ms);
      keepRunningAtEnd = worker->KeepRunning();
      worker->Wait(0);
      capturedSum = std::accumulate(captured.begin(), captured.end(), 0);
      // Set last, so a test that sees it true can also rely on the sum and on keepRunningAtEnd.
      finished = true;
    };
  }
};
// The sum of 1 to 64, which is 2080.
constexpr int kCapturedSum = 64 * 65 / 2;

// ---- Starting and ending

TEST_F(WorkerThreadTest, StartWaitsForThePreviousThreadToEnd) {
  WorkerThread worker;
  CEvent firstEntered(FALSE, TRUE);
  std::atomic<bool> firstEnded{false};
  ASSERT_TRUE(worker.Start([&] {
    firstEntered.SetEvent();
    while (worker.KeepRunning()) worker.Wait(kLongMs);
    // Lingers after the stop, so that a Start that does not wait overtakes it.
    std::this_thread::sleep_for(50ms);
    firstEnded = true;
  }));
  // The first body must be inside its loop before the second Start, or there would be no running
  // thread for Start to wait for.
  ASSERT_TRUE(firstEntered.Lock(kLongMs));

  std::atomic<bool> secondRan{false};
  std::atomic<bool> firstEndedWhenSecondBegan{false};
  std::atomic<bool> secondSawKeepRunning{false};
  CEvent secondMayEnd(FALSE, TRUE);
  // Start on a busy worker requests the stop, waits for the old thread and only then resets the
  // event and runs the new body. The flags record that order as the new body sees it.
  ASSERT_TRUE(worker.Start([&] {
    firstEndedWhenSecondBegan = firstEnded.load();
    secondSawKeepRunning = worker.KeepRunning();
    secondRan = true;
    // Holds the second body open so that the IsRunning check below does not race with its end.
    secondMayEnd.Lock(kLongMs);
  }));
  EXPECT_TRUE(firstEnded) << "Start returned before the previous thread had ended";
  EXPECT_TRUE(Eventually([&] { return secondRan.load(); }));
  EXPECT_TRUE(firstEndedWhenSecondBegan);
  EXPECT_TRUE(secondSawKeepRunning) << "the stop event must be reset for the new body";
  EXPECT_TRUE(worker.IsRunning());

  // This body does not watch the stop event, so it has to be released before the Stop without a
  // time limit.
  secondMayEnd.SetEvent();
  worker.Stop(INFINITE);
  EXPECT_FALSE(worker.IsRunning());
}

TEST_F(WorkerThreadTest, BodyThatReturnsByItselfSignalsTheStopEvent) {
  WorkerThread worker;
  EXPECT_TRUE(worker.KeepRunning()) << "not signalled at creation";
  std::atomic<int> runs{0};
  ASSERT_TRUE(worker.Start([&] { ++runs; }));

  // No one asked for a stop: the worker signals its own event when the body returns, so that
  // others waiting on it wake up.
  EXPECT_EQ(worker.Wait(kLongMs), WAIT_OBJECT_0);
  // The event may be seen shortly before the thread counts as ended, hence polling instead of a
  // direct check.
  EXPECT_TRUE(Eventually([&] { return !worker.IsRunning(); }));
  EXPECT_FALSE(worker.KeepRunning());
  EXPECT_EQ(worker.Wait(kLongMs), WAIT_OBJECT_0) << "a wait after the end returns at once";
  EXPECT_EQ(runs, 1);

  // Finished -> idle; the stop event stays signalled until the next start.
  worker.Stop(0);
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_FALSE(worker.KeepRunning());
}

TEST_F(WorkerThreadTest, StopOnANeverStartedWorkerDoesNothing) {
  WorkerThread worker;
  worker.Stop(0);
  // Returns even without a time limit, because there is no thread to wait for.
  worker.Stop(INFINITE);
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_TRUE(worker.KeepRunning()) << "Stop without a thread must not signal the stop event";
  EXPECT_EQ(worker.Wait(0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(WorkerThreadTest, RequestStopFromAnotherThreadEndsTheBodysWait) {
  WorkerThread worker;
  CEvent entered(FALSE, TRUE);
  std::atomic<DWORD> waitResult{0};
  ASSERT_TRUE(worker.Start([&] {
    entered.SetEvent();
    waitResult = worker.Wait(INFINITE);
  }));
  ASSERT_TRUE(entered.Lock(kLongMs));
  // RequestStop only signals and does not wait, so the helper thread can be joined at once. The
  // Stop below does the waiting.
  std::thread([&] { worker.RequestStop(); }).join();
  worker.Stop(INFINITE);
  EXPECT_EQ(waitResult, WAIT_OBJECT_0);
  EXPECT_FALSE(worker.IsRunning());
}

// A failed start leaves no thread and the stop event reset, even after a finished run.
TEST_F(WorkerThreadTest, FailedStartLeavesNoThread) {
  struct Case {
    const char* name;
    bool emptyBody;
    DWORD error;
  };
  const Case cases[] = {
      {"thread creation fails", false, ERROR_NOT_ENOUGH_MEMORY},
      {"empty body", true, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pm::FaultScope faults;
    WorkerThread worker;
    // A finished run leaves the stop event signalled. Only from that state can the checks below
    // show that a failed Start resets it.
    ASSERT_TRUE(worker.Start([] {}));
    ASSERT_EQ(worker.Wait(kLongMs), WAIT_OBJECT_0);
    ASSERT_FALSE(worker.KeepRunning());

    WorkerThread::Body body;
    if (!c.emptyBody) {
      body = [] {};
      // Armed after the first run, which needs a real thread.
      pm::FailCall("AfxBeginThread", 1, c.error);
    }
    EXPECT_FALSE(worker.Start(body));
    // Start reports its reason through the last error: the injected code when creation fails,
    // ERROR_INVALID_PARAMETER for an empty body.
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(worker.KeepRunning());
    worker.Stop(0);
    EXPECT_TRUE(worker.KeepRunning()) << "no thread remains for Stop to end";
  }
}

TEST_F(WorkerThreadTest, ExceptionLeavingTheBodyIsLoggedAndEndsTheRun) {
  struct Case {
    const char* name;
    void (*thrower)();
    const char* logged;
  };
  // The two bytes C3 BC are one UTF-8 character and must reach the log unchanged. The int is not
  // derived from std::exception, so it has no message to log.
  const Case cases[] = {
      {"standard exception", [] { throw std::runtime_error("sensor gone \xC3\xBC"); },
       "ended by an exception: sensor gone \xC3\xBC"},
      {"other exception", [] { throw 42; }, "ended by an unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerThread worker;
    ASSERT_TRUE(worker.Start(c.thrower));
    EXPECT_EQ(worker.Wait(kLongMs), WAIT_OBJECT_0) << "the stop event is signalled after a throwing body too";
    EXPECT_TRUE(Eventually([&] { return !worker.IsRunning(); }));
    EXPECT_FALSE(worker.KeepRunning());
    // The log file is shared by both cases, but the expected texts differ, so the entry of the
    // first case cannot satisfy the second.
    EXPECT_TRUE(LogHas(c.logged)) << Log();
  }
}

// ---- A body that overruns the stop wait

TEST_F(WorkerThreadTest, StopThatRunsOutKeepsTheThreadUntilItEnds) {
  WorkerThread worker;
  StubbornBody stubborn;
  stubborn.worker = &worker;
  ASSERT_TRUE(worker.Start(stubborn.Make()));
  ASSERT_TRUE(stubborn.entered.Lock(kLongMs));

  // The body ignores the request, so Stop gives up after 20 ms and returns with the thread still
  // owned by the worker.
  worker.Stop(20);
  EXPECT_TRUE(LogHas("did not end within 20 ms after the stop request; kept until it ends")) << Log();
  EXPECT_TRUE(worker.IsRunning()) << "the body still runs";
  EXPECT_FALSE(worker.KeepRunning());

  // The next Start waits for the stubborn body before it replaces it and resets the event.
  std::thread releaser([&] {
    std::this_thread::sleep_for(50ms);
    stubborn.release = true;
  });
  std::atomic<bool> oldFinishedWhenNewBegan{false};
  CEvent newRan(FALSE, TRUE);
  // Blocks until the releaser frees the old body about 50 ms later, which is why the release has
  // to come from another thread.
  ASSERT_TRUE(worker.Start([&] {
    oldFinishedWhenNewBegan = stubborn.finished.load();
    newRan.SetEvent();
  }));
  releaser.join();
  EXPECT_TRUE(stubborn.finished);
  EXPECT_FALSE(stubborn.keepRunningAtEnd) << "the old body must still see its stop request";
  EXPECT_EQ(stubborn.capturedSum, kCapturedSum);
  ASSERT_TRUE(newRan.Lock(kLongMs));
  EXPECT_TRUE(oldFinishedWhenNewBegan);
  worker.Stop(INFINITE);
  EXPECT_FALSE(worker.IsRunning());
}

TEST_F(WorkerThreadTest, StopThatRunsOutThenStopAfterTheEndReleasesTheThread) {
  WorkerThread worker;
  StubbornBody stubborn;
  stubborn.worker = &worker;
  ASSERT_TRUE(worker.Start(stubborn.Make()));
  ASSERT_TRUE(stubborn.entered.Lock(kLongMs));
  // A wait of 0 ms runs out at once; the request stays signalled and the thread is kept.
  worker.Stop(0);
  EXPECT_TRUE(worker.IsRunning());

  stubborn.release = true;
  EXPECT_TRUE(Eventually([&] { return !worker.IsRunning(); }));
  // The body has ended by now, so this second Stop finds nothing left to wait for.
  worker.Stop(0);
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_TRUE(stubborn.finished);
  EXPECT_EQ(stubborn.capturedSum, kCapturedSum);
}

// Takes the full destructor wait (about 5 s): the wait is fixed, not a setting.
TEST_F(WorkerThreadTest, DestructorWaitsForABodyThatOverrunsItsWait) {
  StubbornBody stubborn;
  // The destructor's message ends differently from that of Stop: it does not give up but goes on
  // waiting, since the body still uses the worker.
  const std::string overrun = "did not end within 5000 ms after the stop request; waiting until it ends";
  std::atomic<bool> logSeen{false};
  {
    // Held by pointer so that the test decides the moment of destruction. The stubborn body is
    // declared outside the block and outlives the worker.
    auto worker = std::make_unique<WorkerThread>();
    stubborn.worker = worker.get();
    ASSERT_TRUE(worker->Start(stubborn.Make()));
    ASSERT_TRUE(stubborn.entered.Lock(kLongMs));
    // Frees the body only once the destructor has logged its overrun.
    std::thread releaser([&] {
      // The limit of 15 s lies well above the destructor's 5 s. The release follows even if the
      // log line never appears, so the destructor cannot hang.
      logSeen = Eventually([&] { return LogHas(overrun); }, 15s);
      stubborn.release = true;
    });
    worker.reset();
    // Checked before the join, directly after the destructor has returned.
    EXPECT_TRUE(stubborn.finished) << "the destructor returned while the body still ran";
    releaser.join();
  }
  EXPECT_TRUE(logSeen) << Log();
  EXPECT_FALSE(stubborn.keepRunningAtEnd);
  EXPECT_EQ(stubborn.capturedSum, kCapturedSum);
}

// ---- The class form

class ProbeThread : public Thread {
 public:
  explicit ProbeThread(int stopTimeoutMs = -1, bool ignoreStop = false) : ignoreStop_(ignoreStop) {
    stopTimeoutMs_ = stopTimeoutMs;
  }
  // Ends the thread while the members used by Run still exist; the base destructor would run too
  // late for that. The release comes first, because a body that ignores the stop would otherwise
  // not end.
  ~ProbeThread() override {
    release = true;
    stopTimeoutMs_ = -1;
    Stop();
  }

  CEvent entered{FALSE, TRUE};
  std::atomic<bool> release{false};
  std::atomic<DWORD> waitResult{0};
  std::atomic<int> stopRequests{0};
  std::atomic<int> runs{0};

 protected:
  // With ignoreStop_ set, the body overlooks the request until it is released. WaitStop then
  // returns early, since the event is already signalled.
  void Run() override {
    ++runs;
    entered.SetEvent();
    while (ignoreStop_ && !release) std::this_thread::sleep_for(1ms);
    waitResult = WaitStop(5000);
  }
  void OnStopRequest() override { ++stopRequests; }

 private:
  const bool ignoreStop_;
};

TEST_F(WorkerThreadTest, ThreadRequestStopEndsWaitStopAndCallsTheHook) {
  ProbeThread thread;
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.entered.Lock(kLongMs));
  // RequestStop runs the hook in the caller's thread before it returns, so the count can be
  // checked at once.
  thread.RequestStop();
  EXPECT_EQ(thread.stopRequests, 1);
  thread.Stop();
  EXPECT_EQ(thread.waitResult, WAIT_OBJECT_0) << "the 5000 ms sleep must end at the stop request";
  EXPECT_EQ(thread.stopRequests, 1) << "Stop signals the event without the hook";
  EXPECT_EQ(thread.runs, 1);
}

TEST_F(WorkerThreadTest, ThreadStopOnANeverStartedThreadDoesNothing) {
  ProbeThread thread;
  thread.Stop();
  EXPECT_EQ(thread.stopRequests, 0);
  EXPECT_EQ(thread.WaitStop(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "Stop without a thread signals nothing";
  EXPECT_EQ(thread.runs, 0);
}

TEST_F(WorkerThreadTest, ThreadStopWaitsItsOwnTimeout) {
  ProbeThread thread(30, true);
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.entered.Lock(kLongMs));
  // Gives up after 30 ms and leaves the thread running; the probe's destructor ends it later
  // without that short limit.
  thread.Stop();
  EXPECT_TRUE(LogHas("did not end within 30 ms after the stop request")) << Log();
  thread.release = true;
  // Called from the test's thread: the event that Stop signalled is still set after the overrun.
  EXPECT_EQ(thread.WaitStop(kLongMs), WAIT_OBJECT_0);
}

}  // namespace
