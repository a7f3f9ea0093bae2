#pragma once
// Critical sections, events and waits of the Windows platform and its class library.
// A critical section is a recursive mutex; an event is a flag under a mutex with a
// condition variable, reset by hand (manual) or by the one wait it satisfies (auto).
// Events are kernel objects: CreateEvent hands out a HANDLE, and a CEvent converts to
// one, so both can be given to WaitForSingleObject and WaitForMultipleObjects.

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/base/KernelObject.h"
#include "platform/base/WinTypes.h"

inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

namespace pm {
class EventObject;
}

// What CSingleLock can hold.
class CSyncObject {
 public:
  CSyncObject() = default;
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;
  virtual ~CSyncObject() = default;

  virtual BOOL Lock(DWORD timeout = INFINITE) = 0;
  virtual BOOL Unlock() = 0;
};

// Re-entrant: the owning thread may lock again and must unlock as often.
class CCriticalSection : public CSyncObject {
 public:
  // Waits without limit, as the class library's critical section does; the time is not used.
  BOOL Lock(DWORD timeout = INFINITE) override;
  // FALSE, and nothing released, when the calling thread does not own the section.
  BOOL Unlock() override;

 private:
  std::recursive_mutex mutex_;
  std::atomic<DWORD> owner_{0};  // thread id of the owner, 0 when free
  int depth_ = 0;                // written by the owner only
};

class CEvent : public CSyncObject {
 public:
  explicit CEvent(BOOL initiallySignalled = FALSE, BOOL manualReset = FALSE);
  ~CEvent() override;

  BOOL SetEvent();
  BOOL ResetEvent();
  // Waits until the event is signalled: TRUE, or FALSE when the time ran out.
  BOOL Lock(DWORD timeout = INFINITE) override;
  // An event has nothing to release.
  BOOL Unlock() override { return TRUE; }

  operator HANDLE() const { return handle_; }  // NOLINT(google-explicit-constructor)

 private:
  std::shared_ptr<pm::EventObject> event_;
  HANDLE handle_ = nullptr;
};

// Holds one sync object for a scope and releases it when it ends.
class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
  ~CSingleLock();
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

  // A second Lock while held does nothing and returns TRUE. FALSE without an object.
  BOOL Lock(DWORD timeout = INFINITE);
  BOOL Unlock();
  BOOL IsLocked() const { return locked_; }

 private:
  CSyncObject* object_;
  BOOL locked_ = FALSE;
};

// Only unnamed events exist here: a name (other than an empty one) fails with
// ERROR_NOT_SUPPORTED. The attributes are not used.
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, const wchar_t* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// WAIT_OBJECT_0 when the object was signalled, WAIT_TIMEOUT, or WAIT_FAILED with the
// last error set (ERROR_INVALID_HANDLE for a handle that is not open or cannot be waited on).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Events and threads. WAIT_OBJECT_0 + index of the signalled object (any) or WAIT_OBJECT_0
// (all); WAIT_FAILED with ERROR_INVALID_PARAMETER for 0 or more than MAXIMUM_WAIT_OBJECTS
// handles, or for the same object twice in a wait for all.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
