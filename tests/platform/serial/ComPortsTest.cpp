/*
 * Checks how COM names and numbers are matched to Linux serial devices, and how a device is
 * restarted through its driver. The fixture writes a registry file and a fake sysfs tree into a
 * temporary folder, then points the library at both. The lookups, the device list and the restart
 * read that one tree, so a number expected in one test follows from the same entries as in the
 * others. These settings outlive a test, so whoever changes them has to put them back.
 */
#include "platform/serial/ComPorts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/TempDir.h"
#include "platform/base/Registry.h"

namespace {

using pm::test::TempDir;
using pm::test::WriteFileBytes;

TEST(ComPorts, NamesAndNumbers) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {
      {"COM1", 1}, {"com12", 12}, {"\\\\.\\COM3", 3}, {"\\\\.\\com3", 3}, {"COM", 0},     {"COM0", 0},
      {"COMX", 0}, {"COM3 ", 0},  {"LPT1", 0},        {"/dev/ttyS0", 0}, {"\\\\.\\", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(pm::ParseComName(c.name), c.number) << c.name;
}

class ComPortsMap : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM1 goes to ttyACM0 here, so ttyS0 loses the number it would have by default. "Other" is no
    // COM name, so ttyUSB5 stays without a number.
    WriteFileBytes(dir_.File("registry.ini"),
                   "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\n"
                   "COM7=sz:/dev/ttyUSB0\n"
                   "COM1=sz:/dev/ttyACM0\n"
                   "Other=sz:/dev/ttyUSB5\n");
    pm::SetRegistryFile(dir_.WFile(L"registry.ini"));
    // A fake device tree: serial lines have a "device", virtual terminals none.
    for (const std::string& folder : {std::string("class"), std::string("class/tty"), std::string("class/tty/tty0")})
      mkdir(dir_.File(folder).c_str(), 0755);
    for (const char* name : {"ttyS0", "ttyS3", "ttyUSB0", "ttyACM0", "ttyUSB5"}) {
      mkdir((dir_.File("class/tty/") + name).c_str(), 0755);
      mkdir((dir_.File("class/tty/") + name + "/device").c_str(), 0755);
    }
    pm::SetSysfsRoot(dir_.path());
  }
  void TearDown() override {
    pm::SetSysfsRoot("/sys");
    pm::SetRegistryFile(L"");
  }

  TempDir dir_;
};

TEST_F(ComPortsMap, RegistryFirstThenTheStandardPorts) {
  EXPECT_EQ(pm::ComPortDevice(7), "/dev/ttyUSB0");
  EXPECT_EQ(pm::ComPortDevice(1), "/dev/ttyACM0");
  // No registry entry for COM4, so the standard rule applies: port n is ttyS(n-1), here ttyS3.
  EXPECT_EQ(pm::ComPortDevice(4), "/dev/ttyS3");
  EXPECT_EQ(pm::ComPortDevice(0), "");
  EXPECT_EQ(pm::ComPortDevice(-1), "");
  EXPECT_EQ(pm::ComPortNumberOf("/dev/ttyUSB0"), 7);
  EXPECT_EQ(pm::ComPortNumberOf("/dev/ttyS3"), 4);
  EXPECT_EQ(pm::ComPortNumberOf("/dev/ttyS0"), 0);  // COM1 is another device
  EXPECT_EQ(pm::ComPortNumberOf("/dev/ttyUSB5"), 0);
  EXPECT_EQ(pm::ComPortNumberOf("/dev/ttySX"), 0);
}

TEST_F(ComPortsMap, DevicesOfTheTreeCarryTheirPortNames) {
  const std::vector<pm::SerialDevice> devices = pm::ListSerialDevices();
  struct Want {
    const char* name;
    int number;
    const wchar_t* portName;  // null: no value
  } wants[] = {
      {"ttyACM0", 1, L"COM1"}, {"ttyS0", 0, nullptr}, {"ttyS3", 4, L"COM4"},
      {"ttyUSB0", 7, L"COM7"}, {"ttyUSB5", 0, nullptr},
  };
  // Five of the six tty folders count, as tty0 has no "device". They are expected in name order,
  // not in the order SetUp made them.
  ASSERT_EQ(devices.size(), std::size(wants));
  for (std::size_t i = 0; i < devices.size(); ++i) {
    EXPECT_EQ(devices[i].name, wants[i].name);
    EXPECT_EQ(devices[i].devicePath, std::string("/dev/") + wants[i].name);
    EXPECT_EQ(devices[i].comNumber, wants[i].number) << wants[i].name;
    HKEY key = pm::OpenSerialDeviceKey(devices[i]);
    BYTE data[64] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    const LSTATUS code = RegQueryValueExW(key, L"PortName", nullptr, &type, data, &size);
    if (wants[i].portName == nullptr) {
      EXPECT_EQ(code, ERROR_FILE_NOT_FOUND) << wants[i].name;
    } else {
      ASSERT_EQ(code, ERROR_SUCCESS) << wants[i].name;
      // The query has set size to the bytes it stored, so the unused rest of the buffer stays out
      // of the value.
      pm::RegValue value{type, std::vector<BYTE>(data, data + size)};
      std::wstring text;
      EXPECT_TRUE(pm::RegValueText(value, text));
      EXPECT_EQ(text, wants[i].portName);
    }
    RegCloseKey(key);
  }
}

TEST_F(ComPortsMap, RestartRebindsTheDeviceThroughItsDriverOrFailsWithTheSystemsCode) {
  // COM9 has no device; COM7 (ttyUSB0) has no driver yet.
  EXPECT_FALSE(pm::RestartSerialDevice(9));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(pm::RestartSerialDevice(7));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The device as the kernel shows it: a link to the port's own device, which links its driver.
  rmdir(dir_.File("class/tty/ttyUSB0/device").c_str());
  // Parents come before their children, because mkdir makes one level at a time.
  for (const char* folder : {"devices", "devices/usb1", "devices/usb1/ttyUSB0", "drivers", "drivers/usbserial"})
    mkdir(dir_.File(folder).c_str(), 0755);
  // A relative link is resolved from the folder that holds it: three steps up from
  // class/tty/ttyUSB0 is the root of the tree. The driver link below also lies three levels deep.
  ASSERT_EQ(symlink("../../../devices/usb1/ttyUSB0", dir_.File("class/tty/ttyUSB0/device").c_str()), 0);
  ASSERT_EQ(symlink("../../../drivers/usbserial", dir_.File("devices/usb1/ttyUSB0/driver").c_str()), 0);
  EXPECT_FALSE(pm::RestartSerialDevice(7));  // a driver without its attributes
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // An attribute that cannot be written: the system's code.
  mkdir(dir_.File("drivers/usbserial/unbind").c_str(), 0755);
  // Cleared first, so that a code other than zero must come from this call.
  SetLastError(0);
  EXPECT_FALSE(pm::RestartSerialDevice(7));
  EXPECT_NE(GetLastError(), 0u);
  rmdir(dir_.File("drivers/usbserial/unbind").c_str());
  // The old text is longer than "ttyUSB0", so the exact comparison below also shows that nothing
  // of it remains.
  WriteFileBytes(dir_.File("drivers/usbserial/unbind"), "old contents");
  WriteFileBytes(dir_.File("drivers/usbserial/bind"), "");
  EXPECT_TRUE(pm::RestartSerialDevice(7));
  // The device's own name: the last part of where its "device" link leads.
  EXPECT_EQ(pm::test::ReadFileBytes(dir_.File("drivers/usbserial/unbind")), "ttyUSB0");
  EXPECT_EQ(pm::test::ReadFileBytes(dir_.File("drivers/usbserial/bind")), "ttyUSB0");
}

// Runs without the fixture, so it sets the root back itself. A missing tree gives an empty list.
TEST(ComPorts, NoTreeNoDevices) {
  pm::SetSysfsRoot("/nonexistent-sysfs");
  EXPECT_TRUE(pm::ListSerialDevices().empty());
  pm::SetSysfsRoot("/sys");
}

}  // namespace
