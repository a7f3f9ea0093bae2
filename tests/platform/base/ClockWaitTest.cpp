#include "platform/base/ClockWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/base/Clock.h"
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
