#pragma once
// The one fault-injection table of the platform's file and device calls. A test says
// "fail the Nth call of X with code C", "end the process at the Nth call of X", or "let
// the Nth call of X hang for t ms"; every hooked platform call asks FaultInjected with
// its own name before it does anything. When the table is empty the check costs one
// atomic load.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

namespace pm {

// Name that matches every hooked call, for "fail the Nth file call of any kind".
inline constexpr std::string_view kAnyCall = "*";

// Arms a fault: the nth call (1-based, counted from now) of the named call fails
// with the given Win32 code; with times > 1 the following calls fail as well.
void FailCall(std::string_view call, unsigned nth, DWORD error, unsigned times = 1);
// Arms a crash: the nth call (1-based, counted from now) of the named call ends the
// process with SIGKILL before it does anything, as a crash at that instant would. Meant
// for a child process of a test, whose parent then judges what the crash left behind.
void KillAtCall(std::string_view call, unsigned nth);
// Arms a hang: the nth call (1-based, counted from now) of the named call waits ms
// milliseconds of the program's clock (Clock.h) before it goes on as usual, as a call
// stuck in a driver would; with times > 1 the following calls hang as well, each its own ms.
void StallCall(std::string_view call, unsigned nth, std::uint32_t ms, unsigned times = 1);
// Removes every fault and resets the call counts; counting stays on.
void ResetFaults();
// Turns counting on without arming a fault (to learn how many calls an operation makes).
void StartCountingCalls();
// Number of calls of that name (or of any name with kAnyCall) since the last reset.
unsigned CountedCalls(std::string_view call);

// Asked by each platform call. Returns true, with the last error set, when the call
// must fail now; does not return when the process must end now; returns only after the
// hang when the call must hang now.
bool FaultInjected(std::string_view call);

// Clears the table when it goes out of scope, so that a failing test leaves no fault behind.
class FaultScope {
 public:
  FaultScope() { ResetFaults(); }
  ~FaultScope();
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;
};

}  // namespace pm
