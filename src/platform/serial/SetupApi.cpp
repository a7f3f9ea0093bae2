/*
 * Answers the device-manager calls from a snapshot: SetupDiGetClassDevsW fills a set with the
 * devices of one class, and later calls reach a device by its index in that set. The devices come
 * from the installed table when there is one, otherwise from the kernel's tree, and a restart goes
 * back to the same source. A restart takes two calls in order: SetupDiSetClassInstallParamsW marks
 * the device, then SetupDiCallClassInstaller acts on the mark. The set's lock guards the marks and
 * flags of its devices, the table's lock the entries and their restart counts.
 */
#include "platform/serial/SetupApi.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/KernelObject.h"
#include "platform/base/TextCodec.h"
#include "platform/serial/ComPorts.h"

namespace {

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// One device, copied out of its source. A port of the tree has port set and a table entry has a
// tableIndex of 0 or more; a USB device of the tree has neither, so Restart answers kNoDriver for
// it.
struct Device {
  std::wstring portName;
  std::wstring friendlyName;
  std::wstring description;
  // Stays false for USB devices of the tree, whose key then cannot be opened.
  bool hasKey = false;
  std::optional<pm::SerialDevice> port;  // a line of the kernel's tree
  int tableIndex = -1;                   // an entry of the installed table
  DWORD installFlags = 0;
  // Not cleared by a restart, so one mark allows several installer calls on the same set.
  bool propChangeSet = false;
};

// The object behind an HDEVINFO. The vector keeps its size once the handle is given out, so
// indexes and pointers into it stay valid while the set lives.
class DeviceSet final : public pm::KernelObject {
 public:
  GUID classGuid{};
  // Guards installFlags and propChangeSet; the rest does not change after the set is opened and is
  // read without it.
  std::mutex lock;
  std::vector<Device> devices;
};

struct Table {
  std::mutex lock;
  // Nothing means that the kernel's tree is used; a table without entries means that there are no
  // devices.
  std::optional<std::vector<pm::DeviceEntry>> entries;
  // One count per entry, at the same index as in entries.
  std::vector<int> restarts;
};

Table& InstalledTable() {
  static Table table;
  return table;
}

// The first line of a small attribute file; empty when unreadable.
std::string ReadLine(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  char text[256];
  // One read of at most 256 bytes: a longer line is cut there, and a failed read gives an empty
  // line.
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  std::string line(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  const std::size_t end = line.find('\n');
  if (end != std::string::npos) line.resize(end);
  return line;
}

// The USB devices (not their interfaces, whose names hold ':') that name a product.
std::vector<Device> UsbDevices() {
  std::vector<std::string> names;
  const std::string folder = pm::GetSysfsRoot() + "/bus/usb/devices";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // Keeps "1-2" but not "1-2:1.0", nor "." and "..".
    if (!name.empty() && name[0] != '.' && name.find(':') == std::string::npos) names.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting gives the same devices the same indexes each time. The
  // order is that of text, so "1-10" comes before "1-2".
  std::sort(names.begin(), names.end());
  std::vector<Device> devices;
  for (const std::string& name : names) {
    Device device;
    device.description = pm::Utf8ToWide(ReadLine(folder + "/" + name + "/product"));
    if (!device.description.empty()) devices.push_back(device);
  }
  return devices;
}

// Every port has a "PortName": its COM name, else its device name. The friendly name is
// the product (or the driver) with the COM name in brackets, as the device manager shows it.
std::vector<Device> PortDevices() {
  std::vector<Device> devices;
  for (const pm::SerialDevice& port : pm::ListSerialDevices()) {
    Device device;
    device.port = port;
    device.hasKey = true;
    const std::string driver = pm::SerialDeviceDriver(port);
    const std::string product = pm::SerialDeviceProduct(port);
    device.description = pm::Utf8ToWide(driver);
    // With COM3, product "Adapter" and driver "abc" the friendly name is "Adapter (COM3)"; without
    // a product it is "abc (COM3)", and without both the port's own name stands in front. A port
    // without a number keeps an empty friendly name, which is reported as a missing property.
    if (port.comNumber > 0) {
      const std::string com = "COM" + std::to_string(port.comNumber);
      device.portName = pm::Utf8ToWide(com);
      device.friendlyName = pm::Utf8ToWide((product.empty() ? (driver.empty() ? port.name : driver) : product) + " (" +
                                           com + ")");
    } else {
      device.portName = pm::Utf8ToWide(port.name);
    }
    devices.push_back(device);
  }
  return devices;
}

// The installed table's devices of the class; nothing when no table is installed.
std::optional<std::vector<Device>> TableDevices(const GUID& classGuid) {
  Table& table = InstalledTable();
  std::lock_guard<std::mutex> guard(table.lock);
  if (!table.entries) return std::nullopt;
  std::vector<Device> devices;
  for (std::size_t i = 0; i < table.entries->size(); ++i) {
    const pm::DeviceEntry& entry = (*table.entries)[i];
    if (!SameGuid(entry.classGuid, classGuid)) continue;
    Device device;
    device.portName = entry.portName;
    device.hasKey = true;
    device.friendlyName = entry.friendlyName;
    device.description = entry.description;
    // The index counts all entries of the table, not just those of the class: a port listed after
    // one USB entry is device 0 of its set but has tableIndex 1, which Restart needs.
    device.tableIndex = static_cast<int>(i);
    devices.push_back(device);
  }
  return devices;
}

// Restarts a device at its source. A table entry only counts the request and gives its preset
// result.
pm::DeviceRestart Restart(const Device& device) {
  if (device.port) return pm::RestartDeviceOf(*device.port);
  Table& table = InstalledTable();
  std::lock_guard<std::mutex> guard(table.lock);
  // The table may have been removed or shortened since the set was opened, so the index is checked
  // against the present one.
  if (device.tableIndex < 0 || !table.entries || device.tableIndex >= static_cast<int>(table.entries->size())) {
    return pm::DeviceRestart::kNoDriver;
  }
  ++table.restarts[static_cast<std::size_t>(device.tableIndex)];
  const pm::DeviceRestart result = (*table.entries)[static_cast<std::size_t>(device.tableIndex)].restart;
  // The installer call turns errno into the last error for this result, and no system call has set
  // it here.
  if (result == pm::DeviceRestart::kUnbindFailed) errno = EACCES;
  return result;
}

// The set and the device a record names; null with the last error set otherwise.
struct Found {
  // Keeps the set alive while device points into it, even when another thread closes the handle
  // meanwhile.
  std::shared_ptr<DeviceSet> set;
  Device* device = nullptr;
};

Found Find(HDEVINFO handle, const SP_DEVINFO_DATA* record) {
  Found found{pm::FindHandleOf<DeviceSet>(handle), nullptr};
  if (!found.set) return found;
  // DevInst is the index in the set: with three devices 0 to 2 pass and 3 is refused.
  if (record == nullptr || record->cbSize != sizeof(SP_DEVINFO_DATA) || record->DevInst >= found.set->devices.size()) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return found;
  }
  found.device = &found.set->devices[record->DevInst];
  return found;
}

// An unknown property and one the device lacks both give empty text, which the caller reports as
// ERROR_INVALID_DATA.
std::wstring PropertyText(const Device& device, DWORD property) {
  if (property == SPDRP_DEVICEDESC) return device.description;
  if (property == SPDRP_FRIENDLYNAME) return device.friendlyName;
  return std::wstring();
}

}  // namespace

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t*, void*, DWORD flags) {
  if (classGuid == nullptr || (flags & DIGCF_PRESENT) == 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto set = std::make_shared<DeviceSet>();
  set->classGuid = *classGuid;
  const bool ports = SameGuid(*classGuid, GUID_DEVCLASS_PORTS);
  if (!ports && !SameGuid(*classGuid, GUID_DEVCLASS_USB)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // An installed table replaces the tree for both classes, even when it has no device of the class
  // asked for. An empty set still gets a handle, and its first enumeration ends with
  // ERROR_NO_MORE_ITEMS.
  if (std::optional<std::vector<Device>> table = TableDevices(*classGuid)) {
    set->devices = std::move(*table);
  } else {
    set->devices = ports ? PortDevices() : UsbDevices();
  }
  return pm::OpenHandle(set);
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  // CloseHandle is reached only when the handle is found to be a device set.
  if (!pm::FindHandleOf<DeviceSet>(set)) return FALSE;
  return ::CloseHandle(set);
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, SP_DEVINFO_DATA* device) {
  const std::shared_ptr<DeviceSet> set = pm::FindHandleOf<DeviceSet>(handle);
  if (!set) return FALSE;
  if (device == nullptr || device->cbSize != sizeof(SP_DEVINFO_DATA)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (index >= set->devices.size()) {
    ::SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  device->ClassGuid = set->classGuid;
  // Find reads this index back, so a record belongs to the set that filled it.
  device->DevInst = index;
  device->Reserved = 0;
  return TRUE;
}

HKEY SetupDiOpenDevRegKey(HDEVINFO handle, SP_DEVINFO_DATA* record, DWORD, DWORD, DWORD keyType, REGSAM) {
  const Found found = Find(handle, record);
  if (found.device == nullptr) return static_cast<HKEY>(INVALID_HANDLE_VALUE);
  if (keyType != DIREG_DEV || !found.device->hasKey) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return static_cast<HKEY>(INVALID_HANDLE_VALUE);
  }
  std::map<std::wstring, pm::RegValue> values;
  // A device with a key but no port name still gets an open key, just without this value.
  if (!found.device->portName.empty()) values.emplace(L"PortName", pm::MakeRegText(found.device->portName));
  return pm::OpenVolatileRegKey(std::move(values));
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO handle, SP_DEVINFO_DATA* record, DWORD property, DWORD* dataType,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize) {
  const Found found = Find(handle, record);
  if (found.device == nullptr) return FALSE;
  const std::wstring text = PropertyText(*found.device, property);
  if (text.empty()) {
    if (requiredSize != nullptr) *requiredSize = 0;
    ::SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // Stored as Windows keeps it: UTF-16 with its terminator.
  std::u16string units = pm::WideToUtf16(text);
  units.push_back(u'\0');
  // The size is in bytes: "COM3" is four units and the terminator, so 10.
  const DWORD size = static_cast<DWORD>(units.size() * sizeof(char16_t));
  // Size and type are stored before the buffer is checked, so that a caller can ask first and then
  // allocate.
  if (requiredSize != nullptr) *requiredSize = size;
  if (dataType != nullptr) *dataType = REG_SZ;
  if (buffer == nullptr || bufferSize < size) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, units.data(), size);
  return TRUE;
}

BOOL SetupDiSetClassInstallParamsW(HDEVINFO handle, SP_DEVINFO_DATA* record, SP_CLASSINSTALL_HEADER* params,
                                   DWORD size) {
  const Found found = Find(handle, record);
  if (found.device == nullptr) return FALSE;
  const auto* change = reinterpret_cast<const SP_PROPCHANGE_PARAMS*>(params);
  // The null and size checks stand before StateChange is read, as it lies beyond the header. The
  // params' cbSize counts the header alone, while size must cover the whole structure.
  if (params == nullptr || size < sizeof(SP_PROPCHANGE_PARAMS) || params->cbSize != sizeof(SP_CLASSINSTALL_HEADER) ||
      params->InstallFunction != DIF_PROPERTYCHANGE || change->StateChange != DICS_PROPCHANGE) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(found.set->lock);
  found.device->propChangeSet = true;
  return TRUE;
}

BOOL SetupDiCallClassInstaller(DWORD installFunction, HDEVINFO handle, SP_DEVINFO_DATA* record) {
  const Found found = Find(handle, record);
  if (found.device == nullptr) return FALSE;
  // Held during the restart, so that two restarts through one set do not overlap. Restart may take
  // the table's lock inside it; no code here takes the two in the opposite order.
  std::lock_guard<std::mutex> guard(found.set->lock);
  if (installFunction != DIF_PROPERTYCHANGE || !found.device->propChangeSet) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // TRUE covers both a full restart and a failed bind; the install parameters tell them apart.
  switch (Restart(*found.device)) {
    case pm::DeviceRestart::kRestarted:
      return TRUE;
    case pm::DeviceRestart::kNoDriver:
      ::SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    case pm::DeviceRestart::kUnbindFailed:
      pm::SetLastErrorFromErrno(errno);
      return FALSE;
    case pm::DeviceRestart::kBindFailed:
      // Unbound and not bound again: only a restart of the computer brings it back.
      found.device->installFlags |= DI_NEEDRESTART;
      return TRUE;
  }
  return FALSE;
}

BOOL SetupDiGetDeviceInstallParamsW(HDEVINFO handle, SP_DEVINFO_DATA* record, SP_DEVINSTALL_PARAMS_W* params) {
  const Found found = Find(handle, record);
  if (found.device == nullptr) return FALSE;
  if (params == nullptr || params->cbSize != sizeof(SP_DEVINSTALL_PARAMS_W)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(found.set->lock);
  // Clears what follows cbSize and leaves the caller's cbSize as it was.
  std::memset(reinterpret_cast<BYTE*>(params) + sizeof(DWORD), 0, sizeof(SP_DEVINSTALL_PARAMS_W) - sizeof(DWORD));
  params->Flags = found.device->installFlags;
  return TRUE;
}

namespace pm {

void SetDeviceTable(std::optional<std::vector<DeviceEntry>> table) {
  Table& installed = InstalledTable();
  std::lock_guard<std::mutex> guard(installed.lock);
  // Sized before the move below empties the table; all counts begin again at 0.
  installed.restarts.assign(table ? table->size() : 0, 0);
  installed.entries = std::move(table);
}

// Gives a copy in the order of the entries, empty when no table is installed.
std::vector<int> DeviceTableRestarts() {
  Table& installed = InstalledTable();
  std::lock_guard<std::mutex> guard(installed.lock);
  return installed.restarts;
}

}  // namespace pm
