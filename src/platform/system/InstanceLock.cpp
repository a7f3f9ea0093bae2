/*
 * Guards against a second running instance with a non-blocking flock on a file in the runtime
 * folder. PathFor builds the path, Acquire opens the file and keeps the descriptor, and that open
 * descriptor is the lock: Release closes it and leaves the file in place. StartAfterRelease gives
 * the lock up before it starts the successor.
 */
#include "platform/system/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/TextCodec.h"

namespace {

std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}

std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

std::string RuntimeFolder() {
  {
    std::lock_guard<std::mutex> guard(FolderLock());
    if (!FolderOverride().empty()) return FolderOverride();
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The variable counts only as an absolute path; an unset, empty or relative value leads to /tmp.
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  return "/tmp";
}

}  // namespace

namespace pm {

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::PathFor(const std::string& name) { return RuntimeFolder() + "/pm-" + name + ".lock"; }

bool InstanceLock::Acquire(const std::string& name) {
  if (fd_ >= 0) return true;
  // O_NOFOLLOW: in a shared /tmp a planted link must not lead the open elsewhere.
  const int fd = ::open(PathFor(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close may overwrite errno, so the reason of the failed flock is kept first.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      ::SetLastError(ERROR_ALREADY_EXISTS);
    } else {
      SetLastErrorFromErrno(err);
    }
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

void SetInstanceLockFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(FolderLock());
  FolderOverride() = folder;
}

bool StartAfterRelease(InstanceLock& lock, const std::vector<std::string>& argv) {
  // Released first, or the new process could find the lock still taken and fail in its own
  // Acquire. A failed start does not take it back.
  lock.Release();
  std::vector<std::string> command = argv;
  if (command.empty()) {
    const std::wstring program = GetProgramPath();
    if (program.empty()) return false;
    command.push_back(WideToUtf8(program));
  }
  HANDLE process = StartProcessIn(command, "/");
  if (process == nullptr) return false;
  ::CloseHandle(process);
  return true;
}

}  // namespace pm
