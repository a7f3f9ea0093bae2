/*
 * Passes shutdown requests to a replaceable action, looks for programs by walking /proc, and
 * prints GUIDs. The action is one process-wide object; SetShutdownAction and SystemShutdown both
 * reach it under the same mutex.
 */
#include "core/system/SystemHelpers.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>

#include "core/log/Logger.h"
#include "platform/base/TextCodec.h"

namespace {

std::mutex& ActionMutex() {
  // Built on first use, so a call made during the static initialisation of another file still
  // finds a constructed mutex.
  static std::mutex m;
  return m;
}

pm::ShutdownAction& Action() {
  static pm::ShutdownAction action;
  return action;
}

// The executable's file name of a process: the link /proc/<pid>/exe (readable for our own
// processes), else the kernel's short command name.
std::string ProcessName(const std::string& pid) {
  const std::string base = "/proc/" + pid;
  char target[PATH_MAX];
  // readlink writes no terminating zero, so the length is taken from its result.
  const ssize_t n = readlink((base + "/exe").c_str(), target, sizeof(target) - 1);
  if (n > 0) {
    std::string path(target, static_cast<std::size_t>(n));
    // Linux appends this suffix once the running file has been removed or replaced: "/opt/app/run
    // (deleted)" still gives "run".
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
      path.resize(path.size() - deleted.size());
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  // The kernel cuts this name to 15 characters, so a longer executable name does not match here.
  // If the process has ended meanwhile, the name stays empty and the caller passes over it.
  std::ifstream comm(base + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

bool AllDigits(const char* s) {
  if (*s == '\0') return false;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
  }
  return true;
}

}  // namespace

namespace pm {
ShutdownAction SetShutdownAction(ShutdownAction action) {
  std::lock_guard<std::mutex> lock(ActionMutex());
  // After the swap the parameter holds the previous action, which is what the caller receives.
  std::swap(Action(), action);
  return action;
}
}  // namespace pm

void SystemShutdown(bool reboot) {
  MainLog.WriteLog(0, L"System Shutdown: reboot = %d", reboot ? 1 : 0);
  pm::ShutdownAction action;
  {
    // Copied under the lock and called after its release, so an action may itself call
    // SetShutdownAction without deadlock.
    std::lock_guard<std::mutex> lock(ActionMutex());
    action = Action();
  }
  if (!action || !action(reboot)) MainLog.WriteLog(0, L"Error while InitiateSystemShutdown");
}

bool IsProcessRunning(const CString& executableName) {
  if (executableName.IsEmpty()) return false;
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(proc);
    if (!entry) break;
    // Process folders have purely numeric names; entries such as "self" or "meminfo" are skipped.
    if (!AllDigits(entry->d_name)) continue;
    const std::string name = ProcessName(entry->d_name);
    found = !name.empty() && CString(pm::Utf8ToWide(name).c_str()).CompareNoCase(executableName) == 0;
  }
  closedir(proc);
  return found;
}

CString GuidToText(const GUID& g) {
  CString text;
  text.Format(L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3, g.Data4[0],
              g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}
