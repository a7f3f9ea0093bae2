#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileFixture.h"
#include "platform/base/CrtFile.h"
#include "platform/base/FileFind.h"
#include "platform/base/LastError.h"
#include "platform/base/Volumes.h"

namespace {

// A mount table as /proc/self/mountinfo writes it, with a labelled instrument volume
// (its mount point holds a blank, escaped as \040), a bind mount of part of it, a
// second labelled volume, an unlabelled device and the usual pseudo file systems.
const char kMountInfo[] =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
    "23 27 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=123k\n"
    "40 27 8:17 / /media/pm\\040test/KT9 rw,nosuid,nodev,relatime shared:200 - vfat /dev/sdb1 "
    "rw,fmask=0022,dmask=0022,codepage=437\n"
    "41 27 8:17 /KT9analyser /srv/bound rw,relatime shared:200 - vfat /dev/sdb1 rw\n"
    "42 27 8:33 / /media/px6 rw,relatime - exfat /dev/sdc1 rw\n"
    "43 27 8:49 / /media/other rw,relatime - ext4 /dev/sdd1 rw\n"
    "this line is damaged\n";

class Volumes : public pm::test::FileFixture {
 protected:
  void SetUp() override {
    Write("mountinfo", kMountInfo);
    MakeDir("by-label");
    // udev's links: device paths, and "\x20" for a blank in a label.
    Link("/dev/sdb1", "by-label/KT9_DISC");
    Link("/dev/sdc1", "by-label/PX6\\x20DISC");
    Link("../../sdz9", "by-label/UNMOUNTED");
    scope_ = std::make_unique<pm::VolumeTablesScope>(pm::VolumeTables{P("mountinfo"), P("by-label")});
  }
  void TearDown() override { scope_.reset(); }

  std::unique_ptr<pm::VolumeTablesScope> scope_;
};

TEST_F(Volumes, MountedVolumesInTableOrderEachOnce) {
  EXPECT_EQ(pm::ListVolumeRoots(),
            (std::vector<std::wstring>{L"/", L"/media/pm test/KT9", L"/media/px6", L"/media/other"}));
}

TEST_F(Volumes, LabelsOfMountedVolumes) {
  struct Case {
    std::wstring root;
    std::wstring label;
    std::wstring type;
  };
  const Case cases[] = {
      {L"/media/pm test/KT9", L"KT9_DISC", L"vfat"},
      {L"/media/pm test/KT9/", L"KT9_DISC", L"vfat"},
      {L"\\media\\pm test\\KT9\\", L"KT9_DISC", L"vfat"},
      {L"/media/px6", L"PX6 DISC", L"exfat"},
      {L"/media/other", L"", L"ext4"},
      {L"/", L"", L"ext4"},
  };
  for (const Case& c : cases) {
    wchar_t label[261] = L"junk";
    wchar_t type[32] = L"junk";
    DWORD serial = 7, maxName = 0, flags = 7;
    ASSERT_TRUE(GetVolumeInformationW(c.root.c_str(), label, 261, &serial, &maxName, &flags, type, 32))
        << pm::WideToUtf8(c.root);
    EXPECT_EQ(std::wstring(label), c.label) << pm::WideToUtf8(c.root);
    EXPECT_EQ(std::wstring(type), c.type) << pm::WideToUtf8(c.root);
    EXPECT_GT(maxName, 0u);
  }
}

TEST_F(Volumes, VolumeInformationFailures) {
  wchar_t label[261];
  EXPECT_FALSE(GetVolumeInformationW(WDir().c_str(), label, 261, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_ROOT);
  EXPECT_FALSE(GetVolumeInformationW(L"/no/such/mount", label, 261, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  wchar_t small[8];  // "KT9_DISC" needs 9 with its zero
  EXPECT_FALSE(GetVolumeInformationW(L"/media/pm test/KT9", small, 8, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  pm::FailCall("GetVolumeInformationW", 1, ERROR_NOT_READY);
  EXPECT_FALSE(GetVolumeInformationW(L"/media/px6", label, 261, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

// A data volume mounted at a path that is not UTF-8, or that holds a backslash (escaped as
// \134 in the table), is found by its root as listed, whose text does not convert back to
// the native path. A line whose mount point holds a zero byte is damaged and lists nothing.
TEST_F(Volumes, RootsThatAreNoPlainPathAreFoundAsListed) {
  Write("odd-mountinfo",
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "50 27 8:65 / /media/a\\134b rw,relatime - vfat /dev/sde1 rw\n"
        "51 27 8:81 / /media/\xff\xfe rw,relatime - vfat /dev/sdf1 rw\n"
        "52 27 8:97 / /media/zero\\000 rw,relatime - vfat /dev/sdg1 rw\n"
        "53 27 8:113 / /media/slash/ rw,relatime - vfat /dev/sdh1 rw\n");
  MakeDir("odd-by-label");
  Link("/dev/sde1", "odd-by-label/KT9_BACK");
  Link("/dev/sdf1", "odd-by-label/KT9_BYTES");
  Link("/dev/sdh1", "odd-by-label/KT9_SLASH");
  pm::VolumeTablesScope odd(pm::VolumeTables{P("odd-mountinfo"), P("odd-by-label")});
  const std::vector<std::wstring> roots = pm::ListVolumeRoots();
  ASSERT_EQ(roots.size(), 4u);
  EXPECT_EQ(roots[1], L"/media/a\\b");
  const std::wstring labels[] = {L"", L"KT9_BACK", L"KT9_BYTES", L"KT9_SLASH"};
  for (std::size_t i = 0; i < roots.size(); ++i) {
    wchar_t label[261] = L"junk";
    wchar_t type[32] = L"junk";
    ASSERT_TRUE(GetVolumeInformationW(roots[i].c_str(), label, 261, nullptr, nullptr, nullptr, type, 32))
        << pm::WideToUtf8(roots[i]);
    EXPECT_EQ(std::wstring(label), labels[i]);
    EXPECT_EQ(std::wstring(type), i == 0 ? L"ext4" : L"vfat");
  }
}

// The mount point as the mount table writes it.
std::string EscapedForMountTable(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ') {
      out += "\\040";
    } else if (c == '\\') {
      out += "\\134";
    } else {
      out += c;
    }
  }
  return out;
}

// Files under such a root reach the folder mounted there, and never the folder that the
// root's text names once its backslashes are taken for separators ("vol/disc", or the
// replacement characters' UTF-8 for the bytes that are no UTF-8); both are made here, so
// that a file that goes astray is found.
TEST_F(Volumes, FilesUnderARootThatIsNoPlainPathStayInsideIt) {
  namespace fs = std::filesystem;
  const std::string mountPoints[] = {P("vol\\disc"), P("\xff\xfe"), P("trail\\")};
  std::string table = "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n";
  MakeDir("odd-by-label");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(fs::create_directory(mountPoints[i]));
    const std::string device = "/dev/pmodd" + std::to_string(i);
    table += std::to_string(60 + i) + " 27 8:" + std::to_string(200 + i) + " / " +
             EscapedForMountTable(mountPoints[i]) + " rw,relatime - vfat " + device + " rw\n";
    Link(device, "odd-by-label/KT9_ODD" + std::to_string(i));
  }
  Write("odd-mountinfo", table);
  pm::VolumeTablesScope odd(pm::VolumeTables{P("odd-mountinfo"), P("odd-by-label")});
  const std::vector<std::wstring> roots = pm::ListVolumeRoots();
  ASSERT_EQ(roots.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    const std::wstring& root = roots[static_cast<std::size_t>(i) + 1];
    const std::string inside = mountPoints[i];
    std::string astray = pm::WideToUtf8(root);
    for (char& c : astray) c = c == '\\' ? '/' : c;
    ASSERT_NE(astray, inside);
    fs::create_directories(astray);
    SCOPED_TRACE(astray);

    // Made, written, renamed, listed and read; the separators below the root of either kind.
    ASSERT_TRUE(CreateDirectoryW((root + L"/KT9analyser").c_str(), nullptr));
    {
      pm::test::FileHandle file(pm::test::Open(root + L"\\KT9analyser\\a.txt", GENERIC_WRITE, 0, CREATE_NEW));
      ASSERT_TRUE(file.valid());
      DWORD written = 0;
      ASSERT_TRUE(WriteFile(file.get(), "data", 4, &written, nullptr));
    }
    ASSERT_TRUE(MoveFileExW((root + L"/KT9analyser/a.txt").c_str(), (root + L"/KT9analyser/b.txt").c_str(), 0));
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW((root + L"/KT9analyser/*.txt").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), L"b.txt");
    FindClose(find);
    FILE* stream = _wfopen((root + L"/KT9analyser/b.txt").c_str(), L"rb");
    ASSERT_NE(stream, nullptr);
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, stream), 4u);
    std::fclose(stream);
    EXPECT_EQ(std::string(bytes), "data");
    EXPECT_EQ(pm::test::ReadFileBytes(inside + "/KT9analyser/b.txt"), "data");
    ULARGE_INTEGER free{}, total{};
    EXPECT_TRUE(GetDiskFreeSpaceExW((root + L"\\").c_str(), &free, &total, nullptr));
    EXPECT_TRUE(fs::is_empty(astray)) << "a file went next to the volume";

    // A character refused in paths is refused below the root as anywhere.
    EXPECT_EQ(GetFileAttributesW((root + L"/a|b").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    // Deleted inside; the root stays.
    ASSERT_TRUE(DeleteFileW((root + L"/KT9analyser/b.txt").c_str()));
    ASSERT_TRUE(RemoveDirectoryW((root + L"/KT9analyser").c_str()));
    EXPECT_TRUE(fs::is_empty(inside));
    EXPECT_NE(GetFileAttributesW(root.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  // A path that only begins with the root's text is no path under it.
  ASSERT_TRUE(CreateDirectoryW((roots[1] + L"x").c_str(), nullptr));
  EXPECT_TRUE(fs::is_directory(P("vol/discx")));
  // A name joined to a root that ends in a backslash follows it at once.
  ASSERT_TRUE(CreateDirectoryW((roots[3] + L"joined").c_str(), nullptr));
  EXPECT_TRUE(fs::is_directory(mountPoints[2] + "joined"));
}

TEST_F(Volumes, MissingTablesMeanNoVolumes) {
  pm::VolumeTablesScope none(pm::VolumeTables{P("missing-mountinfo"), P("missing-by-label")});
  EXPECT_TRUE(pm::ListVolumeRoots().empty());
}

TEST_F(Volumes, FreeSpaceOfARealFolder) {
  ULARGE_INTEGER free{}, total{}, totalFree{};
  ASSERT_TRUE(GetDiskFreeSpaceExW((WDir() + L"\\").c_str(), &free, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(free.QuadPart, totalFree.QuadPart);
  EXPECT_LE(totalFree.QuadPart, total.QuadPart);
  ASSERT_TRUE(GetDiskFreeSpaceExW(WDir().c_str(), &free, nullptr, nullptr));

  Write("file", "x");
  EXPECT_FALSE(GetDiskFreeSpaceExW(W("file").c_str(), &free, &total, &totalFree));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(GetDiskFreeSpaceExW(W("missing\\").c_str(), &free, &total, &totalFree));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  pm::FailCall("GetDiskFreeSpaceExW", 1, ERROR_NOT_READY);
  EXPECT_FALSE(GetDiskFreeSpaceExW(WDir().c_str(), &free, &total, &totalFree));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

TEST_F(Volumes, FreeSpaceFromAReplacedSource) {
  MakeDir("card");
  std::string asked;
  pm::DiskSpaceScope fake([&](const std::string& folder, pm::DiskSpace& space) {
    asked = folder;
    if (folder != P("card")) return false;
    space = pm::DiskSpace{100001000, 4000000000, 100002000};
    return true;
  });
  ULARGE_INTEGER free{}, total{}, totalFree{};
  ASSERT_TRUE(GetDiskFreeSpaceExW((W("card") + L"\\").c_str(), &free, &total, &totalFree));
  EXPECT_EQ(asked, P("card"));  // the separator the caller appended is gone
  EXPECT_EQ(free.QuadPart, 100001000u);
  EXPECT_EQ(total.QuadPart, 4000000000u);
  EXPECT_EQ(totalFree.QuadPart, 100002000u);
  // Folders the source does not answer for come from the file system.
  ASSERT_TRUE(GetDiskFreeSpaceExW(WDir().c_str(), &free, &total, &totalFree));
  EXPECT_NE(total.QuadPart, 4000000000u);
}

}  // namespace
