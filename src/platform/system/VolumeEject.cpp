#include "platform/system/VolumeEject.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/base/Sync.h"
#include "platform/base/Format.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/Process.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"

namespace {

std::mutex& RunnerLock() {
  static std::mutex lock;
  return lock;
}

pm::CommandRunner& Installed() {
  static pm::CommandRunner runner;
  return runner;
}

int RunAndWait(const std::vector<std::string>& argv) {
  HANDLE process = pm::StartProcess(argv, true);
  if (process == nullptr) return -1;
  DWORD code = 0;
  const bool ended = ::WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return ended ? static_cast<int>(code) : -1;
}

int Run(const std::vector<std::string>& argv) {
  pm::CommandRunner runner;
  {
    std::lock_guard<std::mutex> guard(RunnerLock());
    runner = Installed();
  }
  return runner ? runner(argv) : RunAndWait(argv);
}

void LogWithError(const wchar_t* text) {
  const DWORD code = ::GetLastError();
  pm::PlatformLogSink::Write(pm::FormatW(L"%s: %u (%s)", text, code, pm::Win32ErrorMessage(code)));
}

bool IsMountedDevice(const pm::MountState& mount, const std::wstring& volumeRoot) {
  return !volumeRoot.empty() && mount.mounted && mount.device != pm::WideToUtf8(volumeRoot);
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "sdb1" -> "sdb"; "mmcblk0p1", "nvme0n1p2" -> "mmcblk0", "nvme0n1"; a whole disc as it is.
std::string ParentDisc(const std::string& name) {
  const std::size_t p = name.rfind('p');
  if (p != std::string::npos && p > 0 && AllDigits(name.substr(p + 1)) && std::isdigit(static_cast<unsigned char>(name[p - 1])))
    return name.substr(0, p);
  for (const char* prefix : {"sd", "hd", "vd", "xvd"}) {
    if (!name.starts_with(prefix)) continue;
    const std::size_t end = name.find_last_not_of("0123456789");
    if (end != std::string::npos && end + 1 < name.size() && end + 1 > std::char_traits<char>::length(prefix))
      return name.substr(0, end + 1);
  }
  return name;
}

}  // namespace

std::string GetDrivesDevInstByDeviceNumber(const std::wstring& volumeRoot) {
  const pm::MountState mount = pm::FindMountState(pm::WideToUtf8(volumeRoot));
  if (!IsMountedDevice(mount, volumeRoot) || !mount.device.starts_with("/dev/")) return {};
  const std::size_t slash = mount.device.rfind('/');
  return mount.device.substr(0, slash + 1) + ParentDisc(mount.device.substr(slash + 1));
}

namespace pm {

CommandRunner SetCommandRunner(CommandRunner runner) {
  std::lock_guard<std::mutex> guard(RunnerLock());
  return std::exchange(Installed(), std::move(runner));
}

}  // namespace pm

bool EjectVolume(const std::wstring& volumeRoot) {
  const pm::MountState mount = pm::FindMountState(pm::WideToUtf8(volumeRoot));
  if (!IsMountedDevice(mount, volumeRoot)) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    LogWithError(L"Error while opening volume");
    return false;
  }
  const std::string disc = GetDrivesDevInstByDeviceNumber(volumeRoot);
  if (disc.empty()) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    LogWithError(L"Error while getting device number");
    return false;
  }
  struct Step {
    const char* verb;
    int vetoType;
    std::string device;
  };
  // The file system is unmounted from its partition; the power goes off for the whole drive.
  for (const Step& step : {Step{"unmount", 1, mount.device}, Step{"power-off", 2, disc}}) {
    const int result = Run({"udisksctl", step.verb, "-b", step.device, "--no-user-interaction"});
    if (result != 0) {
      pm::PlatformLogSink::Write(pm::FormatW(L"Unable remove volume res = 0x%x, VetoType = %d, VetoName = %s",
                                                result, step.vetoType, std::string("udisksctl ") + step.verb));
      return false;
    }
  }
  return true;
}
