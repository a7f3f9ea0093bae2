#pragma once
// Files and folders of the Windows platform over the Linux file calls. Paths are wide
// texts in the Windows form or ours: '\' is taken as '/', the text is handed to Linux
// as UTF-8. Every call asks its fault hook first (FaultHooks.h, under the call's own
// name), never throws, and sets the last error only when it fails, with the code
// Windows gives for that call. Where Windows documents a code on success
// (CreateFileW with CREATE_ALWAYS or OPEN_ALWAYS, SetFilePointer at 0xFFFFFFFF) it is
// set as Windows sets it.
//
// Sharing: the share modes of the handles open in this process are kept, so an open,
// delete or rename that Windows would refuse because of one of our own handles fails
// with ERROR_SHARING_VIOLATION (ERROR_ACCESS_DENIED for a replaced target) as there.
// Handles of other processes are not seen. A file without any write permission bit
// carries FILE_ATTRIBUTE_READONLY; writing, deleting or replacing it is refused with
// ERROR_ACCESS_DENIED also for root, as Windows refuses it for an administrator.
//
// Symbolic links are reported as Windows reports its links: the attribute calls and
// the find data describe the link itself, with FILE_ATTRIBUTE_REPARSE_POINT (plus
// FILE_ATTRIBUTE_DIRECTORY when it leads to a folder). Opening a file follows links.
//
// Creation times: the birth time of the file system when it keeps one, else the last
// write time. A creation time set with SetFileTime is kept in the extended attribute
// "user.pm.creation" and wins over the birth time; on a file system without user
// extended attributes it is accepted and not kept.

#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

// Codes this layer gives that the common table has no name for.

// Windows' 64-bit integer records, as the file calls pass them.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

// Only ever passed as null here; declared for the signatures.
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// Desired access.
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD DELETE = 0x00010000u;
inline constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080u;
inline constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100u;

// Share modes.
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Creation dispositions.
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

// Attributes.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x0001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x0002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x0004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x0010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x0020;
// A pipe, socket or device node: an entry that is neither a plain file, a folder nor a link.
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x0040;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x0080;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x0400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// The reparse tag of a symbolic link (WIN32_FIND_DATAW::dwReserved0).
inline constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000Cu;

// Move methods.
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// MoveFileExW flags. Without MOVEFILE_COPY_ALLOWED a move to another file system
// fails with ERROR_NOT_SAME_DEVICE; with it a file is copied and its source deleted
// (a source that cannot be deleted stays, and the move still succeeds, as on Windows).
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
};

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0, GetFileExMaxInfoLevel = 1 };

// Handles. Attributes and flags of CreateFileW are accepted and not used; the
// template handle is ignored. A handle is closed with CloseHandle.
HANDLE CreateFileW(const wchar_t* path, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Synchronous only: an OVERLAPPED record fails with ERROR_INVALID_PARAMETER. Reading at
// the end of the file succeeds with 0 bytes. A write that fills the disc fails with
// ERROR_DISK_FULL and reports the bytes written before.
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD moveMethod);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL FlushFileBuffers(HANDLE file);
BOOL SetEndOfFile(HANDLE file);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// A null time, or one of 0, leaves that time as it is.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

// Paths.
BOOL DeleteFileW(const wchar_t* path);
BOOL MoveFileExW(const wchar_t* existing, const wchar_t* newName, DWORD flags);
BOOL CreateDirectoryW(const wchar_t* path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(const wchar_t* path);
DWORD GetFileAttributesW(const wchar_t* path);
BOOL GetFileAttributesExW(const wchar_t* path, GET_FILEEX_INFO_LEVELS level, void* info);

namespace pm {

// Puts what the system holds of a file or a folder on the disc: a file's data and size,
// a folder's entries (the names made, renamed or removed in it), so that a rename or a
// new file survives a power cut. Windows has no call for a folder; a program that
// renames files into place needs one on Linux. Asks the hook "FlushPath". FALSE with the
// last error set on failure; a file system that cannot sync counts as synced.
BOOL FlushPath(const wchar_t* path);

}  // namespace pm
