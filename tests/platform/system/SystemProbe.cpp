// A helper program of the system tests, for what a test process cannot do to itself:
//   system_probe crash <kind> <folder>   installs the crash record in the folder and crashes
//                                        (segv, abort, fpe, ill, bus, thread)
//   system_probe session <folder>        blocks the session-end signals as the program does,
//                                        reports each one as a line of <folder>/events and
//                                        ends after three; <folder>/mask gets the signal mask
//                                        a started program sees.
//   system_probe terminate-session <bus>  ends its own login session through the login manager
//                                        at the D-Bus address; exit 0 when the call succeeded.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/Process.h"
#include "platform/base/Sync.h"
#include "platform/system/CrashDump.h"
#include "platform/system/FakeLoginManager.h"
#include "platform/system/SdBusLoginManager.h"
#include "platform/system/SessionEndWatcher.h"

namespace {

volatile int g_zero = 0;

void Crash(const std::string& kind, const std::string& folder) {
  if (kind == "segv") {
    volatile int* volatile address = nullptr;
    *address = 1;
  } else if (kind == "abort") {
    std::abort();
  } else if (kind == "fpe") {
    // Not 1 / x, which compilers turn into a comparison without a division.
    volatile int result = 1000 / g_zero;
    (void)result;
  } else if (kind == "ill") {
    __builtin_trap();
  } else if (kind == "bus") {
    // A mapped page whose file was cut away under it.
    const std::string path = folder + "/mapped";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, 4096) != 0) return;
    auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    if (page == MAP_FAILED || ::ftruncate(fd, 0) != 0) return;
    (void)page[0];
  } else if (kind == "thread") {
    std::thread([] {
      volatile int* volatile address = nullptr;
      *address = 2;
    }).join();
  }
}

void Append(const std::string& path, const std::string& line) {
  FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return;
  std::fputs((line + "\n").c_str(), file);
  std::fclose(file);
}

int Session(const std::string& folder) {
  if (!pm::BlockSessionEndSignals()) return 2;
  pm::SetLoginManager(std::make_shared<pm::FakeLoginManager>());
  const std::string events = folder + "/events";
  std::atomic<int> count{0};
  pm::SessionEndWatcher watcher([&](pm::SessionEvent event) {
    Append(events, event == pm::SessionEvent::kQueryEnd ? "query" : "end");
    ++count;
  });
  if (!watcher.Start()) return 3;
  const std::string mask = folder + "/mask";
  if (FILE* file = std::fopen(mask.c_str(), "w")) std::fclose(file);
  HANDLE child = pm::StartProcessWithOutput({"/bin/sh", "-c", "grep SigBlk /proc/self/status"}, mask);
  if (child == nullptr) return 4;
  WaitForSingleObject(child, INFINITE);
  CloseHandle(child);
  Append(events, "ready");
  for (int i = 0; i < 1000 && count.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  watcher.Stop();
  return count.load() == 3 ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "crash") == 0) {
    if (!pm::InstallCrashDumpHandler()) return 2;
    pm::SetCrashDumpFolder(argv[3]);
    Crash(argv[2], argv[3]);
    return 3;  // still alive: the crash did not happen
  }
  if (argc == 3 && std::strcmp(argv[1], "session") == 0) return Session(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "terminate-session") == 0) {
    return pm::SdBusLoginManager(argv[2]).TerminateSession() ? 0 : 4;
  }
  return 1;
}
