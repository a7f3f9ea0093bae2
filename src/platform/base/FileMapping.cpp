/*
 * Creates, opens, maps and removes named shared memory through POSIX calls. The functions that
 * take a name first turn it into a POSIX one with SharedObjectName, so that creating, opening and
 * deleting reach the same object. Creating or opening puts the descriptor into a handle object,
 * from which MapViewOfFile learns the object's size and whether it may be written. Each view is
 * recorded with its length in one process-wide table behind a mutex, and UnmapViewOfFile takes the
 * length from there.
 */
#include "platform/base/FileMapping.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"

namespace {

// Owns the descriptor and closes it when the last reference goes. Views already mapped outlive
// that, since a POSIX mapping does not need its descriptor any more.
class MappingObject : public pm::KernelObject {
 public:
  MappingObject(int fd, bool writable) : fd_(fd), writable_(writable) {}
  ~MappingObject() override { ::close(fd_); }
  int Fd() const { return fd_; }
  bool Writable() const { return writable_; }

 private:
  int fd_;
  bool writable_;
};

// The length of every view, which munmap needs and the Windows call does not pass.
struct ViewTable {
  std::mutex lock;
  std::unordered_map<const void*, std::size_t> lengths;
};

ViewTable& Views() {
  static ViewTable table;
  return table;
}

bool IsSafeNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

// "<namespace>-" from the environment, or nothing for an unset or unsafe one.
std::string Namespace() {
  const char* value = std::getenv("PM_SHARED_NAMESPACE");
  if (value == nullptr || *value == '\0') return std::string();
  for (const char* c = value; *c != '\0'; ++c) {
    // A dot is refused here although object names may hold one. One bad character drops the whole
    // namespace instead of being replaced, and the name is then built as if the variable were
    // unset.
    if (!IsSafeNameChar(*c) || *c == '.') return std::string();
  }
  return std::string(value) + "-";
}

HANDLE HandleFor(int fd, bool writable) {
  return pm::OpenHandle(std::make_shared<MappingObject>(fd, writable));
}

}  // namespace

namespace pm {

std::string SharedObjectName(const char* name) {
  std::string text = name ? name : "";
  // At most one prefix is removed: "Global\Local\X" leaves "Local\X", which then becomes
  // "Local_X".
  for (const char* prefix : {"Global\\", "Local\\"}) {
    const std::string p(prefix);
    if (text.compare(0, p.size(), p) == 0) {
      text.erase(0, p.size());
      break;
    }
  }
  // Tested after the prefix is gone, so a bare "Global\" counts as an empty name, as null does.
  if (text.empty()) return std::string();
  for (char& c : text) {
    if (!IsSafeNameChar(c)) c = '_';
  }
  return "/pm-" + Namespace() + text;
}

BOOL DeleteSharedObject(const char* name) {
  const std::string posixName = SharedObjectName(name);
  if (posixName.empty()) {
    ::SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (::shm_unlink(posixName.c_str()) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

}  // namespace pm

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD maximumSizeHigh, DWORD maximumSizeLow,
                          const char* name) {
  const std::string posixName = pm::SharedObjectName(name);
  if (file != INVALID_HANDLE_VALUE || posixName.empty() || protect != PAGE_READWRITE) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (size == 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // O_EXCL makes the test for an existing object and the creation one atomic step, so of several
  // processes starting together only one sets the size.
  int fd = ::shm_open(posixName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      // Kept before the cleanup, which may change errno. The name is removed again because later
      // callers would otherwise find an object of size zero that no view fits.
      const int err = errno;
      ::close(fd);
      ::shm_unlink(posixName.c_str());
      pm::SetLastErrorFromErrno(err);
      return nullptr;
    }
    HANDLE handle = HandleFor(fd, true);
    ::SetLastError(ERROR_SUCCESS);  // as Windows does, so that a caller can tell new from existing
    return handle;
  }
  if (errno != EEXIST) {
    pm::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  // The object can be removed between the two attempts; the call then fails with the error for
  // ENOENT and does not try to create it again.
  fd = ::shm_open(posixName.c_str(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    pm::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  HANDLE handle = HandleFor(fd, true);
  ::SetLastError(ERROR_ALREADY_EXISTS);
  return handle;
}

HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL, const char* name) {
  const std::string posixName = pm::SharedObjectName(name);
  if (posixName.empty()) {
    ::SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  // FILE_MAP_ALL_ACCESS contains the FILE_MAP_WRITE bit, so it opens for writing too.
  const bool writable = (desiredAccess & FILE_MAP_WRITE) != 0;
  const int fd = ::shm_open(posixName.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
  if (fd < 0) {
    pm::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  return HandleFor(fd, writable);
}

void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) {
  const auto object = pm::FindHandleOf<MappingObject>(mapping);
  if (!object) return nullptr;
  const bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
  if (write && !object->Writable()) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(object->Fd(), &info) != 0) {
    pm::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  const long page = ::sysconf(_SC_PAGESIZE);
  // mmap takes offsets on a page boundary only: with 4096-byte pages 8192 passes and 100 does not.
  // Refusing offset >= size also covers an empty object and keeps size - offset from wrapping
  // below.
  if (offset % static_cast<std::uint64_t>(page) != 0 || offset >= size) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::uint64_t length = bytes == 0 ? size - offset : bytes;
  // Compared with what is left after the offset, because adding offset and length could overflow.
  // With size 10000 and offset 8192 at most 1808 bytes fit.
  if (length > size - offset) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* view = ::mmap(nullptr, static_cast<std::size_t>(length), write ? PROT_READ | PROT_WRITE : PROT_READ,
                      MAP_SHARED, object->Fd(), static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    pm::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  ViewTable& views = Views();
  std::lock_guard<std::mutex> g(views.lock);
  views.lengths[view] = static_cast<std::size_t>(length);
  return view;
}

BOOL UnmapViewOfFile(const void* address) {
  std::size_t length = 0;
  {
    ViewTable& views = Views();
    std::lock_guard<std::mutex> g(views.lock);
    const auto it = views.lengths.find(address);
    if (it == views.lengths.end()) {
      ::SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    length = it->second;
    // The entry goes before the munmap: once the range is free, another thread may get the same
    // address for a new view, and its entry must not be the one erased.
    views.lengths.erase(it);
  }
  ::munmap(const_cast<void*>(address), length);
  return TRUE;
}
