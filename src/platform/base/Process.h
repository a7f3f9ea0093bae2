#pragma once
// Starting other programs and waiting for them. A program is started from an argument
// vector (posix_spawn, looked up on PATH when the first element holds no '/'), never from
// a command line a shell would parse. A started program begins with no signal blocked and
// the default action for every signal, whatever the starting thread blocks. The handle is a kernel object: WaitForSingleObject
// waits until the process has ended, GetExitCodeProcess reads its code afterwards, and
// CloseHandle lets it go (a process not yet waited for is reaped by a later wait or left
// to run on).

#include <string>
#include <vector>

#include "platform/base/KernelObject.h"
#include "platform/base/WinTypes.h"

DWORD GetCurrentProcessId();
// STILL_ACTIVE (CWinThread.h) while the process runs. A process ended by a signal has no
// exit code here: FALSE with ERROR_OPERATION_ABORTED.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Kills the process (SIGKILL); the exit code is not used.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// The host name (gethostname) into buffer of *size characters with its terminator; *size
// becomes its length. A buffer that is too small: FALSE with ERROR_BUFFER_OVERFLOW and
// *size the characters needed, terminator included.
BOOL GetComputerNameW(wchar_t* buffer, DWORD* size);

namespace pm {

// Starts argv[0] with these arguments and the current environment. Null with the last
// error set (ERROR_FILE_NOT_FOUND for a program that does not exist) on failure; an empty
// vector fails with ERROR_INVALID_PARAMETER. Hidden: standard input, output and error
// lead to /dev/null, the stand-in of a window that is not shown.
HANDLE StartProcess(const std::vector<std::string>& argv, bool hidden = false);
// The same, run in the working folder workDir (UTF-8; empty: the current one).
HANDLE StartProcessIn(const std::vector<std::string>& argv, const std::string& workDir, bool hidden = false);
// The same with standard input from /dev/null and standard output and error appended to
// the file at outputPath (UTF-8), which must exist (ERROR_FILE_NOT_FOUND otherwise).
HANDLE StartProcessWithOutput(const std::vector<std::string>& argv, const std::string& outputPath);
// The process id of a process handle; 0 for anything else.
DWORD GetProcessIdOf(HANDLE process);
// Whether a process of that id exists (zombies included). False for 0.
bool IsProcessAlive(DWORD processId);
// The full path of the running program file as the system reports it (/proc/self/exe);
// empty, with the last error set, when it cannot be read.
std::wstring GetProgramPath();

}  // namespace pm
