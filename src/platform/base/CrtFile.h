#pragma once
// The C runtime's wide-path stream opening of the Windows platform, returning standard
// C streams. Modes as there: "r", "w", "a", each with an optional "+", then "t" (text,
// the default) or "b" (binary). A text stream reads CR LF as LF and writes LF as CR LF,
// as the Windows runtime does; a binary stream passes bytes unchanged. Positions of a
// text stream (ftell) are exact only where no translated line end is buffered.
//
// An appending stream ("a", "a+") writes at the end of the file wherever it stands, and
// after a write reports its position from the end, where the write went. An "a" stream
// stands at the end from the start; an "a+" stream starts reading at the beginning.
//
// Sharing as with CreateFileW: the stream takes part in the share checks of this
// process (_wfopen shares reading and writing, _wfsopen what its flag says; neither
// shares deleting). Failures return null with errno set as the runtime sets it and the
// last error set as CreateFileW would. The opening asks the fault hook of its own name
// ("_wfopen", "_wfsopen"); every transfer between a stream's buffer and its file asks
// "fread" or "fwrite", so that tests can fail a stream's reads and writes (for example
// with ERROR_DISK_FULL).

#include <cstdio>

#include "platform/base/WinTypes.h"

// Share flags of _wfsopen.
inline constexpr int _SH_DENYRW = 0x10;
inline constexpr int _SH_DENYWR = 0x20;
inline constexpr int _SH_DENYRD = 0x30;
inline constexpr int _SH_DENYNO = 0x40;

FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int shareFlag);
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);

// The descriptor below a stream: the Linux file descriptor of a stream opened here,
// fileno's answer for any other stream; -1 with EINVAL for a null stream.
int _fileno(FILE* stream);

// 0 when the path exists (mode 0), is readable (4), writable (2) or both (6); else -1
// with errno ENOENT or EACCES. A read-only file is not writable, also for root.
int _waccess(const wchar_t* path, int mode);

namespace pm {

// The runtime's errno for a Win32 code of the system call below it.
int CrtErrnoFromWin32Error(DWORD code);
// The CreateFileW share mode of a _SH_ flag; false for an unknown flag.
bool ShareModeOfFlag(int flag, DWORD& share);

}  // namespace pm
