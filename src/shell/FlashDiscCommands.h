#pragma once
// Command files that the user or a service technician puts into the root of the data
// volume: at start-up "OnStartup*.bat" then "OnStartup*.cmd", from the launcher
// "OnButton*.bat" then "OnButton*.cmd".

#include "platform/base/CString.h"

// For each root entry matching the pattern, in character order of the names: asks
// "Execute \"%s\"?" and runs it as {"/bin/sh", path, root, data folder, root folder}
// (an argument vector: folders with blanks stay one argument each), reports
// "\"%s\" returned %d" (-1 when it could not start or was killed), then asks
// "Delete \"%s\"?". Every question and message is modal on the user-interface thread.
void RunFlashDiscCommands(const CString& pattern);
