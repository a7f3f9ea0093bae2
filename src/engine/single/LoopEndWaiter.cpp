#include "engine/single/LoopEndWaiter.h"

#include <system_error>

#include "core/log/Logger.h"
#include "platform/base/ClockWait.h"

bool LoopEndWaiter::Start(std::uint32_t delayMs, std::function<void()> notify) {
  // A waiter still counting down belongs to the loop before: its end is not told for the new one.
  Cancel();
  ended_.ResetEvent();
  cancelled_.ResetEvent();
  try {
    thread_ = std::thread([this, delayMs, notify = std::move(notify)] { Run(delayMs, notify); });
  } catch (const std::system_error& e) {
    MainLog.WriteLog(0, L"LoopEndWaiter: no thread: %hs", e.what());
    return false;
  }
  return true;
}

void LoopEndWaiter::Run(std::uint32_t delayMs, const std::function<void()>& notify) {
  try {
    HANDLE both[2] = {cancelled_, ended_};
    if (WaitForMultipleObjects(2, both, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    // The delay on the installed clock; a cancel ends it.
    if (delayMs > 0 && pm::WaitOnClock(cancelled_, delayMs) != WAIT_TIMEOUT) return;
    if (cancelled_.Lock(0)) return;
    if (notify) notify();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"LoopEndWaiter: %hs", e.what());
  }
}

void LoopEndWaiter::Cancel() {
  cancelled_.SetEvent();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}
