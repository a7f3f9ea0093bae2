#pragma once
// Shared by the file calls of the platform: turning a Windows-style wide path into
// the Linux one, the Windows codes of failed path look-ups, and the Windows view of
// a file's status (attributes, times, size). Only the platform's own .cpp files
// include this.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

namespace pm {

// Characters Windows refuses in a path; the wildcards only where they are not patterns.
bool HasCharRefusedInPath(std::wstring_view path, bool allowWildcards);

// The Linux path of a wide path: '\' becomes '/', the text UTF-8. False with the last
// error set: ERROR_INVALID_PARAMETER for a null path, ERROR_PATH_NOT_FOUND for an empty
// one, ERROR_INVALID_NAME for a character Windows refuses in names. A path that begins
// with a kept volume root (below) begins with that root's own bytes; only the rest is
// converted.
bool ToNativePath(const wchar_t* path, std::string& out, bool allowWildcards = false);

// Keeps a volume root as it was listed (its wide text) with the bytes of its mount point,
// when converting that text would not give the mount point back (it holds '\', is not
// UTF-8 or holds a character refused in paths); other roots are left to the conversion.
// A root once listed keeps its meaning for the process (up to the 64 latest): a path under
// it must never reach another folder when the volume is gone.
void KeepListedRoot(std::wstring_view listed, const std::string& mountPoint);

// The folder part of a Linux path ("." for a bare name, "/" for a name in the root).
std::string ParentFolderOf(const std::string& path);

// The last error for an errno of a call on a path. ENOENT and ENOTDIR become
// ERROR_FILE_NOT_FOUND when the path's folder exists and ERROR_PATH_NOT_FOUND when it
// does not, as Windows tells the two apart; other values by the errno table.
void SetPathError(const std::string& path, int err);

// 100 ns since 1601 from a Linux time and back; times before 1601 give 0.
std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
void UnixFromFileTime(std::uint64_t fileTime, std::int64_t& seconds, std::int64_t& nanoseconds);

// What Windows reports of a directory entry.
struct FileStatus {
  DWORD attributes = 0;
  std::uint64_t creation = 0;
  std::uint64_t lastAccess = 0;
  std::uint64_t lastWrite = 0;
  std::uint64_t size = 0;   // 0 for folders and links, as Windows reports them
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned mode = 0;        // the Linux st_mode of the entry itself
  bool isLink = false;
};

// The status of the entry itself (a link is not followed; its attributes tell whether
// it leads to a folder). False with errno set.
bool ReadEntryStatus(const std::string& path, FileStatus& status);
// The status of an open file descriptor. False with errno set. Without the creation time
// kept by SetFileTime (the birth time stands in) it takes one system call less, for
// callers that only ask what the file is.
bool ReadOpenFileStatus(int fd, FileStatus& status, bool withCreation = true);

// A file without any write permission bit is what Windows calls read-only.
bool IsReadOnlyMode(unsigned mode);

// A creation time set by SetFileTime is kept in the extended attribute
// "user.pm.creation" (8 bytes, little-endian). False with errno set when the file
// system refuses it.
bool KeepCreationTime(int fd, std::uint64_t fileTime);
// Drops a kept creation time (a copy written over an old file is a new file).
void ForgetCreationTime(int fd);

}  // namespace pm
