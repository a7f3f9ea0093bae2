// The device tool on a table of devices: the COM-number search, the friendly-name search
// behind it, the restart and its failures, each with the texts of its step.

#include "shell/Devcon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "platform/base/TextCodec.h"

namespace pm::test {
namespace {

// One row of the ports class for the simulated device table; unless told otherwise, its restart
// succeeds.
pm::DeviceEntry Port(const wchar_t* portName, const wchar_t* friendlyName,
                     pm::DeviceRestart restart = pm::DeviceRestart::kRestarted) {
  return pm::DeviceEntry{GUID_DEVCLASS_PORTS, portName, friendlyName, L"Ports", restart};
}

class DevconTest : public ::testing::Test {
 protected:
  // The table outlives a single test, so it is removed here to keep its devices from the next one.
  void TearDown() override { pm::SetDeviceTable(std::nullopt); }

  // RestartCom's error chain joined with " | "; empty when it succeeded.
  static std::wstring RestartError(int port) {
    // The chain starts with RestartCom's own text, followed by that of the step that failed. Tests
    // compare only its beginning.
    try {
      Devcon::RestartCom(port);
      return std::wstring();
    } catch (const utils::UtilsError& e) {
      return e.Join(L" | ").GetString();
    }
  }

  bool Logged(const std::string& text) const {
    for (const std::string& line : log_.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  MainLogCapture log_;
};

TEST_F(DevconTest, TheWholeNumberAfterComDecidesAndOtherNamesAreSkipped) {
  pm::SetDeviceTable(std::vector<pm::DeviceEntry>{Port(L"LPT1", L"Printer port (LPT1)"),
                                                   Port(L"com10", L"USB Serial Port (COM10)"),
                                                   Port(L"COM1x", L"Communications Port (COM1x)")});
  // Port 1: "com10" is not it and "COM1x" reads as 1; the search stops there.
  EXPECT_EQ(RestartError(1), L"");
  // One restart counter per device, in table order. The counters keep adding up until a new table
  // is set, so the second check below still contains this restart.
  EXPECT_EQ(pm::DeviceTableRestarts(), (std::vector<int>{0, 0, 1}));
  EXPECT_TRUE(Logged("Devcon::GetDeviceByComPort Warning: reg value doesn't contain COM"));
  // The port name is matched without regard to case: "com10" answers to port 10.
  EXPECT_EQ(RestartError(10), L"");
  EXPECT_EQ(pm::DeviceTableRestarts(), (std::vector<int>{0, 1, 1}));
}

TEST_F(DevconTest, TheFriendlyNameSearchNeedsTheClosingBracket) {
  // None of these port names contains COM, so the search by number finds nothing and the friendly
  // names decide. Port 3 looks for "COM3)", which passes over the first device and takes the
  // second.
  pm::SetDeviceTable(std::vector<pm::DeviceEntry>{Port(L"ttyUSB0", L"Silicon Labs Bridge COM3"),
                                                   Port(L"ttyUSB1", L"USB Serial Port (COM3)"),
                                                   Port(L"ttyUSB2", L"USB Serial Port (COM4)")});
  EXPECT_EQ(RestartError(3), L"");
  EXPECT_EQ(pm::DeviceTableRestarts(), (std::vector<int>{0, 1, 0}));

  const std::wstring error = RestartError(7);
  // The closing bracket belongs to the substring searched for, "COM7)", hence the two brackets at
  // the end.
  EXPECT_EQ(error.find(L"Devcon::RestartCom Error: port = 7 | Devcon::GetDeviceBySubstring: device not found (substring = COM7))"), 0u)
      << error;
}

TEST_F(DevconTest, EachFailedStepIsNamed) {
  // The last two devices have an empty friendly name and still reach the restart step, because a
  // match by port name does not need one. In the first case the search falls back to the friendly
  // name, and its absence is an error of its own.
  struct Case {
    const char* what;
    std::vector<pm::DeviceEntry> table;
    int port;
    std::wstring chain;  // the beginning of the error chain
  } cases[] = {
      {"device without friendly name", {Port(L"ttyS0", L"")}, 2,
       L"Devcon::RestartCom Error: port = 2 | Devcon::GetDeviceRegistryProperty Error: error while getting property 12"},
      {"no ports at all", {}, 2,
       L"Devcon::RestartCom Error: port = 2 | Devcon::GetDeviceBySubstring: device not found (substring = COM2))"},
      {"bound again only by a restart of the computer", {Port(L"COM2", L"", pm::DeviceRestart::kBindFailed)}, 2,
       L"Devcon::RestartCom Error: port = 2 | Devcon::RestartDevice Error: Device needs restart"},
      {"unbind refused", {Port(L"COM2", L"", pm::DeviceRestart::kUnbindFailed)}, 2,
       L"Devcon::RestartCom Error: port = 2 | Devcon::RestartDevice Error: SetupDiCallClassInstaller"},
  };
  for (const Case& c : cases) {
    pm::SetDeviceTable(c.table);
    const std::wstring error = RestartError(c.port);
    // Position 0 means that the chain begins with the expected text; system details may follow it.
    EXPECT_EQ(error.find(c.chain), 0u) << c.what << ": " << pm::WideToUtf8(error);
  }
  // RestartCom writes its failure to the log as well as throwing it.
  EXPECT_TRUE(Logged("Devcon::RestartCom Error: port = 2"));
}

TEST_F(DevconTest, InfraredCameraByItsUsbDescription) {
  // Port and friendly names are empty, so only the description can tell the camera from the hub.
  pm::SetDeviceTable(std::vector<pm::DeviceEntry>{{GUID_DEVCLASS_USB, L"", L"", L"Hub"}});
  EXPECT_FALSE(Devcon::CheckIrConnected());
  pm::SetDeviceTable(std::vector<pm::DeviceEntry>{{GUID_DEVCLASS_USB, L"", L"", L"Hub"},
                                                   {GUID_DEVCLASS_USB, L"", L"", L"i3system TE-Q1"}});
  EXPECT_TRUE(Devcon::CheckIrConnected());
  // One capture holds the lines of both checks, the first without the camera and the second with
  // it. Neither text contains the other, so each line proves its own check.
  EXPECT_TRUE(Logged("IR not connected"));
  EXPECT_TRUE(Logged("IR connected"));
}

}  // namespace
}  // namespace pm::test
