// The eject of the data volume against a fake mount table and a command runner that
// records the argument vectors.

#include "platform/system/VolumeEject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/PlatformLogCapture.h"
#include "common/TempDir.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"

namespace {

using Argv = std::vector<std::string>;

// Replaces the two things an eject depends on, the mount table and the running of commands.
// EjectVolume looks up the root in the mountinfo file of the temporary folder and hands its
// commands to the runner installed here, which records them and returns 0 or the chosen failure.
// Tests rewrite the file between calls, which works because the table is read anew at each lookup.
class VolumeEjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::test::WriteFileBytes(dir_.File("mountinfo"),
                             "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                             "36 22 8:17 / /media/user/KT9_DISC rw,nosuid - vfat /dev/sdb1 rw\n"
                             "37 22 0:44 / /mnt/share rw - nfs server:/export rw\n"
                             "38 22 0:45 / /media/user/WITH\\040BLANK rw - vfat /dev/sdc1 rw\n");
    // The runner captures this, so TearDown must put the previous one back before the fixture is
    // gone.
    previousRunner_ = pm::SetCommandRunner([this](const Argv& argv) {
      commands_.push_back(argv);
      // The size is taken after the push, so the first command is number 1 and a failAt_ of 0 lets
      // every command succeed.
      return commands_.size() == static_cast<std::size_t>(failAt_) ? failCode_ : 0;
    });
  }
  void TearDown() override { pm::SetCommandRunner(previousRunner_); }

  pm::test::TempDir dir_;
  // Built from paths inside dir_, so it must be declared after it. The mountinfo file is written
  // later, in SetUp.
  pm::VolumeTablesScope tables_{pm::VolumeTables{dir_.File("mountinfo"), dir_.File("by-label")}};
  pm::CommandRunner previousRunner_;
  std::vector<Argv> commands_;
  int failAt_ = 0;  // the command (1-based) that fails
  int failCode_ = 0;
};

TEST_F(VolumeEjectTest, UnmountsThenPowersOffTheDeviceUnderTheRoot) {
  // The unmount names the partition, the power-off the whole disc: /dev/sdb1 becomes /dev/sdb.
  EXPECT_TRUE(EjectVolume(L"/media/user/KT9_DISC"));
  EXPECT_EQ(commands_, (std::vector<Argv>{{"udisksctl", "unmount", "-b", "/dev/sdb1", "--no-user-interaction"},
                                          {"udisksctl", "power-off", "-b", "/dev/sdb", "--no-user-interaction"}}));
  commands_.clear();
  // A mount point with a blank stays one argument; a trailing slash names the same root.
  EXPECT_TRUE(EjectVolume(L"/media/user/WITH BLANK/"));
  ASSERT_EQ(commands_.size(), 2u);
  // Element 3 is the device, behind the program, the verb and -b. The table writes the blank as
  // the octal escape \040, which must be decoded for the root to match.
  EXPECT_EQ(commands_[0][3], "/dev/sdc1");
}

// A volume mounted at a path that is no UTF-8, or holds a backslash, is ejected by its root
// as the volume list gives it.
TEST_F(VolumeEjectTest, AVolumeIsEjectedByItsRootAsListed) {
  // \134 is the table's octal escape for a backslash, and the bytes ff fe are not valid UTF-8.
  // Both roots must survive the way from the table to a wide string and back.
  pm::test::WriteFileBytes(dir_.File("mountinfo"),
                           "36 22 8:17 / /media/\xff\xfe rw - vfat /dev/sdb1 rw\n"
                           "37 22 8:33 / /media/a\\134b rw - vfat /dev/sdc1 rw\n");
  const std::vector<std::wstring> roots = pm::ListVolumeRoots();
  ASSERT_EQ(roots.size(), 2u);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    commands_.clear();
    EXPECT_TRUE(EjectVolume(roots[i])) << pm::WideToUtf8(roots[i]);
    ASSERT_EQ(commands_.size(), 2u);
    EXPECT_EQ(commands_[0][3], i == 0 ? "/dev/sdb1" : "/dev/sdc1");
  }
}

TEST_F(VolumeEjectTest, TheDriveOfAVolumeIsThePartitionsParentDisc) {
  pm::test::WriteFileBytes(dir_.File("mountinfo"),
                           "36 22 8:17 / /media/a rw - vfat /dev/sdb1 rw\n"
                           "37 22 8:32 / /media/b rw - vfat /dev/sdc rw\n"
                           "38 22 179:1 / /media/c rw - vfat /dev/mmcblk0p1 rw\n"
                           "39 22 259:2 / /media/d rw - vfat /dev/nvme0n1p12 rw\n"
                           "40 22 8:20 / /media/e rw - vfat /dev/sdab14 rw\n"
                           "41 22 0:44 / /mnt/share rw - nfs server:/export rw\n");
  // The partition number is cut off: sdab14 gives sdab, while nvme0n1p12 and mmcblk0p1 lose the p
  // as well. A whole disc such as sdc stays as it is. The result is empty for a network share and
  // for any path that is not itself a mount point, even a folder inside a mounted volume.
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"/media/a", "/dev/sdb"},       {L"/media/b", "/dev/sdc"},      {L"/media/c", "/dev/mmcblk0"},
      {L"/media/d", "/dev/nvme0n1"},   {L"/media/e", "/dev/sdab"},     {L"/mnt/share", ""},
      {L"/media/nothing", ""},         {L"", ""},                      {L"/media/a/folder", ""}};
  for (const auto& [root, disc] : cases) {
    EXPECT_EQ(GetDrivesDevInstByDeviceNumber(root), disc) << pm::WideToUtf8(root);
  }
  // Nothing mounted at all: the eject says so.
  pm::test::WriteFileBytes(dir_.File("mountinfo"), "");
  pm::test::PlatformLogCapture log;
  EXPECT_FALSE(EjectVolume(L"/media/a"));
  EXPECT_TRUE(log.Holds(L"Error while opening volume"));
  // The lookup comes before the first command, so an unknown root runs nothing.
  EXPECT_TRUE(commands_.empty());
}

TEST_F(VolumeEjectTest, FailuresAreLoggedByTheirStep) {
  struct Case {
    const char* what;
    std::wstring root;
    int failAt;
    // Counts the failing command too: a refused unmount gives 1, because the power-off is then not
    // tried.
    std::size_t commands;
    std::wstring line;
  } cases[] = {
      {"not mounted", L"/media/user/GONE", 0, 0, L"Error while opening volume"},
      {"empty root", L"", 0, 0, L"Error while opening volume"},
      {"a folder inside the volume", L"/media/user/KT9_DISC/KT9analyser", 0, 0, L"Error while opening volume"},
      {"no block device", L"/mnt/share", 0, 0, L"Error while getting device number"},
      {"busy", L"/media/user/KT9_DISC", 1, 1, L"Unable remove volume res = 0x20, VetoType = 1, VetoName = udisksctl unmount"},
      {"power-off refused", L"/media/user/KT9_DISC", 2, 2,
       L"Unable remove volume res = 0x20, VetoType = 2, VetoName = udisksctl power-off"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps a line logged by an earlier one from satisfying the check.
    pm::test::PlatformLogCapture log;
    commands_.clear();
    failAt_ = c.failAt;
    // Appears as 0x20 in the logged line, where VetoType is the number of the failed step, 1 for
    // the unmount and 2 for the power-off. It has no effect in the cases with failAt 0, which end
    // before any command.
    failCode_ = 32;
    EXPECT_FALSE(EjectVolume(c.root)) << c.what;
    EXPECT_EQ(commands_.size(), c.commands) << c.what;
    EXPECT_TRUE(log.Holds(c.line)) << c.what;
  }
}

}  // namespace
