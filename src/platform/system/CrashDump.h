#pragma once
// The crash record of the program. WriteCrashDump is the handler of SIGSEGV, SIGBUS,
// SIGILL, SIGFPE and SIGABRT, run on an alternate stack: with async-signal-safe calls only
// it writes "dump.dmp" into the crash folder (the signal and its name, the faulting address,
// the thread id, a backtrace and /proc/self/maps) and then lets the signal's default action
// end the process, so the parent sees the real signal. Not installed in sanitizer builds,
// whose own reports must not be hidden.

#include <csignal>
#include <string>

void WriteCrashDump(int signal, siginfo_t* info, void* context);

namespace pm {

// Installs the handler and the calling thread's alternate stack. False when the build is
// a sanitizer build (nothing installed) or sigaction failed.
bool InstallCrashDumpHandler();
// The folder of "dump.dmp" (the log folder); until set, or set empty, the current folder.
void SetCrashDumpFolder(const std::string& folder);

}  // namespace pm
