/*
 * Lists mounted volumes and answers for their labels, types and mount state by reading the mount
 * table, and where needed the folder of label links, afresh for each request. Table lines and
 * links are parsed into entries with their escapes undone, then joined by device number or by
 * path. A root is looked up first by its text as listed, then by its native path. Free space comes
 * from a replaceable source or else from the file system. The table paths and that source are
 * shared settings under one mutex, copied out before use so that no file is read with the lock
 * held.
 */
#include "platform/base/Volumes.h"

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/base/FaultHooks.h"
#include "platform/base/NativePath.h"
#include "platform/base/TextCodec.h"

namespace pm {
namespace {

// lock guards both other members.
struct Settings {
  std::mutex lock;
  VolumeTables tables;
  DiskSpaceSource spaceSource;
};

// Built on first use, which the language makes thread-safe.
Settings& settings() {
  static Settings s;
  return s;
}

// Returns a copy, so a change of tables does not disturb a request already under way.
VolumeTables CurrentTables() {
  std::lock_guard<std::mutex> g(settings().lock);
  return settings().tables;
}

struct MountEntry {
  std::uint64_t device = 0;
  std::string root;        // the folder of the file system mounted here ("/" for the whole)
  std::string mountPoint;
  std::string fsType;
  std::string source;
};

// device means something only when isDeviceNode is set; target stays empty when the entry is not a
// readable link.
struct LabelEntry {
  std::string label;       // UTF-8
  bool isDeviceNode = false;
  std::uint64_t device = 0;
  std::string target;      // where the link leads, lexically resolved
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The mount table writes blanks, tabs, newlines and backslashes as "\ooo".
std::string UnescapeOctal(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\' && k + 3 < text.size()) {
      const char a = text[k + 1], b = text[k + 2], c = text[k + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. The first digit may not pass 3 because
        // "\377" is already 255, the largest byte. A backslash without three such digits after it
        // is kept as it stands.
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        k += 3;
        continue;
      }
    }
    out += text[k];
  }
  return out;
}

// udev writes the bytes it does not allow in a link name as "\xNN".
std::string UnescapeUdev(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\' && k + 3 < text.size() && text[k + 1] == 'x') {
      // "\x20" gives 2 * 16 + 0 = 32. If either character is no hex digit, the backslash is copied
      // and the scan goes on after it.
      const int hi = HexValue(text[k + 2]), lo = HexValue(text[k + 3]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        k += 3;
        continue;
      }
    }
    out += text[k];
  }
  return out;
}

// Works on the text alone, so links inside the path are not followed. The result starts with "/"
// even for a relative path, and ".." at the top is dropped: "a/./b/../c" gives "/a/c", and ""
// gives "/".
std::string NormalizeLexically(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream in(path);
  for (std::string part; std::getline(in, part, '/');) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// Keeps a lone "/", so the root folder does not become an empty path.
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// One line: id parent major:minor root mount-point options [optional fields] - type source options
bool ParseMountLine(const std::string& line, MountEntry& entry) {
  std::istringstream in(line);
  std::string id, parent, numbers, root, mountPoint, options, field;
  if (!(in >> id >> parent >> numbers >> root >> mountPoint >> options)) return false;
  // The number of optional fields varies, so they are skipped up to the lone dash. A line that
  // ends without one is refused by the next test.
  while (in >> field && field != "-") {
  }
  std::string fsType, source;
  if (field != "-" || !(in >> fsType >> source)) return false;
  unsigned major = 0, minor = 0;
  char colon = 0;
  std::istringstream numberText(numbers);
  if (!(numberText >> major >> colon >> minor) || colon != ':') return false;
  // For "8:1" this combines major 8 and minor 1 into the form stat reports, so that LabelOf can
  // compare it with a label's device number.
  entry.device = makedev(major, minor);
  // Escapes are undone only after the line has been split at blanks; earlier, a mount point with a
  // blank in it would fall into two fields.
  entry.root = UnescapeOctal(root);
  entry.mountPoint = UnescapeOctal(mountPoint);
  entry.fsType = UnescapeOctal(fsType);
  entry.source = UnescapeOctal(source);
  // No path holds a zero byte: a line that gives one is damaged, and its mount point could
  // not be named to any call.
  return entry.root.find('\0') == std::string::npos && entry.mountPoint.find('\0') == std::string::npos;
}

// Lines that do not parse are left out, and a file that cannot be opened gives an empty list,
// which callers see as nothing mounted.
std::vector<MountEntry> ReadMountTable(const std::string& file) {
  std::vector<MountEntry> mounts;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    MountEntry entry;
    if (ParseMountLine(line, entry)) mounts.push_back(std::move(entry));
  }
  return mounts;
}

// A folder that cannot be opened gives no labels, not an error: its volumes then simply count as
// unlabelled.
std::vector<LabelEntry> ReadLabels(const std::string& folder) {
  std::vector<LabelEntry> labels;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return labels;
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    LabelEntry entry;
    entry.label = UnescapeUdev(name);
    struct stat st;
    // stat follows the link, and st_rdev is the number of the device node itself, not of the file
    // system the node lies on.
    if (::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
      entry.isDeviceNode = true;
      entry.device = st.st_rdev;
    }
    char target[4096];
    // readlink writes no terminating zero, so the text is built from the returned length.
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n > 0) {
      const std::string text(target, static_cast<std::size_t>(n));
      // A relative target starts from the link's folder: "../../sda1" in /dev/disk/by-label gives
      // "/dev/sda1".
      entry.target = NormalizeLexically(text[0] == '/' ? text : folder + "/" + text);
    }
    labels.push_back(std::move(entry));
  }
  ::closedir(dir);
  return labels;
}

// The result points into labels, so that vector must outlive it. Null means the volume has no
// label.
const LabelEntry* LabelOf(const MountEntry& mount, const std::vector<LabelEntry>& labels) {
  for (const LabelEntry& label : labels) {
    if (label.isDeviceNode && label.device == mount.device) return &label;
    // Sources that are no paths, such as "tmpfs", are kept out here, since normalizing would turn
    // them into "/tmpfs".
    if (!label.target.empty() && mount.source.starts_with("/") && label.target == NormalizeLexically(mount.source))
      return &label;
  }
  return nullptr;
}

// The result points into mounts and is valid only as long as that vector is unchanged.
const MountEntry* MountAt(const std::vector<MountEntry>& mounts, const std::string& point) {
  const MountEntry* found = nullptr;
  for (const MountEntry& mount : mounts)  // the last mount on a point hides the earlier ones
    if (mount.mountPoint == point) found = &mount;
  return found;
}

// The mount whose root text, as ListVolumeRoots gives it, is the root asked (trailing "/"
// aside). A mount point that is not UTF-8 or holds a backslash has no native path that the
// root text converts back to: it is found by that text alone.
const MountEntry* MountListedAs(const std::vector<MountEntry>& mounts, std::wstring_view root) {
  const auto withoutTrailingSlashes = [](std::wstring_view text) {
    while (text.size() > 1 && text.back() == L'/') text.remove_suffix(1);
    return text;
  };
  root = withoutTrailingSlashes(root);
  const MountEntry* found = nullptr;
  for (const MountEntry& mount : mounts) {
    // Converted exactly as ListVolumeRoots does it, replacement characters included, so a root
    // taken from that list compares equal.
    const std::wstring listed = Utf8ToWide(mount.mountPoint);
    // No early exit: as in MountAt, the last match wins.
    if (withoutTrailingSlashes(listed) == root) found = &mount;
  }
  return found;
}

bool CopyText(const std::string& utf8, wchar_t* buffer, DWORD size) {
  // A null buffer means the caller does not want this text, which counts as success.
  if (!buffer) return true;
  const std::wstring text = Utf8ToWide(utf8);
  // "ext4" has 4 characters and needs a size of 5. A buffer that is too small is left untouched.
  if (text.size() + 1 > size) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = L'\0';
  return true;
}

bool ReadDiskSpace(const std::string& folder, DiskSpace& space) {
  // Copied so that the source runs without the lock held; it may then call the settings functions
  // without blocking on itself.
  DiskSpaceSource source;
  {
    std::lock_guard<std::mutex> g(settings().lock);
    source = settings().spaceSource;
  }
  // A source that returns false may have written to space already; the figures below replace all
  // three.
  if (source && source(folder, space)) return true;
  struct statvfs vfs;
  if (::statvfs(folder.c_str(), &vfs) != 0) {
    SetPathError(folder, errno);
    return false;
  }
  // The block counts are in units of f_frsize: 1000 blocks of 4096 bytes make 4096000. The 64-bit
  // unit makes the products 64-bit as well. f_bavail leaves out blocks reserved for privileged
  // users, which f_bfree includes.
  const std::uint64_t unit = vfs.f_frsize;
  space = DiskSpace{vfs.f_bavail * unit, vfs.f_blocks * unit, vfs.f_bfree * unit};
  return true;
}

void Store(PULARGE_INTEGER out, std::uint64_t value) {
  if (out) out->QuadPart = value;
}

}  // namespace

VolumeTables SetVolumeTables(const VolumeTables& tables) {
  std::lock_guard<std::mutex> g(settings().lock);
  // Swapping under one hold of the lock returns exactly the tables that were replaced, which a
  // scope needs to restore them.
  return std::exchange(settings().tables, tables);
}

MountState FindMountState(const std::string& path) {
  const std::string point = StripTrailingSlashes(path);
  const std::vector<MountEntry> mounts = ReadMountTable(CurrentTables().mountInfo);
  // A root as ListVolumeRoots gives it reaches here in UTF-8, which for a mount point that is
  // no UTF-8 is not its bytes: it is known by that text.
  if (const MountEntry* mount = MountListedAs(mounts, Utf8ToWide(path))) return MountState{mount->source, true};
  if (const MountEntry* mount = MountAt(mounts, point)) return MountState{mount->source, true};
  // The path is no mount point, so it may name a mounted device or image itself. Both sides are
  // compared as normalized text, without following links.
  const std::string device = NormalizeLexically(path);
  for (const MountEntry& mount : mounts) {
    if (mount.source.starts_with("/") && NormalizeLexically(mount.source) == device) return MountState{path, true};
  }
  return MountState{path, false};
}

DiskSpaceSource SetDiskSpaceSource(DiskSpaceSource source) {
  std::lock_guard<std::mutex> g(settings().lock);
  return std::exchange(settings().spaceSource, std::move(source));
}

std::vector<std::wstring> ListVolumeRoots() {
  const VolumeTables tables = CurrentTables();
  const std::vector<MountEntry> mounts = ReadMountTable(tables.mountInfo);
  const std::vector<LabelEntry> labels = ReadLabels(tables.byLabel);
  std::vector<std::wstring> roots;
  std::vector<std::uint64_t> seen;
  for (const MountEntry& mount : mounts) {
    // A bind mount of a folder shows that folder here instead of "/", so it is not listed as a
    // volume of its own.
    if (mount.root != "/") continue;
    // File systems without a device path, such as tmpfs, pass only when a label is joined to them.
    if (!mount.source.starts_with("/dev/") && !LabelOf(mount, labels)) continue;
    bool known = false;
    // The first mount of a device wins here, unlike in MountAt, where the last mount on a point
    // does.
    for (std::uint64_t device : seen) known = known || device == mount.device;
    if (known) continue;
    seen.push_back(mount.device);
    roots.push_back(Utf8ToWide(mount.mountPoint));
    // The files under a root whose text does not convert back to its mount point are reached
    // through the mount point's own bytes.
    KeepListedRoot(roots.back(), mount.mountPoint);
  }
  return roots;
}

}  // namespace pm

BOOL GetDiskFreeSpaceExW(const wchar_t* folder, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalBytes, PULARGE_INTEGER totalFreeBytes) {
  if (pm::FaultInjected("GetDiskFreeSpaceExW")) return FALSE;
  std::string native = ".";
  if (folder && !pm::ToNativePath(folder, native)) return FALSE;
  native = pm::StripTrailingSlashes(native);
  struct stat st;
  // Checked before the space is asked for, so that a missing folder and a file get their own
  // errors and an installed source is never asked about either.
  if (::stat(native.c_str(), &st) != 0) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    ::SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  pm::DiskSpace space;
  if (!pm::ReadDiskSpace(native, space)) return FALSE;
  // The outputs are written only after the query has succeeded; a null one is skipped.
  pm::Store(freeBytesAvailableToCaller, space.freeToCaller);
  pm::Store(totalBytes, space.total);
  pm::Store(totalFreeBytes, space.totalFree);
  return TRUE;
}

BOOL GetVolumeInformationW(const wchar_t* root, wchar_t* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                           DWORD* maximumComponentLength, DWORD* fileSystemFlags, wchar_t* fileSystemName,
                           DWORD fileSystemNameSize) {
  if (pm::FaultInjected("GetVolumeInformationW")) return FALSE;
  // One copy serves both reads, so the mounts and labels come from the same pair of tables even if
  // another thread installs new ones.
  const pm::VolumeTables tables = pm::CurrentTables();
  const std::vector<pm::MountEntry> mounts = pm::ReadMountTable(tables.mountInfo);
  // The null test comes first because a string view cannot be made from a null pointer.
  const pm::MountEntry* mount = root != nullptr ? pm::MountListedAs(mounts, root) : nullptr;
  std::string native;
  if (mount != nullptr) {
    // The mount point's own bytes are kept for statvfs below, since the root text may not convert
    // back to them.
    native = mount->mountPoint;
  } else {
    if (!pm::ToNativePath(root, native)) return FALSE;
    native = pm::StripTrailingSlashes(native);
    mount = pm::MountAt(mounts, native);
  }
  if (!mount) {
    // Tells an existing path that is no volume root from one that cannot be found.
    struct stat st;
    ::SetLastError(::stat(native.c_str(), &st) == 0 ? ERROR_DIR_NOT_ROOT : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::vector<pm::LabelEntry> labels = pm::ReadLabels(tables.byLabel);
  const pm::LabelEntry* label = pm::LabelOf(*mount, labels);
  // The label is copied first, so it may already be in the caller's buffer when the type name does
  // not fit. The numeric outputs are then left unwritten.
  if (!pm::CopyText(label ? label->label : std::string(), volumeName, volumeNameSize) ||
      !pm::CopyText(mount->fsType, fileSystemName, fileSystemNameSize))
    return FALSE;
  if (serialNumber) *serialNumber = 0;
  if (fileSystemFlags) *fileSystemFlags = 0;
  if (maximumComponentLength) {
    // A failing statvfs does not fail the call; 255 is reported as the name length instead.
    struct statvfs vfs;
    *maximumComponentLength = ::statvfs(native.c_str(), &vfs) == 0 ? static_cast<DWORD>(vfs.f_namemax) : 255;
  }
  return TRUE;
}
