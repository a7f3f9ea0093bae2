/*
 * Checks how serial clients share ports: a client gets its settings, reserves the port through a
 * common registry, exchanges commands with a played device and returns the port. The outcome of an
 * exchange decides whether the port stays open and reserved or is closed. Tests move the time by
 * hand, so calls that have to wait for it run in a second thread. The last test checks how a
 * device of the kernel tree gets its COM name.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "common/SerialPeer.h"
#include "common/SteppedClock.h"
#include "core/io/RegKey.h"
#include "online/SerialCom.h"
#include "online/SerialComClient.h"
#include "online/SerialComRegistry.h"
#include "online/SerialComSettings.h"
#include "platform/base/Clock.h"
#include "platform/serial/ComPorts.h"

namespace {

using pm::test::SerialFixture;

SerialComSettings Port(int number) {
  SerialComSettings settings;
  settings.port = number;
  return settings;
}

class SerialLink : public SerialFixture {
 protected:
  // Moves the clock on by read time-outs until the exchange has ended.
  template <class T>
  T Finish(std::future<T>& exchange) {
    // The exchange waits on the manual clock in another thread. Each round gives it 2 ms of real
    // time to finish, then lets one whole read time-out pass, so a read that got nothing ends.
    for (int i = 0; i < 5000; ++i) {
      if (exchange.wait_for(std::chrono::milliseconds(2)) == std::future_status::ready) return exchange.get();
      clock_.AdvanceMs(SerialCom::kReadTimeoutMs);
    }
    ADD_FAILURE() << "the exchange never ended";
    return exchange.get();
  }

  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
};

// Without flags only ACK; is accepted; ACKX; and ERR:1; each need their own. Error codes are read
// as hexadecimal, so 1f is 31, and -1 stands for an answer without a readable code. A refusal
// closes the port, except ERR:4;, which leaves it open and reserved.
TEST_F(SerialLink, AnswersAreJudgedByTheAcknowledgeRules) {
  pm::test::SerialPeer& peer = AddPeer(3);
  struct Case {
    const char* answer;
    bool acceptAckPrefix;
    bool acceptErr1;
    bool acknowledged;
    int status;
    int errorCode;
    bool stillHeld;  // the port stays reserved and open
  } cases[] = {
      {"ACK;", false, false, true, 1, 0, true},
      {"ACKX;", false, false, false, 3, -1, false},
      {"ACKX;", true, false, true, 1, 0, true},
      {"ERR:4;", false, false, false, 3, 4, true},
      {"ERR:1;", false, true, true, 1, 0, true},
      {"ERR:1;", false, false, false, 3, 1, false},
      {"ERR:1f;", false, false, false, 3, 0x1f, false},
      {"ERR:zz;", false, false, false, 3, -1, false},
      {"OK;", false, false, false, 3, -1, false},
  };
  for (const Case& c : cases) {
    peer.SetScript([&](const std::string&) { return std::string(c.answer); });
    SerialComClient client;
    client.SetPort(L"TEST", Port(3));
    ASSERT_TRUE(client.ReservePort(false, true, false)) << c.answer;
    EXPECT_EQ(client.SendCommandExpectAck(c.acceptAckPrefix, "INIT;", 5, true, false, c.acceptErr1), c.acknowledged)
        << c.answer;
    EXPECT_EQ(client.GetStatus(), c.status) << c.answer;
    if (c.status == 3) {
      EXPECT_EQ(client.GetErrorCode(), c.errorCode) << c.answer;
    }
    EXPECT_EQ(client.HoldsOpenPort(), c.stillHeld) << c.answer;
    EXPECT_STREQ(client.GetAnswer(), c.answer);
    client.ReturnPort(false);
  }
  EXPECT_TRUE(Logged("TEST (COM3): UNEXPECTED ANSWER INIT; -> ERR:zz;"));
}

// Reading stops at the ";" or after 15 characters. 14 letters and ";" just fit, while 16 letters
// are cut after O and count as a bad answer. In the third case the characters read include a zero
// byte, where the C string of GetAnswer ends, so 4 bytes are left.
TEST_F(SerialLink, AnswerEndsAtTheFirstSemicolonWithinFifteenCharacters) {
  pm::test::SerialPeer& peer = AddPeer(4);
  struct Case {
    std::string answer;
    bool complete;
    std::string kept;
  } cases[] = {
      {"ABCDEFGHIJKLMN;", true, "ABCDEFGHIJKLMN;"},  // 15 characters with the ";"
      {"ABCDEFGHIJKLMNOP;", false, "ABCDEFGHIJKLMNO"},  // 15 characters, no ";"
      {std::string("\x01\xff\x13\x11\0garbage!!!!!", 16) + ";", false, std::string("\x01\xff\x13\x11", 4)},
      {"ACK;rest;", true, "ACK;"},
  };
  for (const Case& c : cases) {
    peer.SetScript([&](const std::string&) { return c.answer; });
    SerialComClient client;
    client.SetPort(L"TEST", Port(4));
    ASSERT_TRUE(client.ReservePort(false, true, false));
    EXPECT_EQ(client.SendCommand("TEMP;", 5, false), c.complete) << c.answer;
    EXPECT_EQ(std::string(client.GetAnswer()), c.kept);
    EXPECT_EQ(client.GetStatus(), c.complete ? 1 : 3);
    // Bad answers close the port: what the device sent after them is dropped with it.
    EXPECT_EQ(client.HoldsOpenPort(), c.complete);
    client.ReturnPort(false);
  }
  // The rest after the first ";" waits for the next read of an open port.
  SerialComClient client;
  // Relies on ACK;rest; being the last case: it leaves the port open with rest; unread, and this
  // client takes over the same open port.
  client.SetPort(L"TEST", Port(4));
  peer.SetScript([](const std::string&) { return std::string("ACK;"); });
  ASSERT_TRUE(client.ReservePort(false, true, false));
  EXPECT_TRUE(client.SendCommand("X;", 2, false));
  // X; gets the leftover of the earlier exchange, not its own ACK;, because an open port is not
  // emptied before a command is sent.
  EXPECT_STREQ(client.GetAnswer(), "rest;");
  EXPECT_TRUE(Logged("TEST (COM4): UNEXPECTED ANSWER TEMP; -> ABCDEFGHIJKLMNO"));
}

TEST_F(SerialLink, SilentDeviceIsAReadTimeOutAndTheClosedPortReopensOnTheNextReservation) {
  pm::test::SerialPeer& peer = AddPeer(5);
  peer.SetScript([](const std::string&) { return std::string(); });
  SerialComClient client;
  client.SetPort(L"TEMPERATURE BOARD", Port(5));
  ASSERT_TRUE(client.ReservePort(true, true, false));
  auto exchange = std::async(std::launch::async, [&] { return client.SendCommand("TEMP;", 5, true); });
  EXPECT_FALSE(Finish(exchange));
  EXPECT_EQ(client.GetStatus(), 2);
  // The time-out also gave up the reservation: client does not call ReturnPort, yet the next
  // client gets the port.
  EXPECT_FALSE(client.HoldsOpenPort());
  EXPECT_TRUE(Logged("TEMPERATURE BOARD (COM5): Error while reading / cmd = TEMP; / reading timeout"));
  EXPECT_TRUE(Logged("TEMPERATURE BOARD (COM5): closed"));

  // Reopened under the next holder's name; an open port is handed over without reopening.
  peer.SetScript([](const std::string&) { return std::string("ACK;"); });
  SerialComClient other;
  other.SetPort(L"MULTIPLEXER", Port(5));
  ASSERT_TRUE(other.ReservePort(true, true, false));
  EXPECT_TRUE(Logged("MULTIPLEXER (COM5): opening..."));
  other.ReturnPort(true);
  ASSERT_TRUE(client.ReservePort(true, true, false));
  // Two openings in all: the first one and the one after the time-out. The handover from
  // MULTIPLEXER to TEMPERATURE BOARD used the open port.
  EXPECT_EQ(CountLogged("opening..."), 2);
  EXPECT_TRUE(client.SendCommandAck("TEMP;", 5, true, true, false));
  EXPECT_TRUE(Logged("TEMPERATURE BOARD (COM5): sending TEMP;"));
  EXPECT_TRUE(Logged("TEMPERATURE BOARD (COM5): received ACK;"));
}

TEST_F(SerialLink, PortsWithoutDeviceOrNumberAreNotReserved) {
  SerialComClient none;
  none.SetPort(L"TEST", Port(-1));
  EXPECT_FALSE(none.ReservePort(true, true, false));
  EXPECT_EQ(none.GetStatus(), 2);

  SerialComClient missing;
  missing.SetPort(L"TEST", Port(250));  // neither in the registry nor /dev/ttyS249
  EXPECT_FALSE(missing.ReservePort(false, true, false));
  EXPECT_EQ(missing.GetStatus(), 2);
  EXPECT_TRUE(Logged("TEST (COM250): error while opening port"));
  // Its entry is free again: the next try opens again (and fails the same way).
  EXPECT_FALSE(missing.ReservePort(false, true, false));
  // A failed opening that kept the entry reserved would make the second try wait for a holder
  // instead of opening again; the second log line shows that it did open.
  EXPECT_EQ(CountLogged("error while opening port"), 2);

  SerialCom* nothing = nullptr;
  EXPECT_TRUE(SerialComRegistry::Instance().Return(nothing, true));
  EXPECT_EQ(SerialComClient::StatusText(3, 4), CString(L"unexpected answer 4"));
  EXPECT_EQ(Port(7).ToString(), CString(L"port=7, baud=115200"));
}

// Reservations against a holder, step by step of the poll.
class SerialReservation : public SerialFixture {
 protected:
  // Tells how many threads sleep on it, so a test can step the time only once the waiter really
  // sleeps.
  pm::test::SteppedClock clock_;
  pm::ClockScope scope_{clock_};
};

TEST_F(SerialReservation, WaiterGetsThePortAtTheFirstPollAfterItsReturn) {
  AddPeer(6);
  SerialComClient first;
  first.SetPort(L"FIRST", Port(6));
  ASSERT_TRUE(first.ReservePort(false, true, false));
  SerialComClient second;
  second.SetPort(L"SECOND", Port(6));
  auto waiting = std::async(std::launch::async, [&] { return second.ReservePort(false, true, false); });
  for (int step = 0; step < 10; ++step) {
    // The step must come after the waiter has gone to sleep; an earlier one would pass before the
    // sleep began, and the polls would no longer match the steps.
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    clock_.AdvanceMs(SerialComRegistry::kPollMs);
  }
  ASSERT_TRUE(clock_.WaitForSleepers(1));
  first.ReturnPort(false);
  clock_.AdvanceMs(SerialComRegistry::kPollMs);
  EXPECT_TRUE(waiting.get());
  EXPECT_TRUE(second.HoldsOpenPort());
}

// Steps the clock by polls until the reservation has ended; the number of steps it took
// (-1 when it neither ends nor sleeps).
int PollsUntilDone(pm::test::SteppedClock& clock, std::future<bool>& waiting, const std::function<void(int)>& atPoll) {
  // Each round waits until the reservation has ended or its thread sleeps, then calls atPoll and
  // moves the clock one poll on. So atPoll runs while the waiter sleeps and gets the number of
  // steps made so far. 500 rounds leave room for the 91 of the longest wait here.
  for (int polls = 0; polls < 500; ++polls) {
    for (int spins = 0;; ++spins) {
      if (waiting.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return polls;
      if (clock.Sleepers() >= 1) break;
      if (spins > 10000) return -1;
    }
    atPoll(polls);
    clock.AdvanceMs(SerialComRegistry::kPollMs);
  }
  return -1;
}

TEST_F(SerialReservation, OneHolderIsWaitedForSixSecondsAndEachNewHolderStartsTheWaitAgain) {
  AddPeer(7);
  SerialComClient first;
  first.SetPort(L"FIRST", Port(7));
  ASSERT_TRUE(first.ReservePort(false, true, false));
  SerialComClient waiter;
  waiter.SetPort(L"WAITER", Port(7));
  auto one = std::async(std::launch::async, [&] { return waiter.ReservePort(false, true, false); });
  EXPECT_EQ(PollsUntilDone(clock_, one, [](int) {}), 60);
  EXPECT_FALSE(one.get());
  EXPECT_EQ(waiter.GetStatus(), 2);

  // After 30 polls the holder changes: the wait starts again from there.
  SerialComClient third;
  third.SetPort(L"THIRD", Port(7));
  auto two = std::async(std::launch::async, [&] { return waiter.ReservePort(false, true, false); });
  const int polls = PollsUntilDone(clock_, two, [&](int poll) {
    if (poll == 30) {
      // Return and new reservation both happen while the waiter sleeps, so it never finds the port
      // free, only a different holder.
      first.ReturnPort(false);
      ASSERT_TRUE(third.ReservePort(false, true, false));
    }
  });
  // 30 polls with the first holder, one to see the new one, then the whole wait again.
  EXPECT_EQ(polls, 31 + 60);
  EXPECT_FALSE(two.get());
}

TEST_F(SerialLink, DeviceKeyOfTheKernelTreeGivesItsPortName) {
  mkdir(dir_.File("class").c_str(), 0755);
  mkdir(dir_.File("class/tty").c_str(), 0755);
  mkdir(dir_.File("class/tty/ttyS6").c_str(), 0755);
  mkdir(dir_.File("class/tty/ttyS6/device").c_str(), 0755);
  pm::SetSysfsRoot(dir_.path());
  const std::vector<pm::SerialDevice> devices = pm::ListSerialDevices();
  // Put back before the first ASSERT, which would leave the test on failure and keep the temporary
  // root for later ones.
  pm::SetSysfsRoot("/sys");
  ASSERT_EQ(devices.size(), 1u);
  RegKey key(L"Devcon", pm::OpenSerialDeviceKey(devices[0]));
  // ttyS6 is COM7, as COM numbers start at 1. The value is UTF-16 little-endian text with its
  // final zero: five characters, ten bytes.
  EXPECT_EQ(key.QueryValue(L"PortName"), (std::vector<BYTE>{'C', 0, 'O', 0, 'M', 0, '7', 0, 0, 0}));
}

}  // namespace
