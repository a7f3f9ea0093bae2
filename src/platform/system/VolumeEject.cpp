#include "platform/system/VolumeEject.h"

#include <mutex>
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

}  // namespace

namespace pm {

CommandRunner SetCommandRunner(CommandRunner runner) {
  std::lock_guard<std::mutex> guard(RunnerLock());
  return std::exchange(Installed(), std::move(runner));
}

}  // namespace pm

bool EjectVolume(const std::wstring& volumeRoot) {
  const pm::MountState mount = pm::FindMountState(pm::WideToUtf8(volumeRoot));
  if (volumeRoot.empty() || !mount.mounted || mount.device == pm::WideToUtf8(volumeRoot)) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    LogWithError(L"Error while opening volume");
    return false;
  }
  if (!mount.device.starts_with("/dev/")) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    LogWithError(L"Error while getting device number");
    return false;
  }
  struct Step {
    const char* verb;
    int vetoType;
  };
  for (const Step step : {Step{"unmount", 1}, Step{"power-off", 2}}) {
    const int result = Run({"udisksctl", step.verb, "-b", mount.device, "--no-user-interaction"});
    if (result != 0) {
      pm::PlatformLogSink::Write(pm::FormatW(L"Unable remove volume res = 0x%x, VetoType = %d, VetoName = %s",
                                                result, step.vetoType, std::string("udisksctl ") + step.verb));
      return false;
    }
  }
  return true;
}
