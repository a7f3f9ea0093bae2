// The start-up clearing of the data volume: old update packages beyond the kept number, and
// the projects not written for a set number of days while the volume is short of space.

#include "shell/DiscHousekeeping.h"
#include "shell/DiscImports.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "controls/DialogScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "common/PlatformLogCapture.h"
#include "core/MainLogCapture.h"
#include "core/fs/DataVolume.h"
#include "platform/base/Clock.h"
#include "platform/base/Volumes.h"
#include "settings/InstrumentGlobals.h"

namespace {

namespace fs = std::filesystem;

// The manual clock's start, in seconds since 1970.
constexpr std::int64_t kNow = 1704067200;
constexpr std::int64_t kDay = 24 * 3600;
constexpr std::uint64_t kSmallVolume = 8000000000;  // both below and above 5 * 2^32 bytes
constexpr std::uint64_t kLargeVolume = 64000000000;

void WriteFile(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

void SetWriteTime(const fs::path& path, std::int64_t seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

bool LogHas(const pm::test::MainLogCapture& log, const std::string& text) {
  const std::vector<std::string> lines = log.Lines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The work folder's data volume with its module folders emptied, the manual clock and the
// volume's space answered by the test.
class DiscHousekeeping : public pm::test::DialogScene {
 protected:
  void SetUp() override {
    pm::test::DialogScene::SetUp();
    SetTryExternalFlash(false);
    root_ = fs::path(pm::test::WorkLayout().FlashDiscDir);
    ASSERT_EQ(fs::path(WaitForFlashDisc()), root_);
    ASSERT_FALSE(root_.empty());
    Clean();
    saved_ = GetInstrumentGlobals();
  }
  void TearDown() override {
    GetInstrumentGlobals() = saved_;
    Clean();
    pm::test::DialogScene::TearDown();
  }

  void Clean() {
    if (root_.empty()) return;
    for (const char* module : {"KT9analyser", "KT9route", "KT9runup"}) fs::remove_all(root_ / module);
    for (const auto& entry : fs::directory_iterator(root_))
      if (entry.is_regular_file()) fs::remove(entry.path());
  }

  // A project whose "script" was written that many days (and seconds) ago; without script
  // for a negative age.
  void MakeProject(const std::string& module, const std::string& name, std::int64_t ageSeconds) {
    const fs::path folder = root_ / module / name;
    WriteFile(folder / "data.bin");
    if (ageSeconds < 0) return;
    WriteFile(folder / "script");
    SetWriteTime(folder / "script", kNow - ageSeconds);
  }

  pm::DiskSpaceScope Space(std::uint64_t freeBytes, std::uint64_t total) {
    return pm::DiskSpaceScope([freeBytes, total](const std::string&, pm::DiskSpace& space) {
      space.freeToCaller = space.totalFree = freeBytes;
      space.total = total;
      return true;
    });
  }

  // Answers the next question with the key of that answer bit (Escape for 0), keeping its
  // caption.
  void Answer(int bit, std::vector<std::wstring>& captions) {
    ui.ScriptCall([this, &captions] {
      CMsgDlg* box = FindOpen<CMsgDlg>();
      ASSERT_NE(box, nullptr) << "no question open";
      captions.push_back(box->CaptionLabel().GetStoredText().str());
    });
    UINT key = VK_ESCAPE;
    if (bit == CMsgDlg::kYes) key = VK_F2;
    if (bit == CMsgDlg::kNo) key = VK_F3;
    if (bit == CMsgDlg::kExtraB) key = VK_F4;
    if (bit != 0) {
      ui.ScriptCall([this, key, bit] {
        CMsgDlg* box = FindOpen<CMsgDlg>();
        ASSERT_NE(box, nullptr);
        const auto found = box->AnswerMap().find(key);
        ASSERT_NE(found, box->AnswerMap().end()) << "no answer on key " << key;
        EXPECT_EQ(found->second, bit);
      });
    }
    ui.ScriptKey(key);
  }

  fs::path root_;
  InstrumentGlobals saved_;
  pm::ManualClock clock_;
  pm::ClockScope clockScope_{clock_};
};

TEST_F(DiscHousekeeping, UpdatePackagesBeyondTheKeptNumberGoOldestNameFirst) {
  struct Case {
    int kept;
    bool ownFolder;  // "update path" set instead of the volume's root
    std::vector<std::string> deleted;
  };
  const Case cases[] = {
      {2, false, {"A.up3"}},
      {1, false, {"A.up3", "b.up3"}},
      {0, false, {}},
      {3, false, {}},
      {2, true, {"A.up3"}},
  };
  const pm::DiskSpaceScope space = Space(kSmallVolume, kSmallVolume);  // no project clearing
  pm::test::TempDir own;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kept " << c.kept << (c.ownFolder ? " own folder" : ""));
    const fs::path folder = c.ownFolder ? fs::path(own.path()) : root_;
    for (const char* name : {"b.up3", "A.up3", "c.UP3", "notes.txt"}) WriteFile(folder / name);
    GetInstrumentGlobals().maxUpdateFiles = static_cast<std::uint32_t>(c.kept);
    GetInstrumentGlobals().updatePath = c.ownFolder ? CString(folder.wstring().c_str()) : CString();
    pm::test::MainLogCapture log;
    ClearObsoleteData();
    for (const char* name : {"b.up3", "A.up3", "c.UP3", "notes.txt"}) {
      const bool gone = std::find(c.deleted.begin(), c.deleted.end(), name) != c.deleted.end();
      EXPECT_EQ(fs::exists(folder / name), !gone) << name;
      fs::remove(folder / name);
    }
    EXPECT_EQ(LogHas(log, "Updates cleared"), !c.deleted.empty());
  }
}

TEST_F(DiscHousekeeping, TheUpdateListIsSortedWithoutRegardToCaseAndFollowsTheVolume) {
  for (const char* name : {"b.up3", "A.up3", "c.UP3", "d.txt"}) WriteFile(root_ / name);
  GetInstrumentGlobals().updatePath = CString();
  EXPECT_EQ(fs::path(GetUpdateFolder()), root_);
  std::vector<CString> names;
  ListUpdateFiles(names);
  EXPECT_EQ(names, (std::vector<CString>{L"A.up3", L"b.up3", L"c.UP3"}));
  names.clear();
  ListUpdateFilesIn(L"", names);
  ListUpdateFilesIn((root_ / "missing").wstring(), names);
  EXPECT_TRUE(names.empty());
}

struct ProjectCase {
  const char* what;
  int freePercent;
  std::uint64_t total;
  std::vector<int> answers;  // answer bits of the questions in order; 0 is Escape
  std::vector<std::string> deleted;
  std::vector<std::string> captions;
};

// Every case starts from the same volume: an analyser project 31 days old, one exactly
// 30 days old, a route project without "script", a route and a run-up project 40 days old.
TEST_F(DiscHousekeeping, ObsoleteProjectsGoOnlyWhileTheVolumeIsShortOfSpace) {
  const std::string q = "Delete \"Analyzer/A31\" from PX6_DISC?";
  const std::string qRoute = "Delete \"Route/R40\" from PX6_DISC?";
  const std::string qRunup = "Delete \"Runup/U40\" from PX6_DISC?";
  const ProjectCase cases[] = {
      {"small volume, 40 % free", 40, kSmallVolume, {}, {"KT9analyser/A31", "KT9route/NoScript", "KT9route/R40", "KT9runup/U40"}, {}},
      {"exactly the set share free", 50, kSmallVolume, {}, {}, {}},
      {"more than the set share free", 75, kSmallVolume, {}, {}, {}},
      {"large volume, all Yes", 40, kLargeVolume, {CMsgDlg::kYes, CMsgDlg::kYes, CMsgDlg::kYes},
       {"KT9analyser/A31", "KT9route/NoScript", "KT9route/R40", "KT9runup/U40"}, {q, qRoute, qRunup}},
      {"large volume, Skip All", 40, kLargeVolume, {CMsgDlg::kExtraB}, {}, {q}},
      {"large volume, No, Escape, Yes", 40, kLargeVolume, {CMsgDlg::kNo, 0, CMsgDlg::kYes},
       {"KT9route/NoScript", "KT9runup/U40"}, {q, qRoute, qRunup}},
  };
  GetInstrumentGlobals().maxUpdateFiles = 0;
  GetInstrumentGlobals().obsoleteProjectSpace = 50;
  GetInstrumentGlobals().obsoleteProjectDays = 30;
  const std::vector<std::string> all = {"KT9analyser/A31", "KT9analyser/A30", "KT9route/NoScript", "KT9route/R40",
                                        "KT9runup/U40"};
  for (const ProjectCase& c : cases) {
    SCOPED_TRACE(c.what);
    MakeProject("KT9analyser", "A31", 31 * kDay);
    MakeProject("KT9analyser", "A30", 30 * kDay);
    MakeProject("KT9route", "NoScript", -1);
    MakeProject("KT9route", "R40", 40 * kDay);
    MakeProject("KT9runup", "U40", 40 * kDay);
    const pm::DiskSpaceScope space = Space(c.total / 100 * static_cast<std::uint64_t>(c.freePercent), c.total);
    std::vector<std::wstring> captions;
    for (int bit : c.answers) Answer(bit, captions);
    ClearObsoleteData();
    ui.RunUntilIdle();
    EXPECT_EQ(FindOpen<CMsgDlg>(), nullptr);
    for (const std::string& project : all) {
      const bool gone = std::find(c.deleted.begin(), c.deleted.end(), project) != c.deleted.end();
      EXPECT_EQ(fs::exists(root_ / project), !gone) << project;
    }
    std::vector<std::string> seen;
    for (const std::wstring& caption : captions) seen.emplace_back(caption.begin(), caption.end());
    EXPECT_EQ(seen, c.captions);
    Clean();
  }
}

// The instrument's volume mounted at a folder whose name holds a backslash: its old project is
// cleared there, and the folder that the root's text names with the backslash taken for a
// separator ("card/one", holding a project of the same name) loses nothing.
TEST_F(DiscHousekeeping, AVolumeMountedAtAFolderWhoseNameHoldsABackslashIsClearedInside) {
  const pm::test::TempDir mounts;
  const fs::path volume = fs::path(mounts.path()) / "card\\one";
  const fs::path astray = fs::path(mounts.path()) / "card" / "one";
  for (const fs::path& root : {volume, astray}) {
    WriteFile(root / "KT9analyser" / "A31" / "script");
    SetWriteTime(root / "KT9analyser" / "A31" / "script", kNow - 31 * kDay);
  }
  fs::create_directory(fs::path(mounts.path()) / "by-label");
  fs::create_symlink("/dev/pmfake9", fs::path(mounts.path()) / "by-label" / "PX6_DISC");
  std::string escaped;
  for (char c : volume.string()) escaped += c == '\\' ? std::string("\\134") : std::string(1, c);
  WriteFile(fs::path(mounts.path()) / "mountinfo", "31 1 8:9 / " + escaped + " rw,relatime - vfat /dev/pmfake9 rw\n");
  const pm::VolumeTablesScope tables(
      pm::VolumeTables{mounts.File("mountinfo"), (fs::path(mounts.path()) / "by-label").string()});
  struct ExternalVolume {
    ExternalVolume() { SetTryExternalFlash(true); }
    ~ExternalVolume() { SetTryExternalFlash(false); }
  } external;
  ASSERT_EQ(fs::path(WaitForFlashDisc()), volume);
  GetInstrumentGlobals().maxUpdateFiles = 0;
  GetInstrumentGlobals().obsoleteProjectSpace = 50;
  GetInstrumentGlobals().obsoleteProjectDays = 30;
  const pm::DiskSpaceScope space = Space(kSmallVolume / 10, kSmallVolume);
  ClearObsoleteData();
  EXPECT_FALSE(fs::exists(volume / "KT9analyser" / "A31"));
  EXPECT_TRUE(fs::exists(astray / "KT9analyser" / "A31" / "script"));
}

TEST_F(DiscHousekeeping, ProjectsStayWhenTheSpaceOrTheirTimeCannotBeRead) {
  GetInstrumentGlobals().maxUpdateFiles = 0;
  GetInstrumentGlobals().obsoleteProjectSpace = 50;
  GetInstrumentGlobals().obsoleteProjectDays = 30;
  MakeProject("KT9analyser", "Old", 90 * kDay);
  MakeProject("KT9route", "NoScript", -1);
  {
    // A volume that reports no size: nothing is divided by it and nothing cleared.
    const pm::DiskSpaceScope space = Space(0, 0);
    pm::test::MainLogCapture log;
    ClearObsoleteData();
    EXPECT_TRUE(fs::exists(root_ / "KT9analyser" / "Old"));
    EXPECT_TRUE(fs::exists(root_ / "KT9route" / "NoScript"));
    EXPECT_TRUE(LogHas(log, "projects not cleared"));
    EXPECT_FALSE(LogHas(log, "Clearing obsolete projects"));
  }
  // A "script" that is a link to nowhere has no time to read: its project stays.
  fs::remove(root_ / "KT9analyser" / "Old" / "script");
  fs::create_symlink(root_ / "nowhere", root_ / "KT9analyser" / "Old" / "script");
  EXPECT_FALSE(IsOlderThan((root_ / "KT9analyser" / "Old" / "script").wstring(), kNow, 0));
  const pm::DiskSpaceScope space = Space(kSmallVolume / 10, kSmallVolume);
  pm::test::MainLogCapture log;
  ClearObsoleteData();
  EXPECT_TRUE(fs::is_symlink(root_ / "KT9analyser" / "Old" / "script"));
  EXPECT_FALSE(fs::exists(root_ / "KT9route" / "NoScript"));
  EXPECT_TRUE(LogHas(log, "Clearing obsolete projects..."));
}

TEST_F(DiscHousekeeping, AFolderThatCannotBeListedOrDeletedLosesNothingAndSaysSo) {
  // A module folder that is a file cannot be listed: nothing happens.
  WriteFile(root_ / "KT9analyser", "not a folder");
  bool skipAll = false;
  DeleteOlderThan((root_ / "KT9analyser").wstring(), 0, L"Analyzer", false, skipAll);
  EXPECT_TRUE(fs::is_regular_file(root_ / "KT9analyser"));
  EXPECT_FALSE(skipAll);
  // A project in a folder that cannot be written to stays, and the log says it stayed.
  MakeProject("KT9route", "Locked", -1);
  pm::test::MainLogCapture log;
  const fs::path module = root_ / "KT9route";
  fs::permissions(module, fs::perms::owner_read | fs::perms::owner_exec);
  DeleteOlderThan(module.wstring(), 0, L"Route", false, skipAll);
  const bool stayed = fs::exists(module / "Locked");
  fs::permissions(module, fs::perms::owner_all);
  if (geteuid() == 0 && !stayed) GTEST_SKIP() << "the super-user deletes from a read-only folder";
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(LogHas(log, "not deleted"));
  EXPECT_FALSE(LogHas(log, "Locked deleted"));
}

TEST_F(DiscHousekeeping, TheFurtherClearingsKeepWhatTheReferenceHasOrWhatIsMarked) {
  pm::test::TempDir work;
  const fs::path folder = fs::path(work.path()) / "copy";
  const fs::path reference = fs::path(work.path()) / "reference";
  for (const char* name : {"Kept", "Gone", "Imported"}) fs::create_directories(folder / name);
  WriteFile(folder / "Imported" / "script.hwb");
  fs::create_directories(reference / "Kept");
  WriteFile(folder / "old.txt");
  WriteFile(folder / "new.txt");
  WriteFile(folder / "extra.txt");
  WriteFile(reference / "old.txt");
  WriteFile(reference / "new.txt");
  SetWriteTime(folder / "old.txt", kNow - 10 * kDay);
  SetWriteTime(folder / "new.txt", kNow - kDay);
  DeleteFoldersMissingFrom(folder.wstring(), reference.wstring());
  EXPECT_TRUE(fs::exists(folder / "Kept"));
  EXPECT_FALSE(fs::exists(folder / "Gone"));
  EXPECT_TRUE(fs::exists(folder / "Imported"));
  DeleteFilesMissingFrom(folder.wstring(), reference.wstring());
  EXPECT_TRUE(fs::exists(folder / "old.txt"));
  EXPECT_FALSE(fs::exists(folder / "extra.txt"));
  DeleteFilesOlderThan(folder.wstring(), 5 * kDay);
  EXPECT_FALSE(fs::exists(folder / "old.txt"));
  EXPECT_TRUE(fs::exists(folder / "new.txt"));
  // A missing reference lists nothing: nothing is deleted.
  DeleteFilesMissingFrom(folder.wstring(), (fs::path(work.path()) / "missing").wstring());
  EXPECT_TRUE(fs::exists(folder / "new.txt"));
  EXPECT_TRUE(IsOlderThan((folder / "new.txt").wstring(), kNow, kDay - 1));
  EXPECT_FALSE(IsOlderThan((folder / "new.txt").wstring(), kNow, kDay));
}

// A folder copy onto the volume cut between its two renames left the old folder under
// ".bck" and the new one under ".tmp", the name itself free: the start puts the old one
// back under its name, and a PC reading the volume never meets the two.
TEST_F(DiscHousekeeping, AFolderCopyCutBetweenItsRenamesIsPutBackAtTheStart) {
  const pm::DiskSpaceScope space = Space(kSmallVolume, kSmallVolume);
  GetInstrumentGlobals().maxUpdateFiles = 0;
  WriteFile(root_ / "KT9recorder" / "R1.bck" / "data", "old");
  WriteFile(root_ / "KT9recorder" / "R1.bck" / "setaside.kt9", "");
  WriteFile(root_ / "KT9recorder" / "R1.tmp" / "data", "new");
  WriteFile(root_ / "KT9recorder" / "R1.tmp" / "error.kt9", "");
  WriteFile(root_ / "Top.bck" / "data", "old top");
  WriteFile(root_ / "Top.bck" / "setaside.kt9", "");
  WriteFile(root_ / "Top" / "data", "new top");
  ClearObsoleteData();
  std::ifstream data(root_ / "KT9recorder" / "R1" / "data");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(data), {}), "old");
  EXPECT_FALSE(fs::exists(root_ / "KT9recorder" / "R1.bck"));
  EXPECT_FALSE(fs::exists(root_ / "KT9recorder" / "R1.tmp"));
  std::ifstream top(root_ / "Top" / "data");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(top), {}), "new top");
  EXPECT_FALSE(fs::exists(root_ / "Top.bck"));
  fs::remove_all(root_ / "KT9recorder");
  fs::remove_all(root_ / "Top");
}

// Names on the volume that a path would read as several ("..\", "\", "..\x.col"; ext4
// allows them): the clearing and the imports skip them and say so, and nothing outside the
// folder they work in is deleted, copied over or moved.
TEST_F(DiscHousekeeping, ListedNamesThatWouldStepOutOfTheFolderAreSkipped) {
  pm::test::TempDir work;
  const fs::path base(work.path());
  const fs::path volume = base / "vol";
  const fs::path module = volume / "KT9analyser";
  WriteFile(module / "..\\" / "data.bin");
  WriteFile(module / "\\" / "data.bin");
  WriteFile(module / "Old" / "data.bin");
  WriteFile(volume / "KT9route" / "Keep" / "script");
  WriteFile(base / "outside.col", "outside");
  WriteFile(volume / "..\\outside.col", "on the volume");
  pm::test::PlatformLogCapture log;
  bool skipAll = false;
  DeleteOlderThan(module.wstring(), 0, L"Analyzer", false, skipAll);
  EXPECT_FALSE(fs::exists(module / "Old"));
  EXPECT_TRUE(fs::exists(module / "..\\" / "data.bin"));
  EXPECT_TRUE(fs::exists(module / "\\" / "data.bin"));
  EXPECT_TRUE(fs::exists(volume / "KT9route" / "Keep" / "script"));
  CopyFilesReporting(volume.wstring(), L".col", (base / "colors").wstring(), false);
  std::ifstream outside(base / "outside.col");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "outside");
  EXPECT_TRUE(fs::exists(volume / "..\\outside.col"));
  EXPECT_FALSE(fs::exists(base / "colors"));
  EXPECT_TRUE(log.Holds(L"\"..\\\" holds a separator and is skipped"));
  EXPECT_TRUE(log.Holds(L"\"..\\outside.col\" holds a separator and is skipped"));
}

}  // namespace
