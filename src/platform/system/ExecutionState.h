#pragma once
// Keeping the computer awake, under its Windows name. ES_CONTINUOUS with ES_SYSTEM_REQUIRED
// (or ES_DISPLAY_REQUIRED, ES_AWAYMODE_REQUIRED) takes the login manager's "sleep:idle"
// inhibitor in "block" mode and holds it for the process; ES_CONTINUOUS alone releases it.
// A call without ES_CONTINUOUS only resets the idle timer on Windows and changes nothing here.
// The answer is the previous state, 0 on failure: then the last error is set and
// "SetThreadExecutionState: ..." is logged through the platform log sink (no system bus).
// Windows keeps the state per thread; the program sets it once from its user-interface
// thread, so one state for the process serves.

#include "platform/base/WinTypes.h"

using EXECUTION_STATE = DWORD;
inline constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x00000001;
inline constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x00000002;
inline constexpr EXECUTION_STATE ES_AWAYMODE_REQUIRED = 0x00000040;
inline constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000;

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags);

namespace pm {
// Releases the inhibitor and forgets the state (tests; the program's end releases it too).
void ResetExecutionState();
}  // namespace pm
