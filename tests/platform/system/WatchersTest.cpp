// The power and session-end watchers against a fake power-supply folder, a manual clock
// and the fake login manager.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/FakePowerSupply.h"
#include "common/PlatformLogCapture.h"
#include "platform/base/Clock.h"
#include "platform/system/FakeLoginManager.h"
#include "platform/system/PowerWatcher.h"
#include "platform/system/SessionEndWatcher.h"

namespace {

// What a watcher reported, in order; read from the test thread while watchers write.
template <class T>
class Reports {
 public:
  void Add(T value) {
    std::lock_guard<std::mutex> guard(lock_);
    values_.push_back(value);
  }
  // Returns a copy, so that the caller can compare it without the lock while a watcher goes on
  // adding.
  std::vector<T> Get() const {
    std::lock_guard<std::mutex> guard(lock_);
    return values_;
  }
  // Waits (real time, at most 5 s) until there are that many.
  std::vector<T> WaitFor(std::size_t count) const {
    // When the time runs out the reports so far are returned, so a missing one fails the caller's
    // comparison instead of hanging the test.
    for (int i = 0; i < 500 && Get().size() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Get();
  }

 private:
  mutable std::mutex lock_;
  std::vector<T> values_;
};

// The order of the members matters. The clock and the login manager are installed before the
// watcher is built, and the watcher, declared last, is destroyed first, while the reports its
// callback writes to and both scopes still exist.
class PowerWatcherTest : public ::testing::Test {
 protected:
  pm::test::FakePowerSupply supplies_;
  pm::ManualClock clock_;
  pm::ClockScope clockScope_{clock_};
  std::shared_ptr<pm::FakeLoginManager> login_ = std::make_shared<pm::FakeLoginManager>();
  pm::LoginManagerScope loginScope_{login_};
  Reports<UINT> reports_;
  pm::PowerWatcher watcher_{[this](UINT event) { reports_.Add(event); }};
};

// The folder is not empty, but its one entry is a keyboard's, which counts neither as a battery
// nor as mains. A refused start must also leave no watch behind at the login manager.
TEST_F(PowerWatcherTest, NoBatteryAndNoMainsRegistersNothing) {
  supplies_.Set("hidpp_battery_0", {{"type", "Keyboard"}});
  EXPECT_FALSE(watcher_.Start());
  EXPECT_FALSE(watcher_.IsRunning());
  EXPECT_EQ(login_->OpenWatches(), 0);
}

TEST_F(PowerWatcherTest, ASupplyChangeIsReportedAtTheNextPeriodOnly) {
  supplies_.Battery(80, true);
  ASSERT_TRUE(watcher_.Start());

  // Unchanged supplies over several periods: nothing.
  for (int i = 0; i < 3; ++i) clock_.AdvanceMs(pm::PowerWatcher::kPeriodMs);
  // The manual clock moves at once, but the watcher needs real time to react. The pause gives an
  // unwanted report the chance to appear before the list is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(reports_.Get().empty());

  // A change is seen only once the period has passed on the installed clock.
  supplies_.Battery(79, false);
  // Stops 1000 ms short of the period; the next step completes it exactly.
  clock_.AdvanceMs(pm::PowerWatcher::kPeriodMs - 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(reports_.Get().empty());
  clock_.AdvanceMs(1000);
  EXPECT_EQ(reports_.WaitFor(1), (std::vector<UINT>{PBT_POWERSETTINGCHANGE}));

  // Reported once, not again while it stays.
  clock_.AdvanceMs(pm::PowerWatcher::kPeriodMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(reports_.Get().size(), 1u);
}

// The flag of the sleep signal picks the event: true gives the suspend, false the resume. The
// reports are read without waiting, so the fake has to call the watches before Emit returns.
TEST_F(PowerWatcherTest, SleepAndWakeComeFromTheLoginManagerUntilStopped) {
  supplies_.Set("AC", {{"type", "Mains"}, {"online", "1"}});
  ASSERT_TRUE(watcher_.Start());
  EXPECT_EQ(login_->OpenWatches(), 1);
  login_->Emit(pm::LoginSignal::kPrepareForSleep, true);
  login_->Emit(pm::LoginSignal::kPrepareForShutdown, true);  // not the power watcher's
  login_->Emit(pm::LoginSignal::kPrepareForSleep, false);
  EXPECT_EQ(reports_.Get(), (std::vector<UINT>{PBT_APMSUSPEND, PBT_APMRESUMESUSPEND}));

  watcher_.Stop();
  EXPECT_EQ(login_->OpenWatches(), 0);
  // Would be reported at the next period if the polling still ran, just as the signal below would
  // be if the watch were still open. The count stays at 2.
  supplies_.Set("AC", {{"type", "Mains"}, {"online", "0"}});
  clock_.AdvanceMs(3 * pm::PowerWatcher::kPeriodMs);
  login_->Emit(pm::LoginSignal::kPrepareForSleep, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(reports_.Get().size(), 2u);
}

// A failing login manager costs the sleep and wake events, not the start: Start succeeds, logs the
// lack and still compares the supplies.
TEST_F(PowerWatcherTest, WithoutALoginManagerThePollingStillRuns) {
  pm::test::PlatformLogCapture log;
  login_->SetFailing(true);
  supplies_.Battery(50, false);
  ASSERT_TRUE(watcher_.Start());
  EXPECT_TRUE(log.Holds(L"no login manager"));
  // The charge stays at 50 and the flag alone differs, which is enough for a report.
  supplies_.Battery(50, true);
  clock_.AdvanceMs(pm::PowerWatcher::kPeriodMs);
  EXPECT_EQ(reports_.WaitFor(1), (std::vector<UINT>{PBT_POWERSETTINGCHANGE}));
}

// As in the power fixture, the watcher comes last, so that it ends before the reports and the
// login manager it uses.
class SessionEndTest : public ::testing::Test {
 protected:
  std::shared_ptr<pm::FakeLoginManager> login_ = std::make_shared<pm::FakeLoginManager>();
  pm::LoginManagerScope loginScope_{login_};
  Reports<pm::SessionEvent> reports_;
  pm::SessionEndWatcher watcher_{[this](pm::SessionEvent event) { reports_.Add(event); }};
};

// Follows one delay inhibitor through its life: taken by Start, kept when the shutdown is
// announced, given up by ReleaseShutdownDelay, taken again when the shutdown is called off, and
// dropped by Stop. logind holds a shutdown back while such a lock is open, up to its own time
// limit.
TEST_F(SessionEndTest, ShutdownWaitsOnTheDelayUntilTheCleanUpReleasesIt) {
  ASSERT_TRUE(watcher_.Start());
  ASSERT_EQ(login_->Inhibits().size(), 1u);
  EXPECT_EQ(login_->Inhibits()[0].what, "shutdown");
  EXPECT_EQ(login_->HeldInhibitors("delay"), 1);

  login_->Emit(pm::LoginSignal::kPrepareForSleep, true);  // not a session end
  login_->Emit(pm::LoginSignal::kPrepareForShutdown, true);
  EXPECT_EQ(reports_.Get(), (std::vector<pm::SessionEvent>{pm::SessionEvent::kEnd}));
  EXPECT_TRUE(watcher_.HoldsShutdownDelay());  // still held while the clean-up runs

  watcher_.ReleaseShutdownDelay();
  EXPECT_EQ(login_->HeldInhibitors("delay"), 0);
  // A cancelled shutdown takes a new delay for the next one.
  login_->Emit(pm::LoginSignal::kPrepareForShutdown, false);
  EXPECT_EQ(login_->HeldInhibitors("delay"), 1);
  // Calling off the shutdown is no event for the program, so the one kEnd remains the whole list.
  EXPECT_EQ(reports_.Get().size(), 1u);

  watcher_.Stop();
  EXPECT_EQ(login_->HeldInhibitors("delay"), 0);
  EXPECT_EQ(login_->OpenWatches(), 0);
}

TEST_F(SessionEndTest, WithoutALoginManagerOnlyTheSignalsAreWatchedAndThatIsLogged) {
  pm::test::PlatformLogCapture log;
  login_->SetFailing(true);
  // Unlike the power watcher without any supply, this one starts even so, only without a delay to
  // hold.
  EXPECT_TRUE(watcher_.Start());
  EXPECT_FALSE(watcher_.HoldsShutdownDelay());
  EXPECT_TRUE(log.Holds(L"no login manager"));
}

}  // namespace
