#pragma once
// File copies of the Windows platform. The data goes through the kernel
// (copy_file_range, else sendfile, else a large buffer), in chunks of kCopyChunkBytes
// after each of which the progress routine is called and the cancel flag read.
//
// As on Windows: the copy keeps the source's last-write and last-access times and its
// read-only state; an existing target is overwritten unless COPY_FILE_FAIL_IF_EXISTS
// (then ERROR_FILE_EXISTS); a copy onto the source itself fails with
// ERROR_SHARING_VIOLATION; a cancelled copy (the flag, or PROGRESS_CANCEL) fails with
// ERROR_REQUEST_ABORTED and removes the partial target, as does any failure after the
// target was opened; PROGRESS_STOP fails with ERROR_REQUEST_ABORTED and leaves the
// partial target; PROGRESS_QUIET stops the reports and goes on. The routine is called
// once with CALLBACK_STREAM_SWITCH before the data and with CALLBACK_CHUNK_FINISHED after
// every chunk. The file handles it receives are null: the program never uses them.
//
// Between creating the target and moving the data a copy asks the fault hook
// "CopyFileData" too, so that a test can fail a copy, or end the process, at the instant
// a crash in the middle of a copy leaves: a new target without its data.

#include <cstdint>
#include <string>

#include "platform/base/WinFile.h"

inline constexpr DWORD COPY_FILE_FAIL_IF_EXISTS = 0x1;

inline constexpr DWORD PROGRESS_CONTINUE = 0;
inline constexpr DWORD PROGRESS_CANCEL = 1;
inline constexpr DWORD PROGRESS_STOP = 2;
inline constexpr DWORD PROGRESS_QUIET = 3;

inline constexpr DWORD CALLBACK_CHUNK_FINISHED = 0;
inline constexpr DWORD CALLBACK_STREAM_SWITCH = 1;

using LPPROGRESS_ROUTINE = DWORD (*)(LARGE_INTEGER totalFileSize, LARGE_INTEGER totalBytesTransferred,
                                     LARGE_INTEGER streamSize, LARGE_INTEGER streamBytesTransferred,
                                     DWORD streamNumber, DWORD callbackReason, HANDLE sourceFile,
                                     HANDLE destinationFile, void* data);

BOOL CopyFileW(const wchar_t* existing, const wchar_t* newName, BOOL failIfExists);
// The cancel flag may be set from another thread at any time.
BOOL CopyFileExW(const wchar_t* existing, const wchar_t* newName, LPPROGRESS_ROUTINE progress, void* data,
                 BOOL* cancel, DWORD copyFlags);

namespace pm {

inline constexpr std::uint64_t kCopyChunkBytes = std::uint64_t{4} << 20;

// The copy behind CopyFileExW and the cross-device MoveFileExW, on Linux paths; of the
// fault hooks it asks only "CopyFileData". An existing target with failIfExists fails
// with existsCode.
bool CopyFileData(const std::string& from, const std::string& to, bool failIfExists, DWORD existsCode,
                  LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel);

}  // namespace pm
