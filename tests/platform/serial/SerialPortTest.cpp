#include "platform/serial/SerialPort.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "common/TempDir.h"
#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/base/Registry.h"
#include "platform/serial/PseudoTerminal.h"

namespace {

using pm::PseudoTerminal;
using pm::SerialPort;

std::string ReadText(SerialPort& port, DWORD count) {
  std::string text(count, '\0');
  DWORD got = 0;
  if (!port.Read(text.data(), count, got)) return "<failed>";
  text.resize(got);
  return text;
}

TEST(SerialPort, ExchangesRawBytesWithThePeer) {
  PseudoTerminal peer;
  ASSERT_TRUE(peer.IsOpen());
  SerialPort port;
  ASSERT_TRUE(port.Open(peer.SlavePath()));
  ASSERT_TRUE(port.Configure(115200));
  port.SetTimeouts(3000, 1000);
  // Bytes a cooked line would change: carriage return, line feed, XOFF, DEL, a zero.
  const std::string command("MPX:12,ed;\r\n\x13\x7f\0", 15);
  DWORD written = 0;
  ASSERT_TRUE(port.Write(command.data(), static_cast<DWORD>(command.size()), written));
  EXPECT_EQ(written, command.size());
  std::string received;
  ASSERT_TRUE(peer.ReceiveUntil('\0', received));
  EXPECT_EQ(received, command);
  ASSERT_TRUE(peer.Send(std::string("ACK;\r\n\x11", 7)));
  EXPECT_EQ(ReadText(port, 7), std::string("ACK;\r\n\x11", 7));
}

// Moves the clock on by steps of the time-out until the read has ended (the reading thread
// may start its read after a step); "<hung>" when it never ends.
std::string AdvanceUntilDone(pm::ManualClock& clock, std::future<std::string>& read, std::uint64_t stepMs) {
  for (int i = 0; i < 2000; ++i) {
    clock.AdvanceMs(stepMs);
    if (read.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) return read.get();
  }
  return "<hung>";
}

// Opens the port on the peer at 9600 baud with a read time-out of 3000 ms.
void OpenSlowly(SerialPort& port, PseudoTerminal& peer) {
  ASSERT_TRUE(port.Open(peer.SlavePath()));
  ASSERT_TRUE(port.Configure(9600));
  port.SetTimeouts(3000, 1000);
}

TEST(SerialPort, ReadTimeOutRunsOnTheClockAndKeepsWhatCame) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  PseudoTerminal peer;
  SerialPort port;
  ASSERT_NO_FATAL_FAILURE(OpenSlowly(port, peer));

  // Nothing comes: the read ends once the clock has passed its time-out.
  auto nothing = std::async(std::launch::async, [&] { return ReadText(port, 1); });
  EXPECT_EQ(AdvanceUntilDone(clock, nothing, 3000), "");

  // Part of an answer: the read ends with what came.
  ASSERT_TRUE(peer.Send("AC"));
  auto part = std::async(std::launch::async, [&] { return ReadText(port, 4); });
  EXPECT_EQ(AdvanceUntilDone(clock, part, 3000), "AC");

  // Time short of the time-out ends nothing: a byte after 2999 ms still arrives.
  auto late = std::async(std::launch::async, [&] { return ReadText(port, 1); });
  clock.AdvanceMs(2999);
  ASSERT_TRUE(peer.Send(";"));
  EXPECT_EQ(late.get(), ";");
}

// A cancel from another thread ends the waiting read at once, with what had come, while the
// clock stands still; it wakes one read only (asked before a read, it ends that read), and
// a wake-up nobody took is dropped by the next open.
TEST(SerialPort, ACancelEndsTheWaitingReadAtOnceWhateverTheClock) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  PseudoTerminal peer;
  SerialPort port;
  ASSERT_NO_FATAL_FAILURE(OpenSlowly(port, peer));
  // Real time as a guard only: a read the cancel did not end is let go by the clock.
  const auto endsWithoutTheClock = [&](std::future<std::string>& read) {
    if (read.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return read.get();
    AdvanceUntilDone(clock, read, 3000);
    return std::string("<waited for the clock>");
  };

  ASSERT_TRUE(peer.Send("AB"));
  auto waiting = std::async(std::launch::async, [&] { return ReadText(port, 4); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  port.CancelRead();
  EXPECT_EQ(endsWithoutTheClock(waiting), "AB");

  // The wake-up was taken: the next read waits for its bytes as usual.
  auto next = std::async(std::launch::async, [&] { return ReadText(port, 1); });
  EXPECT_EQ(next.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  ASSERT_TRUE(peer.Send("C"));
  EXPECT_EQ(endsWithoutTheClock(next), "C");

  // Asked before the read begins, the cancel ends it.
  port.CancelRead();
  auto early = std::async(std::launch::async, [&] { return ReadText(port, 1); });
  EXPECT_EQ(endsWithoutTheClock(early), "");

  // Not taken before the port is opened again: the new user's read is not ended by it.
  port.CancelRead();
  ASSERT_NO_FATAL_FAILURE(OpenSlowly(port, peer));
  auto reopened = std::async(std::launch::async, [&] { return ReadText(port, 1); });
  EXPECT_EQ(reopened.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  ASSERT_TRUE(peer.Send("D"));
  EXPECT_EQ(endsWithoutTheClock(reopened), "D");
}

TEST(SerialPort, PortIsNotShared) {
  PseudoTerminal peer;
  SerialPort first;
  SerialPort second;
  ASSERT_TRUE(first.Open(peer.SlavePath()));
  EXPECT_FALSE(second.Open(peer.SlavePath()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(first.Close());
  EXPECT_TRUE(first.Close());  // closed already: nothing to do
  EXPECT_TRUE(second.Open(peer.SlavePath()));
}

TEST(SerialPort, FailuresCarryTheirCodes) {
  pm::test::TempDir dir;
  pm::test::WriteFileBytes(dir.File("plain"), "x");
  PseudoTerminal peer;
  struct Case {
    std::string name;
    DWORD baud;
    bool opens;
    DWORD code;
  } cases[] = {
      {dir.File("missing"), 115200, false, ERROR_FILE_NOT_FOUND},
      {"COM250", 115200, false, ERROR_FILE_NOT_FOUND},  // no registry entry, no /dev/ttyS249
      {peer.SlavePath(), 12345, true, ERROR_INVALID_PARAMETER},
      {dir.File("plain"), 115200, true, 0},  // opens, but a file is no line
  };
  for (const Case& c : cases) {
    SerialPort port;
    SetLastError(0);
    ASSERT_EQ(port.Open(c.name), c.opens) << c.name;
    if (!c.opens) {
      EXPECT_EQ(GetLastError(), c.code) << c.name;
      continue;
    }
    EXPECT_FALSE(port.Configure(c.baud)) << c.name;
    if (c.code != 0) {
      EXPECT_EQ(GetLastError(), c.code) << c.name;
    }
  }
  SerialPort closed;
  DWORD n = 0;
  char byte = 0;
  EXPECT_FALSE(closed.Read(&byte, 1, n));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(SerialPort, ReadFailsWhenTheDeviceGoes) {
  auto peer = std::make_unique<PseudoTerminal>();
  SerialPort port;
  ASSERT_TRUE(port.Open(peer->SlavePath()));
  ASSERT_TRUE(port.Configure(115200));
  port.SetTimeouts(3000, 1000);
  peer.reset();
  char byte = 0;
  DWORD got = 0;
  EXPECT_FALSE(port.Read(&byte, 1, got));
  EXPECT_NE(GetLastError(), 0u);
}

TEST(SerialPort, ComNamesOpenTheDeviceTheRegistryNames) {
  pm::test::TempDir dir;
  PseudoTerminal peer;
  pm::test::WriteFileBytes(dir.File("registry.ini"),
                           "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM7=sz:" + peer.SlavePath() + "\n");
  pm::SetRegistryFile(dir.WFile(L"registry.ini"));
  for (const char* name : {"COM7", "com7", "\\\\.\\COM7", "\\\\.\\com7"}) {
    SerialPort port;
    ASSERT_TRUE(port.Open(name)) << name;
    EXPECT_EQ(port.DevicePath(), peer.SlavePath()) << name;
  }
  pm::SetRegistryFile(L"");
}

}  // namespace
