/*
 * Maps COM numbers to device paths and back, and lists, describes and restarts the serial devices
 * found in sysfs. Both directions of the mapping ask the registry first, through RegistryComMap,
 * and fall back to the ttyS rule; the registry is read anew each time, so a change there shows at
 * the next call. ListSerialDevices builds the SerialDevice records that the driver, product,
 * restart and key functions take. Those that look in sysfs start from ClassDir, whose root is
 * shared by all threads under a lock.
 */
#include "platform/serial/ComPorts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace pm {
namespace {

struct SysfsRoot {
  std::mutex lock;
  std::string path = "/sys";
};

SysfsRoot& Root() {
  static SysfsRoot root;
  return root;
}

// n of "com<n>" (the text already without "\\.\"), else 0.
int ComNumber(std::string_view name) {
  if (name.size() < 4 || std::tolower(static_cast<unsigned char>(name[0])) != 'c' ||
      std::tolower(static_cast<unsigned char>(name[1])) != 'o' ||
      std::tolower(static_cast<unsigned char>(name[2])) != 'm')
    return 0;
  int number = 0;
  for (std::size_t i = 3; i < name.size(); ++i) {
    // The limit is tested before the multiplication, so number is at most 100000 there and the
    // result at most 1000009, which an int holds. "com12" gives 1, then 12; "com1x" gives 0.
    if (!std::isdigit(static_cast<unsigned char>(name[i])) || number > 100000) return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

// The registry's COM map: number -> device path.
std::map<int, std::string> RegistryComMap() {
  std::map<int, std::string> map;
  std::map<std::wstring, RegValue> values;
  if (!ReadRegistryValues(HKEY_LOCAL_MACHINE, kSerialCommKey, values)) return map;
  for (const auto& [name, value] : values) {
    std::wstring text;
    const int number = ComNumber(WideToUtf8(name));
    // emplace keeps the entry that is already there: of "COM03" and "COM3", both number 3, the one
    // that sorts first wins.
    if (number > 0 && RegValueText(value, text) && !text.empty()) map.emplace(number, WideToUtf8(text));
  }
  return map;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string ClassDir() {
  std::lock_guard<std::mutex> g(Root().lock);
  return Root().path + "/class/tty";
}

// The path the link (or folder) leads to; empty when it leads nowhere.
std::string Resolved(const std::string& path) {
  // With a null buffer realpath allocates the result itself, and the caller has to release it with
  // free.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

// Writes the whole text into the attribute file; false with errno set.
bool WriteAttribute(const std::string& path, const std::string& text) {
  // Without O_CREAT a missing attribute is an error and not a new file, which matters when the
  // root is an ordinary folder.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::write(fd, text.data(), text.size());
  const int err = errno;
  ::close(fd);
  if (n == static_cast<ssize_t>(text.size())) return true;
  // The close may have changed errno, so the write's own code is put back. A short write sets none
  // and is reported as EIO; the rest is not sent in a second write, which the driver would take as
  // another request.
  errno = n < 0 ? err : EIO;
  return false;
}

}  // namespace

std::string ComPortDevice(int number) {
  if (number < 1) return std::string();
  const std::map<int, std::string> map = RegistryComMap();
  const auto it = map.find(number);
  if (it != map.end()) return it->second;
  return "/dev/ttyS" + std::to_string(number - 1);
}

int ParseComName(std::string_view name) {
  if (name.starts_with("\\\\.\\")) name.remove_prefix(4);
  return ComNumber(name);
}

int ComPortNumberOf(const std::string& devicePath) {
  // The map runs in ascending order, so a device listed under several numbers gets the lowest.
  for (const auto& [number, path] : RegistryComMap())
    if (path == devicePath) return number;
  const std::string_view prefix = "/dev/ttyS";
  // At least one digit and at most five may follow the prefix, which keeps index within 99999.
  // "/dev/ttyS2" gives index 2 and so COM3, unless the registry has a COM3 of its own; then the
  // result is 0.
  if (!devicePath.starts_with(prefix) || devicePath.size() == prefix.size() || devicePath.size() > prefix.size() + 5)
    return 0;
  int index = 0;
  for (std::size_t i = prefix.size(); i < devicePath.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(devicePath[i]))) return 0;
    index = index * 10 + (devicePath[i] - '0');
  }
  const int number = index + 1;
  // A number the registry gives another device does not name this one.
  return RegistryComMap().count(number) ? 0 : number;
}

void SetSysfsRoot(const std::string& root) {
  std::lock_guard<std::mutex> g(Root().lock);
  Root().path = root;
}

std::vector<SerialDevice> ListSerialDevices() {
  const std::string classDir = ClassDir();
  std::vector<SerialDevice> devices;
  DIR* dir = ::opendir(classDir.c_str());
  if (dir == nullptr) return devices;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // Virtual terminals have no "device"; serial lines do.
    if (name.empty() || name[0] == '.' || !Exists(classDir + "/" + name + "/device")) continue;
    devices.push_back({name, "/dev/" + name, 0});
  }
  ::closedir(dir);
  // readdir returns entries in no set order. The names compare as text, so "ttyS10" comes before
  // "ttyS2".
  std::sort(devices.begin(), devices.end(),
            [](const SerialDevice& a, const SerialDevice& b) { return a.name < b.name; });
  for (SerialDevice& device : devices) device.comNumber = ComPortNumberOf(device.devicePath);
  return devices;
}

std::string GetSysfsRoot() {
  std::lock_guard<std::mutex> g(Root().lock);
  return Root().path;
}

std::string SerialDeviceDriver(const SerialDevice& device) {
  const std::string driverDir = Resolved(ClassDir() + "/" + device.name + "/device/driver");
  return driverDir.empty() ? std::string() : driverDir.substr(driverDir.rfind('/') + 1);
}

std::string SerialDeviceProduct(const SerialDevice& device) {
  // ttyUSB0's device is the port of an interface of the USB device that names the product.
  std::string dir = Resolved(ClassDir() + "/" + device.name + "/device");
  // Looks in the device's folder and then in two parents. For a USB line these can be the port,
  // the interface and the USB device, and the first "product" file that opens ends the search,
  // even when its text is empty.
  for (int level = 0; level < 3 && !dir.empty(); ++level) {
    const int fd = ::open((dir + "/product").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char text[256];
      const ssize_t n = ::read(fd, text, sizeof text);
      ::close(fd);
      std::string product(text, n > 0 ? static_cast<std::size_t>(n) : 0);
      while (!product.empty() && (product.back() == '\n' || product.back() == ' ')) product.pop_back();
      return product;
    }
    dir = dir.substr(0, dir.rfind('/'));
  }
  return std::string();
}

DeviceRestart RestartDeviceOf(const SerialDevice& device) {
  const std::string deviceDir = Resolved(ClassDir() + "/" + device.name + "/device");
  // The driver's folder is found before the unbind, which takes the driver link away.
  const std::string driverDir = deviceDir.empty() ? std::string() : Resolved(deviceDir + "/driver");
  // A device without a "device" link ends here too, as its driver folder stays empty.
  if (driverDir.empty()) return DeviceRestart::kNoDriver;
  const std::string name = deviceDir.substr(deviceDir.rfind('/') + 1);
  if (!WriteAttribute(driverDir + "/unbind", name)) return DeviceRestart::kUnbindFailed;
  // A failure at this point leaves the device unbound, with no driver, whereas a failed unbind is
  // returned before any bind is tried.
  if (!WriteAttribute(driverDir + "/bind", name)) return DeviceRestart::kBindFailed;
  return DeviceRestart::kRestarted;
}

bool RestartSerialDevice(int com) {
  if (FaultInjected("RestartSerialDevice")) return false;
  for (const SerialDevice& device : ListSerialDevices()) {
    // Devices without a COM number carry 0, so a request for 0 would match the first of them if it
    // were not refused.
    if (com <= 0 || device.comNumber != com) continue;
    const DeviceRestart result = RestartDeviceOf(device);
    if (result == DeviceRestart::kRestarted) return true;
    // Leaves the loop for the ERROR_FILE_NOT_FOUND below, since no system call has failed whose
    // errno could be reported.
    if (result == DeviceRestart::kNoDriver) break;
    SetLastErrorFromErrno(errno);
    return false;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return false;
}

HKEY OpenSerialDeviceKey(const SerialDevice& device) {
  std::map<std::wstring, RegValue> values;
  // A device without a COM number still gets a key, just one with no values.
  if (device.comNumber > 0) values.emplace(L"PortName", MakeRegText(L"COM" + std::to_wstring(device.comNumber)));
  return OpenVolatileRegKey(std::move(values));
}

}  // namespace pm
