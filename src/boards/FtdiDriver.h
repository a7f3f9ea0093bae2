#pragma once
// The FTDI driver that the board link and the byte-stream device talk to, loaded at run
// time so that the program also starts without it: one process-wide table of the
// driver's entries. Loaded once early at start-up and unloaded at the end, on the
// user-interface thread while no device is open; read without a lock in between.
// Users test IsFtdiDriverLoaded before their first call.

#include "platform/usb/FtdiLibrary.h"
#include "platform/usb/ftd2xx.h"

struct FtdiDriver {
  pm::FtdiLibrary* module = nullptr;
  decltype(&::FT_CreateDeviceInfoList) FT_CreateDeviceInfoList = nullptr;
  decltype(&::FT_GetDeviceInfoList) FT_GetDeviceInfoList = nullptr;
  decltype(&::FT_ListDevices) FT_ListDevices = nullptr;
  decltype(&::FT_OpenEx) FT_OpenEx = nullptr;
  decltype(&::FT_GetDeviceInfo) FT_GetDeviceInfo = nullptr;
  decltype(&::FT_SetTimeouts) FT_SetTimeouts = nullptr;
  decltype(&::FT_Close) FT_Close = nullptr;
  decltype(&::FT_Read) FT_Read = nullptr;
  decltype(&::FT_Write) FT_Write = nullptr;
  decltype(&::FT_ResetDevice) FT_ResetDevice = nullptr;
  decltype(&::FT_Purge) FT_Purge = nullptr;
  decltype(&::FT_ResetPort) FT_ResetPort = nullptr;
  decltype(&::FT_CyclePort) FT_CyclePort = nullptr;
  decltype(&::FT_GetQueueStatus) FT_GetQueueStatus = nullptr;
  decltype(&::FT_SetEventNotification) FT_SetEventNotification = nullptr;
  decltype(&::FT_GetStatus) FT_GetStatus = nullptr;
  decltype(&::FT_SetUSBParameters) FT_SetUSBParameters = nullptr;
  decltype(&::FT_SetLatencyTimer) FT_SetLatencyTimer = nullptr;
  decltype(&::FT_SetBaudRate) FT_SetBaudRate = nullptr;
  decltype(&::FT_SetDataCharacteristics) FT_SetDataCharacteristics = nullptr;
  decltype(&::FT_EE_Read) FT_EE_Read = nullptr;
  decltype(&::FT_EE_Program) FT_EE_Program = nullptr;
};

const FtdiDriver& GetFtdiDriver();

// Unloads a loaded driver, logs "Loading FTDI driver", loads the library and resolves
// every entry in table order. A library that cannot be loaded logs "Error while loading
// FTDI." with the last error; the first entry that is missing logs "Error while loading
// <entry>." the same way and unloads the library again.
void LoadFtdiDriver(const char* library = pm::kFtdiLibraryName);
// Frees the library and clears the table.
void UnloadFtdiDriver();
bool IsFtdiDriverLoaded();

// The driver's name of a status code (0 to 19), else "Unknown ftdi status".
const char* FtdiStatusName(FT_STATUS status);
