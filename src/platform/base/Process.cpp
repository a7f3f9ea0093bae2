/*
 * Starts child processes and offers them as waitable handles, with a few queries about this
 * process and the machine. The Start functions all lead to Spawn, which prepares streams, folder
 * and signals, then wraps the new pid in a ProcessObject. Waiting and asking for the exit code
 * both reap the child through ReapLocked, which records its end once; later calls answer from that
 * record. A lock in each object keeps reaping and killing apart.
 */
#include "platform/base/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/base/CWinThread.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

extern char** environ;

namespace {

class ProcessObject : public pm::KernelObject {
 public:
  explicit ProcessObject(pid_t pid) : pid_(pid) {}
  ~ProcessObject() override { Reap(); }

  // Polls, as a child's end cannot be waited for together with a time limit otherwise;
  // the pause grows to 10 ms so that short runs end quickly and long ones cost little.
  DWORD WaitFor(DWORD milliseconds) override {
    // The limit is computed for INFINITE too, but is not looked at then.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
      // Tested before the time limit, so a wait of 0 ms still reports a child that has ended.
      if (Reap()) return WAIT_OBJECT_0;
      if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= until) return WAIT_TIMEOUT;
      // Sleeps without holding lock_, so other threads can kill or query the child meanwhile.
      // Pauses run 200, 400, 800 microseconds and so on, so a 1 ms wait ends after about 1.4 ms.
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
  }

  BOOL ExitCode(DWORD* code) {
    std::lock_guard<std::mutex> g(lock_);
    if (!ReapLocked()) {
      *code = STILL_ACTIVE;
      return TRUE;
    }
    // A child ended by a signal has no exit code, nor has the status -1 that ReapLocked stores, so
    // both reach the failure below.
    if (WIFEXITED(status_)) {
      *code = static_cast<DWORD>(WEXITSTATUS(status_));
      return TRUE;
    }
    ::SetLastError(ERROR_OPERATION_ABORTED);
    return FALSE;
  }

  BOOL Kill() {
    std::lock_guard<std::mutex> g(lock_);
    // Once reaped, the pid may belong to an unrelated process and must not be signalled. Holding
    // lock_ keeps another thread from reaping between this test and the kill.
    if (ended_) return TRUE;
    if (::kill(pid_, SIGKILL) != 0) {
      pm::SetLastErrorFromErrno(errno);
      return FALSE;
    }
    return TRUE;
  }

  pid_t Pid() const { return pid_; }

 private:
  bool Reap() {
    std::lock_guard<std::mutex> g(lock_);
    return ReapLocked();
  }

  // The caller must hold lock_. WNOHANG makes waitpid return 0 while the child runs, which leaves
  // ended_ false.
  bool ReapLocked() {
    if (ended_) return true;
    int status = 0;
    const pid_t rc = ::waitpid(pid_, &status, WNOHANG);
    if (rc == pid_) {
      ended_ = true;
      status_ = status;
    } else if (rc < 0 && errno == ECHILD) {
      // Reaped elsewhere: it has ended, with an exit code nobody can tell any more.
      ended_ = true;
      status_ = -1;
    }
    return ended_;
  }

  const pid_t pid_;
  std::mutex lock_;
  // Goes from false to true once and never back; status_ has a meaning only after that.
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  const auto object = pm::FindHandleOf<ProcessObject>(process);
  if (!object || !exitCode) {
    // Sets the error only for a null exitCode, leaving an error from the handle look-up as it was.
    if (object) ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return object->ExitCode(exitCode);
}

// The exit code argument is not used: the child is ended by SIGKILL, after which
// GetExitCodeProcess fails with ERROR_OPERATION_ABORTED.
BOOL TerminateProcess(HANDLE process, UINT) {
  const auto object = pm::FindHandleOf<ProcessObject>(process);
  return object ? object->Kill() : FALSE;
}

BOOL GetComputerNameW(wchar_t* buffer, DWORD* size) {
  char host[256] = {};
  // One byte less than the zeroed buffer is offered, so the name is terminated even if it fills
  // the space.
  if (size == nullptr || gethostname(host, sizeof host - 1) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::wstring name = pm::Utf8ToWide(host);
  // The size counts the terminator on input and when the buffer is too small, but not on success:
  // "box" needs 4 and returns 3.
  if (buffer == nullptr || name.size() + 1 > *size) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  name.copy(buffer, name.size());
  buffer[name.size()] = L'\0';
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

namespace pm {

HANDLE StartProcess(const std::vector<std::string>& argv, bool hidden) { return StartProcessIn(argv, std::string(), hidden); }

namespace {

// How the child's standard streams are set up.
struct Streams {
  bool hidden = false;
  std::string outputPath;  // appended to, standard output and error
};

HANDLE Spawn(const std::vector<std::string>& argv, const std::string& workDir, const Streams& streams) {
  if (argv.empty() || argv[0].empty()) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The file is opened without O_CREAT, so it must exist beforehand.
  if (!streams.outputPath.empty() && ::access(streams.outputPath.c_str(), F_OK) != 0) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers refer to the strings in argv, which outlive the spawn call; the cast only suits
  // its signature. The closing null marks the end of the list.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (streams.hidden || !streams.outputPath.empty()) {
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  // The child performs these actions in the order added, so descriptor 1 must be opened before it
  // is duplicated to 2. With neither an output path nor hidden set, the child shares this
  // process's streams.
  if (!streams.outputPath.empty()) {
    ::posix_spawn_file_actions_addopen(&actions, 1, streams.outputPath.c_str(), O_WRONLY | O_APPEND, 0);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else if (streams.hidden) {
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!workDir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  // The program may block signals that it reads through a signalfd; a started program
  // must not inherit that mask, nor handlers ignored here.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // The error comes back as the result, not in errno. The program is searched for in PATH when its
  // name has no slash.
  const int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastErrorFromErrno(rc);
    return nullptr;
  }
  return OpenHandle(std::make_shared<ProcessObject>(pid));
}

}  // namespace

HANDLE StartProcessIn(const std::vector<std::string>& argv, const std::string& workDir, bool hidden) {
  return Spawn(argv, workDir, Streams{hidden, std::string()});
}

HANDLE StartProcessWithOutput(const std::vector<std::string>& argv, const std::string& outputPath) {
  if (outputPath.empty()) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Spawn(argv, std::string(), Streams{false, outputPath});
}

// Returns 0 for a handle that is not a process; a child that has ended still gives its former id.
DWORD GetProcessIdOf(HANDLE process) {
  const auto object = std::dynamic_pointer_cast<ProcessObject>(FindHandle(process));
  return object ? static_cast<DWORD>(object->Pid()) : 0;
}

bool IsProcessAlive(DWORD processId) {
  if (processId == 0) return false;
  // Signal 0 checks without sending anything, and EPERM means the process exists but belongs to
  // another user. A child that has ended counts as alive until it is reaped. Id 0 is excluded
  // above because kill would take it as the caller's own process group.
  return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

}  // namespace pm

std::wstring pm::GetProgramPath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      SetLastErrorFromErrno(errno);
      return {};
    }
    // readlink cuts a long path silently and adds no terminator, so a result that fills the buffer
    // may be incomplete: at 256 bytes it is read again with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return Utf8ToWide(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}
