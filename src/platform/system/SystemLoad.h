#pragma once
// The processor times and the memory load of the whole computer, for an unattended unit
// that reports how busy it is. Read from the kernel's /proc/stat and /proc/meminfo.

#include <string_view>

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

struct MEMORYSTATUSEX {
  DWORD dwLength = sizeof(MEMORYSTATUSEX);
  DWORD dwMemoryLoad = 0;  // percent of the physical memory in use
  ULONGLONG ullTotalPhys = 0;
  ULONGLONG ullAvailPhys = 0;
};

// The times all processors spent idle, in the kernel and in user programs since the start,
// in 100 ns. As on Windows the kernel time includes the idle time. FALSE with the last
// error set when the times cannot be read; a null pointer skips that time.
BOOL GetSystemTimes(FILETIME* idle, FILETIME* kernel, FILETIME* user);
// The memory load and sizes; FALSE with the last error set when they cannot be read.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

namespace pm {

// The forms of the kernel's files behind the two calls; false for a text without the
// lines they need. ticksPerSecond: the kernel's clock ticks (USER_HZ).
bool ParseProcStatTimes(std::string_view text, long ticksPerSecond, FILETIME& idle, FILETIME& kernel,
                        FILETIME& user);
bool ParseMemInfo(std::string_view text, MEMORYSTATUSEX& status);

}  // namespace pm
