#pragma once
// Waits that follow the installed clock (Clock.h) instead of real time. With the system
// clock they block for the whole time as the plain waits do; with any other clock they
// block a few real milliseconds at a time and look at the clock in between, so that a
// test that moves its clock ends them, and one that holds it still keeps them waiting.

#include <cstdint>

#include "platform/base/KernelObject.h"
#include "platform/base/WinTypes.h"

namespace pm {

// Real milliseconds a wait with that much clock time left may block before it looks at
// the clock again: all of it with the system clock, at most kClockSliceMs with another.
inline constexpr std::uint32_t kClockSliceMs = 2;
std::uint32_t ClockWaitSliceMs(std::uint64_t remainingMs);

// WaitForSingleObject for that many milliseconds of the installed clock (INFINITE waits
// without limit): WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitOnClock(HANDLE handle, DWORD milliseconds);

}  // namespace pm
