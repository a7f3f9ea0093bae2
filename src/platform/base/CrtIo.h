#pragma once
// The C runtime's low-level file descriptors of the Windows platform (_wsopen_s, _read,
// _write, 64-bit seek, tell, length and size change, _commit, _close) and the secure
// opening and 64-bit positioning of its buffered streams (_wfopen_s, _fseeki64,
// _ftelli64). Descriptors are always binary: the program opens them with _O_BINARY,
// and a text-mode descriptor is refused with EINVAL.
//
// A descriptor opened here takes part in the share checks of this process as a handle
// of CreateFileW does; _close gives its share back. Every call asks the fault hook of
// its own name first. Failures return what the runtime returns (-1, null or an errno
// value) with errno set as the runtime sets it and the last error set as the system
// call below the runtime would set it.

#include <cstdio>
#include <span>

#include "platform/base/CrtFile.h"
#include "platform/base/WinTypes.h"

using errno_t = int;

// Flags of _wsopen_s.
inline constexpr int _O_RDONLY = 0x0000;
inline constexpr int _O_WRONLY = 0x0001;
inline constexpr int _O_RDWR = 0x0002;
inline constexpr int _O_APPEND = 0x0008;
inline constexpr int _O_CREAT = 0x0100;
inline constexpr int _O_TRUNC = 0x0200;
inline constexpr int _O_EXCL = 0x0400;
inline constexpr int _O_TEXT = 0x4000;
inline constexpr int _O_BINARY = 0x8000;

// Permission flags of a file that _wsopen_s creates; without _S_IWRITE the new file is
// read-only once it is closed.
inline constexpr int _S_IWRITE = 0x0080;
inline constexpr int _S_IREAD = 0x0100;

// 0 with *fd set, or an errno value with *fd = -1. A null fd or an unknown flag is EINVAL.
errno_t _wsopen_s(int* fd, const wchar_t* path, int openFlag, int shareFlag, int permission);
// 0, or -1 with EBADF for a descriptor that was not opened by _wsopen_s.
int _close(int fd);
// Bytes transferred, 0 at the end of the file, -1 on failure. A write that fails part
// way (disc full) returns -1 (ENOSPC), as the runtime does.
int _read(int fd, void* buffer, unsigned int count);
int _write(int fd, const void* buffer, unsigned int count);
// The new position, or -1 (EINVAL for a negative result, which leaves the position).
long long _lseeki64(int fd, long long offset, int origin);
long long _telli64(int fd);
long long _filelengthi64(int fd);
// Cuts or extends (with zero bytes) the file; the position stays. 0 or an errno value
// (EACCES for a descriptor not open for writing, EINVAL for a negative size).
errno_t _chsize_s(int fd, long long size);
// Flushes the file's data to the disc. 0 or -1.
int _commit(int fd);

// _wfopen with the runtime's secure sharing: a stream opened only for reading shares
// reading, any other refuses all sharing. 0 with *file set, or an errno value with
// *file = null.
errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode);
// 0 or -1.
int _fseeki64(FILE* file, long long offset, int origin);
// The position or -1.
long long _ftelli64(FILE* file);

namespace pm {

// One read of a batch: count bytes at a file offset into a buffer. done receives the
// bytes read: count, fewer when the file ends first, -1 when the read failed.
struct ReadAtRequest {
  long long offset = 0;
  void* buffer = nullptr;
  unsigned int count = 0;
  long long done = 0;
};

// Reads every request of the batch from a descriptor of _wsopen_s at its own offset,
// leaving the descriptor's position alone. The batch goes to the system at once where
// the system takes batches (io_uring), so that many small reads cost one call; else
// the requests are read one by one. True when every request was read whole; false when
// one was not (errno and the last error set for a failed read; a read cut by the end
// of the file sets neither). Asks the fault hook "ReadBatchAt", which fails the batch.
bool ReadBatchAt(int fd, std::span<ReadAtRequest> requests);

}  // namespace pm
