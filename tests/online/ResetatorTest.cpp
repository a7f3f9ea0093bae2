/*
 * Runs Resetator supervisors against a board played by a serial peer and checks the commands that
 * arrive, the answers that count as success and the lines that are logged. A test writes its
 * settings before it builds a supervisor, since the constructor reads them. Reset times and the
 * reservation counter are shared between supervisors, and the counter carries over from test to
 * test. Intervals run on a manual clock that the tests move by hand.
 */
#include "online/Resetator.h"
#include "online/TickStamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "common/SerialPeer.h"
#include "platform/base/Clock.h"

namespace {

// Each test resets its own board addresses: the table of reset times lives as long as the program.
class ResetatorTest : public pm::test::SerialFixture {
 protected:
  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
};

// The hold time is limited to 0..10000 ms: 12000 becomes 10000 (hex 2710) and -5 becomes 0. A
// missing or unreadable value gives the default 5000 (hex 1388). The address goes out in decimal,
// so 11 stays 11, while 700 ms becomes 2bc.
TEST_F(ResetatorTest, ResetCommandCarriesTheHoldTimeInHexadecimal) {
  pm::test::SerialPeer& peer = AddPeer(8);
  struct Case {
    const wchar_t* holdLine;
    int address;
    int holdMs;
    const char* command;
  } cases[] = {
      {L"", 0, 5000, "RST:0,1388;"},
      {L"hold[ms]=12000\r\n", 11, 10000, "RST:11,2710;"},
      {L"hold[ms]=-5\r\n", 12, 0, "RST:12,0;"},
      {L"hold[ms]=700\r\n", 13, 700, "RST:13,2bc;"},
      {L"hold[ms]=abc\r\n", 14, 5000, "RST:14,1388;"},
  };
  std::size_t sent = 0;
  for (const Case& c : cases) {
    UseSettings(std::wstring(L"[RESETATOR]\r\nport=8\r\n") + c.holdLine);
    Resetator resetator(L"Resetator (board 0)");
    EXPECT_EQ(resetator.GetHoldMs(), c.holdMs);
    EXPECT_TRUE(resetator.ResetBoard(c.address)) << c.command;
    ASSERT_TRUE(peer.WaitForCommands(++sent));
    EXPECT_EQ(peer.Commands().back(), c.command);
  }
  EXPECT_TRUE(Logged("Resetator (board 0) (COM8) reseting 0 ..."));
  EXPECT_TRUE(Logged("Resetator (board 0) (COM8): sending RST:0,1388;"));
}

// Without the section, or with an unreadable baud rate, the defaults apply. A disabled supervisor
// reports port -1 although the file names port 8, so the port number alone does not tell it from
// an unconfigured one.
TEST_F(ResetatorTest, SettingsAreReadFromTheFileAtConstruction) {
  struct Case {
    const wchar_t* section;
    int port;
    int baud;
    int holdMs;
    bool disabled;
  } cases[] = {
      {L"[OTHER]\r\nport=8\r\n", -1, 115200, 5000, false},
      {L"[RESETATOR]\r\nport=8\r\nbaud=9600\r\nhold[ms]=20000\r\n", 8, 9600, 10000, false},
      {L"[RESETATOR]\r\nport=8\r\nhold[ms]=-5\r\n", 8, 115200, 0, false},
      {L"[RESETATOR]\r\nport=8\r\nbaud=fast\r\ndisable=off\r\n", 8, 115200, 5000, false},
      {L"[RESETATOR]\r\nport=8\r\ndisable=true\r\n", -1, 115200, 5000, true},
  };
  for (const Case& c : cases) {
    UseSettings(c.section);
    Resetator resetator(L"Resetator (board 4)");
    EXPECT_EQ(resetator.GetPortSettings().port, c.port) << pm::WideToUtf8(c.section);
    EXPECT_EQ(resetator.GetPortSettings().baud, c.baud) << pm::WideToUtf8(c.section);
    EXPECT_EQ(resetator.GetHoldMs(), c.holdMs) << pm::WideToUtf8(c.section);
    EXPECT_EQ(resetator.IsDisabled(), c.disabled) << pm::WideToUtf8(c.section);
  }
}

TEST_F(ResetatorTest, ASettingsFileEditedSinceTheStartIsSeenByTheNextSupervisor) {
  UseSettings(L"[RESETATOR]\r\nport=8\r\n");
  Resetator before(L"Resetator (board 5)");
  EXPECT_EQ(before.GetPortSettings().port, 8);
  // A service edit of the file while the program runs: the store's copy is not reloaded.
  pm::test::WriteFileBytes(dir_.File("KT9.cfg"),
                 "\xFF\xFE" + pm::WideToUtf16LEBytes(L"[RESETATOR]\r\nport=9\r\nhold[ms]=700\r\n"));
  // The bytes went straight to the file, past UseSettings, so port 9 and 700 ms can only come from
  // a fresh read in this constructor.
  Resetator after(L"Resetator (board 5)");
  EXPECT_EQ(after.GetPortSettings().port, 9);
  EXPECT_EQ(after.GetHoldMs(), 700);
  EXPECT_EQ(before.GetPortSettings().port, 8);
}

TEST_F(ResetatorTest, AnAddressIsResetAtMostOnceInThirtySecondsByAnySupervisor) {
  pm::test::SerialPeer& peer = AddPeer(8);
  UseSettings(L"[RESETATOR]\r\nport=8\r\n");
  Resetator first(L"Resetator (board 1)");
  Resetator second(L"Resetator (board 1)");
  ASSERT_TRUE(first.ResetBoard(21));
  EXPECT_FALSE(second.CanReset(21));
  clock_.AdvanceMs(29000);
  // The refused try must not renew the stamp: 2000 ms later, 31000 ms have passed since the reset
  // and the address is free, whereas a stamp from here would block it.
  EXPECT_FALSE(first.ResetBoard(21));
  EXPECT_TRUE(Logged("Resetator: short time passed for addr 21 (29000 ms)"));
  EXPECT_TRUE(second.CanReset(22));
  clock_.AdvanceMs(2000);
  EXPECT_TRUE(second.ResetBoard(21));
  ASSERT_TRUE(peer.WaitForCommands(2));
  EXPECT_EQ(peer.Commands(), (std::vector<std::string>{"RST:21,1388;", "RST:21,1388;"}));
}

TEST_F(ResetatorTest, FailedReservationStampsTheAddress) {
  UseSettings(L"[RESETATOR]\r\nport=250\r\n");  // a COM number without a device
  Resetator resetator(L"Resetator (board 2)");
  EXPECT_TRUE(resetator.IsPortConfigured());
  // The stamp marks the attempt, not its success, so a dead port is not tried again for the same
  // address before the interval is over.
  EXPECT_FALSE(resetator.ResetBoard(31));
  EXPECT_EQ(resetator.GetLastStatus(), 2);
  EXPECT_FALSE(resetator.CanReset(31));
  // The bound belongs to the free side: exactly 30000 ms are enough.
  clock_.AdvanceMs(30000);
  EXPECT_TRUE(resetator.CanReset(31));
}

TEST_F(ResetatorTest, WithoutPortNothingIsSentAndDisabledReportsSuccess) {
  UseSettings(L"[OTHER]\r\nport=8\r\n");
  // Both supervisors of this test have no usable port but answer in opposite ways: the
  // unconfigured one fails its calls, the disabled one reports success.
  Resetator missing(L"Resetator (board 3)");
  EXPECT_FALSE(missing.IsPortConfigured());
  EXPECT_FALSE(missing.ReservePort(true, false));
  EXPECT_TRUE(Logged("Resetator: port is not configured"));
  EXPECT_FALSE(missing.StartWatchdog());

  pm::test::SerialPeer& peer = AddPeer(8);
  UseSettings(L"[RESETATOR]\r\nport=8\r\ndisable=on\r\n");
  Resetator disabled(L"Resetator (board 3)");
  EXPECT_TRUE(disabled.IsDisabled());
  EXPECT_FALSE(disabled.IsPortConfigured());
  EXPECT_TRUE(disabled.ResetBoard(41));
  EXPECT_TRUE(disabled.ResetBoard(41));  // no interval either
  EXPECT_TRUE(disabled.StartWatchdog());
  EXPECT_TRUE(disabled.DisableWatchdog());
  EXPECT_TRUE(disabled.SendReady(true));
  EXPECT_TRUE(disabled.ReservePort(true, true));
  EXPECT_FALSE(Logged("opening..."));
  // Real time, not the manual clock: a command sent by mistake gets the chance to reach the peer
  // before its list is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(peer.Commands().empty());
}

// SendReady takes an answer that only starts with ACK, such as ACK1; or ACK:ready;, while
// DisableWatchdog refuses ACK:x; and accepts ACK;. ERR:1; is a refusal for the ready and the reset
// command alike.
TEST_F(ResetatorTest, WatchdogCommandsAndTheirAnswers) {
  pm::test::SerialPeer& peer = AddPeer(9);
  UseSettings(L"[RESETATOR]\r\nport=9\r\n");
  Resetator resetator(L"Resetator (meas loop)");
  struct Case {
    const char* answer;
    std::function<bool()> call;
    const char* command;
    bool result;
  } cases[] = {
      {"ACK;", [&] { return resetator.StartWatchdog(); }, "WDT:0258;", true},
      {"ACK:x;", [&] { return resetator.DisableWatchdog(); }, "WDT:F5A0;", false},
      {"ACK;", [&] { return resetator.DisableWatchdog(); }, "WDT:F5A0;", true},
      {"ACK:ready;", [&] { return resetator.SendReady(false); }, "RDY;", true},
      {"ACK1;", [&] { return resetator.SendReady(false); }, "RDY;", true},
      {"ERR:1;", [&] { return resetator.SendReady(false); }, "RDY;", false},
      {"ERR:1;", [&] { return resetator.ResetBoard(51); }, "RST:51,1388;", false},
  };
  std::size_t sent = 0;
  for (const Case& c : cases) {
    peer.SetScript([answer = std::string(c.answer)](const std::string&) { return answer; });
    EXPECT_EQ(c.call(), c.result) << c.command << " " << c.answer;
    ASSERT_TRUE(peer.WaitForCommands(++sent));
    EXPECT_EQ(peer.Commands().back(), c.command);
    EXPECT_STREQ(resetator.GetLastAnswer(), c.answer);
  }
  // A refusal with code 4 leaves the port reserved: the next reservation returns it first.
  peer.SetScript([](const std::string&) { return std::string("ERR:4;"); });
  ASSERT_TRUE(resetator.ReservePort(true, false));
  EXPECT_FALSE(resetator.Reset(52));
  EXPECT_TRUE(resetator.ReservePort(true, false));
  EXPECT_TRUE(Logged("Resetator (meas loop) (COM9): reopen"));
  resetator.ReturnPort();
}

TEST_F(ResetatorTest, TheTwentyFirstCountedReservationOfTheRunAsksForARebootInsteadOfReserving) {
  pm::test::SerialPeer& peer = AddPeer(10);
  UseSettings(L"[RESETATOR]\r\nport=10\r\n[SERIAL]\r\nrescue reboot=on\r\n");
  Resetator resetator(L"Resetator (board 4)");
  // Uncounted reservations (the watchdog commands) never count.
  EXPECT_TRUE(resetator.ReservePort(true, false));
  resetator.ReturnPort();
  EXPECT_TRUE(resetator.StartWatchdog());
  // The counter belongs to the run: count from where earlier tests left it.
  for (int count = Resetator::GetCallCount(); count < Resetator::kMaxCountedCalls; ++count) {
    // With the limit at 20 and, say, 3 reservations already counted, 17 rounds bring the counter
    // to 20. The port is returned at once, as the next round reserves the same one.
    ASSERT_TRUE(resetator.ReservePort(false, true)) << count;
    resetator.ReturnPort();
  }
  EXPECT_TRUE(Logged("Resetator counter: 20"));
  EXPECT_EQ(reboots_, 0);
  // Number 21 is over the limit: nothing is reserved, so no ReturnPort follows, one reboot is
  // asked for and the counter drops to 0.
  EXPECT_FALSE(resetator.ReservePort(false, true));
  EXPECT_TRUE(Logged("Resetator counter: 21"));
  EXPECT_TRUE(Logged("Too many resetator calls -> system restart\n"));
  EXPECT_EQ(reboots_, 1);
  EXPECT_EQ(Resetator::GetCallCount(), 0);
  // The count starts again.
  EXPECT_TRUE(resetator.ReservePort(false, true));
  resetator.ReturnPort();
  EXPECT_EQ(Resetator::GetCallCount(), 1);
  EXPECT_EQ(peer.Commands(), std::vector<std::string>{"WDT:0258;"});
}

TEST_F(ResetatorTest, WithoutRescueRebootTheTooManyCallsLineSaysSoAndNothingReboots) {
  AddPeer(10);
  UseSettings(L"[RESETATOR]\r\nport=10\r\n");
  Resetator resetator(L"Resetator (board 5)");
  for (int count = Resetator::GetCallCount(); count < Resetator::kMaxCountedCalls; ++count) {
    ASSERT_TRUE(resetator.ReservePort(false, true));
    resetator.ReturnPort();
  }
  // The limit refuses the reservation whether or not a reboot is allowed; the setting decides the
  // reboot and the wording of the log line.
  EXPECT_FALSE(resetator.ReservePort(false, true));
  EXPECT_TRUE(Logged("Too many resetator calls -> system restart (reboot not allowed)"));
  EXPECT_EQ(reboots_, 0);
}

TEST_F(ResetatorTest, TickStampShowsOneMoreDotEveryHalfSecond) {
  TickStamp stamp;
  // Dots by the time since the stamp: 0 and 499 ms give none, 500 one, 1000 two, 1500 three, and
  // 2000 starts over with none. The steps are increments, so the 1 after 499 lands exactly on the
  // half second.
  const char* dots[] = {"", "", ".", "..", "...", "", "."};
  const std::uint64_t steps[] = {0, 499, 1, 500, 500, 500, 500};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    clock_.AdvanceMs(steps[i]);
    EXPECT_EQ(stamp.Dots(), CString(pm::Utf8ToWide(dots[i]).c_str())) << i;
  }
  stamp.Restamp();
  EXPECT_EQ(stamp.Dots(), CString());
}

}  // namespace
