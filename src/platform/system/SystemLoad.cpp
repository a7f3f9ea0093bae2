#include "platform/system/SystemLoad.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/LastError.h"

namespace {

// The whole of a small kernel file; empty when it cannot be read.
std::string ReadKernelFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

// The value of "name:" in /proc/meminfo, in kB; false when the line is missing.
bool MemInfoValue(std::string_view text, std::string_view name, std::uint64_t& kb) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':') {
      std::istringstream in{std::string(line.substr(name.size() + 1))};
      return static_cast<bool>(in >> kb);
    }
    at = end + 1;
  }
  return false;
}

}  // namespace

namespace pm {

bool ParseProcStatTimes(std::string_view text, long ticksPerSecond, FILETIME& idle, FILETIME& kernel,
                        FILETIME& user) {
  if (text.compare(0, 4, "cpu ") != 0 || ticksPerSecond <= 0) return false;
  const std::size_t end = std::min(text.find('\n'), text.size());
  std::istringstream in{std::string(text.substr(4, end - 4))};
  // user nice system idle iowait irq softirq steal (later columns are counted in user).
  std::uint64_t t[8] = {};
  int read = 0;
  while (read < 8 && in >> t[read]) ++read;
  if (read < 4) return false;
  const std::uint64_t unit = 10000000ull / static_cast<std::uint64_t>(ticksPerSecond);
  const std::uint64_t idleTicks = t[3] + t[4];
  idle = pm::MakeFileTime(idleTicks * unit);
  kernel = pm::MakeFileTime((t[2] + t[5] + t[6] + idleTicks) * unit);
  user = pm::MakeFileTime((t[0] + t[1] + t[7]) * unit);
  return true;
}

bool ParseMemInfo(std::string_view text, MEMORYSTATUSEX& status) {
  std::uint64_t totalKb = 0;
  std::uint64_t availableKb = 0;
  if (!MemInfoValue(text, "MemTotal", totalKb) || totalKb == 0) return false;
  if (!MemInfoValue(text, "MemAvailable", availableKb)) return false;
  availableKb = std::min(availableKb, totalKb);
  status.ullTotalPhys = totalKb * 1024;
  status.ullAvailPhys = availableKb * 1024;
  status.dwMemoryLoad = static_cast<DWORD>((totalKb - availableKb) * 100 / totalKb);
  return true;
}

}  // namespace pm

BOOL GetSystemTimes(FILETIME* idle, FILETIME* kernel, FILETIME* user) {
  FILETIME i{}, k{}, u{};
  if (!pm::ParseProcStatTimes(ReadKernelFile("/proc/stat"), sysconf(_SC_CLK_TCK), i, k, u)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (idle != nullptr) *idle = i;
  if (kernel != nullptr) *kernel = k;
  if (user != nullptr) *user = u;
  return TRUE;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  if (status == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!pm::ParseMemInfo(ReadKernelFile("/proc/meminfo"), *status)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  return TRUE;
}
