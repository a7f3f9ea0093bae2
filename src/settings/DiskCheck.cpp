/*
 * Runs an external file system checker on a volume and tells the user the outcome. One function
 * does a single pass and reports its own failures; the other chains check, repair and second check
 * according to the exit codes. The message sink and the program name are shared state behind one
 * mutex, and both can be replaced at run time.
 */
#include "settings/DiskCheck.h"

#include <mutex>
#include <utility>
#include <vector>

#include "core/log/Logger.h"
#include "platform/base/TextCodec.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"
#include "platform/base/Volumes.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMessages.h"

namespace {

// The lock guards both other fields, so every access to them has to hold it.
struct DiskCheckSettings {
  std::mutex lock;
  pm::DiskCheckMessageSink sink;
  std::string program = "fsck.fat";
};

DiskCheckSettings& Settings() {
  static DiskCheckSettings settings;
  return settings;
}

void ShowMessage(const CString& message) {
  // The sink is copied under the lock and called after its release. A call under the lock would
  // deadlock if the sink installed another one, and an open message box would hold up other
  // threads.
  pm::DiskCheckMessageSink sink;
  {
    std::lock_guard<std::mutex> g(Settings().lock);
    sink = Settings().sink;
  }
  if (sink) {
    sink(message);
  } else {
    MainLog.WriteLog(0, L"%s", message);
  }
}

std::string CheckerProgram() {
  std::lock_guard<std::mutex> g(Settings().lock);
  return Settings().program;
}

}  // namespace

namespace pm {

DiskCheckMessageSink SetDiskCheckMessageSink(DiskCheckMessageSink sink) {
  std::lock_guard<std::mutex> g(Settings().lock);
  return std::exchange(Settings().sink, std::move(sink));
}

std::string SetDiskCheckProgram(std::string program) {
  std::lock_guard<std::mutex> g(Settings().lock);
  return std::exchange(Settings().program, std::move(program));
}

}  // namespace pm

bool RunCheckDisk(const CString& drive, bool repair, DWORD& exitCode) {
  if (drive.IsEmpty()) {
    ShowMessage(L"ChkDsk Error:\nbad argument");
    return false;
  }
  const pm::MountState volume = pm::FindMountState(pm::WideToUtf8(drive.GetString()));
  const std::vector<std::string> argv = {CheckerProgram(), repair ? "-a" : "-n", volume.device};
  MainLog.WriteLog(0, L"Executing check disk (%s)...", repair ? L"repair" : L"check");
  HANDLE process = pm::StartProcess(argv, true);
  if (!process) {
    CString message;
    // The error code is put into the message before anything is logged, since further calls may
    // change the thread's last error.
    message.Format(L"KT9ChkDsk Error:\ncannot process chkdsk (error code = %d)", GetLastError());
    MainLog.WriteLog(0, L"%s", message);
    ShowMessage(message);
    return false;
  }
  // Waits without a time limit, so the calling thread is blocked until the checker ends.
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0;
  const bool haveCode = ended && GetExitCodeProcess(process, &exitCode);
  // The handle is closed before the result is judged, so the failure path below releases it too.
  CloseHandle(process);
  if (!haveCode) {
    ShowMessage(L"KT9ChkDsk Error:\ncannot obtain exit code");
    return false;
  }
  MainLog.WriteLog(0, L"Check disk done (code=%d)", exitCode);
  return true;
}

void CheckAndRepairDisk(const CString& drive) {
  DWORD code = 0;
  // A pass that could not run has already shown its message, and code 0 means no errors were
  // found; both end here without another message.
  if (!RunCheckDisk(drive, false, code) || code == 0) return;
  // fsck.fat returns 1 when it has found errors it can recover from; any other nonzero code is
  // reported as a failed call, without a repair.
  if (code != 1) {
    ShowMessage(L"KT9ChkDsk Error:\ncannot call chkdsk.exe");
    return;
  }
  // Repairing a mounted file system would fight the kernel's own copy of it.
  bool fixed = false;
  if (pm::FindMountState(pm::WideToUtf8(drive.GetString())).mounted) {
    MainLog.WriteLog(0, L"Check disk: %s is mounted, not repaired", drive);
  } else {
    // The repair's own exit code does not decide the outcome, because the second check overwrites
    // it. A repair may end with 1 for what it corrected; a following check with 0 then counts as
    // fixed.
    if (!RunCheckDisk(drive, true, code) || !RunCheckDisk(drive, false, code)) return;
    fixed = code == 0;
  }
  ShowMessage(ReplaceKT9WithPX6(fixed ? g_TextsMessages.CheckingDiskErrorFixed
                                      : g_TextsMessages.CheckingDiskErrorNotFixed));
}
