/*
 * Carries the Windows file calls over to Linux system calls. Handle calls look up the shared
 * FileObject, check the access it was opened with, and work on its descriptor, whose kernel file
 * position is the state that reads, writes, seeks and truncation share. Path calls convert the
 * wide path first, read the entry's status, and consult the share table by device and inode before
 * they change anything. Failures end in the last error, so errno has to be read or saved before
 * another system call can replace it.
 */
#include "platform/base/WinFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/FaultHooks.h"
#include "platform/base/FileObject.h"
#include "platform/base/FileShareTable.h"
#include "platform/base/KernelObject.h"
#include "platform/base/NativePath.h"
#include "platform/base/WinFileCopy.h"

namespace {

using pm::FileObject;

// Callers return their failure value on null without setting a code of their own. The shared
// pointer keeps the object alive until the call returns.
std::shared_ptr<FileObject> FileOf(HANDLE handle) { return pm::FindHandleOf<FileObject>(handle); }

// Windows hands a path-only descriptor's work to the path of the open file.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Reads from the current file position until count bytes are in or the file ends. The end is a
// success with done below count: 100 bytes asked with 30 left gives done = 30. On failure done
// still holds what arrived before, and errno is left for the caller.
bool ReadAll(int fd, char* buffer, DWORD count, DWORD& done) {
  while (done < count) {
    const ssize_t n = ::read(fd, buffer + done, count - done);
    if (n < 0) {
      // A signal that arrives before any data is no failure, so the same read is issued again.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  return true;
}

// One write may take fewer bytes than offered, so the rest is offered again from buffer + done.
// When the disc fills after 4096 of 10000 bytes, the next write fails and done stays 4096, which
// WriteFile passes on.
bool WriteAll(int fd, const char* buffer, DWORD count, DWORD& done) {
  while (done < count) {
    const ssize_t n = ::write(fd, buffer + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<DWORD>(n);
  }
  return true;
}

// The new position of a seek, or false with the last error set.
bool Seek(const FileObject& file, std::int64_t distance, DWORD method, std::int64_t& position) {
  int whence;
  switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    // Refused before lseek runs, so the position does not move.
    default:
      ::SetLastError(ERROR_INVALID_PARAMETER);
      return false;
  }
  // A target past the end is accepted and does not grow the file. With 100 bytes, FILE_END and -10
  // give 90, and FILE_END and 10 give 110.
  const off_t result = ::lseek(file.fd(), static_cast<off_t>(distance), whence);
  if (result < 0) {
    // The only seek Linux refuses on a regular file is one before its start.
    ::SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : pm::Win32ErrorFromErrno(errno));
    return false;
  }
  // Written on success alone; a failed seek leaves the caller's variable as it was.
  position = result;
  return true;
}

// A null or zero time becomes UTIME_OMIT, which tells the kernel to leave that one time alone.
// This lets SetFileTime change the write time without first reading the access time.
timespec TimeOrOmit(const FILETIME* time) {
  timespec ts{0, UTIME_OMIT};
  if (!time) return ts;
  const std::uint64_t value = pm::FileTimeValue(*time);
  if (value == 0) return ts;
  std::int64_t seconds = 0, nanoseconds = 0;
  pm::UnixFromFileTime(value, seconds, nanoseconds);
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>(nanoseconds);
  return ts;
}

// The array order is fixed by the system calls: access time first, write time second. False leaves
// errno for the caller.
bool SetTimes(const FileObject& file, const timespec times[2]) {
  // With nothing to change no system call is made, so a SetFileTime that passes only a creation
  // time cannot fail here.
  if (times[0].tv_nsec == UTIME_OMIT && times[1].tv_nsec == UTIME_OMIT) return true;
  // futimens does not accept a descriptor opened only as a path. The /proc link leads to the same
  // open file, even if it has been renamed since, and flags of 0 make the call follow that link.
  if (file.pathOnly()) return ::utimensat(AT_FDCWD, DescriptorPath(file.fd()).c_str(), times, 0) == 0;
  return ::futimens(file.fd(), times) == 0;
}

}  // namespace

HANDLE CreateFileW(const wchar_t* path, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD, HANDLE) {
  if (pm::FaultInjected("CreateFileW")) return INVALID_HANDLE_VALUE;
  std::string native;
  if (!pm::ToNativePath(path, native)) return INVALID_HANDLE_VALUE;
  bool existed = false;
  std::shared_ptr<FileObject> file = pm::OpenFileObject(native, desiredAccess, shareMode, creationDisposition, &existed);
  if (!file) return INVALID_HANDLE_VALUE;
  // These two dispositions succeed whether or not the file was there, so the last error is the
  // caller's way to tell. It is set after the open, whose own steps could change it.
  if (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS)
    ::SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return pm::OpenHandle(std::move(file));
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD bytesToRead, DWORD* bytesRead, LPOVERLAPPED overlapped) {
  // Cleared before the first check, so every early failure reports 0 bytes.
  if (bytesRead) *bytesRead = 0;
  if (pm::FaultInjected("ReadFile")) return FALSE;
  const auto file = FileOf(handle);
  if (!file) return FALSE;
  // A null buffer is accepted only together with a length of 0.
  if (overlapped || (!buffer && bytesToRead > 0)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file->CanRead()) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD done = 0;
  const bool ok = ReadAll(file->fd(), static_cast<char*>(buffer), bytesToRead, done);
  // Stored on failure as well, because the position has already moved past these bytes and the
  // caller needs the count to know where it stands.
  if (bytesRead) *bytesRead = done;
  if (!ok) pm::SetLastErrorFromErrno(errno);
  return ok ? TRUE : FALSE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten, LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  if (pm::FaultInjected("WriteFile")) return FALSE;
  const auto file = FileOf(handle);
  if (!file) return FALSE;
  if (overlapped || (!buffer && bytesToWrite > 0)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Checked even for a length of 0, so an empty write through a read-only handle is refused too.
  if (!file->CanWrite()) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD done = 0;
  const bool ok = WriteAll(file->fd(), static_cast<const char*>(buffer), bytesToWrite, done);
  if (bytesWritten) *bytesWritten = done;
  if (!ok) pm::SetLastErrorFromErrno(errno);
  return ok ? TRUE : FALSE;
}

// Joins the two halves into one signed 64-bit distance. The low half is widened as unsigned, since
// a sign-extended low half would overwrite the high one: high -1 with low -16 gives
// 0xFFFFFFFFFFFFFFF0, which is -16.
DWORD SetFilePointer(HANDLE handle, LONG distanceLow, LONG* distanceHigh, DWORD moveMethod) {
  if (pm::FaultInjected("SetFilePointer")) return INVALID_SET_FILE_POINTER;
  const auto file = FileOf(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  // Without a high half the distance is a signed 32-bit value and the new position must
  // fit in 32 bits.
  const std::int64_t distance =
      distanceHigh ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                               static_cast<DWORD>(distanceLow))
                   : static_cast<std::int64_t>(distanceLow);
  std::int64_t position = 0;
  if (!distanceHigh) {
    // Remembered because Seek moves the file before the result can be checked against 32 bits.
    const off_t before = ::lseek(file->fd(), 0, SEEK_CUR);
    if (!Seek(*file, distance, moveMethod, position)) return INVALID_SET_FILE_POINTER;
    // The value 0xFFFFFFFF itself is excluded, since it would read as failure. The largest
    // position returned without a high half is therefore 4294967294; from there upwards the old
    // position is put back.
    if (position >= static_cast<std::int64_t>(INVALID_SET_FILE_POINTER)) {
      ::lseek(file->fd(), before, SEEK_SET);
      ::SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
    return static_cast<DWORD>(position);
  }
  if (!Seek(*file, distance, moveMethod, position)) return INVALID_SET_FILE_POINTER;
  *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
  // Position 0x1FFFFFFFF is returned as high 1 and low 0xFFFFFFFF, the same low value a failure
  // gives.
  const DWORD low = static_cast<DWORD>(position & 0xFFFFFFFFu);
  // The low half cannot tell success from failure here; the last error does.
  if (low == INVALID_SET_FILE_POINTER) ::SetLastError(NO_ERROR);
  return low;
}

// The result has its own parameter, so no position can be mistaken for an error. A null
// newPosition still moves the file.
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod) {
  if (pm::FaultInjected("SetFilePointerEx")) return FALSE;
  const auto file = FileOf(handle);
  if (!file) return FALSE;
  std::int64_t position = 0;
  if (!Seek(*file, distance.QuadPart, moveMethod, position)) return FALSE;
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
  if (pm::FaultInjected("GetFileSizeEx")) return FALSE;
  const auto file = FileOf(handle);
  if (!file) return FALSE;
  if (!size) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st;
  // The size comes from the descriptor's status and not from a seek to the end, so the shared file
  // position stays put.
  if (::fstat(file->fd(), &st) != 0) {
    pm::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  size->QuadPart = st.st_size;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  if (pm::FaultInjected("FlushFileBuffers")) return FALSE;
  const auto file = FileOf(handle);
  if (!file) return FALSE;
  if (!file->CanWrite()) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // EINVAL means that this kind of file cannot be synced, which counts as success; other errors,
  // such as a failed disc write, are reported.
  if (::fsync(file->fd()) != 0 && errno != EINVAL) {
    pm::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

// Makes the current position the file's length, so callers seek first. With 100 bytes, position 40
// cuts the file to 40 and position 150 extends it with zeros. The position itself does not move.
BOOL SetEndOfFile(HANDLE handle) {
  if (pm::FaultInjected("SetEndOfFile")) return FALSE;
  const auto file = FileOf(handle);
  if (!file) return FALSE;
  if (!file->CanWrite()) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
  // The test for a failed lseek comes first, so ftruncate never gets a negative length and errno
  // belongs to the call that failed.
  if (position < 0 || ::ftruncate(file->fd(), position) != 0) {
    pm::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  if (pm::FaultInjected("GetFileTime")) return FALSE;
  const auto file = FileOf(handle);
  if (!file) return FALSE;
  pm::FileStatus status;
  // The whole status is read before any output is written, so a failure leaves all three times
  // untouched. Each output may be null.
  if (!pm::ReadOpenFileStatus(file->fd(), status)) {
    pm::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  if (creation) *creation = pm::MakeFileTime(status.creation);
  if (lastAccess) *lastAccess = pm::MakeFileTime(status.lastAccess);
  if (lastWrite) *lastWrite = pm::MakeFileTime(status.lastWrite);
  return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  if (pm::FaultInjected("SetFileTime")) return FALSE;
  const auto file = FileOf(handle);
  if (!file) return FALSE;
  // Changing times asks for the attribute right, not for CanWrite, so a handle without data access
  // can be enough.
  if (!file->CanWriteAttributes()) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const timespec times[2] = {TimeOrOmit(lastAccess), TimeOrOmit(lastWrite)};
  if (!SetTimes(*file, times)) {
    pm::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  // Done after the other two times, so a failure there leaves the kept creation time unchanged.
  // Zero means leave it alone, as for the others.
  if (creation && pm::FileTimeValue(*creation) != 0 && !file->pathOnly()) {
    // A file system without user extended attributes has no place for it; Windows'
    // own file systems all keep one, so this is no failure of the call.
    pm::KeepCreationTime(file->fd(), pm::FileTimeValue(*creation));
  }
  return TRUE;
}

namespace {

// Reads the entry and turns a failure into the last error for that path. MoveFileExW calls
// ReadEntryStatus directly for its target, where a missing entry is no error.
bool EntryStatus(const std::string& path, pm::FileStatus& status) {
  if (pm::ReadEntryStatus(path, status)) return true;
  pm::SetPathError(path, errno);
  return false;
}

// Device and inode name the file itself, so the share table also finds handles that were opened
// through another link of the same file.
pm::FileShareTable::FileId IdOf(const pm::FileStatus& status) { return {status.device, status.inode}; }

// A link to a folder carries the directory attribute too, so the link test is what keeps it from
// being treated as a folder.
bool IsPlainFolder(const pm::FileStatus& status) {
  return !status.isLink && (status.attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows refuses to delete or to replace a read-only file.
bool IsReadOnlyFile(const pm::FileStatus& status) {
  // Links and folders never count as read-only here, whatever their mode bits say.
  return !status.isLink && !(status.attributes & FILE_ATTRIBUTE_DIRECTORY) && pm::IsReadOnlyMode(status.mode);
}

// Returns false so that a caller can set the code and leave in one statement; in the BOOL
// functions it converts to FALSE.
bool Fail(DWORD code) {
  ::SetLastError(code);
  return false;
}

// Whether an existing target may be replaced by the source, as MoveFileExW decides.
bool MayReplace(const pm::FileStatus& source, const pm::FileStatus& target, DWORD flags) {
  // The order of the tests picks the code: without the replace flag an existing folder gives
  // ERROR_ALREADY_EXISTS, with it ERROR_ACCESS_DENIED.
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
  if (IsPlainFolder(target) || IsPlainFolder(source) || IsReadOnlyFile(target)) return Fail(ERROR_ACCESS_DENIED);
  if (pm::FileShareTable::Instance().DeleteRefused(IdOf(target))) return Fail(ERROR_ACCESS_DENIED);
  return true;
}

// Leaves errno set on failure for the switch in MoveFileExW. With replace set, the caller has
// already let MayReplace decide about the target.
bool Rename(const std::string& from, const std::string& to, bool replace) {
  if (!replace) {
    // Atomic refusal of an existing target where the file system offers it.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two say that the flag is not supported here, and then plain rename takes over.
    // Others, such as EEXIST for a target that has just appeared, are real answers and go back to
    // the caller.
    if (errno != EINVAL && errno != ENOSYS) return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Whether two paths name the same directory entry (not merely two links of one file).
bool SameEntryName(const std::string& a, const std::string& b) {
  char folderA[PATH_MAX], folderB[PATH_MAX];
  // Only the parent folders are resolved, so "d/../e/x" and "e/x" match, while a last part that is
  // itself a link stays a name of its own.
  if (!::realpath(pm::ParentFolderOf(a).c_str(), folderA) || !::realpath(pm::ParentFolderOf(b).c_str(), folderB))
    return false;
  // Gives the last part of a path: both "/d/x" and "/d/x/" yield "x".
  auto name = [](std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
  };
  return std::string(folderA) == folderB && name(a) == name(b);
}

BOOL MoveAcrossDevices(const std::string& from, const std::string& to, const pm::FileStatus& source, DWORD flags) {
  // Folders are refused even when copying is allowed, because the copy below handles a single
  // file.
  if (!(flags & MOVEFILE_COPY_ALLOWED) || IsPlainFolder(source)) {
    ::SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
  }
  // The copy reports an existing target with the code given here, as a move names it differently
  // from CopyFileW. The source is removed only once this has succeeded.
  if (!pm::CopyFileData(from, to, !(flags & MOVEFILE_REPLACE_EXISTING), ERROR_ALREADY_EXISTS, nullptr, nullptr,
                        nullptr))
    return FALSE;
  // As on Windows, a source that cannot be deleted stays and the move still succeeds.
  ::unlink(from.c_str());
  return TRUE;
}

}  // namespace

BOOL DeleteFileW(const wchar_t* path) {
  if (pm::FaultInjected("DeleteFileW")) return FALSE;
  std::string native;
  if (!pm::ToNativePath(path, native)) return FALSE;
  pm::FileStatus status;
  if (!EntryStatus(native, status)) return FALSE;
  // The status describes the entry itself, so a link is judged as a link and unlink removes it,
  // not what it leads to.
  if (IsPlainFolder(status) || IsReadOnlyFile(status)) return Fail(ERROR_ACCESS_DENIED);
  if (pm::FileShareTable::Instance().DeleteRefused(IdOf(status))) return Fail(ERROR_SHARING_VIOLATION);
  if (::unlink(native.c_str()) != 0) {
    pm::SetPathError(native, errno);
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExW(const wchar_t* existing, const wchar_t* newName, DWORD flags) {
  if (pm::FaultInjected("MoveFileExW")) return FALSE;
  std::string from, to;
  if (!pm::ToNativePath(existing, from) || !pm::ToNativePath(newName, to)) return FALSE;
  pm::FileStatus source, target;
  if (!EntryStatus(from, source)) return FALSE;
  // Folders and links skip the share check; for the others a handle that refuses deletion also
  // blocks the move.
  if (!source.isLink && !IsPlainFolder(source) && pm::FileShareTable::Instance().DeleteRefused(IdOf(source)))
    return Fail(ERROR_SHARING_VIOLATION);
  const bool targetExists = pm::ReadEntryStatus(to, target);
  // Equal device and inode mean one file, but perhaps under two names. SameEntryName tells these
  // cases apart, and each is handled differently below.
  const bool sameFile = targetExists && source.device == target.device && source.inode == target.inode;
  const bool sameEntry = sameFile && SameEntryName(from, to);
  // Moving a name onto itself replaces nothing, so it needs no replace flag.
  if (targetExists && !sameEntry && !MayReplace(source, target, flags)) return FALSE;
  if (sameFile && !sameEntry) {
    // Two links of one file: rename would keep both; Windows leaves only the target.
    if (::unlink(from.c_str()) == 0) return TRUE;
    pm::SetPathError(from, errno);
    return FALSE;
  }
  // Once here, an existing target has passed MayReplace. If none was seen, Rename is asked to
  // refuse one that appears in the meantime.
  const bool ok = sameEntry ? ::rename(from.c_str(), to.c_str()) == 0 : Rename(from, to, targetExists);
  if (ok) return TRUE;
  // Saved at once, since the lstat below may overwrite errno.
  const int err = errno;
  switch (err) {
    case EXDEV: return MoveAcrossDevices(from, to, source, flags);
    case EEXIST: return Fail(ERROR_ALREADY_EXISTS);
    case ENOTEMPTY: return Fail(ERROR_ACCESS_DENIED);
    case EBUSY: return Fail(ERROR_SHARING_VIOLATION);
    case ENOENT:
    case ENOTDIR:
      // The source was there a moment ago, so it is the target's folder that is missing.
      if (struct stat st; ::lstat(from.c_str(), &st) == 0) return Fail(ERROR_PATH_NOT_FOUND);
      pm::SetPathError(from, ENOENT);
      return FALSE;
    default:
      pm::SetLastErrorFromErrno(err);
      return FALSE;
  }
}

BOOL CreateDirectoryW(const wchar_t* path, LPSECURITY_ATTRIBUTES) {
  if (pm::FaultInjected("CreateDirectoryW")) return FALSE;
  std::string native;
  if (!pm::ToNativePath(path, native)) return FALSE;
  // The mode is an upper bound; the process umask takes bits away, so 022 leaves 0755.
  if (::mkdir(native.c_str(), 0777) == 0) return TRUE;
  const int err = errno;
  if (err == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  // The folder itself is missing by definition; only its parent can be.
  if (err == ENOENT || err == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
  pm::SetLastErrorFromErrno(err);
  return FALSE;
}

BOOL RemoveDirectoryW(const wchar_t* path) {
  if (pm::FaultInjected("RemoveDirectoryW")) return FALSE;
  std::string native;
  if (!pm::ToNativePath(path, native)) return FALSE;
  pm::FileStatus status;
  if (!EntryStatus(native, status)) return FALSE;
  // A link that leads to a folder carries this attribute and passes, while a file or a link to a
  // file stops here.
  if (!(status.attributes & FILE_ATTRIBUTE_DIRECTORY)) return Fail(ERROR_DIRECTORY);
  // A link to a folder is removed itself, as Windows removes a folder link.
  const int result = status.isLink ? ::unlink(native.c_str()) : ::rmdir(native.c_str());
  if (result == 0) return TRUE;
  const int err = errno;
  // POSIX lets rmdir report a folder with entries by either code.
  if (err == ENOTEMPTY || err == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
  if (err == EBUSY) return Fail(ERROR_SHARING_VIOLATION);
  pm::SetPathError(native, err);
  return FALSE;
}

DWORD GetFileAttributesW(const wchar_t* path) {
  if (pm::FaultInjected("GetFileAttributesW")) return INVALID_FILE_ATTRIBUTES;
  std::string native;
  if (!pm::ToNativePath(path, native)) return INVALID_FILE_ATTRIBUTES;
  pm::FileStatus status;
  if (!EntryStatus(native, status)) return INVALID_FILE_ATTRIBUTES;
  return status.attributes;
}

BOOL GetFileAttributesExW(const wchar_t* path, GET_FILEEX_INFO_LEVELS level, void* info) {
  if (pm::FaultInjected("GetFileAttributesExW")) return FALSE;
  if (level != GetFileExInfoStandard || !info) return Fail(ERROR_INVALID_PARAMETER);
  std::string native;
  if (!pm::ToNativePath(path, native)) return FALSE;
  pm::FileStatus status;
  if (!EntryStatus(native, status)) return FALSE;
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  data->dwFileAttributes = status.attributes;
  data->ftCreationTime = pm::MakeFileTime(status.creation);
  data->ftLastAccessTime = pm::MakeFileTime(status.lastAccess);
  data->ftLastWriteTime = pm::MakeFileTime(status.lastWrite);
  // Splits the 64-bit size: 5 GiB is 0x140000000, stored as high 1 and low 0x40000000.
  data->nFileSizeHigh = static_cast<DWORD>(status.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(status.size & 0xFFFFFFFFu);
  return TRUE;
}

namespace pm {

BOOL FlushPath(const wchar_t* path) {
  if (FaultInjected("FlushPath")) return FALSE;
  std::string native;
  if (!ToNativePath(path, native)) return FALSE;
  int fd;
  do {
    // Read access comes first because a folder cannot be opened for writing, and fsync works on a
    // read-only descriptor.
    fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // A file this user may write but not read can be synced all the same.
  if (fd < 0 && errno == EACCES) fd = ::open(native.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    SetPathError(native, errno);
    return FALSE;
  }
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  // Saved before close, which may set errno itself.
  const int err = errno;
  ::close(fd);
  if (ok) return TRUE;
  SetLastErrorFromErrno(err);
  return FALSE;
}

}  // namespace pm
