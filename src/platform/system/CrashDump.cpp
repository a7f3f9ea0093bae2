#include "platform/system/CrashDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// The dump's path, ready before any crash: the handler may not allocate. Two buffers, so
// that a new folder never changes the one a crashing thread reads.
constexpr std::size_t kPathSize = 4096;
char g_paths[2][kPathSize] = {"dump.dmp", ""};
std::atomic<const char*> g_path{g_paths[0]};
std::mutex g_pathLock;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kStackSize = 64 * 1024;

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// Digits of a number in base 10 or 16, without the C library's formatting.
void WriteNumber(int fd, std::uint64_t value, unsigned base) {
  char digits[24];
  std::size_t i = sizeof digits;
  do {
    digits[--i] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0 && i > 0);
  if (base == 16) WriteText(fd, "0x");
  WriteAll(fd, digits + i, sizeof digits - i);
}

void CopyMaps(int fd) {
  const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(maps, buffer, sizeof buffer)) > 0) WriteAll(fd, buffer, static_cast<std::size_t>(n));
  ::close(maps);
}

}  // namespace

void WriteCrashDump(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  const int fd = ::open(g_path.load(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    WriteText(fd, "Panel Mirror crash\nsignal ");
    WriteNumber(fd, static_cast<std::uint64_t>(signal), 10);
    WriteText(fd, " ");
    WriteText(fd, SignalName(signal));
    WriteText(fd, "\naddress ");
    WriteNumber(fd, reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr), 16);
    WriteText(fd, "\nthread ");
    WriteNumber(fd, static_cast<std::uint64_t>(::syscall(SYS_gettid)), 10);
    WriteText(fd, "\nbacktrace\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    WriteText(fd, "maps\n");
    CopyMaps(fd);
    ::close(fd);
  }
  errno = saved;
  // SA_RESETHAND has restored the default action; the signal is blocked until the handler
  // returns, then it ends the process as if no handler had been there.
  ::raise(signal);
}

namespace pm {

bool InstallCrashDumpHandler() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#else
  // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
  void* frame = nullptr;
  ::backtrace(&frame, 1);
  static char stack[kStackSize];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  if (::sigaltstack(&alternate, nullptr) != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = WriteCrashDump;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) {
    if (::sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
#endif
}

void SetCrashDumpFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(g_pathLock);
  const std::string path = folder.empty() ? std::string("dump.dmp") : folder + "/dump.dmp";
  if (path.size() >= kPathSize) return;
  char* target = g_path.load() == g_paths[0] ? g_paths[1] : g_paths[0];
  std::memcpy(target, path.c_str(), path.size() + 1);
  g_path.store(target);
}

}  // namespace pm
