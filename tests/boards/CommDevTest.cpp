/*
 * Tests the transfer helpers of CommThread and the two devices it can run on. ScriptedDevice
 * replays planned results, so the link's loops and its rule of keeping the first error can be
 * checked call by call. The serial device talks to a pseudo terminal whose other end the test
 * holds, and the FTDI device to a simulated board. Both devices share one rule: a failed call
 * leaves a status that blocks later calls until the device is closed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include "SoftwareBoardFixture.h"
#include "boards/CommDevFtdi.h"
#include "boards/CommDevSerial.h"
#include "boards/CommThread.h"
#include "common/TempDir.h"
#include "platform/base/Clock.h"
#include "platform/base/Registry.h"
#include "platform/serial/PseudoTerminal.h"

namespace {

// A link thread without a body of its own.
class TestLink : public CommThread {
 public:
  using CommThread::CommThread;

 protected:
  // Empty because the tests call the transfer methods directly on their own thread.
  void Run() override {}
};

// A device that plays back what each call gives: bytes moved, or a failure with a status.
class ScriptedDevice : public CommDev {
 public:
  // The result of one Read or Write; the bytes are cut to the count the caller asked for.
  struct Step {
    DWORD bytes;
    std::int32_t status;  // 0: success
  };
  std::deque<Step> steps;
  int calls = 0;

  std::int32_t GetStatus() const override { return status_; }
  std::string GetStatusText() const override { return "status " + std::to_string(status_); }
  bool Open(const std::string& name) override {
    name_ = name;
    return true;
  }
  bool Close() override {
    status_ = 0;
    return true;
  }
  bool Read(void*, DWORD count, DWORD& done) override { return Take(count, done); }
  bool Write(const void*, DWORD count, DWORD& done) override { return Take(count, done); }

 private:
  // Reads and writes share one queue, taken from the front. With the queue empty a call succeeds
  // with 0 bytes, which the link treats as a time-out. The caller's buffer is never touched, so
  // the tests check counts and errors, not data.
  bool Take(DWORD count, DWORD& done) {
    ++calls;
    const Step step = steps.empty() ? Step{0, 0} : steps.front();
    if (!steps.empty()) steps.pop_front();
    done = std::min(step.bytes, count);
    status_ = step.status;
    return status_ == 0;
  }
  std::int32_t status_ = 0;
};

TEST(CommThread, KeepsTheFirstErrorOnly) {
  struct Case {
    const char* what;
    std::vector<ScriptedDevice::Step> steps;
    std::function<bool(TestLink&)> call;
    const wchar_t* error;
  } cases[] = {
      {"failed read", {{0, 31}}, [](TestLink& l) { DWORD n; BYTE b[4]; return l.Read(b, 4, n); }, L"Error read\nstatus 31"},
      {"failed write", {{0, 5}}, [](TestLink& l) { DWORD n; BYTE b[4] = {}; return l.Write(b, 4, n); },
       L"Error write\nstatus 5"},
      {"short read", {{3, 0}}, [](TestLink& l) { BYTE b[4]; return l.ReadWithTimeout(b, 4); }, L"Error read timeout"},
      {"short write", {{1, 0}}, [](TestLink& l) { return l.WriteWithTimeout("abc"); }, L"Error write timeout"},
      {"empty receive", {{2, 0}, {0, 0}}, [](TestLink& l) { BYTE b[4]; return l.ReceiveUntil(b, 4); },
       L"Receive timeout"},
      {"empty send", {{0, 0}}, [](TestLink& l) { BYTE b[4] = {}; return l.SendWithTimeout(b, 4); }, L"Send timeout"},
  };
  // Each case gets a fresh device and link, since a recorded error stays with its link. The steps
  // separate a device failure, whose text carries the status, from a successful call that moved
  // too few bytes, which is reported as a time-out.
  for (const Case& c : cases) {
    ScriptedDevice device;
    device.steps.assign(c.steps.begin(), c.steps.end());
    TestLink link(&device);
    EXPECT_FALSE(c.call(link)) << c.what;
    EXPECT_EQ(link.GetLastErrorText(), CString(c.error)) << c.what;
    // A second error is dropped.
    device.steps = {{0, 7}};
    DWORD n = 0;
    BYTE b[4];
    EXPECT_FALSE(link.Read(b, 4, n));
    EXPECT_EQ(link.GetLastErrorText(), CString(c.error)) << c.what;
  }
}

TEST(CommThread, RepeatedTransfersGoOnUntilDoneAndStopAfterAnError) {
  ScriptedDevice device;
  // 1 + 2 + 1 bytes make up the 4 wanted, hence exactly three calls.
  device.steps = {{1, 0}, {2, 0}, {1, 0}};
  TestLink link(&device);
  BYTE buffer[4];
  EXPECT_TRUE(link.ReceiveUntil(buffer, 4));
  EXPECT_EQ(device.calls, 3);
  EXPECT_TRUE(link.GetLastErrorText().IsEmpty());
  device.steps = {{2, 0}, {2, 0}};
  EXPECT_TRUE(link.SendWithTimeout(buffer, 4));

  // A read that brings nothing records the error and ends the loop.
  device.calls = 0;
  // The second step would deliver all 4 bytes, so a single call shows that the loop gave up at the
  // empty read instead of trying again.
  device.steps = {{0, 0}, {4, 0}};
  EXPECT_FALSE(link.ReceiveUntil(buffer, 4));
  EXPECT_EQ(device.calls, 1);
  // With the error recorded, nothing more is read.
  EXPECT_FALSE(link.ReceiveUntil(buffer, 4));
  EXPECT_EQ(device.calls, 1);

  ScriptedDevice drained;
  // Drain reads until a call brings nothing: 1024, 100, then 0, so the step with 5 bytes stays in
  // the queue. Here the empty read is the normal end and records no error.
  drained.steps = {{1024, 0}, {100, 0}, {0, 0}, {5, 0}};
  TestLink draining(&drained);
  draining.Drain();
  EXPECT_EQ(drained.calls, 3);
  EXPECT_TRUE(draining.GetLastErrorText().IsEmpty());
}

class CommDevSerialTest : public ::testing::Test {
 protected:
  // One test points the registry to a file in its own folder; the setting is changed back here so
  // that it does not carry over into the next test.
  void TearDown() override { pm::SetRegistryFile(L""); }

  pm::PseudoTerminal peer_;
  pm::test::TempDir dir_;
};

TEST_F(CommDevSerialTest, ReadsAndWritesThePort) {
  CommDevSerial device;
  ASSERT_TRUE(device.Open(peer_.SlavePath()));
  EXPECT_TRUE(device.IsOk());
  DWORD done = 0;
  ASSERT_TRUE(device.Write("CAL?", 4, done));
  EXPECT_EQ(done, 4u);
  std::string got;
  ASSERT_TRUE(peer_.ReceiveUntil('?', got));
  EXPECT_EQ(got, "CAL?");
  ASSERT_TRUE(peer_.Send("OK"));
  char answer[2] = {};
  ASSERT_TRUE(device.Read(answer, 2, done));
  EXPECT_EQ(std::string(answer, done), "OK");
  EXPECT_TRUE(device.Close());
  EXPECT_FALSE(device.IsOpen());
}

TEST_F(CommDevSerialTest, ANothingReadIsASuccessForTheDeviceAndATimeOutForTheLink) {
  // Time-outs run on this clock, which moves only when the test advances it.
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  CommDevSerial device;
  ASSERT_TRUE(device.Open(peer_.SlavePath()));
  TestLink link(&device);
  BYTE buffer[4];
  // The read blocks until its time-out, so it runs on a second thread while this one moves the
  // clock. It uses link and buffer by reference, and read.get() below waits for it before they go
  // out of scope.
  auto read = std::async(std::launch::async, [&] { return link.ReadWithTimeout(buffer, 4); });
  // The test cannot know when the read takes its start time, so one advance could come too early.
  // It advances by a whole time-out again and again until the read returns, for at most 5000
  // rounds of 2 ms, about 10 s.
  for (int i = 0; i < 5000 && read.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready; ++i)
    clock.AdvanceMs(CommDevSerial::kTimeoutMs);
  EXPECT_FALSE(read.get());
  EXPECT_TRUE(device.IsOk());
  EXPECT_EQ(link.GetLastErrorText(), CString(L"Error read timeout"));
}

TEST_F(CommDevSerialTest, OpenPortGoesThroughTheComMap) {
  pm::test::WriteFileBytes(dir_.File("registry.ini"),
                           "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM3=sz:" + peer_.SlavePath() + "\n");
  pm::SetRegistryFile(dir_.WFile(L"registry.ini"));
  CommDevSerial device;
  ASSERT_TRUE(device.OpenPort(3));
  // The name stays that of the COM port, although the path opened is the one the registry maps
  // COM3 to.
  EXPECT_EQ(device.GetName(), "\\\\.\\com3");
  EXPECT_TRUE(device.IsOpen());
}

TEST_F(CommDevSerialTest, FailedOpenKeepsItsStatusAndBlocksTransfers) {
  CommDevSerial never;
  EXPECT_TRUE(never.Close());  // never opened: nothing to do

  CommDevSerial device;
  EXPECT_FALSE(device.OpenPort(250));  // a COM number without a device
  EXPECT_EQ(device.GetStatus(), 2);
  EXPECT_FALSE(device.GetStatusText().empty());
  // Starts at 7 so that the 0 below proves that the blocked Read sets the count itself.
  DWORD done = 7;
  char byte = 0;
  EXPECT_FALSE(device.Read(&byte, 1, done));
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(device.GetStatus(), 2);
  TestLink link(&device);
  EXPECT_FALSE(link.Read(&byte, 1, done));
  // The text after the 11 characters of "Error read\n" comes from the device's status, so only its
  // presence is checked.
  EXPECT_EQ(link.GetLastErrorText().Left(11), CString(L"Error read\n"));
  EXPECT_GT(link.GetLastErrorText().GetLength(), 11);
}

class CommDevFtdiTest : public pm::test::SoftwareBoardFixture {};

TEST_F(CommDevFtdiTest, TalksToTheBoardByItsDescription) {
  Soft().AddBoard(0);
  CommDevFtdi device;
  ASSERT_TRUE(device.Open("KT9"));
  EXPECT_EQ(device.GetName(), "KT9");
  EXPECT_TRUE(device.SetTimeouts(200, 200));
  EXPECT_TRUE(device.SetBaudRate(115200));
  EXPECT_TRUE(device.SetDataCharacteristics(8, 0, 0));
  EXPECT_TRUE(device.SetLatencyTimer(2));
  EXPECT_TRUE(device.SetUsbParameters(4096, 4096));
  // The output switched on: code, 0xFF, count 5, two payload bytes, the XOR of the five, zeros.
  std::vector<BYTE> command(62, 0);
  command[0] = 0x09;
  command[1] = 0xFF;
  command[2] = 5;
  command[4] = 0x81;
  // The first payload byte, command[3], is 0 and drops out: 0x09 ^ 0xFF = 0xF6, ^ 5 = 0xF3, ^ 0x81
  // = 0x72.
  command[5] = static_cast<BYTE>(0x09 ^ 0xFF ^ 5 ^ 0x81);
  DWORD done = 0;
  ASSERT_TRUE(device.Write(command.data(), 62, done));
  EXPECT_EQ(done, 62u);
  std::vector<BYTE> answer(62, 0);
  ASSERT_TRUE(device.Read(answer.data(), 62, done));
  EXPECT_EQ(done, 62u);
  const auto received = Soft().Received(0);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].valid);
  EXPECT_TRUE(device.Close());
  EXPECT_FALSE(Soft().IsOpen(0));
}

TEST_F(CommDevFtdiTest, FailedCallBlocksTheDeviceUntilItIsClosed) {
  Soft().AddBoard(0);
  CommDevFtdi absent;
  EXPECT_FALSE(absent.Open("KT9_5"));
  EXPECT_EQ(absent.GetStatus(), static_cast<std::int32_t>(FT_DEVICE_NOT_FOUND));
  EXPECT_EQ(absent.GetStatusText(), FtdiStatusName(FT_DEVICE_NOT_FOUND));
  DWORD done = 0;
  BYTE byte = 0;
  EXPECT_FALSE(absent.Read(&byte, 1, done));
  EXPECT_FALSE(absent.SetBaudRate(9600));

  CommDevFtdi device;
  ASSERT_TRUE(device.Open("KT9"));
  Soft().SetFault(0, pm::SoftwareBoard::Fault::kRefusedWrite, 1);
  std::vector<BYTE> command(62, 0);
  EXPECT_FALSE(device.Write(command.data(), 62, done));
  EXPECT_NE(device.GetStatus(), 0);
  // The refused write left its status behind, so this call and the next write fail as well and the
  // board receives nothing. Close clears the status, and the reopened device works again.
  EXPECT_FALSE(device.SetTimeouts(100, 100));
  EXPECT_FALSE(device.Write(command.data(), 62, done));
  EXPECT_TRUE(Soft().Received(0).empty());
  EXPECT_TRUE(device.Close());
  EXPECT_TRUE(device.IsOk());
  ASSERT_TRUE(device.Open("KT9"));
  EXPECT_TRUE(device.SetTimeouts(100, 100));

  CommDevFtdi never;
  EXPECT_TRUE(never.Close());
}

TEST(CommDevFtdiWithoutDriver, FailsEveryCall) {
  // Uses no board fixture: with the driver unloaded, even Open must fail with a status instead of
  // calling into it.
  UnloadFtdiDriver();
  CommDevFtdi device;
  EXPECT_FALSE(device.Open("KT9"));
  EXPECT_EQ(device.GetStatus(), static_cast<std::int32_t>(FT_OTHER_ERROR));
}

}  // namespace
