#pragma once
// Finds a device of the computer's device tree and restarts it, the way a device console
// does: the serial ports' devices for a COM port number. Every failure throws a
// utils::UtilsError whose text names the failed step (and is logged by its constructor).

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/serial/SetupApi.h"

class Devcon {
 public:
  // The present devices of the class; throws "Devcon: Error while getting device info list.".
  explicit Devcon(const GUID* deviceClass);
  ~Devcon();
  Devcon(const Devcon&) = delete;
  Devcon& operator=(const Devcon&) = delete;

  // The device whose "PortName" is "COM<port>" (the whole number compared); devices with
  // another kind of name only log a warning. Throws when none is found.
  SP_DEVINFO_DATA* GetDeviceByComPort(SP_DEVINFO_DATA* out, int port);
  // The first device whose property text holds the substring (case-sensitive); a device
  // without the property ends the search with an error.
  SP_DEVINFO_DATA* GetDeviceBySubstring(SP_DEVINFO_DATA* out, const wchar_t* substring, DWORD property);
  std::vector<BYTE> GetDeviceRegistryProperty(SP_DEVINFO_DATA* device, DWORD property, DWORD* dataType);
  // Asks for the property change (a restart); throws "... Device needs restart" when only
  // a restart of the computer would complete it.
  void RestartDevice(SP_DEVINFO_DATA* device);

  // The port's device by its COM number, else by "COM<port>)" in its friendly name, and
  // restarts it; any error is thrown again wrapped in "Devcon::RestartCom Error: port = %d".
  static void RestartCom(int port);
  // Whether the infrared camera ("i3system" in a USB device's description) is attached.
  static bool CheckIrConnected();

 private:
  HDEVINFO set_ = INVALID_HANDLE_VALUE;
};
