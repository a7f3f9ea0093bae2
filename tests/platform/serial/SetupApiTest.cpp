// The device-manager calls over a fake kernel device tree: a USB serial adapter (COM10 by
// the registry map) and a standard port without driver; the ports and USB classes, the
// properties as Windows stores them, and the restart by the driver's unbind and bind.

#include "platform/serial/SetupApi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "platform/base/TextCodec.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

// Lays out the tree as the kernel does: real folders under devices, and links to them under class
// and bus. The helpers wrap the call sequences that the tests repeat, and turn each outcome into
// one value that can be compared.
class SetupApiTree : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(dir_.File("registry.ini"),
                   "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM10=sz:/dev/ttyUSB0\n");
    pm::SetRegistryFile(dir_.WFile(L"registry.ini"));
    const std::string usb = dir_.File("devices/pci0/usb1");
    const std::string adapter = usb + "/1-1";
    // The port lies below the interface 1-1:1.0, which lies below the adapter. Neither the port
    // nor the interface has a product file, so the port's friendly name has to come from the
    // adapter further up, and not from the controller above that.
    const std::string port = adapter + "/1-1:1.0/ttyUSB0";
    fs::create_directories(port);
    fs::create_directories(dir_.File("devices/platform/serial8250/ttyS0"));
    // The files end with a line feed, which the names expected in the tests don't have.
    WriteFileBytes(usb + "/product", "xHCI Host Controller\n");
    WriteFileBytes(adapter + "/product", "FT232R USB UART\n");
    driver_ = dir_.File("bus/usb-serial/drivers/ftdi_sio");
    fs::create_directories(driver_);
    WriteFileBytes(driver_ + "/bind", "");
    WriteFileBytes(driver_ + "/unbind", "");
    // Only ttyUSB0 gets a driver link. ttyS0 stays without one, for the missing description and
    // the refused restart.
    fs::create_symlink(driver_, port + "/driver");
    fs::create_directories(dir_.File("class/tty/ttyUSB0"));
    fs::create_directories(dir_.File("class/tty/ttyS0"));
    fs::create_directories(dir_.File("class/tty/tty1"));  // a virtual terminal: no device
    fs::create_symlink(port, dir_.File("class/tty/ttyUSB0/device"));
    fs::create_symlink(dir_.File("devices/platform/serial8250/ttyS0"), dir_.File("class/tty/ttyS0/device"));
    fs::create_directories(dir_.File("bus/usb/devices"));
    fs::create_symlink(usb, dir_.File("bus/usb/devices/usb1"));
    fs::create_symlink(adapter, dir_.File("bus/usb/devices/1-1"));
    // The interface is linked beside the real devices so that the USB class has something to leave
    // out.
    fs::create_symlink(adapter + "/1-1:1.0", dir_.File("bus/usb/devices/1-1:1.0"));
    pm::SetSysfsRoot(dir_.path());
  }
  void TearDown() override {
    pm::SetSysfsRoot("/sys");
    pm::SetRegistryFile(L"");
  }

  // The property as text, or "-" with the size query's error when there is none.
  static std::wstring Property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    DWORD size = 0;
    DWORD type = 0;
    // A size query without a buffer is meant to fail and report the size needed. Success here
    // gives "?", which no test expects.
    if (SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, nullptr, 0, &size)) return L"?";
    // No size means no such property; the error code becomes part of the text, such as "-13" for
    // ERROR_INVALID_DATA.
    if (size == 0) return L"-" + std::to_wstring(GetLastError());
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> data(size);
    EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, data.data(), size, nullptr));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(data[size - 1], 0);  // UTF-16 with its terminator
    EXPECT_EQ(data[size - 2], 0);
    // The size counts the two bytes of the terminator: "ftdi_sio" takes 18 bytes, of which 16 are
    // decoded.
    return pm::Utf16LEBytesToWide(std::string_view(reinterpret_cast<const char*>(data.data()), size - 2));
  }

  static std::wstring PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    EXPECT_NE(key, static_cast<HKEY>(INVALID_HANDLE_VALUE));
    BYTE bytes[128] = {};
    DWORD size = sizeof bytes;
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(key, L"PortName", nullptr, &type, bytes, &size);
    RegCloseKey(key);
    // The size is unsigned, so with less than a terminator the subtraction below would wrap round
    // to a huge length.
    if (status != ERROR_SUCCESS || size < 2) return L"-";
    // Stored as Windows stores it: UTF-16 with its terminator.
    return pm::Utf16LEBytesToWide(std::string_view(reinterpret_cast<const char*>(bytes), size - 2));
  }

  // Restarts the device at that index; the install flags after it, or -1 when the call failed.
  static long long Restart(HDEVINFO set, DWORD index) {
    SP_DEVINFO_DATA device{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
    EXPECT_TRUE(SetupDiEnumDeviceInfo(set, index, &device));
    SP_PROPCHANGE_PARAMS change{{sizeof(SP_CLASSINSTALL_HEADER), DIF_PROPERTYCHANGE}, DICS_PROPCHANGE,
                                DICS_FLAG_CONFIGSPECIFIC, 0};
    // The change has to be stored for the device before the installer is called, since that call
    // itself only names the function to run.
    EXPECT_TRUE(SetupDiSetClassInstallParamsW(set, &device, &change.ClassInstallHeader, sizeof change));
    if (!SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, &device)) return -1;
    SP_DEVINSTALL_PARAMS_W install{};
    install.cbSize = sizeof install;
    // Read after the installer has run, because that is when DI_NEEDRESTART can have been set.
    EXPECT_TRUE(SetupDiGetDeviceInstallParamsW(set, &device, &install));
    return install.Flags;
  }

  pm::test::TempDir dir_;
  // The driver's folder, kept so that tests can read bind and unbind or replace them.
  std::string driver_;
};

TEST_F(SetupApiTree, PortsCarryTheirComNamesAndProductNames) {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA device{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
  std::vector<std::wstring> rows;
  DWORD index = 0;
  for (; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    rows.push_back(PortName(set, device) + L"|" + Property(set, device, SPDRP_FRIENDLYNAME) + L"|" +
                   Property(set, device, SPDRP_DEVICEDESC));
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  // ttyS0 has no registry entry, so it is COM1 by the standard rule; without a product it shows
  // its own name, and without a driver it has no description. The adapter's port takes COM10 from
  // the registry and its driver's name as description.
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"COM1|ttyS0 (COM1)|-13", L"COM10|FT232R USB UART (COM10)|ftdi_sio"}));
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &device));  // the set is gone
}

TEST_F(SetupApiTree, UsbClassListsDevicesByProductNotTheirInterfaces) {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_USB, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA device{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
  std::vector<std::wstring> products;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) products.push_back(Property(set, device, SPDRP_DEVICEDESC));
  // Two of the three links under bus/usb/devices are listed, with 1-1 ahead of usb1.
  EXPECT_EQ(products, (std::vector<std::wstring>{L"FT232R USB UART", L"xHCI Host Controller"}));
  SetupDiDestroyDeviceInfoList(set);

  const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // A class other than ports and USB gives an invalid handle, not an empty set.
  EXPECT_EQ(SetupDiGetClassDevsW(&other, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
}

TEST_F(SetupApiTree, RestartUnbindsAndBindsAndAHalfRestartNeedsTheComputerRestarted) {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  // Index 1 is ttyUSB0 and index 0 is ttyS0, in the order the ports test above shows.
  EXPECT_EQ(Restart(set, 1), 0);
  EXPECT_EQ(ReadFileBytes(driver_ + "/unbind"), "ttyUSB0");
  EXPECT_EQ(ReadFileBytes(driver_ + "/bind"), "ttyUSB0");

  // A bind that cannot be written leaves the device without driver.
  fs::remove(driver_ + "/bind");
  // A folder in the file's place can't be opened for writing, so the bind fails after the unbind
  // has worked. The call still succeeds and reports the half-done restart through the flag.
  fs::create_directory(driver_ + "/bind");
  EXPECT_EQ(Restart(set, 1), DI_NEEDRESTART);
  // An unbind that fails is the installer's own failure; so is a port without driver.
  fs::remove(driver_ + "/unbind");
  fs::create_directory(driver_ + "/unbind");
  // Both files are folders by now. The unbind comes first, so the result is a failed call and not
  // DI_NEEDRESTART.
  EXPECT_EQ(Restart(set, 1), -1);
  EXPECT_EQ(Restart(set, 0), -1);
  // Belongs to the call just above, for the port without driver.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  SetupDiDestroyDeviceInfoList(set);
}

}  // namespace
