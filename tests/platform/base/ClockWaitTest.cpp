#include "platform/base/ClockWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/Sync.h"

namespace {

TEST(ClockWait, SystemClockWaitsAsThePlainWait) {
  CEvent event(FALSE, TRUE);
  EXPECT_EQ(pm::WaitOnClock(event, 0), WAIT_TIMEOUT);
  event.SetEvent();
  EXPECT_EQ(pm::WaitOnClock(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(pm::WaitOnClock(event, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(pm::WaitOnClock(nullptr, 10), WAIT_FAILED);
}

TEST(ClockWait, TestClockEndsTheWaitOnlyWhenMovedPastIt) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  CEvent event(FALSE, TRUE);

  // The signal ends a wait whose clock stands still.
  auto signalled = std::async(std::launch::async, [&] { return pm::WaitOnClock(event, 60000); });
  event.SetEvent();
  EXPECT_EQ(signalled.get(), WAIT_OBJECT_0);
  event.ResetEvent();

  // 60 000 ms of the clock end it, however the two threads meet; a signal after that is too late.
  auto timed = std::async(std::launch::async, [&] { return pm::WaitOnClock(event, 60000); });
  int steps = 0;
  while (timed.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready && steps < 5000) {
    clock.AdvanceMs(60000);
    ++steps;
  }
  ASSERT_LT(steps, 5000);
  EXPECT_EQ(timed.get(), WAIT_TIMEOUT);
  EXPECT_EQ(pm::ClockWaitSliceMs(60000), pm::kClockSliceMs);
}

}  // namespace

namespace {

// A hung platform call is a hook that waits on the clock: only the test's clock ends it, and
// a failure armed for the same call comes after the hang.
TEST(ClockWait, StalledCallHangsUntilTheClockPassedItsTimeThenGoesOnOrFails) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  pm::FaultScope faults;
  pm::StallCall("StallTest", 2, 5000);
  pm::FailCall("StallTest", 3, ERROR_ACCESS_DENIED);
  pm::StallCall("StallTest", 3, 1000);
  EXPECT_FALSE(pm::FaultInjected("StallTest"));  // the first call is not touched
  struct Case {
    std::uint64_t stallMs;
    bool fails;
  } cases[] = {{5000, false}, {1000, true}};
  for (const Case& c : cases) {
    const unsigned before = pm::CountedCalls("StallTest");
    auto call = std::async(std::launch::async, [] {
      SetLastError(0);
      const bool failed = pm::FaultInjected("StallTest");
      return std::make_pair(failed, GetLastError());
    });
    while (pm::CountedCalls("StallTest") == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Short of the time, it keeps hanging.
    clock.AdvanceMs(c.stallMs - 1);
    EXPECT_EQ(call.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout) << c.stallMs;
    clock.AdvanceMs(1);
    const auto [failed, code] = call.get();
    EXPECT_EQ(failed, c.fails) << c.stallMs;
    EXPECT_EQ(code, c.fails ? ERROR_ACCESS_DENIED : 0u) << c.stallMs;
  }
  EXPECT_FALSE(pm::FaultInjected("StallTest"));
}

}  // namespace
