#pragma once
// Which device a COM port number stands for, and the serial devices of the machine.
//
// COM n is the device named by the value "COM<n>" of the registry key
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM (a device path), else /dev/ttyS<n-1>.
// The serial devices are the entries of <sysfs>/class/tty that lead to a device; each
// carries the COM number the same map gives its path, and the key the device manager
// would give it, with its "PortName".

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Registry.h"

namespace pm {

inline constexpr wchar_t kSerialCommKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The device path of COM n; empty for n below 1.
std::string ComPortDevice(int number);
// n of "COM<n>" or "\\.\COM<n>" (any case, n above 0); 0 for any other name.
int ParseComName(std::string_view name);
// The COM number whose device is the path (the registry map first); 0 for none.
int ComPortNumberOf(const std::string& devicePath);

struct SerialDevice {
  std::string name;        // "ttyUSB0"
  std::string devicePath;  // "/dev/ttyUSB0"
  int comNumber = 0;       // 0 when no COM number names it
};

// The root of the kernel's device tree; "/sys" unless a test points it at a fake tree.
void SetSysfsRoot(const std::string& root);
std::string GetSysfsRoot();
// The serial devices in the order of their names.
std::vector<SerialDevice> ListSerialDevices();
// Restarts the device of COM n as a device manager would: the device's name (the last
// part of the path its "device" link leads to) is written into its driver's "unbind" and
// then "bind" under the sysfs root. False with the last error set: ERROR_FILE_NOT_FOUND
// when no serial device has that COM number or it has no driver, the system's code (5 for
// no permission) when a write fails. Fault hook: "RestartSerialDevice".
bool RestartSerialDevice(int com);
// The steps of a device restart: the driver's "unbind", then its "bind" (errno kept).
enum class DeviceRestart { kRestarted, kNoDriver, kUnbindFailed, kBindFailed };
DeviceRestart RestartDeviceOf(const SerialDevice& device);
// The device's driver name ("ftdi_sio", "serial8250"); empty without a driver.
std::string SerialDeviceDriver(const SerialDevice& device);
// The product text of the USB device above a USB serial line; empty for others.
std::string SerialDeviceProduct(const SerialDevice& device);
// The device's hardware key: a key in memory with "PortName" ("COM<n>") when the device
// has a COM number. Closed with RegCloseKey.
HKEY OpenSerialDeviceKey(const SerialDevice& device);

}  // namespace pm
