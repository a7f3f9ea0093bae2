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

// The measuring delay: seconds (any fraction) every board device lets pass as initial
// blocks before the first block it hands on. The service calibration pages set it before
// a start and the tests module clears it; 0 (or less) adds nothing.
namespace MeasuringDelay {
double Get();
void Set(double seconds);
}  // namespace MeasuringDelay

namespace KeypadBusy {
// True while the keypad link sends or queues a command (the link publishes it); a board connect
// waits while it is.
bool IsBusy();
void SetBusy(bool busy);
}  // namespace KeypadBusy
