#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "boards/KT9Device.h"
#include "common/SerialPeer.h"
#include "platform/base/Clock.h"

namespace {

class WatchdogResetTest : public pm::test::SerialFixture {
 protected:
  // Runs the watchdog's reset to its end, moving the clock through the hold time. Small
  // steps: the clock runs on while a loaded machine keeps the reset's thread waiting, and
  // 30 s of it would pass the interval the next reset is checked against.
  void ResetThroughTheWatchdog(KT9Device::Watchdog& watchdog) {
    auto reset = std::async(std::launch::async, [&] { watchdog.ResetBoard(); });
    for (int i = 0; i < 50000 && reset.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready; ++i)
      clock_.AdvanceMs(10);
    ASSERT_EQ(reset.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }

  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
};

TEST_F(WatchdogResetTest, WatchdogResetsItsBoardThroughTheSupervisorOncePerThirtySeconds) {
  pm::test::SerialPeer& peer = AddPeer(6);
  UseSettings(L"[RESETATOR]\r\nport=6\r\n");
  KT9Device::Watchdog watchdog(0);
  ResetThroughTheWatchdog(watchdog);
  ASSERT_TRUE(peer.WaitForCommands(1));
  EXPECT_EQ(peer.Commands(), std::vector<std::string>{"RST:0,1388;"});
  EXPECT_TRUE(Logged("Resetator (board 0) (COM6) reseting 0 ..."));

  // Within 30 000 ms of the reset nothing is sent.
  ResetThroughTheWatchdog(watchdog);
  EXPECT_TRUE(Logged("Resetator: short time passed for addr 0"));
  clock_.AdvanceMs(30000);
  ResetThroughTheWatchdog(watchdog);
  ASSERT_TRUE(peer.WaitForCommands(2));
  EXPECT_EQ(peer.Commands(), (std::vector<std::string>{"RST:0,1388;", "RST:0,1388;"}));
}

// The device loop may reset after an error while the watchdog thread is waiting for the
// supervisor's answer: the second caller waits for that exchange instead of taking the
// port from under it, and then finds the board reset too recently.
TEST_F(WatchdogResetTest, ASecondResetDuringTheFirstWaitsAndSendsNothing) {
  pm::test::SerialPeer& peer = AddPeer(7);
  std::atomic<bool> asked{false};
  peer.SetScript([&asked](const std::string&) {
    asked = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return std::string("ACK;");
  });
  UseSettings(L"[RESETATOR]\r\nport=7\r\n");
  KT9Device::Watchdog watchdog(1);
  auto first = std::async(std::launch::async, [&] { watchdog.ResetBoard(); });
  for (int i = 0; i < 5000 && !asked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(asked);
  // The clock stands still: the first reset is not 30 s old when the second asks.
  auto second = std::async(std::launch::async, [&] { watchdog.ResetBoard(); });
  ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(Logged("Resetator: short time passed for addr 1"));
  for (int i = 0; i < 5000 && first.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready; ++i)
    clock_.AdvanceMs(100);
  ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(peer.Commands(), std::vector<std::string>{"RST:1,1388;"});
}

// Every kick moves the limit on: a loop that keeps reading is never reset, however long it runs, and one that
// stops is reset once its last kick is 60 s of the clock old.
TEST_F(WatchdogResetTest, AKickedBoardIsNeverResetAndAStuckOneIsResetSixtySecondsAfterItsLastKick) {
  pm::test::SerialPeer& peer = AddPeer(8);
  UseSettings(L"[RESETATOR]\r\nport=8\r\n");
  KT9Device::Watchdog watchdog(2);
  watchdog.Restart();
  for (int i = 0; i < 20; ++i) {
    clock_.AdvanceMs(10000);
    watchdog.Kick();
  }
  // A reset would come within a few of the thread's 2 ms looks at the clock: 200 ms show there is none.
  EXPECT_FALSE(peer.WaitForCommands(1, 200)) << "reset while kicked";
  clock_.AdvanceMs(KT9Device::kWatchdogMs - 1000);
  EXPECT_FALSE(peer.WaitForCommands(1, 200)) << "reset before the limit";
  EXPECT_EQ(CountLogged("watchdog timeout"), 0);
  clock_.AdvanceMs(2000);
  ASSERT_TRUE(peer.WaitForCommands(1));
  watchdog.Stop();
  EXPECT_EQ(peer.Commands(), std::vector<std::string>{"RST:2,1388;"});
  EXPECT_EQ(CountLogged("Board Watchdog 2: watchdog timeout"), 1);
}

}  // namespace
