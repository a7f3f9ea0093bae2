#pragma once
// Shutting the computer down, telling whether a program runs, and the text of a GUID.
// Any thread may call them.

#include <functional>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

namespace pm {
// Carries out a power-off (reboot false) or restart; answers whether the request was
// accepted. The main window installs the system's; tests install a recording one.
using ShutdownAction = std::function<bool(bool reboot)>;
// Installs the action (empty: none); returns the previous one.
ShutdownAction SetShutdownAction(ShutdownAction action);
}  // namespace pm

// Logs "System Shutdown: reboot = %d" and hands the request to the shutdown action;
// without one, or when it fails, logs "Error while InitiateSystemShutdown". Reports only
// through the log.
void SystemShutdown(bool reboot);
// A running process's executable file name (without folder) equals the name, ignoring case.
bool IsProcessRunning(const CString& executableName);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
CString GuidToText(const GUID& guid);
