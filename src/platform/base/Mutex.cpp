#include "platform/base/Mutex.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/base/FileMapping.h"
#include "platform/base/LastError.h"

namespace {

// The shared object's layout. ready turns 1 once the creator has set the mutex up;
// openers wait for it.
struct SharedMutex {
  std::atomic<std::uint32_t> ready;
  std::atomic<std::uint32_t> tag;
  pthread_mutex_t mutex;
};

// The kernel's id of the calling thread, which a locked mutex records as its owner.
int ThreadId() {
  thread_local const int id = static_cast<int>(::gettid());
  return id;
}

// How long an opener waits for a creator that is still setting the mutex up.
constexpr auto kSetUpWait = std::chrono::seconds(1);

class MutexObject : public pm::KernelObject {
 public:
  explicit MutexObject(SharedMutex* shared) : shared_(shared) {}
  ~MutexObject() override { ::munmap(shared_, sizeof(SharedMutex)); }

  DWORD WaitFor(DWORD milliseconds) override {
    // A free or abandoned mutex is taken without waiting (which also lets the thread
    // checker see an abandoned mutex taken over).
    int rc = ::pthread_mutex_trylock(&shared_->mutex);
    if (rc == EBUSY) rc = WaitForLock(milliseconds);
    switch (rc) {
      case 0:
        return WAIT_OBJECT_0;
      case EOWNERDEAD:
        ::pthread_mutex_consistent(&shared_->mutex);
        return WAIT_ABANDONED;
      case ETIMEDOUT:
        return WAIT_TIMEOUT;
      default:
        pm::SetLastErrorFromErrno(rc);
        return WAIT_FAILED;
    }
  }

  int WaitForLock(DWORD milliseconds) {
    if (milliseconds == INFINITE) return ::pthread_mutex_lock(&shared_->mutex);
    timespec until{};
    ::clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    return ::pthread_mutex_timedlock(&shared_->mutex, &until);
  }

  BOOL Release() {
    // Windows answers a release by a thread that does not own the mutex with an error;
    // asking the mutex's owner field first keeps such a call from reaching the unlock.
    if (__atomic_load_n(&shared_->mutex.__data.__owner, __ATOMIC_RELAXED) != ThreadId()) {
      ::SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
    const int rc = ::pthread_mutex_unlock(&shared_->mutex);
    if (rc == 0) return TRUE;
    ::SetLastError(rc == EPERM ? ERROR_NOT_OWNER : pm::Win32ErrorFromErrno(rc));
    return FALSE;
  }

  std::atomic<std::uint32_t>& Tag() { return shared_->tag; }

 private:
  SharedMutex* shared_;
};

SharedMutex* MapShared(int fd) {
  void* view = ::mmap(nullptr, sizeof(SharedMutex), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return view == MAP_FAILED ? nullptr : static_cast<SharedMutex*>(view);
}

bool SetUp(SharedMutex* shared) {
  pthread_mutexattr_t attributes;
  ::pthread_mutexattr_init(&attributes);
  ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  const int rc = ::pthread_mutex_init(&shared->mutex, &attributes);
  ::pthread_mutexattr_destroy(&attributes);
  if (rc != 0) {
    pm::SetLastErrorFromErrno(rc);
    return false;
  }
  shared->ready.store(1, std::memory_order_release);
  return true;
}

// Maps a mutex another process created, once it is big enough and set up.
SharedMutex* MapExisting(int fd) {
  const auto until = std::chrono::steady_clock::now() + kSetUpWait;
  for (;;) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      pm::SetLastErrorFromErrno(errno);
      return nullptr;
    }
    if (static_cast<std::size_t>(info.st_size) >= sizeof(SharedMutex)) {
      SharedMutex* shared = MapShared(fd);
      if (!shared) {
        pm::SetLastErrorFromErrno(errno);
        return nullptr;
      }
      while (shared->ready.load(std::memory_order_acquire) != 1) {
        if (std::chrono::steady_clock::now() > until) {
          ::munmap(shared, sizeof(SharedMutex));
          ::SetLastError(ERROR_TIMEOUT);
          return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return shared;
    }
    if (std::chrono::steady_clock::now() > until) {
      ::SetLastError(ERROR_TIMEOUT);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

SharedMutex* CreateShared(const std::string& posixName, bool& existed) {
  int fd = ::shm_open(posixName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  existed = fd < 0 && errno == EEXIST;
  if (existed) fd = ::shm_open(posixName.c_str(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    pm::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  SharedMutex* shared = nullptr;
  if (existed) {
    shared = MapExisting(fd);
  } else if (::ftruncate(fd, sizeof(SharedMutex)) != 0) {
    pm::SetLastErrorFromErrno(errno);
  } else if ((shared = MapShared(fd)) == nullptr) {
    pm::SetLastErrorFromErrno(errno);
  } else if (!SetUp(shared)) {
    ::munmap(shared, sizeof(SharedMutex));
    shared = nullptr;
  }
  if (!shared && !existed) ::shm_unlink(posixName.c_str());
  ::close(fd);
  return shared;
}

}  // namespace

HANDLE CreateMutexA(void*, BOOL initialOwner, const char* name) {
  const std::string posixName = pm::SharedObjectName(name);
  if (posixName.empty()) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  bool existed = false;
  SharedMutex* shared = CreateShared(posixName, existed);
  if (!shared) return nullptr;
  auto object = std::make_shared<MutexObject>(shared);
  // As on Windows, an existing mutex is only opened: its owner was settled by its creator.
  if (initialOwner && !existed) object->WaitFor(INFINITE);
  HANDLE handle = pm::OpenHandle(std::move(object));
  // As on Windows the result tells a new mutex from an existing one.
  ::SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
  const auto object = pm::FindHandleOf<MutexObject>(mutex);
  return object ? object->Release() : FALSE;
}

namespace pm {

BOOL GetMutexTag(HANDLE mutex, DWORD* tag) {
  const auto object = FindHandleOf<MutexObject>(mutex);
  if (!object) return FALSE;
  if (tag) *tag = object->Tag().load();
  return TRUE;
}

BOOL SetMutexTag(HANDLE mutex, DWORD tag) {
  const auto object = FindHandleOf<MutexObject>(mutex);
  if (!object) return FALSE;
  object->Tag().store(tag);
  return TRUE;
}

}  // namespace pm
