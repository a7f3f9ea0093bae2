/*
 * Turns wide Windows-style paths into Linux byte paths and Linux file status into the Windows view
 * of it. Path conversion first looks for a kept volume root, whose bytes are used unchanged, and
 * converts only what follows; KeepListedRoot fills that process-wide list under a lock. Status
 * comes from statx through FillFromStatx, after which a creation time stored in an extended
 * attribute may replace the birth time. Failed look-ups go through SetPathError, which examines
 * the parent folder to choose the code.
 */
#include "platform/base/NativePath.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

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

// Reads from byte 7 down, so byte 0 ends up lowest: 01 02 followed by six zeros gives 0x0201, or
// 513. This mirrors KeepCreationTime and does not depend on the machine's byte order.
std::uint64_t DecodeCreation(const unsigned char* bytes) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[i];
  return v;
}

// Expects a freshly reset status: size is written only for regular files and otherwise keeps its
// default of 0.
void FillFromStatx(const struct statx& sx, FileStatus& status) {
  status.mode = sx.stx_mode;
  status.lastAccess = FromStatxTime(sx.stx_atime);
  status.lastWrite = FromStatxTime(sx.stx_mtime);
  // Not every file system reports a birth time; the mask tells whether the field was filled, and
  // the last write time stands in if not.
  status.creation = (sx.stx_mask & STATX_BTIME) ? FromStatxTime(sx.stx_btime) : status.lastWrite;
  status.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  status.inode = sx.stx_ino;
  status.isLink = S_ISLNK(sx.stx_mode);
  if (S_ISDIR(sx.stx_mode)) {
    status.attributes = FILE_ATTRIBUTE_DIRECTORY;
  } else if (status.isLink) {
    status.attributes = FILE_ATTRIBUTE_REPARSE_POINT;
  } else if (!S_ISREG(sx.stx_mode)) {
    status.attributes = FILE_ATTRIBUTE_DEVICE;
  } else {
    status.size = sx.stx_size;
    status.attributes = IsReadOnlyMode(sx.stx_mode) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  }
}

constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The plain conversion: UTF-8, every '\' a '/'.
std::string ConvertPlain(std::wstring_view text) {
  // Replacing single bytes after the conversion is sound because in UTF-8 the byte of '\' never
  // occurs inside a longer sequence.
  std::string out = WideToUtf8(text);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

struct ListedRoot {
  std::wstring text;    // as listed, without trailing '/'
  std::string native;   // the mount point's own bytes
};

// More than a computer mounts at once: the oldest root goes beyond it, so that a process
// that lists ever new tables (a fuzzer) keeps a short list.
constexpr std::size_t kMaxListedRoots = 64;

struct ListedRoots {
  std::mutex lock;
  std::vector<ListedRoot> roots;
  // Set once a root is kept: until then a path is converted without taking the lock.
  std::atomic<bool> any{false};
};

ListedRoots& listedRoots() {
  static ListedRoots r;
  return r;
}

std::wstring_view WithoutTrailingSlashes(std::wstring_view text) {
  while (text.size() > 1 && text.back() == L'/') text.remove_suffix(1);
  return text;
}

// The longest kept root that the path begins with, as a whole part of it: its length in the
// path and its bytes. False when none.
bool FindListedRoot(std::wstring_view path, std::size_t& length, std::string& native) {
  ListedRoots& r = listedRoots();
  // The flag is never cleared, as the list does not become empty again once a root is kept.
  if (!r.any.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> g(r.lock);
  length = 0;
  for (const ListedRoot& root : r.roots) {
    const std::size_t n = root.text.size();
    // Skips roots no longer than the best match so far, so the longest wins whatever the list
    // order.
    if (n <= length || !path.starts_with(root.text)) continue;
    // A root that ends in a backslash has a name joined to it without a further separator.
    if (path.size() > n && !IsSeparator(path[n]) && !IsSeparator(root.text.back())) continue;
    // With the root "/mnt/a\b" (8 characters), "/mnt/a\b/c" matches because character 8 is '/',
    // while "/mnt/a\bc" was skipped above as a different name.
    length = n;
    native = root.native;
  }
  return length > 0;
}

}  // namespace

void KeepListedRoot(std::wstring_view listed, const std::string& mountPoint) {
  const std::wstring_view text = WithoutTrailingSlashes(listed);
  std::string native = mountPoint;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // "/mnt/usb" converts to itself and is not kept; "/mnt/a\b" would become "/mnt/a/b", another
  // folder, and so must be.
  if (text.empty() || (!HasCharRefusedInPath(text, false) && ConvertPlain(text) == native)) return;
  ListedRoots& r = listedRoots();
  std::lock_guard<std::mutex> g(r.lock);
  for (ListedRoot& root : r.roots) {
    if (root.text == text) {
      root.native = native;  // a later mount listed under the same text, as the label lookup takes it
      return;
    }
  }
  // Age counts from the first listing, since updating an entry above leaves it in its place.
  if (r.roots.size() >= kMaxListedRoots) r.roots.erase(r.roots.begin());
  r.roots.push_back(ListedRoot{std::wstring(text), native});
  r.any.store(true, std::memory_order_release);
}

// Separators and ':' pass. With allowWildcards set, '*' and '?' pass too, but the other characters
// are still refused.
bool HasCharRefusedInPath(std::wstring_view path, bool allowWildcards) {
  for (wchar_t c : path) {
    if (c < 32 || c == L'<' || c == L'>' || c == L'"' || c == L'|') return true;
    if (!allowWildcards && (c == L'*' || c == L'?')) return true;
  }
  return false;
}

bool ToNativePath(const wchar_t* path, std::string& out, bool allowWildcards) {
  // Must come before the view is built, which would read through the null pointer. On each failure
  // out is left untouched.
  if (!path) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::wstring_view text(path);
  if (text.empty()) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // A volume's mount point is taken as it is; only the path below it is converted.
  std::size_t rootLength = 0;
  std::string root;
  const bool underRoot = FindListedRoot(text, rootLength, root);
  const std::wstring_view rest = text.substr(underRoot ? rootLength : 0);
  // Only the rest is checked, since a kept root may itself hold a refused character and still name
  // a real mount point.
  if (HasCharRefusedInPath(rest, allowWildcards)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // With the root "/mnt/a\b" kept, "/mnt/a\b\c\d" gives "/mnt/a\b" plus "/c/d": the root's
  // backslash survives, the later ones become separators.
  out = underRoot ? root + ConvertPlain(rest) : ConvertPlain(rest);
  return true;
}

std::string ParentFolderOf(const std::string& path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names "a/b"
  // Searching from end - 1 passes over trailing slashes: "a/b/" has end 3, finds the slash at 1
  // and gives "a".
  const std::size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Takes errno by value because the folder check makes a system call of its own that may change it.
// For a missing "/x/y" the code depends on whether "/x" is a folder.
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
  // A negative time wraps as unsigned and the sum wraps back, so -1 second gives the epoch value
  // less 10000000. Nanoseconds are cut to whole units: 250 adds 2.
  return kUnixEpochAsFileTime + static_cast<std::uint64_t>(seconds) * kUnitsPerSecond +
         static_cast<std::uint64_t>(nanoseconds / 100);
}

void UnixFromFileTime(std::uint64_t fileTime, std::int64_t& seconds, std::int64_t& nanoseconds) {
  const std::int64_t fromEpoch = static_cast<std::int64_t>(fileTime - kUnixEpochAsFileTime);
  seconds = fromEpoch / kUnitsPerSecond;
  std::int64_t rest = fromEpoch % kUnitsPerSecond;
  // Division truncates toward zero, so times before 1970 need a borrow to keep nanoseconds
  // non-negative. One unit before the epoch gives 0 and -1, corrected to -1 second and 999999900
  // ns.
  if (rest < 0) {
    rest += kUnitsPerSecond;
    --seconds;
  }
  nanoseconds = rest * 100;
}

// Looks at the permission bits of owner, group and others, not at what the calling user may do:
// 0444 is read-only, 0644 is not.
bool IsReadOnlyMode(unsigned mode) { return (mode & 0222) == 0; }

bool ReadEntryStatus(const std::string& path, FileStatus& status) {
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, kStatxMask, &sx) != 0) return false;
  status = FileStatus{};
  FillFromStatx(sx, status);
  if (status.isLink) {
    struct stat target;
    // This stat follows the link. If the target is missing or is no folder, the entry keeps the
    // reparse point attribute alone.
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) status.attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else if (S_ISREG(sx.stx_mode)) {
    unsigned char bytes[8];
    // Only a value of exactly 8 bytes is accepted; with a missing attribute or another length the
    // time from statx stays.
    if (::lgetxattr(path.c_str(), kCreationAttr, bytes, sizeof bytes) == sizeof bytes)
      status.creation = DecodeCreation(bytes);
  }
  return true;
}

bool ReadOpenFileStatus(int fd, FileStatus& status, bool withCreation) {
  struct statx sx;
  // The empty path with AT_EMPTY_PATH makes statx report on the descriptor itself, so a rename of
  // the file meanwhile does not matter.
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
  // Flags of 0 let the call create the attribute or replace an earlier one.
  return ::fsetxattr(fd, kCreationAttr, bytes, sizeof bytes, 0) == 0;
}

void ForgetCreationTime(int fd) { ::fremovexattr(fd, kCreationAttr); }

}  // namespace pm
