/*
 * Keeps the one process-wide table of FTDI entry points and fills it at run time. LoadFtdiDriver
 * first drops what was loaded, then loads the library and resolves the entries one after the
 * other; a table that cannot be filled completely is cleared again. So once LoadFtdiDriver has
 * returned, a non-null module, which is what IsFtdiDriverLoaded tests, means that every entry is
 * resolved.
 */
#include "boards/FtdiDriver.h"

#include <iterator>

#include "core/log/Logger.h"

namespace {

FtdiDriver g_driver;

template <class Pointer>
bool Resolve(const char* name, Pointer& entry) {
  entry = reinterpret_cast<Pointer>(pm::GetFtdiProc(g_driver.module, name));
  if (entry) return true;
  CString text;
  text.Format(L"Error while loading %hs.", name);
  MainLog.LogLastError(text);
  return false;
}

bool ResolveAll() {
  FtdiDriver& d = g_driver;
// One token serves both as the exported name and as the table member, so the two cannot differ.
// The && chain stops at the first missing entry, so a failed load logs one entry.
#define PM_RESOLVE(name) Resolve(#name, d.name)
  return PM_RESOLVE(FT_CreateDeviceInfoList) && PM_RESOLVE(FT_GetDeviceInfoList) && PM_RESOLVE(FT_ListDevices) &&
         PM_RESOLVE(FT_OpenEx) && PM_RESOLVE(FT_GetDeviceInfo) && PM_RESOLVE(FT_SetTimeouts) &&
         PM_RESOLVE(FT_Close) && PM_RESOLVE(FT_Read) && PM_RESOLVE(FT_Write) && PM_RESOLVE(FT_ResetDevice) &&
         PM_RESOLVE(FT_Purge) && PM_RESOLVE(FT_ResetPort) && PM_RESOLVE(FT_CyclePort) &&
         PM_RESOLVE(FT_GetQueueStatus) && PM_RESOLVE(FT_SetEventNotification) && PM_RESOLVE(FT_GetStatus) &&
         PM_RESOLVE(FT_SetUSBParameters) && PM_RESOLVE(FT_SetLatencyTimer) && PM_RESOLVE(FT_SetBaudRate) &&
         PM_RESOLVE(FT_SetDataCharacteristics) && PM_RESOLVE(FT_EE_Read) && PM_RESOLVE(FT_EE_Program);
#undef PM_RESOLVE
}

constexpr const char* kStatusNames[] = {
    "FT_OK",
    "FT_INVALID_HANDLE",
    "FT_DEVICE_NOT_FOUND",
    "FT_DEVICE_NOT_OPENED",
    "FT_IO_ERROR",
    "FT_INSUFFICIENT_RESOURCES",
    "FT_INVALID_PARAMETER",
    "FT_INVALID_BAUD_RATE",
    "FT_DEVICE_NOT_OPENED_FOR_ERASE",
    "FT_DEVICE_NOT_OPENED_FOR_WRITE",
    "FT_FAILED_TO_WRITE_DEVICE",
    "FT_EEPROM_READ_FAILED",
    "FT_EEPROM_WRITE_FAILED",
    "FT_EEPROM_ERASE_FAILED",
    "FT_EEPROM_NOT_PRESENT",
    "FT_EEPROM_NOT_PROGRAMMED",
    "FT_INVALID_ARGS",
    "FT_NOT_SUPPORTED",
    "FT_OTHER_ERROR",
    "FT_DEVICE_LIST_NOT_READY",
};

}  // namespace

const FtdiDriver& GetFtdiDriver() { return g_driver; }

void LoadFtdiDriver(const char* library) {
  UnloadFtdiDriver();
  MainLog.WriteLog(0, L"Loading FTDI driver");
  g_driver.module = pm::LoadFtdiLibrary(library);
  if (!g_driver.module) {
    MainLog.LogLastError(L"Error while loading FTDI.");
    return;
  }
  if (!ResolveAll()) UnloadFtdiDriver();
}

void UnloadFtdiDriver() {
  if (!g_driver.module) return;
  pm::FreeFtdiLibrary(g_driver.module);
  // Assigning a fresh table clears the entries along with module, so no pointer into the freed
  // library is left.
  g_driver = FtdiDriver();
}

bool IsFtdiDriverLoaded() { return g_driver.module != nullptr; }

const char* FtdiStatusName(FT_STATUS status) {
  return status < std::size(kStatusNames) ? kStatusNames[status] : "Unknown ftdi status";
}
