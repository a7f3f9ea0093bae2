/*
 * Lets a thread wait for one object, or for one or all of several, and runs OnWaitSatisfied under
 * the object's lock before reporting success. A single wait sleeps on the object's own condition
 * variable; a multi-wait hangs one Waiter on every distinct object and sleeps on that.
 * WakeWaitersLocked reaches both kinds and must be called with the object's lock held.
 */
#include "platform/base/SignalObject.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace pm {

struct SignalObject::Waiter {
  std::mutex lock;
  std::condition_variable cv;
  bool poked = false;
};

namespace {

using Clock = std::chrono::steady_clock;

// A fixed point in time, so repeated wake-ups do not lengthen the wait. No value means no limit.
std::optional<Clock::time_point> DeadlineAfter(DWORD milliseconds) {
  if (milliseconds == INFINITE) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

}  // namespace

DWORD SignalObject::WaitFor(DWORD milliseconds) {
  if (milliseconds == 0) {
    // A poll: no clock reading and no timed wait, which would cost a system call each.
    std::lock_guard<std::mutex> g(lock_);
    if (!IsSignalled()) return WAIT_TIMEOUT;
    OnWaitSatisfied();
    return WAIT_OBJECT_0;
  }
  const auto deadline = DeadlineAfter(milliseconds);
  std::unique_lock<std::mutex> g(lock_);
  const auto ready = [this] { return IsSignalled(); };
  if (!deadline) {
    changed_.wait(g, ready);
  } else if (!changed_.wait_until(g, *deadline, ready)) {
    return WAIT_TIMEOUT;
  }
  OnWaitSatisfied();
  return WAIT_OBJECT_0;
}

void SignalObject::WakeWaitersLocked() {
  changed_.notify_all();
  for (Waiter* w : waiters_) {
    std::lock_guard<std::mutex> g(w->lock);
    w->poked = true;
    w->cv.notify_one();
  }
}

DWORD SignalObject::WaitForMany(std::span<const std::shared_ptr<SignalObject>> objects, bool all,
                                DWORD milliseconds) {
  const auto deadline = DeadlineAfter(milliseconds);
  // Locks are always taken in address order, so two multi-waits cannot deadlock.
  std::vector<SignalObject*> distinct;
  for (const auto& o : objects) distinct.push_back(o.get());
  std::sort(distinct.begin(), distinct.end());
  // An object listed twice would otherwise have its mutex locked twice by one thread in tryTake.
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

  Waiter waiter;
  for (SignalObject* o : distinct) {
    std::lock_guard<std::mutex> g(o->lock_);
    o->waiters_.push_back(&waiter);
  }

  const auto tryTake = [&]() -> std::optional<DWORD> {
    std::vector<std::unique_lock<std::mutex>> held;
    held.reserve(distinct.size());
    for (SignalObject* o : distinct) held.emplace_back(o->lock_);
    if (all) {
      if (!std::all_of(distinct.begin(), distinct.end(), [](SignalObject* o) { return o->IsSignalled(); })) {
        return std::nullopt;
      }
      for (SignalObject* o : distinct) o->OnWaitSatisfied();
      return WAIT_OBJECT_0;
    }
    // Walks the caller's list, not the sorted one, so the index fits the caller's order. With
    // objects 1 and 2 signalled the result is WAIT_OBJECT_0 + 1, and object 2 is left as it was.
    for (std::size_t i = 0; i < objects.size(); ++i) {
      if (objects[i]->IsSignalled()) {
        objects[i]->OnWaitSatisfied();
        return WAIT_OBJECT_0 + static_cast<DWORD>(i);
      }
    }
    return std::nullopt;
  };

  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (const auto taken = tryTake()) {
      result = *taken;
      break;
    }
    // A change between the test above and this wait sets poked, so it is not lost.
    std::unique_lock<std::mutex> g(waiter.lock);
    const auto poked = [&] { return waiter.poked; };
    if (!deadline) {
      waiter.cv.wait(g, poked);
    } else if (!waiter.cv.wait_until(g, *deadline, poked)) {
      break;
    }
    // Cleared under the waiter's lock before the objects are tested again, so a later change sets
    // it anew.
    waiter.poked = false;
  }

  // The waiter lives on this stack, so every object must drop its pointer before the return.
  for (SignalObject* o : distinct) {
    std::lock_guard<std::mutex> g(o->lock_);
    o->waiters_.erase(std::find(o->waiters_.begin(), o->waiters_.end(), &waiter));
  }
  return result;
}

}  // namespace pm
