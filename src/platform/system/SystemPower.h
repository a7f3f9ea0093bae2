#pragma once
// Ending the session and powering the computer off or restarting it, under the Windows
// name, through the installed login manager: EWX_LOGOFF ends the own session
// (TerminateSession), EWX_SHUTDOWN and EWX_POWEROFF power off, EWX_REBOOT restarts.
// EWX_FORCE and the reason are accepted and change nothing (logind asks no program).
// FALSE with the last error set when the manager refused or is not reachable (logged).
//
// The main window installs the shutdown action of the program with it:
//   pm::SetShutdownAction([](bool reboot) { return pm::RequestSystemPowerOff(reboot); });

#include "platform/base/WinTypes.h"

inline constexpr UINT EWX_LOGOFF = 0x00000000;
inline constexpr UINT EWX_SHUTDOWN = 0x00000001;
inline constexpr UINT EWX_REBOOT = 0x00000002;
inline constexpr UINT EWX_FORCE = 0x00000004;
inline constexpr UINT EWX_POWEROFF = 0x00000008;

BOOL ExitWindowsEx(UINT flags, DWORD reason);

namespace pm {
// Power-off (reboot false) or restart at once; answers whether the request was accepted.
bool RequestSystemPowerOff(bool reboot);
}  // namespace pm
