#pragma once
// The FTDI D2XX calls the program makes (the FT_ names, argument order and status
// codes), run over libftdi1. libftdi1 is opened at run time, so that the program starts
// on a computer without it: FtdiLibrary loads it and hands out these calls one by one,
// and each call works only while the library that handed it out is loaded.
//
// Differences to the vendor's driver: a device is matched by its USB product string
// (description) or serial number exactly; FT_Read waits up to the read time-out and then
// returns FT_OK with fewer bytes; a read time-out of 0 waits without end. Event
// notification, port cycling and the EEPROM calls report FT_NOT_SUPPORTED: nothing
// here uses them, and the EEPROM is never written.

#include "platform/base/WinTypes.h"

using FT_HANDLE = void*;
using FT_STATUS = DWORD;
using FT_DEVICE = DWORD;

enum : FT_STATUS {
  FT_OK = 0,
  FT_INVALID_HANDLE,
  FT_DEVICE_NOT_FOUND,
  FT_DEVICE_NOT_OPENED,
  FT_IO_ERROR,
  FT_INSUFFICIENT_RESOURCES,
  FT_INVALID_PARAMETER,
  FT_INVALID_BAUD_RATE,
  FT_DEVICE_NOT_OPENED_FOR_ERASE,
  FT_DEVICE_NOT_OPENED_FOR_WRITE,
  FT_FAILED_TO_WRITE_DEVICE,
  FT_EEPROM_READ_FAILED,
  FT_EEPROM_WRITE_FAILED,
  FT_EEPROM_ERASE_FAILED,
  FT_EEPROM_NOT_PRESENT,
  FT_EEPROM_NOT_PROGRAMMED,
  FT_INVALID_ARGS,
  FT_NOT_SUPPORTED,
  FT_OTHER_ERROR,
  FT_DEVICE_LIST_NOT_READY,
};

inline constexpr DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
inline constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;
inline constexpr DWORD FT_OPEN_BY_LOCATION = 4;
inline constexpr DWORD FT_LIST_NUMBER_ONLY = 0x80000000;
inline constexpr DWORD FT_LIST_BY_INDEX = 0x40000000;
inline constexpr DWORD FT_LIST_ALL = 0x20000000;

inline constexpr DWORD FT_PURGE_RX = 1;
inline constexpr DWORD FT_PURGE_TX = 2;

inline constexpr BYTE FT_BITS_8 = 8;
inline constexpr BYTE FT_BITS_7 = 7;
inline constexpr BYTE FT_STOP_BITS_1 = 0;
inline constexpr BYTE FT_STOP_BITS_2 = 2;
inline constexpr BYTE FT_PARITY_NONE = 0;
inline constexpr BYTE FT_PARITY_ODD = 1;
inline constexpr BYTE FT_PARITY_EVEN = 2;
inline constexpr BYTE FT_PARITY_MARK = 3;
inline constexpr BYTE FT_PARITY_SPACE = 4;

inline constexpr DWORD FT_FLAGS_OPENED = 1;

struct FT_DEVICE_LIST_INFO_NODE {
  DWORD Flags;
  DWORD Type;
  DWORD ID;  // vendor id in the high word, product id in the low word
  DWORD LocId;
  char SerialNumber[16];
  char Description[64];
  FT_HANDLE ftHandle;
};

// The leading members of the vendor's EEPROM record; the EEPROM calls do not fill it.
struct FT_PROGRAM_DATA {
  DWORD Signature1;
  DWORD Signature2;
  DWORD Version;
  WORD VendorId;
  WORD ProductId;
  char* Manufacturer;
  char* ManufacturerId;
  char* Description;
  char* SerialNumber;
};

FT_STATUS FT_CreateDeviceInfoList(DWORD* numDevices);
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* list, DWORD* numDevices);
// FT_LIST_NUMBER_ONLY: *arg1 = the count. FT_LIST_BY_INDEX with FT_OPEN_BY_SERIAL_NUMBER
// or FT_OPEN_BY_DESCRIPTION: arg1 is the index, arg2 a buffer of 64 characters.
FT_STATUS FT_ListDevices(void* arg1, void* arg2, DWORD flags);
// FT_OPEN_BY_DESCRIPTION or FT_OPEN_BY_SERIAL_NUMBER with a narrow text.
FT_STATUS FT_OpenEx(void* arg, DWORD flags, FT_HANDLE* handle);
FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, FT_DEVICE* type, DWORD* id, char* serialNumber, char* description,
                           void* dummy);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeout, DWORD writeTimeout);
FT_STATUS FT_Close(FT_HANDLE handle);
FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD bytesToRead, DWORD* bytesReturned);
FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, DWORD bytesToWrite, DWORD* bytesWritten);
FT_STATUS FT_ResetDevice(FT_HANDLE handle);
FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask);
FT_STATUS FT_ResetPort(FT_HANDLE handle);
FT_STATUS FT_CyclePort(FT_HANDLE handle);
FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* rxBytes);
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, DWORD mask, void* param);
FT_STATUS FT_GetStatus(FT_HANDLE handle, DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus);
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, DWORD inTransferSize, DWORD outTransferSize);
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, BYTE latency);
FT_STATUS FT_SetBaudRate(FT_HANDLE handle, ULONG baudRate);
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, BYTE wordLength, BYTE stopBits, BYTE parity);
FT_STATUS FT_EE_Read(FT_HANDLE handle, FT_PROGRAM_DATA* data);
FT_STATUS FT_EE_Program(FT_HANDLE handle, FT_PROGRAM_DATA* data);
