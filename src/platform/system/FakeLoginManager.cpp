/*
 * Stands in for the login manager with counters, a list of requests and pipes. Inhibit gives the
 * caller the write end of a new pipe and keeps the read end, through which HeldInhibitors later
 * sees whether the caller has closed its own. One lock guards the state, and Emit lets go of it
 * before the handlers run.
 */
#include "platform/system/FakeLoginManager.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/base/LastError.h"

namespace pm {

FakeLoginManager::~FakeLoginManager() {
  // Closes the read ends only; the write ends belong to the callers.
  for (const Held& held : held_) ::close(held.readEnd);
}

int FakeLoginManager::Inhibit(const std::string& what, const std::string& who, const std::string& why,
                              const std::string& mode) {
  std::lock_guard<std::mutex> guard(lock_);
  // Recorded before the failure check, so refused requests are listed too.
  inhibits_.push_back(InhibitRequest{what, who, why, mode});
  int ends[2];
  if (failing_ || ::pipe2(ends, O_CLOEXEC) != 0) {
    ::SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return -1;
  }
  held_.push_back(Held{ends[0], mode});
  return ends[1];
}

bool FakeLoginManager::TerminateSession() {
  std::lock_guard<std::mutex> guard(lock_);
  ++terminateCalls_;
  if (failing_) ::SetLastError(ERROR_SERVICE_NOT_ACTIVE);
  return !failing_;
}

bool FakeLoginManager::PowerOff() {
  std::lock_guard<std::mutex> guard(lock_);
  ++powerOffCalls_;
  if (failing_) ::SetLastError(ERROR_SERVICE_NOT_ACTIVE);
  return !failing_;
}

bool FakeLoginManager::Reboot() {
  std::lock_guard<std::mutex> guard(lock_);
  ++rebootCalls_;
  if (failing_) ::SetLastError(ERROR_SERVICE_NOT_ACTIVE);
  return !failing_;
}

int FakeLoginManager::Watch(SignalHandler handler) {
  std::lock_guard<std::mutex> guard(lock_);
  if (failing_) {
    ::SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return 0;
  }
  // Ids begin at 1, which leaves 0 to mean failure.
  const int id = nextId_++;
  watches_.emplace(id, std::move(handler));
  return id;
}

void FakeLoginManager::Unwatch(int id) {
  std::lock_guard<std::mutex> guard(lock_);
  watches_.erase(id);
}

void FakeLoginManager::SetFailing(bool failing) {
  std::lock_guard<std::mutex> guard(lock_);
  failing_ = failing;
}

void FakeLoginManager::Emit(LoginSignal signal, bool start) {
  std::map<int, SignalHandler> watches;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The handlers run from a copy without the lock, so one may call Watch or Unwatch without
    // blocking itself. A watch removed during the round is still called in it.
    watches = watches_;
  }
  for (auto& [id, handler] : watches) handler(signal, start);
}

std::vector<FakeLoginManager::InhibitRequest> FakeLoginManager::Inhibits() const {
  std::lock_guard<std::mutex> guard(lock_);
  return inhibits_;
}

int FakeLoginManager::HeldInhibitors(const std::string& mode) const {
  std::lock_guard<std::mutex> guard(lock_);
  int count = 0;
  for (const Held& held : held_) {
    if (held.mode != mode) continue;
    // The caller's end still open: nothing to read, no hang-up.
    pollfd p{held.readEnd, POLLIN, 0};
    // With a time-out of 0, poll answers at once: 0 while a write end is open, 1 for the hang-up
    // after the last copy is closed.
    if (::poll(&p, 1, 0) == 0) ++count;
  }
  return count;
}

int FakeLoginManager::TerminateCalls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return terminateCalls_;
}

int FakeLoginManager::PowerOffCalls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return powerOffCalls_;
}

int FakeLoginManager::RebootCalls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return rebootCalls_;
}

int FakeLoginManager::OpenWatches() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(watches_.size());
}

}  // namespace pm
