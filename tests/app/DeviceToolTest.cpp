// The program's device tool behind the serial ports: a hung port's restart goes through it
// (on a table of devices), and what it cannot restart ends in the port's rescue line.

#include "app/DeviceTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainLogCapture.h"
#include "online/SerialCom.h"
#include "online/SerialDeviceRestart.h"
#include "platform/serial/SetupApi.h"

namespace {

class DeviceTool : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetSerialDeviceRestart(nullptr); }
  void TearDown() override {
    SetSerialDeviceRestart(previous_);
    pm::SetDeviceTable(std::nullopt);
  }

  static bool Logged(const pm::test::MainLogCapture& log, const std::string& text) {
    for (const std::string& line : log.Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  SerialDeviceRestart previous_;
};

TEST_F(DeviceTool, APortRestartGoesThroughTheDeviceTool) {
  struct Case {
    const char* what;
    pm::DeviceRestart restart;
    bool restarted;
  } cases[] = {
      {"restarted", pm::DeviceRestart::kRestarted, true},
      {"needs a reboot", pm::DeviceRestart::kBindFailed, false},
  };
  InstallDeviceTool();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pm::test::MainLogCapture log;
    pm::SetDeviceTable(std::vector<pm::DeviceEntry>{
        {GUID_DEVCLASS_PORTS, L"COM1", L"Communications Port (COM1)", L"Ports", pm::DeviceRestart::kRestarted},
        {GUID_DEVCLASS_PORTS, L"COM3", L"USB Serial Port (COM3)", L"Ports", c.restart}});
    SerialCom port(3);
    port.SetName(L"RELAY (COM3)");
    port.Restart(CString());
    // Only the device of COM3 was asked, through the tool's search of the ports.
    EXPECT_EQ(pm::DeviceTableRestarts(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Logged(log, "RELAY (COM3): port restarted"), c.restarted);
    EXPECT_EQ(Logged(log, "Devcon::RestartCom Error: port = 3"), !c.restarted);
    EXPECT_EQ(Logged(log, "Device needs restart"), !c.restarted);
    EXPECT_EQ(Logged(log, "RELAY (COM3): Error while reseting port (reboot not allowed)"), !c.restarted);
  }
}

}  // namespace
