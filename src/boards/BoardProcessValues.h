#pragma once
// Process-wide values that the shell and the module pages set and the board code reads:
// when the instrument last woke from stand-by, whether the keypad's USB command manager
// is busy, and the least length of a measurement's initial blocks.

#include <atomic>
#include <cstdint>

#include "platform/base/WinTypes.h"

// The tick of the last wake from stand-by; 0 once the start-up wait is over. No board
// command is exchanged within 5000 ms after it.
extern std::atomic<DWORD> LastWakeTick;

// Whole seconds the initial blocks of a measurement last at least (used from 1 on).
extern std::atomic<std::int32_t> MinInitSeconds;

namespace KeypadBusy {
// True while the keypad link sends or queues a command (the link publishes it); a board connect
// waits while it is.
bool IsBusy();
void SetBusy(bool busy);
}  // namespace KeypadBusy
