#pragma once
// Releasing a removable volume so that another computer can take it over: the block device
// mounted at the volume's root (the mount table, pm::SetVolumeTables) is unmounted and its
// drive powered off with udisksctl, each from an argument vector. Tests install a command
// runner that records the vectors and answers exit codes.

#include <functional>
#include <string>
#include <vector>

namespace pm {

// Runs a program from its argument vector and waits for it: its exit code, -1 when it
// could not be started or did not end normally.
using CommandRunner = std::function<int(const std::vector<std::string>& argv)>;
// Installs a runner (empty: the real one, pm::StartProcess hidden); returns the previous one.
CommandRunner SetCommandRunner(CommandRunner runner);

}  // namespace pm

// The block device of the whole drive that holds the volume mounted at that root: the
// mount's source under /dev, a partition ("/dev/sdb1", "/dev/mmcblk0p1") given as its
// parent disc ("/dev/sdb", "/dev/mmcblk0"). Empty when nothing is mounted there or the
// mount's source is no device under /dev.
std::string GetDrivesDevInstByDeviceNumber(const std::wstring& volumeRoot);

// The volume at that root (its mount point) is unmounted ("udisksctl unmount -b <device>
// --no-user-interaction") and its drive powered off ("udisksctl power-off -b <disc>
// --no-user-interaction", the disc of GetDrivesDevInstByDeviceNumber). True only when both succeeded. Failures are logged through the
// platform log sink: "Error while opening volume" when nothing is mounted at the root,
// "Error while getting device number" when the mount's source is no device under /dev,
// "Unable remove volume res = 0x%x, VetoType = %d, VetoName = %s" with the runner's exit
// code, 1 for the unmount or 2 for the power-off, and the step's name. One attempt per call.
bool EjectVolume(const std::wstring& volumeRoot);
