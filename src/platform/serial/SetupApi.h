#pragma once
// The device-manager calls of Windows (SetupAPI) that restart a serial port, over the
// kernel's device tree (the sysfs root of ComPorts.h). Two device classes are known: the
// ports class (the serial devices of ListSerialDevices, with their COM numbers) and the
// USB class (the USB devices of <sysfs>/bus/usb/devices that name a product). Properties:
// SPDRP_FRIENDLYNAME "<product or driver> (COM<n>)" of a port with a COM number,
// SPDRP_DEVICEDESC the product (USB) or the driver's name (ports); both REG_SZ in UTF-16
// with the terminating zero. A device's hardware key holds "PortName" (OpenSerialDeviceKey).
// The property change restarts the device: its driver's "unbind", then "bind". When the
// unbind succeeded and the bind did not, the device is left without driver: the installer
// call still succeeds and the device's install parameters carry DI_NEEDRESTART, as a
// device that only a restart of the computer brings back.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/base/Registry.h"
#include "platform/base/WinTypes.h"
#include "platform/serial/ComPorts.h"

using HDEVINFO = HANDLE;

struct SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  std::uintptr_t Reserved;
};

struct SP_CLASSINSTALL_HEADER {
  DWORD cbSize;
  DWORD InstallFunction;
};

struct SP_PROPCHANGE_PARAMS {
  SP_CLASSINSTALL_HEADER ClassInstallHeader;
  DWORD StateChange;
  DWORD Scope;
  DWORD HwProfile;
};

struct SP_DEVINSTALL_PARAMS_W {
  DWORD cbSize;
  DWORD Flags;
  DWORD FlagsEx;
  void* hwndParent;
  void* InstallMsgHandler;
  void* InstallMsgHandlerContext;
  void* FileQueue;
  std::uintptr_t ClassInstallReserved;
  DWORD Reserved;
  wchar_t DriverPath[260];
};

inline constexpr GUID GUID_DEVCLASS_PORTS = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
inline constexpr GUID GUID_DEVCLASS_USB = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

inline constexpr DWORD DIGCF_PRESENT = 0x00000002;
inline constexpr DWORD SPDRP_DEVICEDESC = 0x00000000;
inline constexpr DWORD SPDRP_FRIENDLYNAME = 0x0000000C;
inline constexpr DWORD DIF_PROPERTYCHANGE = 0x00000012;
inline constexpr DWORD DICS_PROPCHANGE = 0x00000003;
inline constexpr DWORD DICS_FLAG_GLOBAL = 0x00000001;
inline constexpr DWORD DICS_FLAG_CONFIGSPECIFIC = 0x00000002;
inline constexpr DWORD DIREG_DEV = 0x00000001;
inline constexpr DWORD DI_NEEDRESTART = 0x00000080;
inline constexpr DWORD DI_NEEDREBOOT = 0x00000100;

// The present devices of the class (flags must hold DIGCF_PRESENT; enumerator and window
// are ignored). INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER for another class.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, const wchar_t* enumerator, void* parent, DWORD flags);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
// FALSE with ERROR_NO_MORE_ITEMS past the last device; cbSize must be sizeof(SP_DEVINFO_DATA).
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device);
// The device's hardware key (DIREG_DEV, DICS_FLAG_GLOBAL); INVALID_HANDLE_VALUE on failure.
HKEY SetupDiOpenDevRegKey(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD scope, DWORD hwProfile, DWORD keyType,
                          REGSAM access);
// The size asked with a null buffer: FALSE with ERROR_INSUFFICIENT_BUFFER and *requiredSize;
// a device without the property: FALSE with ERROR_INVALID_DATA and *requiredSize 0.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, DWORD* dataType,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize);
// Only the property change (DIF_PROPERTYCHANGE with DICS_PROPCHANGE) is known.
BOOL SetupDiSetClassInstallParamsW(HDEVINFO set, SP_DEVINFO_DATA* device, SP_CLASSINSTALL_HEADER* params,
                                   DWORD size);
BOOL SetupDiCallClassInstaller(DWORD installFunction, HDEVINFO set, SP_DEVINFO_DATA* device);
BOOL SetupDiGetDeviceInstallParamsW(HDEVINFO set, SP_DEVINFO_DATA* device, SP_DEVINSTALL_PARAMS_W* params);

namespace pm {

// A device as the device manager would list it, for tests that need devices the kernel's
// tree cannot show (a port whose friendly name and port name disagree, a failing restart).
struct DeviceEntry {
  GUID classGuid{};
  std::wstring portName;      // "PortName" of its hardware key; empty: the key has none
  std::wstring friendlyName;  // empty: no such property
  std::wstring description;   // empty: no such property
  DeviceRestart restart = DeviceRestart::kRestarted;  // what the property change does
};
// Installs a table in place of the kernel's tree (nothing: the tree again). The restarts
// asked of its entries are counted per entry.
void SetDeviceTable(std::optional<std::vector<DeviceEntry>> table);
std::vector<int> DeviceTableRestarts();

}  // namespace pm
