#pragma once
// Volumes of the Windows platform on Linux: free space, volume labels, and the list of
// mounted volumes that stands in for the drive letters. A volume's root text is its
// mount point; where that text does not convert back to the mount point (a backslash in it,
// bytes that are no UTF-8), the file calls still reach the folder mounted there. Labels are those udev publishes in /dev/disk/by-label (the link names,
// with udev's "\xNN" escapes decoded), joined to mounts by device number, or by device
// path when the link does not lead to a device node; mounts come from
// /proc/self/mountinfo. Tests point both at fakes (VolumeTablesScope) and replace the
// free-space figures (DiskSpaceScope).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/WinFile.h"

// GetVolumeInformationW on a folder that is not a volume's root.

// The free bytes available to the caller, the total bytes and the free bytes of the
// volume that holds a folder. The path must name an existing folder (ERROR_PATH_NOT_FOUND
// when missing, ERROR_DIRECTORY for a file); null means the current folder.
BOOL GetDiskFreeSpaceExW(const wchar_t* folder, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalBytes, PULARGE_INTEGER totalFreeBytes);

// The label (empty for a volume without one), the maximum name length and the file
// system's type name ("vfat", "ext4" ...) of the volume mounted at the root; serial
// number and flags are 0. ERROR_DIR_NOT_ROOT when nothing is mounted there,
// ERROR_INSUFFICIENT_BUFFER when a text does not fit its buffer (sizes in characters,
// the terminating zero included).
BOOL GetVolumeInformationW(const wchar_t* root, wchar_t* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                           DWORD* maximumComponentLength, DWORD* fileSystemFlags, wchar_t* fileSystemName,
                           DWORD fileSystemNameSize);

namespace pm {

// Where the mount table and the label links are read.
struct VolumeTables {
  std::string mountInfo = "/proc/self/mountinfo";
  std::string byLabel = "/dev/disk/by-label";
};
// Installs the tables to read; returns the previous ones.
VolumeTables SetVolumeTables(const VolumeTables& tables);

// The mount points of the mounted volumes, in the mount table's order, each volume once
// (at its first mount of the file system's root): every device mount (source under
// /dev/) and every mount whose device carries a label. The stand-in for walking the
// drive letters.
std::vector<std::wstring> ListVolumeRoots();

// What a volume path given by the user stands for: a mount point (or a root as listed)
// stands for the device mounted there; a device (or image) that some mount has as its
// source is mounted too.
struct MountState {
  std::string device;    // the path itself when it is no mount point
  bool mounted = false;
};
MountState FindMountState(const std::string& path);

struct DiskSpace {
  std::uint64_t freeToCaller = 0;
  std::uint64_t total = 0;
  std::uint64_t totalFree = 0;
};
// Answers for a folder (a Linux path) in place of the file system; returns false to let
// the file system answer.
using DiskSpaceSource = std::function<bool(const std::string& folder, DiskSpace& space)>;
// Installs a source (empty: the file system only); returns the previous one.
DiskSpaceSource SetDiskSpaceSource(DiskSpaceSource source);

// Test helpers: install for the scope, restore at its end.
class VolumeTablesScope {
 public:
  explicit VolumeTablesScope(const VolumeTables& tables) : previous_(SetVolumeTables(tables)) {}
  ~VolumeTablesScope() { SetVolumeTables(previous_); }
  VolumeTablesScope(const VolumeTablesScope&) = delete;
  VolumeTablesScope& operator=(const VolumeTablesScope&) = delete;

 private:
  VolumeTables previous_;
};

class DiskSpaceScope {
 public:
  explicit DiskSpaceScope(DiskSpaceSource source) : previous_(SetDiskSpaceSource(std::move(source))) {}
  ~DiskSpaceScope() { SetDiskSpaceSource(std::move(previous_)); }
  DiskSpaceScope(const DiskSpaceScope&) = delete;
  DiskSpaceScope& operator=(const DiskSpaceScope&) = delete;

 private:
  DiskSpaceSource previous_;
};

}  // namespace pm
