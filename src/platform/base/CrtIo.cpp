#include "platform/base/CrtIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <fcntl.h>
#include <liburing.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/FaultHooks.h"
#include "platform/base/FileObject.h"
#include "platform/base/LastError.h"
#include "platform/base/NativePath.h"
#include "platform/base/WinFile.h"

namespace pm {

namespace {

// The descriptors opened by _wsopen_s, each with the open file that holds its share.
class DescriptorTable {
 public:
  static DescriptorTable& Instance() {
    static DescriptorTable table;
    return table;
  }
  void Add(std::shared_ptr<FileObject> file) {
    std::lock_guard<std::mutex> g(lock_);
    const int fd = file->fd();
    files_[fd] = std::move(file);
  }
  std::shared_ptr<FileObject> Take(int fd) {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = files_.find(fd);
    if (it == files_.end()) return nullptr;
    auto file = std::move(it->second);
    files_.erase(it);
    return file;
  }

 private:
  std::mutex lock_;
  std::unordered_map<int, std::shared_ptr<FileObject>> files_;
};

// A fault from the hook table: its code is already the last error.
bool Injected(const char* call) {
  if (!FaultInjected(call)) return false;
  errno = CrtErrnoFromWin32Error(::GetLastError());
  return true;
}

void FailErrno(int err) {
  errno = err;
  SetLastErrorFromErrno(err);
}

constexpr int kKnownOpenFlags =
    _O_WRONLY | _O_RDWR | _O_APPEND | _O_CREAT | _O_TRUNC | _O_EXCL | _O_TEXT | _O_BINARY;

bool AccessOfFlags(int flags, DWORD& access) {
  switch (flags & (_O_WRONLY | _O_RDWR)) {
    case _O_RDONLY: access = GENERIC_READ; return true;
    case _O_WRONLY: access = GENERIC_WRITE; return true;
    case _O_RDWR: access = GENERIC_READ | GENERIC_WRITE; return true;
    default: return false;
  }
}

DWORD DispositionOfFlags(int flags) {
  if (flags & _O_CREAT) {
    if (flags & _O_EXCL) return CREATE_NEW;
    return (flags & _O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
  }
  return (flags & _O_TRUNC) ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

bool ValidOpenArguments(int flags, int shareFlag, DWORD& access, DWORD& share) {
  return (flags & ~kKnownOpenFlags) == 0 && !(flags & _O_TEXT) && AccessOfFlags(flags, access) &&
         ShareModeOfFlag(shareFlag, share);
}

// A new file made without write permission is read-only from its first close on; this
// descriptor keeps the access it was opened with.
void ApplyCreatePermission(int fd, int permission) {
  if (permission & _S_IWRITE) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
}

bool OpenForWriting(int fd) {
  const int mode = ::fcntl(fd, F_GETFL);
  return mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
}

}  // namespace
}  // namespace pm

errno_t _wsopen_s(int* fd, const wchar_t* path, int openFlag, int shareFlag, int permission) {
  if (!fd) {
    pm::FailErrno(EINVAL);
    return EINVAL;
  }
  *fd = -1;
  if (pm::Injected("_wsopen_s")) return errno;
  DWORD access = 0;
  DWORD share = 0;
  if (!pm::ValidOpenArguments(openFlag, shareFlag, access, share)) {
    pm::FailErrno(EINVAL);
    return EINVAL;
  }
  std::string native;
  bool existed = true;
  std::shared_ptr<pm::FileObject> file;
  if (!pm::ToNativePath(path, native) ||
      !(file = pm::OpenFileObject(native, access, share, pm::DispositionOfFlags(openFlag), &existed))) {
    errno = pm::CrtErrnoFromWin32Error(::GetLastError());
    return errno;
  }
  if (openFlag & _O_APPEND) ::fcntl(file->fd(), F_SETFL, ::fcntl(file->fd(), F_GETFL) | O_APPEND);
  if (!existed) pm::ApplyCreatePermission(file->fd(), permission);
  *fd = file->fd();
  pm::DescriptorTable::Instance().Add(std::move(file));
  return 0;
}

int _close(int fd) {
  // An injected failure still releases the descriptor, as a real failed close does.
  const bool injected = pm::Injected("_close");
  const int injectedErrno = errno;
  const auto file = pm::DescriptorTable::Instance().Take(fd);
  if (!file) {
    pm::FailErrno(EBADF);
    return -1;
  }
  const bool closed = file->Close();
  if (injected) {
    errno = injectedErrno;
    return -1;
  }
  if (!closed) {
    pm::FailErrno(errno);
    return -1;
  }
  return 0;
}

int _read(int fd, void* buffer, unsigned int count) {
  if (pm::Injected("_read")) return -1;
  if (count > INT_MAX || (!buffer && count > 0)) {
    pm::FailErrno(EINVAL);
    return -1;
  }
  ssize_t n;
  do {
    n = ::read(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    pm::FailErrno(errno);
    return -1;
  }
  return static_cast<int>(n);
}

int _write(int fd, const void* buffer, unsigned int count) {
  if (pm::Injected("_write")) return -1;
  if (count > INT_MAX || (!buffer && count > 0)) {
    pm::FailErrno(EINVAL);
    return -1;
  }
  const char* data = static_cast<const char*>(buffer);
  unsigned int done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, data + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      pm::FailErrno(errno);
      return -1;
    }
    if (n == 0) {
      pm::FailErrno(ENOSPC);
      return -1;
    }
    done += static_cast<unsigned int>(n);
  }
  return static_cast<int>(done);
}

long long _lseeki64(int fd, long long offset, int origin) {
  if (pm::Injected("_lseeki64")) return -1;
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) {
    pm::FailErrno(EINVAL);
    return -1;
  }
  const off64_t position = ::lseek64(fd, offset, origin);
  if (position < 0) {
    pm::FailErrno(errno);
    return -1;
  }
  return position;
}

long long _telli64(int fd) {
  if (pm::Injected("_telli64")) return -1;
  const off64_t position = ::lseek64(fd, 0, SEEK_CUR);
  if (position < 0) {
    pm::FailErrno(errno);
    return -1;
  }
  return position;
}

long long _filelengthi64(int fd) {
  if (pm::Injected("_filelengthi64")) return -1;
  struct stat64 st {};
  if (::fstat64(fd, &st) != 0) {
    pm::FailErrno(errno);
    return -1;
  }
  return st.st_size;
}

errno_t _chsize_s(int fd, long long size) {
  if (pm::Injected("_chsize_s")) return errno;
  if (size < 0) {
    pm::FailErrno(EINVAL);
    return EINVAL;
  }
  if (::fcntl(fd, F_GETFL) < 0) {
    pm::FailErrno(EBADF);
    return EBADF;
  }
  if (!pm::OpenForWriting(fd)) {
    pm::FailErrno(EACCES);
    return EACCES;
  }
  int result;
  do {
    result = ::ftruncate64(fd, size);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    pm::FailErrno(errno);
    return errno;
  }
  return 0;
}

int _commit(int fd) {
  if (pm::Injected("_commit")) return -1;
  if (::fsync(fd) != 0) {
    pm::FailErrno(errno);
    return -1;
  }
  return 0;
}

errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode) {
  if (!file) {
    pm::FailErrno(EINVAL);
    return EINVAL;
  }
  *file = nullptr;
  if (pm::Injected("_wfopen_s")) return errno;
  if (!mode || !*mode) {
    pm::FailErrno(EINVAL);
    return EINVAL;
  }
  const bool readOnly = mode[0] == L'r' && std::wstring(mode).find(L'+') == std::wstring::npos;
  FILE* opened = _wfsopen(path, mode, readOnly ? _SH_DENYWR : _SH_DENYRW);
  if (!opened) return errno;
  *file = opened;
  return 0;
}

int _fseeki64(FILE* file, long long offset, int origin) {
  if (pm::Injected("_fseeki64")) return -1;
  if (!file) {
    pm::FailErrno(EINVAL);
    return -1;
  }
  if (::fseeko64(file, offset, origin) != 0) {
    pm::SetLastErrorFromErrno(errno);
    return -1;
  }
  return 0;
}

long long _ftelli64(FILE* file) {
  if (pm::Injected("_ftelli64")) return -1;
  if (!file) {
    pm::FailErrno(EINVAL);
    return -1;
  }
  const off64_t position = ::ftello64(file);
  if (position < 0) pm::SetLastErrorFromErrno(errno);
  return position;
}

namespace pm {
namespace {

constexpr unsigned kRingEntries = 64;
// The done count of a request that no read has taken yet; a read of the ring that
// failed leaves minus its errno value.
constexpr long long kNotRead = LLONG_MIN;

// One read whole at an offset, as far as the file goes: the bytes read, or minus the
// errno value.
long long PreadFully(int fd, char* buffer, unsigned int count, long long offset) {
  unsigned int done = 0;
  while (done < count) {
    const ssize_t n = ::pread64(fd, buffer + done, count - done, offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -errno;
    if (n == 0) break;
    done += static_cast<unsigned int>(n);
  }
  return done;
}

// Counts the forks of the process: a child shares its parent's rings, so a ring made
// before a fork is left to the parent.
std::atomic<unsigned> g_forks{0};

// The submission ring of a thread, made at its first batch. A system that refuses
// io_uring (an older kernel, a sandbox that forbids it) leaves it unusable, and the
// reads then go one by one.
class ReadRing {
 public:
  ReadRing() {
    static std::once_flag counting;
    std::call_once(counting, [] { ::pthread_atfork(nullptr, nullptr, [] { ++g_forks; }); });
    made_ = !FaultInjected("io_uring_queue_init") && io_uring_queue_init(kRingEntries, &ring_, 0) == 0;
    usable_ = made_;
  }
  ~ReadRing() {
    if (made_) io_uring_queue_exit(&ring_);
  }
  ReadRing(const ReadRing&) = delete;
  ReadRing& operator=(const ReadRing&) = delete;

  static ReadRing& OfThisThread() {
    thread_local ReadRing ring;
    return ring;
  }

  // Sets the done count of every request the system takes.
  void Read(int fd, std::span<ReadAtRequest> requests) {
    if (forks_ != g_forks.load()) usable_ = false;
    for (std::size_t first = 0; usable_ && first < requests.size(); first += kRingEntries)
      ReadChunk(fd, requests.subspan(first, std::min<std::size_t>(kRingEntries, requests.size() - first)));
  }

 private:
  void ReadChunk(int fd, std::span<ReadAtRequest> chunk) {
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      io_uring_sqe* sqe = io_uring_get_sqe(&ring_);  // the ring is empty between chunks
      io_uring_prep_read(sqe, fd, chunk[i].buffer, chunk[i].count, static_cast<__u64>(chunk[i].offset));
      io_uring_sqe_set_data64(sqe, i);
    }
    // When the system refuses a submission, the requests it did not take stay unread and
    // the ring is given up: never submitted again, it never reads into them later.
    unsigned submitted = 0;
    while (submitted < chunk.size()) {
      const int n = io_uring_submit(&ring_);
      if (n == -EINTR || n == -EAGAIN || n == -EBUSY) continue;
      if (n <= 0) {
        usable_ = false;
        break;
      }
      submitted += static_cast<unsigned>(n);
    }
    for (unsigned seen = 0; seen < submitted;) {
      io_uring_cqe* cqe = nullptr;
      const int waited = io_uring_wait_cqe(&ring_, &cqe);
      if (waited == -EINTR) continue;
      // A read in flight that cannot be waited for would write into the caller's buffer
      // after the call returned.
      if (waited < 0) std::abort();
      chunk[io_uring_cqe_get_data64(cqe)].done = cqe->res;
      io_uring_cqe_seen(&ring_, cqe);
      ++seen;
    }
  }

  io_uring ring_{};
  bool made_ = false;
  bool usable_ = false;
  unsigned forks_ = g_forks.load();
};

}  // namespace

bool ReadBatchAt(int fd, std::span<ReadAtRequest> requests) {
  if (Injected("ReadBatchAt")) {
    for (ReadAtRequest& r : requests) r.done = -1;
    return false;
  }
  for (ReadAtRequest& r : requests) r.done = kNotRead;
  ReadRing::OfThisThread().Read(fd, requests);
  bool whole = true;
  int failure = 0;
  for (ReadAtRequest& r : requests) {
    // Not taken by the ring, or cut short there (a ring may stop a read early): the rest
    // is read here.
    if (r.done == kNotRead || (r.done >= 0 && r.done < r.count)) {
      const long long before = r.done > 0 ? r.done : 0;
      const long long rest = PreadFully(fd, static_cast<char*>(r.buffer) + before,
                                        r.count - static_cast<unsigned int>(before), r.offset + before);
      r.done = rest < 0 ? rest : before + rest;
    }
    if (r.done < 0) {
      failure = static_cast<int>(-r.done);
      r.done = -1;
    }
    whole = whole && r.done == r.count;
  }
  if (failure != 0) FailErrno(failure);
  return whole;
}

}  // namespace pm
