/*
 * Turns a wait on a handle into a loop of real waits, measured against a deadline on the installed
 * clock.
 */
#include "platform/base/ClockWait.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/Sync.h"

namespace pm {

std::uint32_t ClockWaitSliceMs(std::uint64_t remainingMs) {
  const std::uint64_t slice = &CurrentClock() == &SystemClock() ? remainingMs : std::min<std::uint64_t>(remainingMs, kClockSliceMs);
  // One below INFINITE, so that a very long remainder cannot turn into an endless wait.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(slice, INFINITE - 1));
}

DWORD WaitOnClock(HANDLE handle, DWORD milliseconds) {
  if (milliseconds == INFINITE) return WaitForSingleObject(handle, INFINITE);
  const std::uint64_t deadline = SteadyMs() + milliseconds;
  for (;;) {
    const std::uint64_t now = SteadyMs();
    const std::uint64_t remaining = deadline > now ? deadline - now : 0;
    // With no time remaining the handle is still polled once.
    const DWORD result = WaitForSingleObject(handle, ClockWaitSliceMs(remaining));
    if (result != WAIT_TIMEOUT || remaining == 0) return result;
  }
}

}  // namespace pm
