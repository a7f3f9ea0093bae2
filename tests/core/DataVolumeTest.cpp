/*
 * Checks the search for volumes by label, the free-space test before a copy, the FAT32 size limit
 * and the choice of the flash disc folder, all without a real medium. The functions under test
 * take no fake as an argument, so mount tables, free space and failing calls are replaced through
 * scope objects that must be alive when a lookup runs. Files and folders themselves are real and
 * lie in temporary folders. The flash disc tests also share the SetTryExternalFlash option, which
 * outlives the call that sets it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"

namespace {

namespace fs = std::filesystem;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

// One mount to fake. The position in the list matters, because where several labels match, the
// lookups answer with the first in table order.
struct Volume {
  std::string mountPoint;
  std::string label;  // empty: the volume has none
};

// Mounted volumes from a fake mount table in /proc/self/mountinfo form and a fake
// /dev/disk/by-label folder whose links name devices that do not exist here.
class VolumeTables {
 public:
  // May be called again on the same object. The old scope ends first, because the assignment at
  // the end would otherwise construct the new scope while the old one is still alive.
  void Use(const std::vector<Volume>& volumes) {
    scope_.reset();
    const std::string byLabel = dir_.File("by-label");
    fs::remove_all(byLabel);
    fs::create_directory(byLabel);
    // The table starts with a proc mount that has no device or label, so even an empty volume list
    // gives the lookups a row they must not return.
    std::string table = "21 30 0:20 / /proc rw,relatime - proc proc rw\n";
    int n = 0;
    for (const Volume& v : volumes) {
      ++n;
      const std::string device = "/dev/pmfake" + std::to_string(n);
      // The device name ties this row to the label link below. The first volume gets mount id 31,
      // device number 8:1 and /dev/pmfake1.
      table += std::to_string(30 + n) + " 1 8:" + std::to_string(n) + " / " + v.mountPoint +
               " rw,relatime - vfat " + device + " rw\n";
      // The link is named after the label and points to the device. Creating it does not need the
      // device to exist.
      if (!v.label.empty()) fs::create_symlink(device, byLabel + "/" + v.label);
    }
    WriteFileBytes(dir_.File("mountinfo"), table);
    scope_ = std::make_unique<pm::VolumeTablesScope>(pm::VolumeTables{dir_.File("mountinfo"), byLabel});
  }

 private:
  TempDir dir_;
  // Declared after dir_ and so destroyed before it: the fake tables are withdrawn while their
  // files are still there.
  std::unique_ptr<pm::VolumeTablesScope> scope_;
};

}  // namespace

TEST(DataVolumeLabels, WholeLabelOrItsFirstCharacters) {
  VolumeTables tables;
  // KT9_DISC stands before KT9, so a search that wrongly took a prefix for a whole label would
  // answer /media/kt9.
  tables.Use({{"/", ""}, {"/media/kt9", "KT9_DISC"}, {"/media/short", "KT9"}});
  struct Case {
    std::wstring label;
    int length;
    std::wstring want;
  };
  // A length of -1 or 0 compares whole labels; a positive one compares at most that many
  // characters. KT9_DISC_2 with 8 is cut to KT9_DISC and matches, while KT9 with 8 still differs
  // from KT9_DISC at the fourth character.
  const Case cases[] = {
      {L"KT9", -1, L"/media/short"},  // "KT9_DISC" only begins with it
      {L"KT9", 0, L"/media/short"},
      {L"KT9", 3, L"/media/kt9"},     // the first volume whose label begins with it
      {L"KT", 2, L"/media/kt9"},
      {L"KT9", 8, L"/media/short"},   // both texts end within the count
      {L"KT9_DISC", -1, L"/media/kt9"},
      {L"KT9_DISC", 20, L"/media/kt9"},
      {L"KT9_DISC_2", 8, L"/media/kt9"},
      {L"KT9_DISCX", -1, L""},
      {L"kt9_disc", -1, L""},         // labels compare case-sensitively
      {L"", -1, L""},                 // an empty label finds nothing, not the unlabelled "/"
      {L"", 2, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.label) + " " + std::to_string(c.length));
    EXPECT_EQ(FindVolumeByLabel(c.label, c.length), c.want);
  }
}

TEST(DataVolumeLabels, VolumeWhoseLabelCannotBeReadIsPassedOver) {
  VolumeTables tables;
  tables.Use({{"/media/first", "KT9_DISC"}, {"/media/second", "KT9_DISC2"}});
  pm::FaultScope faults;
  // Only the first query fails. The first search therefore goes on to KT9_DISC2, whose first eight
  // characters also match, and the second search finds the earlier volume again.
  pm::FailCall("GetVolumeInformationW", 1, ERROR_NOT_READY);
  EXPECT_EQ(FindVolumeByLabel(L"KT9_DISC", 8), L"/media/second");
  EXPECT_EQ(FindVolumeByLabel(L"KT9_DISC", 8), L"/media/first");
}

TEST(DataVolumeLabels, InstrumentDiscByExactLabelThenByFamily) {
  struct Case {
    const char* what;
    std::vector<Volume> volumes;
    std::wstring want;
  };
  // KTx_DISC is preferred wherever it stands in the table. Without it, the KT9 and PX6 labels rank
  // equally and the mount order decides, as the two cases with both of them in opposite order
  // show.
  const Case cases[] = {
      {"exact label wins over an earlier family volume",
       {{"/", ""}, {"/media/kt9", "KT9_DISC"}, {"/media/ktx", "KTx_DISC"}},
       L"/media/ktx"},
      {"first family volume", {{"/media/data", "DATA"}, {"/media/kt9", "KT9_DISC"}, {"/media/px6", "PX6_DISC"}},
       L"/media/kt9"},
      {"newer family, first in order", {{"/media/px6", "PX6_DISC"}, {"/media/kt9", "KT9_DISC"}}, L"/media/px6"},
      {"newer family alone", {{"/", ""}, {"/media/px6", "PX6_DISC"}}, L"/media/px6"},
      {"no family label", {{"/", ""}, {"/media/data", "DATA"}, {"/media/low", "kt9_disc"}}, L""},
      {"no volumes", {}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VolumeTables tables;
    tables.Use(c.volumes);
    EXPECT_EQ(FindInstrumentDisc(), c.want);
  }
}

// A volume "card" with a settable number of free bytes; every other folder answers from
// the real file system.
class FreeSpace : public ::testing::Test {
 protected:
  // The callback reads free_ at the time of each query, so a test can change the free space after
  // the fixture is built.
  FreeSpace()
      : fake_([this](const std::string& folder, pm::DiskSpace& space) {
          // Noted before the path is compared, so a test can see which folder was asked for even
          // when the fake declines to answer.
          asked_ = folder;
          if (folder != dir_.File("card")) return false;
          space = pm::DiskSpace{free_, 8000000000, free_};
          return true;
        }) {
    fs::create_directories(dir_.File("card/old"));
    WriteFileBytes(dir_.File("card/target.bin"), "old");
    // The tree below holds 600 + 400 bytes, as many as this file, so both have the same limit in
    // the tests.
    WriteFileBytes(dir_.File("source.bin"), std::string(1000, 's'));
    WriteFileBytes(dir_.File("empty.bin"), "");
    fs::create_directories(dir_.File("tree/sub"));
    WriteFileBytes(dir_.File("tree/a.bin"), std::string(600, 'a'));
    WriteFileBytes(dir_.File("tree/sub/b.bin"), std::string(400, 'b'));
  }
  std::wstring W(const std::string& name) const { return pm::Utf8ToWide(dir_.File(name)); }

  TempDir dir_;
  std::uint64_t free_ = 0;
  std::string asked_;
  // Must stay the last member: its callback uses the three above, which are then constructed
  // before it and destroyed after it.
  pm::DiskSpaceScope fake_;
};

TEST_F(FreeSpace, FreeAndTotalOfTheFolderOrOfTheFilesFolder) {
  free_ = 123456789;
  std::uint64_t freeBytes = 0, total = 0;
  ASSERT_TRUE(GetFreeSpace(W("card"), freeBytes, total));
  EXPECT_EQ(freeBytes, 123456789u);
  EXPECT_EQ(total, 8000000000u);

  freeBytes = total = 0;
  // A path to a file is answered for the folder that holds it, a path to a folder for that folder
  // itself; asked_ tells the two apart.
  ASSERT_TRUE(GetFreeSpace(W("card/target.bin"), freeBytes, total));
  EXPECT_EQ(asked_, dir_.File("card"));
  EXPECT_EQ(freeBytes, 123456789u);
  ASSERT_TRUE(GetFreeSpace(W("card/old"), freeBytes, total));
  EXPECT_EQ(asked_, dir_.File("card/old"));

  // The 7 is a marker: a failed query, also one with an empty path, must leave both outputs alone.
  freeBytes = total = 7;
  EXPECT_FALSE(GetFreeSpace(W("missing/folder"), freeBytes, total));
  EXPECT_FALSE(GetFreeSpace(L"", freeBytes, total));
  EXPECT_EQ(freeBytes, 7u);
  EXPECT_EQ(total, 7u);
}

TEST_F(FreeSpace, RoomMustExceedTheSourcePlusTheReserve) {
  struct Case {
    std::string source;
    std::uint64_t free;
    bool want;
  };
  // The reserve is 100000000 bytes, so a source of 1000 bytes needs more than 100001000 free. A
  // source without any bytes passes before the reserve is considered, even on a full volume.
  const Case cases[] = {
      {"source.bin", 100001000, false},  // equal is not enough
      {"source.bin", 100001001, true},
      {"tree", 100001000, false},        // 600 + 400 bytes in the tree
      {"tree", 100001001, true},
      {"empty.bin", 0, true},            // nothing to copy needs no room
      {"missing.bin", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + std::to_string(c.free));
    free_ = c.free;
    EXPECT_EQ(CheckFreeSpace(W(c.source), W("card")), c.want);
    // A target file is measured by its folder.
    free_ = c.free;
    EXPECT_EQ(CheckFreeSpace(W(c.source), W("card/target.bin")), c.want);
  }
}

TEST_F(FreeSpace, UnknownFreeSpaceDoesNotStopACopy) {
  EXPECT_TRUE(CheckFreeSpace(W("source.bin"), W("no/such/folder")));
  // When the free space cannot be found out, even a size of 5000000000000 bytes is let through.
  EXPECT_TRUE(CheckFreeSpaceFor(5000000000000, W("no/such/folder")));
}

TEST_F(FreeSpace, GivenSizeStillNeedsTheReserve) {
  free_ = 100000000;
  // Unlike an empty source file, a given size of 0 still has to leave the reserve: 100000000 free
  // is not more than 100000000.
  EXPECT_FALSE(CheckFreeSpaceFor(0, W("card")));
  free_ = 100000001;
  EXPECT_TRUE(CheckFreeSpaceFor(0, W("card")));
  // Added in 64 bits, UINT64_MAX - 10 and the reserve would wrap round to 99999989 and seem to
  // fit. The last check is the largest size that passes, as size plus reserve comes to UINT64_MAX
  // - 1.
  free_ = UINT64_MAX;
  EXPECT_FALSE(CheckFreeSpaceFor(UINT64_MAX - 10, W("card")));  // no overflow of need + reserve
  EXPECT_TRUE(CheckFreeSpaceFor(UINT64_MAX - 100000001, W("card")));
}

TEST(DataVolumeFat32, NoFileAboveTheFat32Limit) {
  TempDir dir;
  const auto sized = [&](const std::string& name, std::uintmax_t size) {
    fs::create_directories(fs::path(dir.File(name)).parent_path());
    WriteFileBytes(dir.File(name), "");
    fs::resize_file(dir.File(name), size);  // sparse: no disc space used
  };
  // This is the largest size accepted, one byte below the refused 4000000000. The limit is thus
  // stricter than the 4294967295 bytes that FAT32 itself allows.
  sized("ok/a.bin", 3999999999);
  sized("ok/deep/b.bin", 10);
  sized("big/small.bin", 1);
  sized("big/deep/deeper/huge.bin", 4000000000);
  const auto W = [&](const std::string& name) { return pm::Utf8ToWide(dir.File(name)); };

  EXPECT_TRUE(FitsFat32(W("ok/a.bin")));
  EXPECT_FALSE(FitsFat32(W("big/deep/deeper/huge.bin")));
  EXPECT_TRUE(FitsFat32(W("ok")));
  // One file that is too large, however deep, rules out the whole tree. A missing path holds no
  // such file and fits.
  EXPECT_FALSE(FitsFat32(W("big")));
  EXPECT_FALSE(FitsFat32(dir.wpath()));
  EXPECT_TRUE(FitsFat32(W("missing")));
}

// A sub-folder whose listing fails (at its start or in its middle) may hold anything: the tree does not fit.
TEST(DataVolumeFat32, AFolderThatCannotBeListedDoesNotFit) {
  TempDir dir;
  fs::create_directories(dir.File("tree/sub"));
  WriteFileBytes(dir.File("tree/sub/x.bin"), "x");
  // A second file gives the listing of sub a middle in which it can fail.
  WriteFileBytes(dir.File("tree/sub/y.bin"), "y");
  const std::wstring tree = pm::Utf8ToWide(dir.File("tree"));
  struct Case {
    const char* call;
    unsigned nth;
  } cases[] = {{"FindFirstFileW", 2}, {"FindNextFileW", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    pm::FaultScope faults;
    pm::FailCall(c.call, c.nth, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(FitsFat32(tree));
  }
  // The same tree fits once the faults are gone, so the refusals came from the failed calls and
  // not from its content.
  EXPECT_TRUE(FitsFat32(tree));
}

TEST(DataVolumeFat32, LinkBackUpTheTreeEndsTheWalk) {
  TempDir dir;
  fs::create_directories(dir.File("tree/sub"));
  // The link leads from sub back to its own ancestor, so a walk that followed it blindly would go
  // round through sub/loop/sub/loop. The check needs the walk to end and the link not to count
  // against the tree.
  fs::create_directory_symlink(dir.File("tree"), dir.File("tree/sub/loop"));
  WriteFileBytes(dir.File("tree/sub/x.bin"), "x");
  EXPECT_TRUE(FitsFat32(pm::Utf8ToWide(dir.File("tree"))));
}

namespace {

using pm::test::WorkLayout;

// The lookups with the option as given; the stand-in folder removed first, so that each
// case shows whether it is made.
class FlashDiscLookup : public ::testing::Test {
 protected:
  FlashDiscLookup() : standIn_(WorkLayout().FlashDiscDir) { fs::remove_all(pm::WideToUtf8(standIn_)); }
  // The option is kept outside the fixture, so it is switched off again for whatever test runs
  // next in this process.
  ~FlashDiscLookup() override { SetTryExternalFlash(false); }

  const std::wstring standIn_;
  TempDir mounts_;
};

}  // namespace

TEST_F(FlashDiscLookup, TheWorkFolderStandsInUnlessTheOptionFindsALabelledVolume) {
  const std::string card = mounts_.File("card");
  fs::create_directory(card);
  struct Case {
    const char* what;
    bool option;
    std::vector<Volume> volumes;
    std::wstring want;  // empty: the stand-in folder
  };
  const Case cases[] = {
      {"option off, no volume", false, {}, L""},
      {"option off ignores a labelled volume", false, {{card, "KT9_DISC"}}, L""},
      {"option on, no labelled volume", true, {{"/", ""}, {"/media/data", "DATA"}}, L""},
      {"option on finds the volume", true, {{"/", ""}, {card, "KT9_DISC"}}, pm::Utf8ToWide(card)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(pm::WideToUtf8(standIn_));
    VolumeTables tables;
    tables.Use(c.volumes);
    SetTryExternalFlash(c.option);
    const std::wstring want = c.want.empty() ? standIn_ : c.want;
    EXPECT_TRUE(HasFlashDisc());
    EXPECT_EQ(GetFlashDiscPath(), want);
    EXPECT_EQ(WaitForFlashDisc(), want);
    // The stand-in is made on first use only when it is the answer.
    EXPECT_EQ(fs::is_directory(pm::WideToUtf8(standIn_)), c.want.empty());
  }
}

TEST_F(FlashDiscLookup, ExistsLooksBelowTheRootInUse) {
  const std::string card = mounts_.File("card");
  // A folder on the card must be found just like a file, so one of each is made.
  fs::create_directories(card + "/KT9analyser");
  WriteFileBytes(card + "/kontrola.flg", "");
  VolumeTables tables;
  tables.Use({{card, "PX6_DISC"}});

  SetTryExternalFlash(true);
  EXPECT_TRUE(ExistsOnFlashDisc(L"kontrola.flg"));
  EXPECT_TRUE(ExistsOnFlashDisc(L"KT9analyser"));
  EXPECT_FALSE(ExistsOnFlashDisc(L"mirebald.flg"));

  SetTryExternalFlash(false);  // now the stand-in folder, which holds neither
  EXPECT_FALSE(ExistsOnFlashDisc(L"kontrola.flg"));
  WriteFileBytes(pm::WideToUtf8(standIn_) + "/mirebald.flg", "");
  EXPECT_TRUE(ExistsOnFlashDisc(L"mirebald.flg"));
}

TEST(FlashDiscUnconfigured, NoStandInFolderMeansNoVolumeAtAll) {
  // The layout is built once per process, so the state before it is looked at in a
  // fresh process of this test alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        VolumeTables tables;
        const TempDir mounts;
        fs::create_directory(mounts.File("card"));
        WriteFileBytes(mounts.File("card/kontrola.flg"), "");
        tables.Use({{mounts.File("card"), "KT9_DISC"}});
        SetTryExternalFlash(true);
        const bool unconfigured = AppPaths::Get().FlashDiscDir.empty() && !HasFlashDisc() &&
                                  GetFlashDiscPath().empty() && WaitForFlashDisc().empty() &&
                                  !ExistsOnFlashDisc(L"kontrola.flg");
        std::exit(unconfigured ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
