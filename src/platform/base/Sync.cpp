/*
 * Implements a recursive lock, events and a scoped holder, plus the handle functions that set,
 * reset and wait on events. An event's state is one flag in a shared object; a CEvent keeps a
 * pointer to that object and also opens a handle for it, so a change made through either is seen
 * through the other. The flag changes under the object's lock, and a set wakes the waiters while
 * still holding it.
 */
#include "platform/base/Sync.h"

#include <vector>

#include "platform/base/CWinThread.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/SignalObject.h"

namespace pm {

class EventObject : public SignalObject {
 public:
  EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

  void Set() {
    std::lock_guard<std::mutex> g(lock_);
    // The flag keeps no count: two sets before a wait on an auto-reset event release one wait, not
    // two.
    signalled_ = true;
    WakeWaitersLocked();
  }
  void Reset() {
    std::lock_guard<std::mutex> g(lock_);
    signalled_ = false;
  }

 protected:
  bool IsSignalled() const override { return signalled_; }
  void OnWaitSatisfied() override {
    // Runs under the same hold of lock_ as the test of the flag, so no second waiter can see the
    // event signalled in between.
    if (!manualReset_) signalled_ = false;
  }

 private:
  const bool manualReset_;
  bool signalled_;
};

}  // namespace pm

// ---- CCriticalSection

BOOL CCriticalSection::Lock(DWORD) {
  mutex_.lock();
  // depth_ changes only with mutex_ held, so a plain int is enough. The id is stored on the
  // outermost entry alone.
  if (depth_++ == 0) owner_.store(GetCurrentThreadId(), std::memory_order_relaxed);
  return TRUE;
}

BOOL CCriticalSection::Unlock() {
  // Only the owner can see its own id here; any other thread reads another value or 0.
  if (owner_.load(std::memory_order_relaxed) != GetCurrentThreadId()) return FALSE;
  // The id goes before the mutex is released; cleared afterwards, it could wipe the id the next
  // owner has just stored.
  if (--depth_ == 0) owner_.store(0, std::memory_order_relaxed);
  mutex_.unlock();
  return TRUE;
}

// ---- CEvent

CEvent::CEvent(BOOL initiallySignalled, BOOL manualReset)
    : event_(std::make_shared<pm::EventObject>(manualReset != FALSE, initiallySignalled != FALSE)),
      handle_(pm::OpenHandle(event_)) {}

CEvent::~CEvent() { ::CloseHandle(handle_); }

BOOL CEvent::SetEvent() {
  event_->Set();
  return TRUE;
}

BOOL CEvent::ResetEvent() {
  event_->Reset();
  return TRUE;
}

BOOL CEvent::Lock(DWORD timeout) { return event_->WaitFor(timeout) == WAIT_OBJECT_0 ? TRUE : FALSE; }

// ---- CSingleLock

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : object_(object) {
  if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout) {
  if (!object_) return FALSE;
  if (!locked_) locked_ = object_->Lock(timeout);
  return locked_;
}

BOOL CSingleLock::Unlock() {
  if (!locked_) return TRUE;
  // Cleared first, so that a later call, the destructor's included, does not release the object a
  // second time.
  locked_ = FALSE;
  return object_->Unlock();
}

// ---- Event handles and waits

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const wchar_t* name) {
  if (name && *name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (pm::FaultInjected("CreateEvent")) return nullptr;
  return pm::OpenHandle(std::make_shared<pm::EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  const auto object = pm::FindHandleOf<pm::EventObject>(event);
  if (!object) return FALSE;
  object->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  const auto object = pm::FindHandleOf<pm::EventObject>(event);
  if (!object) return FALSE;
  object->Reset();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const auto object = pm::FindHandle(handle);
  if (!object) return WAIT_FAILED;
  return object->WaitFor(milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<pm::SignalObject>> objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = pm::FindHandleOf<pm::SignalObject>(handles[i]);
    if (!object) return WAIT_FAILED;
    if (waitAll) {
      // A wait for all holds every object's lock at once, and one thread cannot take the same
      // std::mutex twice. Objects are compared, not handle values, so two handles to one event are
      // refused too.
      for (const auto& earlier : objects) {
        if (earlier == object) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
      }
    }
    objects.push_back(std::move(object));
  }
  return pm::SignalObject::WaitForMany(objects, waitAll != FALSE, milliseconds);
}
