#include "shell/FlashDiscTransfers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScreenScene.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "controls/DialogScene.h"
#include "controls/JobSteps.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "core/MainLogCapture.h"
#include "core/fs/DataVolume.h"
#include "core/FileTreeFixture.h"
#include "core/fs/UtilsError.h"
#include "core/log/Ret.h"
#include "platform/base/Volumes.h"
#include "settings/InstrumentGlobals.h"
#include "shell/DiscHousekeeping.h"
#include "platform/base/FaultHooks.h"
#include "shell/ExportAllCopier.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// The import's own name test alone: every plain name is wanted.
bool AnyName(const std::wstring&) { return true; }

// The data volume stand-in of the test work folder; each test uses its own sub-folder.
class FlashDiscTransfers : public pm::test::DialogScene {
 protected:
  void SetUp() override {
    pm::test::DialogScene::SetUp();
    root_ = fs::path(pm::test::WorkLayout().FlashDiscDir);
    SetTryExternalFlash(false);
    ASSERT_EQ(fs::path(WaitForFlashDisc()), root_);
    sub_ = L"Sub" + std::to_wstring(++counter_);
  }
  void TearDown() override {
    fs::remove_all(root_ / sub_);
    pm::test::DialogScene::TearDown();
  }

  // The caption and text of the next message box, which the script closes with Enter.
  void ExpectBox(std::wstring& caption, std::wstring& text) {
    ui.ScriptCall([this, &caption, &text] {
      if (CMsgDlg* box = FindOpen<CMsgDlg>()) {
        caption = box->CaptionLabel().GetStoredText().str();
        text = box->TextLabel().GetStoredText().str();
      }
    });
    ui.ScriptKey(VK_RETURN);
  }

  // Lets the next progress dialog's job end before its modal loop looks for input.
  void ScriptJobEnd() {
    ui.ScriptCall([this] {
      if (auto* dialog = FindOpen<GuiLongProcessDlg>()) {
        ASSERT_TRUE(pm::test::WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
      }
    });
  }

  fs::path Volume() const { return root_ / sub_; }

  fs::path root_;
  std::wstring sub_;
  pm::test::TempDir local_;
  static inline int counter_ = 0;
};

TEST_F(FlashDiscTransfers, AProjectFolderOnTheVolumeIsUsableWhenMissingOrMarked) {
  EXPECT_TRUE(FlashDiscProjectUsable(L"P1", sub_));  // not there yet
  CreateFlashDiscFolders(sub_, L"P1");
  EXPECT_TRUE(fs::exists(Volume() / "P1" / "script.kt9"));
  EXPECT_TRUE(FlashDiscProjectUsable(L"P1", sub_));
  fs::create_directories(Volume() / "P2");  // somebody else's folder
  EXPECT_FALSE(FlashDiscProjectUsable(L"P2", sub_));
  WriteFile(Volume() / "P1" / "data.bin");
  CreateFlashDiscFolders(sub_, L"P1");  // again: nothing is lost
  EXPECT_TRUE(fs::exists(Volume() / "P1" / "data.bin"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(FlashDiscTransfers, RenamingMovesTheVolumeCopyOnlyWhenThereIsOne) {
  EXPECT_TRUE(RenameOnFlashDisc(sub_, L"Old", L"New"));  // never copied: nothing to move
  EXPECT_TRUE(fs::is_directory(Volume()));               // the sub-folder is made
  EXPECT_FALSE(fs::exists(Volume() / "New"));
  WriteFile(Volume() / "Old" / "script.kt9");
  EXPECT_TRUE(RenameOnFlashDisc(sub_, L"Old", L"New"));
  EXPECT_FALSE(fs::exists(Volume() / "Old"));
  EXPECT_TRUE(fs::exists(Volume() / "New" / "script.kt9"));
}

// The box names both folders and the system's reason: a target that is taken, a volume copy
// that may not be renamed (read-only).
TEST_F(FlashDiscTransfers, AFailedRenameShowsTheWritingErrorWithItsReasonAndKeepsBothFolders) {
  const std::wstring from = (Volume() / "Old").wstring();
  const std::wstring to = (Volume() / "New").wstring();
  struct Case {
    const char* what;
    bool taken;
    const wchar_t* reason;  // nullptr: the system's text, whichever it is
  };
  for (const Case& c : {Case{"the target is taken", true, nullptr}, Case{"read-only", false, L"Permission denied"}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Volume());
    WriteFile(Volume() / "Old" / "a");
    if (c.taken) WriteFile(Volume() / "New" / "b");
    std::wstring caption, text;
    ExpectBox(caption, text);
    {
      pm::FaultScope faults;
      if (!c.taken) pm::FailCall("MoveFileExW", 1, ERROR_ACCESS_DENIED);
      EXPECT_FALSE(RenameOnFlashDisc(sub_, L"Old", L"New"));
    }
    EXPECT_EQ(caption, L"Writing error");
    const std::wstring named = from + L"\n" + to + L"\n";
    EXPECT_EQ(text.rfind(named, 0), 0u) << fs::path(text).string();
    EXPECT_GT(text.size(), named.size()) << "the reason follows";
    if (c.reason != nullptr) EXPECT_EQ(text, named + c.reason) << fs::path(text).string();
    EXPECT_TRUE(fs::exists(Volume() / "Old" / "a"));
    EXPECT_EQ(fs::exists(Volume() / "New" / "b"), c.taken);
  }
}

// The box gives the folder and why it could not be made: a file where a folder of the path
// belongs is named as such (not "cannot find the path"), a read-only folder as denied.
TEST_F(FlashDiscTransfers, AFolderThatCannotBeMadeIsToldWithItsPathAndItsReason) {
  const fs::path file = fs::path(local_.path()) / "file";
  WriteFile(file);
  struct Case {
    const char* what;
    fs::path path;
    bool readOnly;
    std::wstring reason;
  };
  const Case cases[] = {
      {"a file where the folder belongs", file / "below", false, file.wstring() + L" is a file where a folder belongs"},
      {"two levels below a file", file / "below" / "deeper", false,
       file.wstring() + L" is a file where a folder belongs"},
      {"a read-only folder", fs::path(local_.path()) / "ro" / "new", true, L"Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring caption, text;
    ExpectBox(caption, text);
    {
      pm::FaultScope faults;
      if (c.readOnly) pm::FailCall("CreateDirectoryW", 1, ERROR_ACCESS_DENIED, 10);
      EXPECT_FALSE(CreateDirectoryOrTell(c.path.wstring()));
    }
    EXPECT_EQ(caption, L"Directory not created");
    EXPECT_EQ(text, c.path.wstring() + L"\n" + c.reason) << fs::path(text).string();
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_TRUE(CreateDirectoryOrTell((fs::path(local_.path()) / "a" / "b").wstring()));
  EXPECT_TRUE(fs::is_directory(fs::path(local_.path()) / "a" / "b"));
}

// A sub-folder of the volume for a page's files: made when missing, empty when it cannot be.
TEST_F(FlashDiscTransfers, ASubfolderIsMadeOnDemandOrGivenAsEmpty) {
  EXPECT_EQ(fs::path(GetFlashDiscSubfolder(sub_)), Volume());
  EXPECT_TRUE(fs::is_directory(Volume()));
  WriteFile(Volume() / "kept.txt");
  EXPECT_EQ(fs::path(GetFlashDiscSubfolder(sub_)), Volume());  // again: nothing is lost
  EXPECT_TRUE(fs::exists(Volume() / "kept.txt"));

  WriteFile(Volume() / "taken");  // a file where the folder should be
  std::wstring caption, text;
  ExpectBox(caption, text);
  EXPECT_EQ(GetFlashDiscSubfolder(sub_ + L"/taken"), L"");
  EXPECT_EQ(caption, L"Directory not created");
  ExpectBox(caption, text);
  EXPECT_EQ(GetFlashDiscSubfolder(sub_ + L"/taken/below"), L"");
  EXPECT_TRUE(fs::is_regular_file(Volume() / "taken"));
}

TEST_F(FlashDiscTransfers, CopiesToTheVolumeAndDeletesFromBothPlaces) {
  WriteFile(fs::path(local_.path()) / "Set01" / "script", "items");
  WriteFile(fs::path(local_.path()) / "Set02" / "script", "other");
  for (int i = 0; i < 3; ++i) ScriptJobEnd();
  ASSERT_TRUE(CopyToFlashDisc(sub_, local_.wpath(), {L"Set01", L"Set02"}));
  EXPECT_TRUE(fs::exists(Volume() / "Set01" / "script"));
  EXPECT_TRUE(fs::exists(Volume() / "Set02" / "script"));

  // Without a sub-folder name only the local copy goes.
  DeleteWithProgress(nullptr, local_.wpath(), {L"Set02"});
  EXPECT_FALSE(fs::exists(fs::path(local_.path()) / "Set02"));
  EXPECT_TRUE(fs::exists(Volume() / "Set02"));

  DeleteWithProgress(&sub_, local_.wpath(), {L"Set01"});
  EXPECT_FALSE(fs::exists(fs::path(local_.path()) / "Set01"));
  EXPECT_FALSE(fs::exists(Volume() / "Set01"));
  EXPECT_TRUE(fs::exists(Volume() / "Set02"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A copy onto the volume cut between its two renames, met by a later copy onto the same
// folder (the start that would have put it right ran without the volume): the old folder is
// back under its name before the copy runs, and a PC meets no set-aside names any more.
TEST_F(FlashDiscTransfers, ACopyOntoTheVolumePutsRightWhatACutCopyLeftInItsFolder) {
  using pm::test::Tree;
  const Tree cut{{"Cut.bck/script", "old"}, {"Cut.bck/setaside.kt9", ""}, {"Cut.tmp/script", "new"},
                 {"Cut.tmp/error.kt9", ""}};
  const Tree repaired{{"Cut/", ""}, {"Cut/script", "old"}};
  WriteFile(fs::path(local_.path()) / "Set01" / "script", "items");
  pm::test::MakeTree(Volume().string(), cut);
  ScriptJobEnd();
  ASSERT_TRUE(CopyToFlashDisc(sub_, local_.wpath(), {L"Set01"}));
  Tree expected = repaired;
  expected.insert({{"Set01/", ""}, {"Set01/script", "items"}});
  EXPECT_EQ(pm::test::ReadTree(Volume().string()), expected);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(FlashDiscTransfers, ImportsOnlyMarkedFoldersAndDropsBrokenOnes) {
  pm::test::MainLogCapture log;
  WriteFile(Volume() / "Wanted" / "script.hwb");
  WriteFile(Volume() / "Wanted" / "script", "items");
  WriteFile(Volume() / "Unmarked" / "script", "items");
  WriteFile(Volume() / "Broken" / "script.hwb");
  WriteFile(Volume() / "Broken" / "error.kt9");
  ScriptJobEnd();
  ImportFromFlashDisc(sub_, local_.wpath());
  EXPECT_TRUE(fs::exists(fs::path(local_.path()) / "Wanted" / "script"));
  EXPECT_FALSE(fs::exists(fs::path(local_.path()) / "Wanted" / "script.hwb"));  // the marker is not copied
  EXPECT_FALSE(fs::exists(fs::path(local_.path()) / "Unmarked"));
  EXPECT_FALSE(fs::exists(fs::path(local_.path()) / "Broken"));
  EXPECT_FALSE(fs::exists(Volume() / "Broken"));  // deleted on the volume
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "To import: Wanted"), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "To import: Unmarked"), lines.end());

  // Nothing left to import: no dialog at all.
  fs::remove_all(Volume() / "Wanted");
  const auto before = fs::directory_iterator(local_.path());
  ImportFromFlashDisc(sub_, local_.wpath());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}


// ---- Single items on the volume and "Export All" ----

TEST_F(FlashDiscTransfers, SingleItemsAreReachedOnlyByPlainNames) {
  WriteFile(Volume() / "Folder" / "inside");
  WriteFile(Volume() / "file.txt");
  WriteFile(root_ / "canary");
  struct Case {
    std::wstring name;
    bool plain;
  };
  const Case cases[] = {{L"kontrola.flg", true}, {L"", false},      {L".", false},        {L"..", false},
                        {L"a/../..", false},     {L"a\\b", false},  {L"x\ty", false},     {L"/", false},
                        {L"..a", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::path(c.name).string());
    const std::wstring path = GetFlashDiscItemPath(c.name);
    EXPECT_EQ(path, c.plain ? (root_ / c.name).wstring() : std::wstring());
    if (c.plain) continue;
    EXPECT_FALSE(DeleteFolderOnFlashDisc(sub_, c.name));
    EXPECT_FALSE(DeleteFileOnFlashDisc(sub_, c.name));
    EXPECT_FALSE(DeleteFolderOnFlashDisc(c.name, L"Folder"));
  }
  EXPECT_TRUE(fs::exists(root_ / "canary"));
  EXPECT_TRUE(fs::exists(Volume() / "Folder" / "inside"));
  EXPECT_TRUE(fs::exists(Volume() / "file.txt"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);  // a refused name shows nothing
}

TEST_F(FlashDiscTransfers, SingleItemsAreDeletedAndFailuresShown) {
  WriteFile(Volume() / "Folder" / "inside");
  WriteFile(Volume() / "file.txt");
  EXPECT_TRUE(DeleteFolderOnFlashDisc(sub_, L"Folder"));
  EXPECT_FALSE(fs::exists(Volume() / "Folder"));
  EXPECT_TRUE(DeleteFileOnFlashDisc(sub_, L"file.txt"));
  EXPECT_FALSE(fs::exists(Volume() / "file.txt"));
  EXPECT_TRUE(DeleteFileOnFlashDisc(sub_, L"never.txt"));  // nothing to delete

  // A folder named as a file: the writing error, and the folder stays.
  WriteFile(Volume() / "Kept" / "inside");
  std::wstring caption, text;
  ExpectBox(caption, text);
  EXPECT_FALSE(DeleteFileOnFlashDisc(sub_, L"Kept"));
  EXPECT_EQ(caption, L"Writing error");
  EXPECT_TRUE(fs::exists(Volume() / "Kept" / "inside"));

  // A fresh sub-folder is made on the way.
  const std::wstring fresh = sub_ + L"new";
  EXPECT_TRUE(DeleteFolderOnFlashDisc(fresh, L"Nothing"));
  EXPECT_TRUE(fs::is_directory(root_ / fresh));
  fs::remove_all(root_ / fresh);
}

// "Export All" uses the fixed module folder names on the volume and in the data folder.
class ExportAll : public FlashDiscTransfers {
 protected:
  void SetUp() override {
    FlashDiscTransfers::SetUp();
    data_ = fs::path(pm::test::WorkLayout().DataDir);
    Clean();
  }
  void TearDown() override {
    Clean();
    FlashDiscTransfers::TearDown();
  }
  void Clean() {
    for (const char* module : {"KT9analyser", "KT9octave", "KT9route", "KT9runup"}) {
      fs::remove_all(root_ / module);
      fs::remove_all(data_ / module);
    }
  }
  fs::path data_;
};

TEST_F(ExportAll, CopiesTheProjectsAndReplacesOnlyMarkedNamesakes) {
  WriteFile(data_ / "KT9analyser" / "Mine" / "script", "local mine");
  WriteFile(data_ / "KT9analyser" / "Theirs" / "script", "local theirs");
  WriteFile(data_ / "KT9analyser" / "loose.txt");  // files beside the projects are not copied
  WriteFile(data_ / "KT9runup" / "Run1" / "script", "runup");
  // On the volume: an earlier export of "Mine" (marked), somebody's "Theirs" (unmarked), and
  // a folder that is not a local project.
  WriteFile(root_ / "KT9analyser" / "Mine" / "script.kt9", "");
  WriteFile(root_ / "KT9analyser" / "Mine" / "stale", "old");
  WriteFile(root_ / "KT9analyser" / "Theirs" / "script", "theirs");
  WriteFile(root_ / "KT9analyser" / "Other" / "script", "other");
  ScriptJobEnd();
  std::wstring caption, text;
  ExpectBox(caption, text);
  ASSERT_TRUE(CopyDataFoldersWithProgress());
  EXPECT_EQ(caption, L"Export All");
  EXPECT_EQ(text, L"2 of 3 projects copied.\nNot replaced (not the instrument's):\nKT9analyser/Theirs");
  const auto read = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(root_ / "KT9analyser" / "Mine" / "script"), "local mine");
  EXPECT_FALSE(fs::exists(root_ / "KT9analyser" / "Mine" / "stale"));  // replaced whole
  EXPECT_EQ(read(root_ / "KT9analyser" / "Theirs" / "script"), "theirs");
  EXPECT_EQ(read(root_ / "KT9analyser" / "Other" / "script"), "other");
  EXPECT_FALSE(fs::exists(root_ / "KT9analyser" / "loose.txt"));
  EXPECT_EQ(read(root_ / "KT9runup" / "Run1" / "script"), "runup");
  // The copies carry the instrument's marker: the next Export All replaces them again.
  EXPECT_TRUE(fs::exists(root_ / "KT9runup" / "Run1" / "script.kt9"));
  EXPECT_TRUE(fs::exists(root_ / "KT9analyser" / "Mine" / "script.kt9"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// An Export All that was cancelled part-way leaves a project on the volume with part of its
// data and the copy marker but no "script.kt9": the next one copies it again, whole.
TEST_F(ExportAll, ACopyThatNeverEndedIsReplacedAndTheNextExportReplacesItsOwnCopies) {
  WriteFile(data_ / "KT9analyser" / "Plant" / "script", "plant");
  WriteFile(data_ / "KT9analyser" / "Plant" / "records" / "r1", "record one");
  WriteFile(root_ / "KT9analyser" / "Plant" / "error.kt9", "");
  WriteFile(root_ / "KT9analyser" / "Plant" / "records" / "r1", "rec");  // cut short
  const auto read = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (int run = 0; run < 2; ++run) {
    if (run == 1) WriteFile(data_ / "KT9analyser" / "Plant" / "records" / "r2", "record two");
    ScriptJobEnd();
    std::wstring caption, text;
    ExpectBox(caption, text);
    ASSERT_TRUE(CopyDataFoldersWithProgress()) << run;
    EXPECT_EQ(text, L"1 of 1 projects copied.") << run;
    EXPECT_EQ(read(root_ / "KT9analyser" / "Plant" / "records" / "r1"), "record one") << run;
    EXPECT_FALSE(fs::exists(root_ / "KT9analyser" / "Plant" / "error.kt9")) << run;
    EXPECT_TRUE(fs::exists(root_ / "KT9analyser" / "Plant" / "script.kt9")) << run;
  }
  EXPECT_EQ(read(root_ / "KT9analyser" / "Plant" / "records" / "r2"), "record two");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Export All killed at each file call, over the instrument's old copy and over a copy that
// never ended: after the next start the volume holds the old or the new copy whole and
// marked (or, where the old one was not whole, none), and the next Export All replaces it.
TEST_F(ExportAll, KilledAtEachFileCallTheNextStartAndExportLeaveAWholeMarkedCopy) {
  using pm::test::Tree;
  InstrumentGlobals& globals = GetInstrumentGlobals();
  const InstrumentGlobals saved = globals;
  globals.maxUpdateFiles = 0;        // the start clears no update packages
  globals.obsoleteProjectSpace = 0;  // nor projects
  pm::test::MakeTree((data_ / "KT9analyser").string(), {{"Plant/script", "new"}, {"Plant/records/r1", "new rec"}});
  const Tree newCopy{{"Plant/", ""}, {"Plant/script", "new"}, {"Plant/records/", ""}, {"Plant/records/r1", "new rec"},
                     {"Plant/script.kt9", ""}};
  const Tree oldCopy{{"Plant/", ""}, {"Plant/script", "old"}, {"Plant/script.kt9", ""}};
  struct Start {
    const char* what;
    Tree volume;
    Tree whole;  // what the start may keep besides the new copy
  };
  const Start starts[] = {
      {"over an old copy", {{"Plant/script", "old"}, {"Plant/script.kt9", ""}}, oldCopy},
      {"over a copy that never ended", {{"Plant/error.kt9", ""}, {"Plant/records/r1", "ne"}}, Tree{}},
  };
  const fs::path module = root_ / "KT9analyser";
  const auto exportAll = [this] {
    ExportAllCopier job(ExportAllCopier::MakePlan(data_.wstring(), root_.wstring()).pairs, nullptr);
    return job.Run() == m7100::NoError ? job.Copied() : -1;
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.what);
    const unsigned kills = pm::test::KillAtEachCall(
        local_.File(start.what),
        [&](const std::string& run) {
          fs::create_directories(run);
          fs::remove_all(module);
          pm::test::MakeTree(module.string(), start.volume);
        },
        [&](const std::string&) -> bool { return exportAll() == 1; },
        [&](const pm::test::KillRun& run) {
          ClearObsoleteData();
          const Tree started = pm::test::ReadTree(module.string());
          EXPECT_TRUE(started == newCopy || started == start.whole) << "killed at " << run.killedAt;
          EXPECT_EQ(exportAll(), 1) << "killed at " << run.killedAt;
          EXPECT_EQ(pm::test::ReadTree(module.string()), newCopy) << "killed at " << run.killedAt;
        });
    EXPECT_GE(kills, 10u);
  }
  globals = saved;
}

// The instrument's volume mounted at a folder whose name holds a backslash: the copies go into
// that folder, and nothing reaches "card/one", which the root's text would name were its
// backslash taken for a separator.
TEST_F(ExportAll, AVolumeMountedAtAFolderWhoseNameHoldsABackslashGetsTheCopies) {
  const fs::path mountPoint = fs::path(local_.path()) / "card\\one";
  const fs::path astray = fs::path(local_.path()) / "card" / "one";
  fs::create_directories(mountPoint);
  fs::create_directories(astray);
  fs::create_directory(fs::path(local_.path()) / "by-label");
  fs::create_symlink("/dev/pmfake9", fs::path(local_.path()) / "by-label" / "KTx_DISC");
  std::string escaped;
  for (char c : mountPoint.string()) escaped += c == '\\' ? std::string("\\134") : std::string(1, c);
  WriteFile(fs::path(local_.path()) / "mountinfo", "31 1 8:9 / " + escaped + " rw,relatime - vfat /dev/pmfake9 rw\n");
  const pm::VolumeTablesScope tables(
      pm::VolumeTables{local_.File("mountinfo"), (fs::path(local_.path()) / "by-label").string()});
  struct ExternalVolume {
    ExternalVolume() { SetTryExternalFlash(true); }
    ~ExternalVolume() { SetTryExternalFlash(false); }
  } external;
  ASSERT_EQ(fs::path(WaitForFlashDisc()), mountPoint);

  WriteFile(data_ / "KT9analyser" / "Plant" / "script", "plant");
  WriteFile(data_ / "KT9analyser" / "Plant" / "records" / "r1", "record one");
  ScriptJobEnd();
  std::wstring caption, text;
  ExpectBox(caption, text);
  ASSERT_TRUE(CopyDataFoldersWithProgress());
  EXPECT_EQ(text, L"1 of 1 projects copied.");
  std::ifstream in(mountPoint / "KT9analyser" / "Plant" / "records" / "r1");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "record one");
  EXPECT_TRUE(fs::exists(mountPoint / "KT9analyser" / "Plant" / "script.kt9"));
  EXPECT_TRUE(fs::is_empty(astray));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Export All puts right what a cut copy left in the module folders on the volume, also
// for a project that is no longer in the data folder.
TEST_F(ExportAll, PutsRightWhatACutCopyLeftOnTheVolume) {
  using pm::test::Tree;
  WriteFile(data_ / "KT9runup" / "Run1" / "script", "runup");
  pm::test::MakeTree((root_ / "KT9route").string(),
                     {{"Gone.bck/script", "old"}, {"Gone.bck/setaside.kt9", ""}, {"Gone.tmp/script", "new"},
                      {"Gone.tmp/error.kt9", ""}});
  ScriptJobEnd();
  std::wstring caption, text;
  ExpectBox(caption, text);
  ASSERT_TRUE(CopyDataFoldersWithProgress());
  EXPECT_EQ(text, L"1 of 1 projects copied.");
  EXPECT_EQ(pm::test::ReadTree((root_ / "KT9route").string()), (Tree{{"Gone/", ""}, {"Gone/script", "old"}}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ExportAll, AModuleFolderThatCannotBeMadeStopsBeforeAnythingIsCopied) {
  WriteFile(data_ / "KT9analyser" / "P1" / "script", "a");
  WriteFile(data_ / "KT9route" / "R1" / "script", "r");
  WriteFile(root_ / "KT9route", "a file where the folder belongs");
  std::vector<std::wstring> shown;
  const utils::ShowSink previous =
      utils::SetShowSink([&shown](const CString& heading, const CString&) { shown.push_back(heading.str()); });
  EXPECT_FALSE(CopyDataFoldersWithProgress());
  utils::SetShowSink(previous);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(fs::exists(root_ / "KT9analyser" / "P1"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "KT9route"));
  // Nothing to export: the dialog runs and ends without a failure.
  Clean();
  ScriptJobEnd();
  std::wstring caption, text;
  ExpectBox(caption, text);
  EXPECT_TRUE(CopyDataFoldersWithProgress());
  EXPECT_EQ(text, L"0 of 0 projects copied.");
}

TEST_F(FlashDiscTransfers, ImportsTheAnnouncedFilesAndSkipsNamesThatAreNoFileName) {
  pm::test::MainLogCapture log;
  WriteFile(Volume() / "Balancer01", "job one");
  WriteFile(Volume() / "Balancer01.import", "");
  WriteFile(Volume() / "a.b", "job a.b");
  WriteFile(Volume() / "a.b.import", "");
  WriteFile(Volume() / "Unannounced", "stays");
  WriteFile(Volume() / "...import", "");  // would name the folder above
  WriteFile(Volume() / ".import", "");    // no name at all
  ScriptJobEnd();
  ImportMarkedFromFlashDisc(sub_, local_.wpath(), AnyName);
  const fs::path local = local_.path();
  EXPECT_TRUE(fs::exists(local / "Balancer01"));
  EXPECT_TRUE(fs::exists(local / "a.b"));
  EXPECT_FALSE(fs::exists(local / "Unannounced"));
  EXPECT_FALSE(fs::exists(local / "Balancer01.import"));
  EXPECT_FALSE(fs::exists(Volume() / "Balancer01.import"));  // the announcement is used up
  EXPECT_TRUE(fs::exists(Volume() / "Balancer01"));          // the volume keeps its copy
  EXPECT_TRUE(fs::exists(Volume() / "...import"));           // left for the user to see
  EXPECT_TRUE(fs::exists(Volume() / ".import"));
  std::size_t skipped = 0;
  for (const std::string& line : log.Lines()) skipped += line.rfind("import skipped", 0) == 0 ? 1 : 0;
  EXPECT_EQ(skipped, 2u);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "To import: a.b"), lines.end());

  // Only unusable announcements left: nothing to copy, no dialog.
  fs::remove(Volume() / "a.b.import");
  ImportMarkedFromFlashDisc(sub_, local_.wpath(), AnyName);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
