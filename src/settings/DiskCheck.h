#pragma once
// Checking and repairing the instrument's FAT volume (its device, an image file or the
// folder it is mounted on) with the system's checker, "fsck.fat": "-n" checks without
// changing anything, "-a" repairs without asking. The checker is started from an
// argument vector, never through a shell, with its console output discarded.
//
// The messages for the user go to a replaceable sink (the user interface installs a
// message box); until one is installed they go into MainLog.

#include <functional>
#include <string>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// One pass of the checker over the volume: a check, or a repair. True when it ran and its
// exit code was obtained; every failure has shown its message.
bool RunCheckDisk(const CString& drive, bool repair, DWORD& exitCode);
// A check; when it found errors, a repair and a second check, then the outcome for the
// user. A mounted volume is not repaired.
void CheckAndRepairDisk(const CString& drive);

namespace pm {

using DiskCheckMessageSink = std::function<void(const CString& message)>;
// Installs the sink (an empty function restores MainLog); returns the previous one.
DiskCheckMessageSink SetDiskCheckMessageSink(DiskCheckMessageSink sink);
// The checker program (default "fsck.fat", looked up on PATH); returns the previous one.
std::string SetDiskCheckProgram(std::string program);

}  // namespace pm
