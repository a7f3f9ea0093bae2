#include "platform/base/NativePath.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace pm {
namespace {

constexpr char kCreationAttr[] = "user.pm.creation";
constexpr std::int64_t kUnitsPerSecond = 10000000;

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(ParentFolderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::uint64_t FromStatxTime(const struct statx_timestamp& t) { return FileTimeFromUnix(t.tv_sec, t.tv_nsec); }

std::uint64_t DecodeCreation(const unsigned char* bytes) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[i];
  return v;
}

void FillFromStatx(const struct statx& sx, FileStatus& status) {
  status.mode = sx.stx_mode;
  status.lastAccess = FromStatxTime(sx.stx_atime);
  status.lastWrite = FromStatxTime(sx.stx_mtime);
  status.creation = (sx.stx_mask & STATX_BTIME) ? FromStatxTime(sx.stx_btime) : status.lastWrite;
  status.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  status.inode = sx.stx_ino;
  status.isLink = S_ISLNK(sx.stx_mode);
  if (S_ISDIR(sx.stx_mode)) {
    status.attributes = FILE_ATTRIBUTE_DIRECTORY;
  } else if (status.isLink) {
    status.attributes = FILE_ATTRIBUTE_REPARSE_POINT;
  } else {
    status.size = sx.stx_size;
    status.attributes = IsReadOnlyMode(sx.stx_mode) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  }
}

constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

}  // namespace

bool HasCharRefusedInPath(std::wstring_view path, bool allowWildcards) {
  for (wchar_t c : path) {
    if (c < 32 || c == L'<' || c == L'>' || c == L'"' || c == L'|') return true;
    if (!allowWildcards && (c == L'*' || c == L'?')) return true;
  }
  return false;
}

bool ToNativePath(const wchar_t* path, std::string& out, bool allowWildcards) {
  if (!path) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::wstring_view text(path);
  if (text.empty()) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (HasCharRefusedInPath(text, allowWildcards)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  out = WideToUtf8(text);
  for (char& c : out)
    if (c == '\\') c = '/';
  return true;
}

std::string ParentFolderOf(const std::string& path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names "a/b"
  const std::size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SetPathError(const std::string& path, int err) {
  if (err == ENOENT || err == ENOTDIR) {
    ::SetLastError(FolderExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return;
  }
  SetLastErrorFromErrno(err);
}

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::int64_t kEpochSeconds = static_cast<std::int64_t>(kUnixEpochAsFileTime / kUnitsPerSecond);
  if (seconds < -kEpochSeconds) return 0;
  return kUnixEpochAsFileTime + static_cast<std::uint64_t>(seconds) * kUnitsPerSecond +
         static_cast<std::uint64_t>(nanoseconds / 100);
}

void UnixFromFileTime(std::uint64_t fileTime, std::int64_t& seconds, std::int64_t& nanoseconds) {
  const std::int64_t fromEpoch = static_cast<std::int64_t>(fileTime - kUnixEpochAsFileTime);
  seconds = fromEpoch / kUnitsPerSecond;
  std::int64_t rest = fromEpoch % kUnitsPerSecond;
  if (rest < 0) {
    rest += kUnitsPerSecond;
    --seconds;
  }
  nanoseconds = rest * 100;
}

bool IsReadOnlyMode(unsigned mode) { return (mode & 0222) == 0; }

bool ReadEntryStatus(const std::string& path, FileStatus& status) {
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, kStatxMask, &sx) != 0) return false;
  status = FileStatus{};
  FillFromStatx(sx, status);
  if (status.isLink) {
    struct stat target;
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) status.attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else if (S_ISREG(sx.stx_mode)) {
    unsigned char bytes[8];
    if (::lgetxattr(path.c_str(), kCreationAttr, bytes, sizeof bytes) == sizeof bytes)
      status.creation = DecodeCreation(bytes);
  }
  return true;
}

bool ReadOpenFileStatus(int fd, FileStatus& status, bool withCreation) {
  struct statx sx;
  if (::statx(fd, "", AT_EMPTY_PATH, kStatxMask, &sx) != 0) return false;
  status = FileStatus{};
  FillFromStatx(sx, status);
  unsigned char bytes[8];
  if (withCreation && S_ISREG(sx.stx_mode) && ::fgetxattr(fd, kCreationAttr, bytes, sizeof bytes) == sizeof bytes)
    status.creation = DecodeCreation(bytes);
  return true;
}

bool KeepCreationTime(int fd, std::uint64_t fileTime) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(fileTime >> (8 * i));
  return ::fsetxattr(fd, kCreationAttr, bytes, sizeof bytes, 0) == 0;
}

void ForgetCreationTime(int fd) { ::fremovexattr(fd, kCreationAttr); }

}  // namespace pm
