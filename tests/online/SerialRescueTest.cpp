// A hung serial adapter is restarted instead of hanging its user; what cannot be rescued
// asks for a reboot, which only a "rescue reboot" setting lets through. The hangs are
// stalled platform calls on the test's clock; the device tree is a fake one.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/SerialPeer.h"
#include "common/SteppedClock.h"
#include "core/fs/UtilsError.h"
#include "online/SerialCom.h"
#include "online/SerialComClient.h"
#include "online/SerialComRegistry.h"
#include "online/SerialComSettings.h"
#include "online/SerialDeviceRestart.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"

namespace {

SerialComSettings Port(int number) {
  SerialComSettings settings;
  settings.port = number;
  return settings;
}

class SerialRescue : public pm::test::SerialFixture {
 protected:
  // A USB serial device "ttyPM0" of a driver in the fake tree; its COM number is given by
  // the registry map (MapCom).
  void MakeDevice() {
    const std::string sys = dir_.File("sys");
    for (const char* folder : {"", "/class", "/class/tty", "/class/tty/ttyPM0", "/devices", "/devices/usb1",
                               "/devices/usb1/ttyPM0", "/bus", "/bus/usb-serial", "/bus/usb-serial/drivers",
                               "/bus/usb-serial/drivers/pm_serial"})
      ::mkdir((sys + folder).c_str(), 0755);
    ASSERT_EQ(::symlink("../../../devices/usb1/ttyPM0", (sys + "/class/tty/ttyPM0/device").c_str()), 0);
    ASSERT_EQ(::symlink("../../../bus/usb-serial/drivers/pm_serial", (sys + "/devices/usb1/ttyPM0/driver").c_str()), 0);
    pm::test::WriteFileBytes(Driver("unbind"), "");
    pm::test::WriteFileBytes(Driver("bind"), "");
  }
  std::string Driver(const std::string& file) const { return dir_.File("sys/bus/usb-serial/drivers/pm_serial/" + file); }
  // COM <number> of the registry names the device path.
  void MapCom(int number, const std::string& device) {
    pm::test::WriteFileBytes(dir_.File("registry.ini"), "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM" +
                                                            std::to_string(number) + "=sz:" + device + "\n");
    pm::SetRegistryFile(dir_.WFile(L"registry.ini"));
  }
  // Moves the clock on in small steps (with a little real time for the watchers) until
  // the call has ended; false when it never does.
  template <class T>
  bool StepUntilReady(std::future<T>& call, std::uint64_t stepMs = 250) {
    for (int i = 0; i < 4000; ++i) {
      if (call.wait_for(std::chrono::milliseconds(3)) == std::future_status::ready) return true;
      clock_.AdvanceMs(stepMs);
    }
    return false;
  }
  // Waits (real-time guard) until the hooked call has been entered that many times.
  static bool WaitForCall(const char* call, unsigned count) {
    for (int i = 0; i < 5000; ++i) {
      if (pm::CountedCalls(call) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // The log from here on (the cases of a table share one log).
  void MarkLog() { mark_ = log_.Lines().size(); }
  std::string LogSinceMark() const {
    const std::vector<std::string> lines = log_.Lines();
    std::string all;
    for (std::size_t i = mark_; i < lines.size(); ++i) all += lines[i] + "\n";
    return all;
  }
  // The restart runs on the watcher's thread and may end after the hung call it rescued.
  bool LoggedWithin5s(const std::string& text) const {
    for (int i = 0; i < 5000; ++i) {
      if (Logged(text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool LoggedNow(const std::string& text) const { return LogSinceMark().find(text) != std::string::npos; }
  int CountNow(const std::string& text) const {
    const std::string all = LogSinceMark();
    int count = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
  }

  std::size_t mark_ = 0;
  pm::FaultScope faults_;
  pm::test::SteppedClock clock_;
  pm::ClockScope scope_{clock_};
};

TEST_F(SerialRescue, HungOpenRestartsTheDeviceThroughItsDriver) {
  MakeDevice();
  MapCom(3, "/dev/ttyPM0");
  pm::StallCall("SerialPort::Open", 1, 12000);
  SerialComClient client;
  client.SetPort(L"TEST", Port(3));
  auto reserve = std::async(std::launch::async, [&] { return client.ReservePort(false, true, false); });
  ASSERT_TRUE(WaitForCall("SerialPort::Open", 1));
  ASSERT_TRUE(StepUntilReady(reserve));
  // The device file itself does not exist: the open fails once the hang is over.
  EXPECT_FALSE(reserve.get());
  EXPECT_TRUE(Logged("Freezing detector (xOpen TEST (COM3)): WAIT_TIMEOUT Error!!!"));
  EXPECT_TRUE(Logged("TEST (COM3): restarting port\n"));
  EXPECT_TRUE(LoggedWithin5s("TEST (COM3): port restarted"));
  EXPECT_TRUE(Logged("TEST (COM3): error while opening port"));
  EXPECT_EQ(pm::test::ReadFileBytes(Driver("unbind")), "ttyPM0");
  EXPECT_EQ(pm::test::ReadFileBytes(Driver("bind")), "ttyPM0");
  EXPECT_EQ(reboots_, 0);
}

TEST_F(SerialRescue, HungConfigureIsLoggedAndHungCloseRestarts) {
  struct Case {
    const char* call;
    unsigned nth;
    const char* watchLine;
    bool restarts;
  } cases[] = {
      {"SerialPort::Configure", 1, "Freezing detector (xGetCommState TEST (COM4)): WAIT_TIMEOUT Error!!!", false},
      {"SerialPort::Configure", 2, "Freezing detector (xSetCommState TEST (COM4)): WAIT_TIMEOUT Error!!!", false},
      {"SerialPort::Configure", 3, "Freezing detector (xGetCommTimeouts TEST (COM4)): WAIT_TIMEOUT Error!!!", false},
      {"SerialPort::Configure", 4, "Freezing detector (xSetCommTimeouts TEST (COM4)): WAIT_TIMEOUT Error!!!", false},
      {"SerialPort::Close", 1, "Freezing detector (Close TEST (COM4)): WAIT_TIMEOUT Error!!!", true},
  };
  AddPeer(4);
  for (const Case& c : cases) {
    MarkLog();
    pm::ResetFaults();
    pm::StallCall(c.call, c.nth, 6000);
    SerialComSettings settings = Port(4);
    auto exchange = std::async(std::launch::async, [&] {
      SerialCom* port = SerialComRegistry::Instance().Reserve(L"TEST (COM4)", settings, false, true, false);
      const bool opened = port != nullptr;
      SerialComRegistry::Instance().Return(port, true);
      return opened;
    });
    ASSERT_TRUE(StepUntilReady(exchange)) << c.watchLine;
    // A hang that ends is no failure: the port opened and closed.
    EXPECT_TRUE(exchange.get()) << c.watchLine;
    EXPECT_TRUE(LoggedNow(c.watchLine)) << c.watchLine;
    EXPECT_EQ(LoggedNow("TEST (COM4): restarting port"), c.restarts) << c.watchLine;
    EXPECT_EQ(CountNow("WAIT_TIMEOUT"), 1) << c.watchLine;
  }
}

TEST_F(SerialRescue, ASecondRestartDuringTheFirstOnlyLogsAndAHungRestartAsksForAReboot) {
  MakeDevice();
  MapCom(3, "/dev/ttyPM0");
  UseSettings(L"[SERIAL]\r\nrescue reboot=on\r\n");
  SerialCom port(3);
  port.SetName(L"TEST (COM3)");
  pm::StallCall("RestartSerialDevice", 1, 6000);
  auto first = std::async(std::launch::async, [&] { port.Restart(L"first"); });
  ASSERT_TRUE(WaitForCall("RestartSerialDevice", 1));
  port.Restart(CString());
  EXPECT_TRUE(Logged("TEST (COM3): restarting from another thread"));
  ASSERT_TRUE(StepUntilReady(first));
  EXPECT_TRUE(Logged("TEST (COM3): restarting port (first)"));
  EXPECT_TRUE(Logged("Freezing detector (Restart TEST (COM3)): WAIT_TIMEOUT Error!!!"));
  EXPECT_EQ(reboots_, 1);
  // Never opened: the restart leaves the state alone.
  EXPECT_EQ(port.GetState(), SerialCom::kNeverOpened);
  EXPECT_EQ(CountLogged("TEST (COM3): port restarted"), 1);
}

TEST_F(SerialRescue, TheInstalledDeviceRestartTakesThePlatformsPlaceAndItsFailureAsksForAReboot) {
  enum class Installed { kNone, kSucceeds, kThrows };
  struct Case {
    const char* what;
    Installed installed;
    int port;
    bool restarted;
    const char* failureLine;  // logged when the restart failed
  } cases[] = {
      {"installed", Installed::kSucceeds, 3, true, nullptr},
      {"installed and failing", Installed::kThrows, 3, false, "TEST (COM3): Error while reseting port\n"},
      {"the platform without the device", Installed::kNone, 9, false, "Restart of the device of COM9 failed"},
  };
  MakeDevice();
  MapCom(3, "/dev/ttyPM0");
  UseSettings(L"[SERIAL]\r\nrescue reboot=on\r\n");
  struct Restore {
    ~Restore() { SetSerialDeviceRestart(previous); }
    SerialDeviceRestart previous;
  } restore{SetSerialDeviceRestart(nullptr)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkLog();
    reboots_ = 0;
    std::vector<int> asked;
    SerialDeviceRestart installed;
    if (c.installed == Installed::kSucceeds) installed = [&asked](int port) { asked.push_back(port); };
    if (c.installed == Installed::kThrows) {
      installed = [&asked](int port) {
        asked.push_back(port);
        throw utils::UtilsError(L"Devcon::RestartCom Error: port = 3", CString());
      };
    }
    SetSerialDeviceRestart(installed);
    SerialCom port(c.port);
    CString name;
    name.Format(L"TEST (COM%d)", c.port);
    port.SetName(name);
    port.Restart(L"test");

    EXPECT_EQ(asked, c.installed == Installed::kNone ? std::vector<int>{} : std::vector<int>{c.port});
    // The installed restart stands in for the platform's: the fake driver is never touched.
    EXPECT_EQ(pm::test::ReadFileBytes(Driver("unbind")), "");
    EXPECT_EQ(LoggedNow(std::string(pm::WideToUtf8(name.GetString())) + ": port restarted"), c.restarted);
    if (c.failureLine) {
      EXPECT_TRUE(LoggedNow(c.failureLine)) << LogSinceMark();
    }
    EXPECT_EQ(reboots_, c.restarted ? 0 : 1);
  }
}

TEST_F(SerialRescue, APortThatStaysClosedAfterARestartAsksForARebootOnlyOnceItsGraceIsOver) {
  struct Case {
    std::uint64_t afterMs;
    bool rescueReboot;
    const char* line;
    int reboots;
  } cases[] = {
      {5001, true, "TEST (COM5): Couldn't open after restarting port (timeout elapsed = 1\n", 1},
      {5001, false, "TEST (COM5): Couldn't open after restarting port (timeout elapsed = 1 (reboot not allowed)", 0},
      {4000, true, "TEST (COM5): Couldn't open after restarting port (timeout elapsed = 0\n", 0},
  };
  MakeDevice();
  for (const Case& c : cases) {
    MarkLog();
    reboots_ = 0;
    SerialComRegistry::Create();
    UseSettings(c.rescueReboot ? L"[SERIAL]\r\nrescue reboot=on\r\n" : L"[SERIAL]\r\n");
    pm::test::SerialPeer peer;
    MapCom(5, peer.SlavePath());
    SerialCom* port = SerialComRegistry::Instance().Reserve(L"TEST (COM5)", Port(5), false, true, false);
    ASSERT_NE(port, nullptr);
    SerialCom& com = *port;
    SerialComRegistry::Instance().Return(port, true);
    // The adapter comes back under the fake tree's device, which has no device file.
    MapCom(5, "/dev/ttyPM0");
    com.Restart(CString());
    EXPECT_EQ(com.GetState(), SerialCom::kRestarted);
    clock_.AdvanceMs(c.afterMs);
    EXPECT_EQ(SerialComRegistry::Instance().Reserve(L"TEST (COM5)", Port(5), false, true, false), nullptr);
    EXPECT_TRUE(LoggedNow(c.line)) << c.line;
    EXPECT_EQ(reboots_, c.reboots) << c.line;
  }
}

TEST_F(SerialRescue, AHolderKeepingThePortSixSecondsMakesTheWaiterRestartItAndFail) {
  AddPeer(6);
  SerialComClient holder;
  holder.SetPort(L"HOLDER", Port(6));
  ASSERT_TRUE(holder.ReservePort(false, true, false));
  SerialComClient waiter;
  waiter.SetPort(L"WAITER", Port(6));
  auto waiting = std::async(std::launch::async, [&] { return waiter.ReservePort(false, true, false); });
  int polls = 0;
  while (waiting.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && polls < 100) {
    if (!clock_.WaitForSleepers(1, 200)) continue;
    clock_.AdvanceMs(SerialComRegistry::kPollMs);
    ++polls;
  }
  EXPECT_FALSE(waiting.get());
  EXPECT_EQ(polls, 60);
  EXPECT_TRUE(Logged("HOLDER (COM6): restarting port (access error WAITER (COM6))"));
  // The holder keeps its reservation and its open port.
  EXPECT_TRUE(holder.HoldsOpenPort());
  EXPECT_EQ(waiter.GetStatus(), 2);
}

}  // namespace
