/*
 * Runs a detector that watches steps from a thread of its own, and compares what it logs and how
 * often it calls back with real sleeps on the test's thread. A step is opened by Begin or Restart
 * and closed by Finish; one that outlasts its time-out gives a log line and a callback, and a
 * further line when it ends late. The fixture owns the log that the detectors write to. The tests
 * destroy the detector before they read the log, so that its thread has ended by then.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/TempDir.h"
#include "core/log/FreezingDetector.h"
#include "core/log/Logger.h"

namespace {

using namespace std::chrono_literals;

// A step that ends well within its time-out, and one that overruns a short one by far,
// so that a loaded machine cannot turn one into the other.
constexpr auto kQuickStep = 0ms;
constexpr DWORD kLongTimeoutMs = 2000;
// Eight times the short time-out, yet far below the time-outs of a minute and more that must not
// run out during it.
constexpr auto kSlowStep = 400ms;
constexpr DWORD kShortTimeoutMs = 50;

class FreezingDetectorTest : public ::testing::Test {
 protected:
  // A member initialiser could not do this as plainly: both the folder and the logger have to
  // exist before the file is opened.
  FreezingDetectorTest() { log_.Open(CString(dir_.WFile(L"freeze.log")), 100000, 2); }

  // The logged lines without their time stamps.
  std::vector<std::string> Lines() const {
    // The logger is given "freeze.log", but the file it writes first is "freeze_(1).log".
    const std::string text = pm::test::ReadFileBytes(dir_.File("freeze_(1).log"));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      // Drops the text up to the first semicolon. A line without one is kept whole, because npos +
      // 1 wraps round to 0.
      lines.push_back(line.substr(line.find(';') + 1));
    }
    return lines;
  }

  // The detector keeps using log_ and whatever the callback captures by reference. The tests
  // therefore declare their counters before the detector, which is then destroyed first even when
  // a test ends early.
  std::unique_ptr<FreezingDetector> MakeDetector(DWORD timeoutMs, FreezingDetector::Callback callback = {}) {
    return std::make_unique<FreezingDetector>(CString(L"Loop"), timeoutMs, log_, std::move(callback));
  }

  // Declared before log_, so the folder is created before the logger and destroyed after it.
  pm::test::TempDir dir_;
  Logger log_;
};

TEST_F(FreezingDetectorTest, AStepEndingInTimeLogsNothingAndCallsNothingBack) {
  std::atomic<int> calls{0};
  auto detector = MakeDetector(0, [&] { ++calls; });
  for (int i = 0; i < 3; ++i) {
    detector->Begin(CString(L"Loop: UpdateWatchdog"), kLongTimeoutMs);
    std::this_thread::sleep_for(kQuickStep);
    detector->Finish();
  }
  detector.reset();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Lines(), std::vector<std::string>{});
}

TEST_F(FreezingDetectorTest, AStepOverrunningItsTimeOutIsLoggedCalledBackOnceAndItsLateEndLogged) {
  // Atomic because the callback changes it on the detector's thread while the test reads it here.
  std::atomic<int> calls{0};
  std::atomic<bool> onOwnThread{false};
  const std::thread::id owner = std::this_thread::get_id();
  auto detector = MakeDetector(0, [&] {
    ++calls;
    onOwnThread = std::this_thread::get_id() != owner;
  });
  detector->Begin(CString(L"Loop: SleepWhileRunning"), kShortTimeoutMs);
  std::this_thread::sleep_for(kSlowStep);
  EXPECT_EQ(calls, 1);  // once, while the step still runs
  detector->Finish();
  detector.reset();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(onOwnThread);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Freezing detector (Loop: SleepWhileRunning): WAIT_TIMEOUT Error!!!",
                                                "Freezing detector (Loop: SleepWhileRunning): Finished after timeout."}));
}

TEST_F(FreezingDetectorTest, ATimeOutOfZeroKeepsTheStoredOne) {
  auto detector = MakeDetector(60000);
  // Begin with a time-out of 0 uses the stored one, and any other value replaces it. So the first
  // step has 60 s for its 400 ms, "short" stores 50 ms, and "short again" runs into those 50 ms.
  detector->Begin(CString(L"kept"), 0);  // 60 s, not 0
  std::this_thread::sleep_for(kSlowStep);
  detector->Finish();
  detector->Begin(CString(L"short"), kShortTimeoutMs);
  detector->Finish();
  detector->Begin(CString(L"short again"), 0);  // 50 ms from before
  std::this_thread::sleep_for(kSlowStep);
  detector->Finish();
  detector.reset();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Freezing detector (short again): WAIT_TIMEOUT Error!!!",
                                                "Freezing detector (short again): Finished after timeout."}));
}

TEST_F(FreezingDetectorTest, ATimedOutStepIsNotWatchedAgainAndTheNextBeginWatchesAnew) {
  std::atomic<int> calls{0};
  auto detector = MakeDetector(kShortTimeoutMs, [&] { ++calls; });
  // Restart takes neither a name nor a time-out, so the 50 ms given to the constructor apply.
  detector->Restart();
  std::this_thread::sleep_for(kSlowStep);
  EXPECT_EQ(calls, 1);
  detector->Finish();
  detector->Restart();  // the late Finish above must not end this watch early...
  std::this_thread::sleep_for(kSlowStep);
  EXPECT_EQ(calls, 2);  // ...so it times out too
  detector->Finish();
  detector.reset();
  // Two overruns with two lines each: the time-out and the late end.
  EXPECT_EQ(Lines().size(), 4u);
}

TEST_F(FreezingDetectorTest, AFinishFollowedAtOnceByTheNextBeginNeverLosesTheNextWatch) {
  std::atomic<int> calls{0};
  auto detector = MakeDetector(0, [&] { ++calls; });
  constexpr int kRounds = 3;
  for (int i = 0; i < kRounds; ++i) {
    detector->Begin(CString(L"quick"), 60000);
    std::this_thread::sleep_for(20ms);  // the watcher waits for this step's end...
    detector->Finish();                 // ...which comes just before the next step begins:
    detector->Begin(CString(L"slow"), kShortTimeoutMs);  // a watcher that missed it waits a minute
    std::this_thread::sleep_for(kSlowStep);
    detector->Finish();
  }
  detector.reset();
  EXPECT_EQ(calls, kRounds);
  // The 60 s steps add nothing; each of the three slow ones adds its time-out and its late end,
  // six lines in all.
  EXPECT_EQ(Lines().size(), 2u * kRounds);
}

TEST_F(FreezingDetectorTest, WhatTheCallbackThrowsIsLoggedAndTheDetectorGoesOn) {
  std::atomic<int> calls{0};
  auto detector = MakeDetector(kShortTimeoutMs, [&] {
    ++calls;
    throw std::runtime_error("port restart failed");
  });
  for (int i = 0; i < 2; ++i) {
    detector->Begin(CString(L"Close port"), 0);
    std::this_thread::sleep_for(kSlowStep);
    detector->Finish();
  }
  detector.reset();
  EXPECT_EQ(calls, 2);
  const std::vector<std::string> lines = Lines();
  // Three lines for each of the two overruns, as the failed callback adds its own. The second
  // overrun also shows that the exception did not end the watching thread.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "Freezing detector (Close port): callback failed: port restart failed");
}

TEST_F(FreezingDetectorTest, DestructionEndsTheThreadPromptlyWhileIdleOrWatching) {
  for (bool watching : {false, true}) {
    // Ten minutes, so a destructor that waited for the time-out would far exceed the 5 s allowed
    // below.
    auto detector = MakeDetector(600000);
    if (watching) detector->Begin(CString(L"Resetator Rdy"), 0);
    const auto start = std::chrono::steady_clock::now();
    detector.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << watching;
  }
  EXPECT_EQ(Lines(), std::vector<std::string>{});
}

TEST_F(FreezingDetectorTest, InitialisationIsLoggedAtLevelOne) {
  // The other tests compare whole logs without this line, so it has to be asked for by setting the
  // level.
  log_.SetLevel(1);
  MakeDetector(10).reset();
  EXPECT_EQ(Lines(), std::vector<std::string>{"Freezing detector (Loop): Initialized"});
}

}  // namespace
