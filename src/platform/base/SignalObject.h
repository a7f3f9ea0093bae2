#pragma once
// Base of the kernel objects whose state is "signalled or not" under a lock of their
// own (events, threads). Single waits sleep on the object's condition variable;
// multi-object waits register a waiter with each object, so that any change of any
// of them wakes the waiting thread, and take every object's lock at once to test
// and consume their states atomically, as the wait-all form requires.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/base/KernelObject.h"

namespace pm {

class SignalObject : public KernelObject {
 public:
  DWORD WaitFor(DWORD milliseconds) override;

  // WaitForMultipleObjects: WAIT_OBJECT_0 + index of the first signalled object (any),
  // WAIT_OBJECT_0 when all were signalled together (all), or WAIT_TIMEOUT.
  static DWORD WaitForMany(std::span<const std::shared_ptr<SignalObject>> objects, bool all,
                           DWORD milliseconds);

 protected:
  // Both run with lock_ held.
  virtual bool IsSignalled() const = 0;
  // What a satisfied wait does to the state (an auto-reset event clears itself).
  virtual void OnWaitSatisfied() {}

  // Subclasses change their state with lock_ held and then call this, still holding it.
  void WakeWaitersLocked();

  std::mutex lock_;

 private:
  struct Waiter;
  std::condition_variable changed_;
  std::vector<Waiter*> waiters_;
};

}  // namespace pm
