/*
 * Tests the project folder on disk: the bytes of "script" and "info", opening with recovery from a
 * backup, saving under injected failures, locks, copying without data and rebuilding a tree from
 * data files and recordings. Most tests write a folder, damage or change files in it, and then
 * open the project or call a folder function. Expected files are built byte by byte from small
 * helpers, so a change of format shows up. A save writes a temporary file, turns the old script
 * into the backup and moves the new one into place, and the recovery tests rely on that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RouteFixture.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/fs/FileOps.h"
#include "core/io/StreamFile.h"
#include "files/DataFileRecord.h"
#include "core/values/FileTimes.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "projects/ProjectAnalyser.h"
#include "projects/ProjectRecorder.h"
#include "projects/RouteProjectFiles.h"

namespace {

using m7100::ProjectAnalyser;
using pm::test::FourLevelTree;
using pm::test::IdsOf;
using pm::test::MakeItem;
using pm::test::MakeMeasured;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;
namespace fs = std::filesystem;

// Writes the low byte first whatever the byte order of the machine, so U32(5) gives the bytes 5,
// 0, 0, 0.
std::string U32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string U64(std::uint64_t value) {
  // The low half comes first, which keeps the whole value little-endian.
  return U32(static_cast<std::uint32_t>(value)) + U32(static_cast<std::uint32_t>(value >> 32));
}

// The bytes of a "script" holding these items (written as the save writes them).
std::string ScriptBytes(std::vector<ProjectItem> items, std::uint32_t version = 5) {
  // The header is eight bytes, the version and a zero word. Other tests count on this length when
  // they cut a script short.
  std::string bytes = U32(version) + U32(0);
  for (const ProjectItem& item : items) bytes += pm::test::ItemBytes(item);
  return bytes;
}

class ProjectFolderTest : public pm::test::RouteFolder {};

// ---- "script" and "info" byte for byte

TEST_F(ProjectFolderTest, AnEmptyTreeSavesTheHeaderAndAnInfoOfRootType3) {
  // The fixed clock lets the test work out the time stored in "info" after the save and still
  // compare it exactly.
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  fs::create_directories(File(""));
  ProjectAnalyser project;
  project.InitEmpty();
  ASSERT_EQ(project.SaveAs(Folder(), L"Route"), m7100::NoError);
  // An empty tree still writes the eight-byte header, so the script is never an empty file.
  EXPECT_EQ(ReadFileBytes(File("script")), U32(5) + U32(0));
  const FILETIME now = GetLocalFileTime();
  // FILETIME holds two 32-bit halves, joined here into the single number that U64 writes.
  const std::uint64_t local = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  EXPECT_EQ(ReadFileBytes(File("info")), "INFO" + U32(1) + U32(17) + std::string(1, '\0') + U32(3) + U64(local));
  EXPECT_FALSE(Exists("script.tmp"));
}

// Bit 4 means at least one measurement has state bit 1, bit 1 means all of them have it, and bit 2
// means at least one has state bit 2. States 0 and 3 therefore give 4 + 2 = 6, and states 1 and 3
// give 4 + 2 + 1 = 7.
TEST_F(ProjectFolderTest, InfoFlagsSummariseTheWrittenMeasurements) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> states;
    std::uint8_t flags;
  };
  const Case cases[] = {
      {"all measured", {1, 1}, 5},        {"all measured, one second flag", {1, 3}, 7},
      {"partly measured", {1, 0}, 4},     {"partly, second flag", {0, 3}, 6},
      {"none measured", {0, 0}, 0},       {"second flag alone", {2, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ProjectItem> items = {MakeItem(1, 1, kNodeRoot, "R"), MakeItem(2, 1, kNodeMachine, "M"),
                                      MakeItem(3, 2, kNodeMeasPlace, "P")};
    for (std::size_t i = 0; i < c.states.size(); ++i) {
      // Ids from 10 upwards keep clear of the three items above the measurements.
      items.push_back(MakeMeasured(static_cast<std::uint32_t>(10 + i), 3, "V", c.states[i]));
    }
    SaveTree(items);
    const std::string info = ReadFileBytes(File("info"));
    // Three words of 4 bytes, one flag byte, the 4-byte root type and the 8-byte time make 25. The
    // flags are therefore at offset 12 and the root type at 13.
    ASSERT_EQ(info.size(), 25u);
    EXPECT_EQ(static_cast<int>(info[12]), c.flags);
    EXPECT_EQ(info.substr(13, 4), U32(0));  // the root's node type
    ProjectInfo read;
    ASSERT_TRUE(ReadProjectInfoFile(Path(), read));
    EXPECT_EQ(read.summaryFlags, c.flags);
  }
}

// A rebuilt "info" is the one a save of the tree writes, whatever data folders exist:
// a save cut off between "script" and "info" must not leave other flags behind.
TEST_F(ProjectFolderTest, ReadProjectInfoRebuildsAMissingInfoAsTheSaveWritesIt) {
  std::vector<ProjectItem> items = FourLevelTree();
  items[4].node.measurement.stateFlags = 1;  // every measurement measured now
  items[7].node.measurement.stateFlags = 1;
  SaveTree(items);
  const std::string saved = ReadFileBytes(File("info"));
  ASSERT_EQ(saved.size(), 25u);
  // Items 5 and 8 were set to state 1 and item 4 has that bit in the fixture, so all three are
  // measured and none has bit 2: 4 + 1 = 5.
  EXPECT_EQ(saved[12], 5);
  fs::remove(File("info"));
  ProjectInfo info;
  ReadProjectInfo(Folder(), L"Route", info);
  EXPECT_EQ(info.summaryFlags, 5);
  EXPECT_EQ(info.rootNodeType, 0u);
  ASSERT_TRUE(Exists("info"));
  // The first 17 bytes are the three words, the flags and the root type. The time behind them is
  // that of the rebuild.
  EXPECT_EQ(ReadFileBytes(File("info")).substr(0, 17), saved.substr(0, 17));  // all but the time
  fs::remove(File("info"));
  GiveData(4);
  ReadProjectInfo(Folder(), L"Route", info);
  // Just one of three measurements has data files, yet the flags stay 5, because they come from
  // the states in the script.
  EXPECT_EQ(info.summaryFlags, 5);
  ProjectInfo written;
  ASSERT_TRUE(ReadProjectInfoFile(Path(), written));
  EXPECT_EQ(written.summaryFlags, 5);
  // A damaged "info" is rebuilt too, over the measurements a save keeps (one not valid
  // that keeps data among them); a project folder that is missing gives the default.
  WriteFileBytes(File("info"), "INFX");
  m7100::ProjectAnalyser project;
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  ProjectItem partly = *project.FindItem(8);
  partly.node.measurement.stateFlags = 2;
  partly.node.measurement.valid = 0;
  ASSERT_EQ(project.ReplaceItem(partly, 0), m7100::NoError);
  // The data must be there before the save. Otherwise the save would drop item 8, which is not
  // valid, and the flags would be 5 again.
  GiveData(8);
  ASSERT_EQ(project.Save(), m7100::NoError);
  WriteFileBytes(File("info"), "INFX");
  ReadProjectInfo(Folder(), L"Route", info);
  // Items 4 and 5 have state 1 and item 8 has state 2: some are measured, not all, and the second
  // bit is present.
  EXPECT_EQ(info.summaryFlags, 4 + 2);
  ReadProjectInfo(Folder(), L"Missing", info);
  // The structure still held 6 from the call before, so 0 shows that the default is written even
  // when the folder is missing.
  EXPECT_EQ(info.summaryFlags, 0);
  EXPECT_EQ(info.rootNodeType, 0u);
}

// "info" written before the last "script" describes another tree: it is rebuilt.
TEST_F(ProjectFolderTest, AnInfoOlderThanTheScriptIsRebuilt) {
  std::vector<ProjectItem> items = FourLevelTree();
  SaveTree(items);
  const std::string older = ReadFileBytes(File("info"));
  // In the fixture item 4 has state 1, item 5 has 0 and item 8 has 3, which gives 4 + 2.
  EXPECT_EQ(older[12], 4 + 2);
  items[4].node.measurement.stateFlags = 1;
  items[7].node.measurement.stateFlags = 1;
  SaveTree(items);
  // The summary of the earlier tree, written before the script of the new one.
  WriteFileBytes(File("info"), older);
  const auto script = fs::last_write_time(File("script"));
  // The times are set by hand, because "info" was just written after the script and would
  // otherwise count as the newer file.
  fs::last_write_time(File("info"), script - std::chrono::seconds(2));
  ProjectInfo info;
  ReadProjectInfo(Folder(), L"Route", info);
  EXPECT_EQ(info.summaryFlags, 5);
  EXPECT_FALSE(Exists("info.backup"));
  EXPECT_FALSE(Exists("info.tmp"));
  // Not older: taken as it stands.
  fs::last_write_time(File("info"), script);
  ReadProjectInfo(Folder(), L"Route", info);
  EXPECT_EQ(info.summaryFlags, 5);
  WriteFileBytes(File("info"), older);
  // Equal times are accepted: the comparison is strict, so the old flags are taken as they stand.
  // A save within one tick of the file clock would otherwise cause a rebuild.
  fs::last_write_time(File("info"), script);
  ReadProjectInfo(Folder(), L"Route", info);
  EXPECT_EQ(info.summaryFlags, 4 + 2);
}

// The project list's reader of a folder gives what the single readers give and leaves the
// same files behind: every case is made twice, once for each way of reading it.
TEST_F(ProjectFolderTest, ListFactsEqualTheSingleReadersOnEveryKindOfFolder) {
  const auto save = [](const fs::path& folder, const std::vector<ProjectItem>& items) {
    fs::create_directories(folder);
    ProjectAnalyser project;
    pm::test::Fill(project, items);
    // SaveAs takes the parent folder and the project name separately, so the path is split into
    // the two.
    EXPECT_EQ(project.SaveAs(folder.parent_path().wstring(), folder.filename().wstring()), m7100::NoError);
  };
  const auto route = [&save](const fs::path& folder) { save(folder, FourLevelTree()); };
  const auto noted = [](const fs::path& folder, const char* file) {
    fs::create_directories(folder / "notices");
    WriteFileBytes((folder / "notices" / file).string(), "bearing noise");
  };
  // The summary of an earlier tree, written before the script of the tree now saved.
  const auto stale = [&save](const fs::path& folder) {
    std::vector<ProjectItem> items = FourLevelTree();
    // The first save exists to produce an "info" with the flags of the old states. The second save
    // replaces it, and the old bytes are then put back with an earlier time.
    save(folder, items);
    const std::string older = ReadFileBytes((folder / "info").string());
    items[4].node.measurement.stateFlags = 1;
    items[7].node.measurement.stateFlags = 1;
    save(folder, items);
    WriteFileBytes((folder / "info").string(), older);
    fs::last_write_time(folder / "info", fs::last_write_time(folder / "script") - std::chrono::seconds(2));
  };
  struct Case {
    const wchar_t* name;
    std::function<void(const fs::path&)> make;
    std::uint32_t rootType;
    bool notices;
    bool locked;
  };
  // Where no root can be read, the expected type is kNodeMeasurement. Notices count for the root
  // item alone: the file of item 1 is found and that of item 2 is not. With a damaged script the
  // root id is unknown, so a notice file that exists is not reported.
  const std::vector<Case> cases = {
      {L"Fresh", route, kNodeRoot, false, false},
      {L"StaleInfo", stale, kNodeRoot, false, false},
      {L"NoInfo", [&](const fs::path& f) { route(f); fs::remove(f / "info"); }, kNodeRoot, false, false},
      {L"DamagedInfo", [&](const fs::path& f) { route(f); WriteFileBytes((f / "info").string(), "INFX"); },
       kNodeRoot, false, false},
      {L"Locked", [&](const fs::path& f) { route(f); WriteFileBytes((f / "lock").string(), ""); }, kNodeRoot, false,
       true},
      {L"Noted", [&](const fs::path& f) { route(f); noted(f, "Notices_00001.txt"); }, kNodeRoot, true, false},
      {L"OtherItemNoted", [&](const fs::path& f) { route(f); noted(f, "Notices_00002.txt"); }, kNodeRoot, false,
       false},
      {L"NoticesIsAFile", [&](const fs::path& f) { route(f); WriteFileBytes((f / "notices").string(), "x"); },
       kNodeRoot, false, false},
      {L"Machine", [&](const fs::path& f) { save(f, {MakeItem(1, 1, kNodeMachine, "Pump")}); }, kNodeMachine, false,
       false},
      {L"Bare", [](const fs::path& f) { fs::create_directories(f); }, kNodeMeasurement, false, false},
      {L"DamagedScript",
       [&](const fs::path& f) {
         fs::create_directories(f);
         WriteFileBytes((f / "script").string(), "xx");
         noted(f, "Notices_00001.txt");
       },
       kNodeMeasurement, false, false},
      {L"OldVersion",
       [&](const fs::path& f) {
         fs::create_directories(f);
         // The items are sound, but version 4 is not read by these functions, so the folder gives
         // the same answer as one without a root.
         WriteFileBytes((f / "script").string(), ScriptBytes(FourLevelTree(), 4));
       },
       kNodeMeasurement, false, false},
      {L"Missing", [](const fs::path&) {}, kNodeMeasurement, false, false},
      {L"AFile", [](const fs::path& f) { WriteFileBytes(f.string(), "x"); }, kNodeMeasurement, false, false},
  };
  // Every file under the path with its size; the path itself when it is a file.
  const auto files = [](const fs::path& path) {
    std::vector<std::string> found;
    if (fs::is_regular_file(path)) found.push_back("=" + std::to_string(fs::file_size(path)));
    if (!fs::is_directory(path)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
      found.push_back(fs::relative(entry.path(), path).string() +
                      (entry.is_regular_file() ? "=" + std::to_string(entry.file_size()) : "/"));
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  // Reading can itself write a new "info", so the two ways of reading get separate folders. In a
  // shared one the second reader would find the work already done.
  const fs::path combined = fs::path(Folder()) / "combined";
  const fs::path single = fs::path(Folder()) / "single";
  for (const Case& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.name));
    c.make(combined / c.name);
    c.make(single / c.name);
    ProjectListFacts facts;
    ReadProjectListFacts(combined.wstring(), c.name, true, true, facts);
    ProjectInfo info;
    ReadProjectInfo(single.wstring(), c.name, info);
    EXPECT_EQ(facts.info.summaryFlags, info.summaryFlags);
    EXPECT_EQ(facts.info.rootNodeType, info.rootNodeType);
    EXPECT_EQ(facts.rootType, c.rootType);
    EXPECT_EQ(ReadRootItemType(single.wstring(), c.name), c.rootType);
    EXPECT_EQ(facts.hasNotices, c.notices);
    EXPECT_EQ(ProjectHasNotices(single.wstring(), c.name), c.notices);
    EXPECT_EQ(facts.locked, c.locked);
    EXPECT_EQ(IsProjectLocked(single.wstring(), c.name), c.locked);
    // The same folder's script time; "now" for a missing script on both sides.
    const FILETIME time = GetFileModifiedFileTime((combined / c.name / "script").wstring().c_str());
    const bool hasScript = fs::exists(combined / c.name / "script");
    // For a missing script "now" is asked for twice, at slightly different moments, hence the two
    // seconds. The time of an existing script must agree exactly.
    EXPECT_LE(std::abs(FileTimeDiffSeconds(facts.scriptTime, time)), hasScript ? 0.0 : 2.0);
    // Names and sizes are compared, not contents, since a rebuilt "info" holds the time at which
    // it was made.
    EXPECT_EQ(files(combined / c.name), files(single / c.name));
  }
  // What is not asked for is neither read nor rebuilt.
  const fs::path bare = fs::path(Folder()) / "bare";
  route(bare / "NoInfo");
  fs::remove(bare / "NoInfo" / "info");
  ProjectListFacts facts;
  // With both flags off the facts keep their defaults: flags 0 and the root type used when none
  // was read.
  ReadProjectListFacts(bare.wstring(), L"NoInfo", false, false, facts);
  EXPECT_FALSE(fs::exists(bare / "NoInfo" / "info"));
  EXPECT_EQ(facts.info.summaryFlags, 0);
  EXPECT_EQ(facts.rootType, static_cast<std::uint32_t>(kNodeMeasurement));
}

TEST_F(ProjectFolderTest, ScriptTextOfAFourLevelTreeMatchesTheFixture) {
  SaveTree(FourLevelTree());
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  // Writes "script.txt" into the project folder. The comparison is byte for byte, so a change of
  // the text layout needs a new fixture file.
  project.DumpScriptText();
  EXPECT_EQ(ReadFileBytes(File("script.txt")), ReadFileBytes(std::string(PM_TEST_DATA_DIR) + "/script.txt"));
}

TEST_F(ProjectFolderTest, SavedTreeOpensEqualAndUnchanged) {
  SaveTree(FourLevelTree());
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  EXPECT_TRUE(project.IsOpen());
  EXPECT_FALSE(project.IsModified());
  EXPECT_FALSE(project.WasScriptCut());
  EXPECT_EQ(IdsOf(project), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  const std::vector<ProjectItem> tree = FourLevelTree();
  for (std::size_t i = 0; i < tree.size(); ++i) EXPECT_TRUE(*project.GetItemAt(i) == tree[i]) << i;
  // Opening a sound script must not rewrite it.
  EXPECT_EQ(ReadFileBytes(File("script")), ScriptBytes(tree));
}

// ---- Opening and recovering

TEST_F(ProjectFolderTest, OpenAndRecoverTable) {
  const std::vector<ProjectItem> good = FourLevelTree();
  const std::vector<ProjectItem> backupTree = {MakeItem(1, 1, kNodeRoot, "Old")};
  // Both items name themselves as parent, which makes two roots in one file.
  const std::string twoRoots = ScriptBytes({MakeItem(1, 1, kNodeRoot, "A"), MakeItem(2, 2, kNodeRoot, "B")});
  struct Case {
    const char* what;
    std::function<void()> setUp;
    int code;
    std::size_t items;  // opened items when the code is 0
    // Tells which of the three files must exist after the open, whatever its code was.
    bool script, backup, damaged;
  };
  // Damage moves the script to "script.damaged" and puts the backup in its place, with the backup
  // file staying where it is. An unsupported version is not damage: the script stays, and the
  // backup is not opened even when there is one.
  const Case cases[] = {
      {"good script", [&] { WriteFileBytes(File("script"), ScriptBytes(good)); }, 0, 8, true, false, false},
      {"backup only: it is put back, nothing to set aside",
       [&] { WriteFileBytes(File("script.backup"), ScriptBytes(backupTree)); }, 0, 1, true, true, false},
      {"neither file", [] {}, 26, 0, false, false, false},
      {"version 4 is left for the conversion",
       [&] {
         WriteFileBytes(File("script"), ScriptBytes(good, 4));
         WriteFileBytes(File("script.backup"), ScriptBytes(backupTree));
       },
       4, 0, true, true, false},
      {"version 7", [&] { WriteFileBytes(File("script"), ScriptBytes(good, 7)); }, 3, 0, true, false, false},
      {"two roots, backup opened",
       [&] {
         WriteFileBytes(File("script"), twoRoots);
         WriteFileBytes(File("script.backup"), ScriptBytes(backupTree));
       },
       0, 1, true, true, true},
      {"two roots, no backup", [&] { WriteFileBytes(File("script"), twoRoots); }, 9, 0, false, false, true},
      {"header cut short, backup opened",
       [&] {
         WriteFileBytes(File("script"), U32(5));
         WriteFileBytes(File("script.backup"), ScriptBytes(backupTree));
       },
       0, 1, true, true, true},
      {"both damaged: the backup's code",
       [&] {
         WriteFileBytes(File("script"), U32(5));
         WriteFileBytes(File("script.backup"), twoRoots);
       },
       9, 0, false, true, true},
      {"duplicate ids", [&] {
         WriteFileBytes(File("script"),
                        ScriptBytes({MakeItem(1, 1, kNodeRoot, "A"), MakeItem(2, 1, kNodeMachine, "B"),
                                     MakeItem(2, 1, kNodeMachine, "C")}));
       },
       30, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The files left by one case, above all a backup, would change the result of the next, so the
    // project folder is emptied first.
    fs::remove_all(File(""));
    fs::create_directories(File(""));
    c.setUp();
    ProjectAnalyser project;
    EXPECT_EQ(project.Open(Folder(), L"Route", false), c.code);
    if (c.code == 0) {
      EXPECT_EQ(project.GetItemCount(), c.items);
      EXPECT_TRUE(project.IsOpen());
    } else {
      EXPECT_FALSE(project.IsOpen());
      // Nothing of a tree that failed stays behind for a save to write.
      EXPECT_EQ(project.GetItemCount(), 0u);
      EXPECT_FALSE(project.IsModified());
    }
    EXPECT_EQ(Exists("script"), c.script);
    EXPECT_EQ(Exists("script.backup"), c.backup);
    EXPECT_EQ(Exists("script.damaged"), c.damaged);
  }
}

TEST_F(ProjectFolderTest, AScriptThatCannotBeOpenedIsNotDamage) {
  SaveTree(FourLevelTree());
  pm::FaultScope faults;
  // Makes the first attempt to open a file fail with access denied while the script itself is
  // sound.
  pm::FailCall("_wfopen_s", 1, ERROR_ACCESS_DENIED);
  ProjectAnalyser project;
  EXPECT_EQ(project.Open(Folder(), L"Route", false), m7100::FileDescriptor);
  pm::ResetFaults();
  EXPECT_TRUE(Exists("script"));
  // Setting the script aside here would replace a good tree because of a passing condition. Once
  // the fault is lifted the same file opens.
  EXPECT_FALSE(Exists("script.damaged"));
  EXPECT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
}

TEST_F(ProjectFolderTest, AScriptCutInsideAnItemOpensAndKeepsTheBackupAtTheNextSave) {
  const std::vector<ProjectItem> tree = FourLevelTree();
  SaveTree({tree[0]});
  SaveTree(tree);  // the one-item tree is the backup now
  const std::string backup = ReadFileBytes(File("script.backup"));
  const std::string whole = ReadFileBytes(File("script"));
  // The header and two items end here, and the cut falls 40 bytes into the third item.
  const std::size_t thirdItem = ScriptBytes({tree[0], tree[1]}).size();
  const std::string cut = whole.substr(0, thirdItem + 40);
  WriteFileBytes(File("script"), cut);

  ProjectAnalyser project;
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  EXPECT_EQ(IdsOf(project), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(project.WasScriptCut());
  EXPECT_EQ(ReadFileBytes(File("script.damaged")), cut);
  // The script stays in place and "script.damaged" is a copy of it. Opening does not shorten the
  // file to the items that could be read.
  EXPECT_EQ(ReadFileBytes(File("script")), cut);
  // This save does not turn the old script into the backup. If it did, the cut file would replace
  // the last whole tree.
  ASSERT_EQ(project.Save(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(File("script.backup")), backup);  // the whole tree before is still there
  EXPECT_EQ(ReadFileBytes(File("script")), ScriptBytes({tree[0], tree[1]}));
  ASSERT_EQ(project.Save(), m7100::NoError);  // afterwards saves rotate as always
  EXPECT_EQ(ReadFileBytes(File("script.backup")), ScriptBytes({tree[0], tree[1]}));
}

TEST_F(ProjectFolderTest, AThreeItemScriptCutAtEveryOffsetOpensAPrefixOrFailsWithACode) {
  const std::vector<ProjectItem> tree = {MakeItem(1, 1, kNodeRoot, "R"), MakeItem(2, 1, kNodeMachine, "M"),
                                         MakeItem(3, 2, kNodeMeasPlace, "P")};
  const std::string whole = ScriptBytes(tree);
  // These are the offsets at which 0, 1, 2 and 3 items are complete. The first is the length of
  // the header.
  const std::size_t ends[] = {8, ScriptBytes({tree[0]}).size(), ScriptBytes({tree[0], tree[1]}).size(),
                              whole.size()};
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE(size);
    fs::remove_all(File(""));
    fs::create_directories(File(""));
    WriteFileBytes(File("script"), whole.substr(0, size));
    ProjectAnalyser project;
    const m7100::Ret code = project.Open(Folder(), L"Route", false);
    // Without a whole header there is no version to go by, so the open fails. From 8 bytes on it
    // succeeds, and exactly 8 bytes give an empty tree that does not count as cut.
    if (size < 8) {
      EXPECT_EQ(code, m7100::Eof);
      EXPECT_TRUE(Exists("script.damaged"));
      continue;
    }
    ASSERT_EQ(code, m7100::NoError);
    // Counts the items that lie wholly within the size. One byte short of the end of item 2 gives
    // 1, and exactly at its end gives 2.
    std::size_t complete = 0;
    while (complete + 1 < std::size(ends) && ends[complete + 1] <= size) ++complete;
    EXPECT_EQ(project.GetItemCount(), complete);
    // A file that ends exactly behind an item looks like a shorter but whole script, so it is not
    // reported as cut.
    const bool atItemEnd = ends[complete] == size;
    EXPECT_EQ(project.WasScriptCut(), !atItemEnd);
    EXPECT_EQ(Exists("script.damaged"), !atItemEnd);
  }
}

// An item this reader cannot take is damage like a cut: the rest opens, but the file is
// kept as "script.damaged", the caller is told, and the next save keeps the backup, so
// that the item is not lost by a save of the tree without it.
TEST_F(ProjectFolderTest, AnItemOfUnknownNodeTypeIsLeftOutLikeACutAndTheBackupKept) {
  std::vector<ProjectItem> tree = {MakeItem(1, 1, kNodeRoot, "R"), MakeItem(2, 1, kNodeMachine, "M"),
                                   MakeItem(3, 1, kNodeMachine, "N")};
  // Creates the folder with its files. The script and the backup are then overwritten with known
  // bytes.
  SaveTree({tree[0]});
  const std::string backup = ScriptBytes({tree[0]});
  std::string bytes = ScriptBytes(tree);
  const std::size_t second = ScriptBytes({tree[0]}).size();
  // The node chunk starts after length, id, name, parent and three words: 4+4+50+4+12.
  const std::size_t nodeType = second + 74 + 4;
  // Confirms that the offset hits the node type of machine 2 before it is changed. If the item
  // layout changed, the test would stop here and not damage some other field.
  ASSERT_EQ(bytes[nodeType], 1);
  bytes[nodeType] = 7;
  WriteFileBytes(File("script"), bytes);
  WriteFileBytes(File("script.backup"), backup);
  pm::test::MainLogCapture log;
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  // Reading goes on behind the item that was left out. Item 3 hangs under the root, so it does not
  // lose its parent.
  EXPECT_EQ(IdsOf(project), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_TRUE(project.WasScriptCut());
  EXPECT_EQ(ReadFileBytes(File("script.damaged")), bytes);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("cannot be read") != std::string::npos; }));
  ASSERT_EQ(project.Save(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(File("script.backup")), backup);
  // The bytes of the item that was left out are still in this copy after the save.
  EXPECT_EQ(ReadFileBytes(File("script.damaged")), bytes);
}

TEST_F(ProjectFolderTest, AnInvalidMeasurementWithoutDataIsGoneAfterSaveAndOpen) {
  std::vector<ProjectItem> tree = FourLevelTree();
  tree[4].node.measurement.valid = 0;  // item 5
  tree[7].node.measurement.valid = 0;  // item 8, which keeps data
  // The data must exist before the tree is saved, or the save would leave out item 8 together with
  // item 5.
  GiveData(8);
  SaveTree(tree);
  // The folder is made after the save, when item 5 is already missing from the script, so it
  // cannot bring the item back.
  fs::create_directories(File("images/Images_00005"));  // an images folder counts as data too
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  EXPECT_EQ(IdsOf(project), (std::vector<std::uint32_t>{1, 2, 3, 4, 6, 7, 8}));
  EXPECT_EQ(ReadFileBytes(File("script")),
            ScriptBytes({tree[0], tree[1], tree[2], tree[3], tree[5], tree[6], tree[7]}));
}

TEST_F(ProjectFolderTest, ALockRefusesTheOpenUnlessIgnored) {
  SaveTree(FourLevelTree());
  ASSERT_EQ(LockProject(Folder(), L"Route"), m7100::NoError);
  EXPECT_EQ(LockProject(Folder(), L"Route"), m7100::ProjectLocked);
  EXPECT_TRUE(IsProjectLocked(Folder(), L"Route"));
  // The file is empty: its existence is the lock, and it does not say who holds it.
  EXPECT_EQ(pm::test::ReadFileBytes(File("lock")), "");
  ProjectAnalyser project;
  EXPECT_EQ(project.Open(Folder(), L"Route", false), m7100::ProjectLocked);
  // A refused open leaves the project empty.
  EXPECT_EQ(project.GetItemCount(), 0u);
  EXPECT_EQ(project.Open(Folder(), L"Route", true), m7100::NoError);
  // A lock left behind by a holder that crashed stays until it is removed.
  EXPECT_EQ(UnlockProject(Folder(), L"Route"), m7100::NoError);
  // Removing a lock that is no longer there counts as success.
  EXPECT_EQ(UnlockProject(Folder(), L"Route"), m7100::NoError);
  EXPECT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  EXPECT_EQ(LockProject(Folder(), L"Missing"), m7100::FileDescriptor);
}

TEST_F(ProjectFolderTest, NamesThatAreNoPlainNamesAreRefused) {
  SaveTree(FourLevelTree());
  ProjectAnalyser project;
  // The names are a parent folder, a path with a separator, an empty name and one with a control
  // character. Opening and saving refuse them in the same way, even with the lock ignored.
  for (const wchar_t* name : {L"..", L"a/b", L"", L"x\x01"}) {
    EXPECT_EQ(project.Open(Folder(), name, true), m7100::InvalidName);
    EXPECT_EQ(project.SaveAs(Folder(), name), m7100::InvalidName);
  }
}

TEST_F(ProjectFolderTest, AProjectPathThatIsAFile) {
  WriteFileBytes(temp.File("Route"), "a file");
  ProjectAnalyser project;
  EXPECT_EQ(project.Open(Folder(), L"Route", false), m7100::FileDescriptor);
  // Open failed and left no items, so the tree is filled in by hand to have something to save.
  pm::test::Fill(project, FourLevelTree());
  EXPECT_EQ(project.SaveAs(Folder(), L"Route"), m7100::Write);
  // The change flag stays set after a failed save, so the edits still count as unsaved.
  EXPECT_TRUE(project.IsModified());
  EXPECT_EQ(ReadFileBytes(temp.File("Route")), "a file");
}

// ---- Saving safely

TEST_F(ProjectFolderTest, ASaveFailedAtEachStepLeavesAnOpenableProject) {
  struct Case {
    const char* call;
    unsigned nth;
    int code;
  };
  // The cases follow the order of a save: create the temporary file, write it, rename the script
  // to the backup, rename the temporary file to the script. The second rename is the critical one,
  // since the old script has already moved away by then.
  const Case cases[] = {
      {"CreateFileW", 1, m7100::Write},  // the temporary file
      {"WriteFile", 1, m7100::Write},
      {"MoveFileExW", 1, m7100::SystError},  // "script" to its backup
      {"MoveFileExW", 2, m7100::SystError},  // the temporary file into place
  };
  const std::vector<ProjectItem> tree = FourLevelTree();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
    fs::remove_all(File(""));
    SaveTree({tree[0], tree[1]});
    ProjectAnalyser project;
    ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
    // The third item exists in memory only, which tells the old tree on disk from the new one.
    project.AppendItem(tree[2]);
    {
      // The scope ends the fault before the folder is checked, so that the reopening and the
      // second save run undisturbed.
      pm::FaultScope faults;
      pm::FailCall(c.call, c.nth, ERROR_DISK_FULL);
      EXPECT_EQ(project.Save(), c.code);
    }
    EXPECT_TRUE(project.IsModified());
    EXPECT_FALSE(Exists("script.tmp"));
    ProjectAnalyser reopened;
    ASSERT_EQ(reopened.Open(Folder(), L"Route", false), m7100::NoError);
    // The failed save must leave the old tree to be opened, items 1 and 2.
    EXPECT_EQ(IdsOf(reopened), (std::vector<std::uint32_t>{1, 2}));
    // The same project can simply save again, and the item added before the failure is then
    // written.
    EXPECT_EQ(project.Save(), m7100::NoError);
    ASSERT_EQ(reopened.Open(Folder(), L"Route", false), m7100::NoError);
    EXPECT_EQ(IdsOf(reopened), (std::vector<std::uint32_t>{1, 2, 3}));
  }
}

TEST_F(ProjectFolderTest, SaveWithoutFolderOrNameIs18) {
  ProjectAnalyser project;
  // A null root is accepted. No folder or name has been given, so the save has nowhere to write.
  project.InitWithRoot(nullptr);
  EXPECT_EQ(project.Save(), m7100::FileNotSpecified);
}

// ---- Folder operations

TEST_F(ProjectFolderTest, DeleteProjectDataFoldersKeepsNoticesBordersRefAndFiles) {
  SaveTree(FourLevelTree());
  // Folders of measured results, including one named by a time stamp, stand beside folders that
  // must survive.
  for (const char* folder :
       {"data", "records/Records_00004", "images", "2024_01_02_03_04_05", "notices", "borders", "ref"}) {
    fs::create_directories(File(folder));
  }
  EXPECT_TRUE(ProjectHasMeasuredData(Folder(), L"Route"));
  EXPECT_TRUE(DeleteProjectDataFolders(Folder(), L"Route"));
  for (const char* gone : {"data", "records", "images", "2024_01_02_03_04_05"}) EXPECT_FALSE(Exists(gone)) << gone;
  for (const char* kept : {"notices", "borders", "ref", "script", "info"}) EXPECT_TRUE(Exists(kept)) << kept;
  // Notices, borders and "ref" do not count as measured data.
  EXPECT_FALSE(ProjectHasMeasuredData(Folder(), L"Route"));
}

TEST_F(ProjectFolderTest, ClearAndResetReportTheFirstFailingCode) {
  SaveTree(FourLevelTree());
  GiveData(4);
  ASSERT_EQ(LockProject(Folder(), L"Route"), m7100::NoError);
  // The lock is checked before anything is removed, so the data file is still there afterwards.
  EXPECT_EQ(ClearRouteProjectData(Folder(), L"Route"), m7100::ProjectLocked);
  EXPECT_EQ(ResetRouteProjectItems(Folder(), L"Route"), m7100::ProjectLocked);
  EXPECT_TRUE(Exists("data/Data_00004.bin"));
  ASSERT_EQ(UnlockProject(Folder(), L"Route"), m7100::NoError);
  {
    pm::FaultScope faults;
    // Resetting the items saves the script, so a rename that fails during that save must come back
    // as the result.
    pm::FailCall("MoveFileExW", 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(ResetRouteProjectItems(Folder(), L"Route"), m7100::SystError);
  }
  EXPECT_EQ(ResetRouteProjectItems(Folder(), L"Route"), m7100::NoError);
  EXPECT_EQ(ClearRouteProjectData(Folder(), L"Route"), m7100::NoError);
  EXPECT_FALSE(Exists("data"));
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  EXPECT_EQ(project.SubtreeMeasureState(1), 0);
}

TEST_F(ProjectFolderTest, CreateAndCopyWithoutData) {
  fs::create_directories(temp.File("Routes"));
  const std::wstring routes = temp.wpath() + L"/Routes";
  ProjectItem root = MakeItem(7, 0, kNodeRoot, "Plant");
  ASSERT_EQ(CreateRouteProject(routes, L"New", root), m7100::NoError);
  ProjectItem read;
  ASSERT_TRUE(ReadRootItem(routes, L"New", read));
  // The root was given parent 0 but is stored as its own parent, 7. That is how the script marks a
  // root.
  EXPECT_EQ(read.parentId, 7u);
  EXPECT_EQ(ReadRootItemType(routes, L"New"), 0u);
  EXPECT_TRUE(ProjectStartsAtTop(routes, L"New"));
  // An existing project is not overwritten.
  EXPECT_EQ(CreateRouteProject(routes, L"New", root), m7100::ItemExists);

  std::vector<ProjectItem> tree = FourLevelTree();
  // Item 5 is not valid, so it will stay in a saved script just as long as it has data.
  tree[4].node.measurement.valid = 0;
  {
    m7100::ProjectAnalyser project;
    pm::test::Fill(project, tree);
    fs::create_directories(temp.File("Routes/Full/data"));
    WriteFileBytes(temp.File("Routes/Full/data/Data_00005.bin"), "x");  // keeps item 5 in the file
    ASSERT_EQ(project.SaveAs(routes, L"Full"), m7100::NoError);
    project.SetScriptexMember("note", Json::Value("kept"));
    ASSERT_EQ(project.SaveScriptex(), m7100::NoError);
  }
  // The source is locked on purpose: a copy reads from it and must work all the same.
  ASSERT_EQ(LockProject(routes, L"Full"), m7100::NoError);
  ASSERT_EQ(CopyRouteWithoutData(routes, L"Copy", L"Full"), m7100::NoError);
  EXPECT_FALSE(fs::exists(temp.File("Routes/Copy/info")));
  EXPECT_FALSE(fs::exists(temp.File("Routes/Copy/data")));
  m7100::ProjectAnalyser copy;
  ASSERT_EQ(copy.Open(routes, L"Copy", false), m7100::NoError);
  // Item 5 stayed in the source because of its data file. The copy has no data, so the item is
  // gone there.
  EXPECT_EQ(IdsOf(copy), (std::vector<std::uint32_t>{1, 2, 3, 4, 6, 7, 8}));
  EXPECT_EQ(copy.SubtreeMeasureState(1), 0);
  EXPECT_EQ(copy.GetScriptexMember("note").asString(), "kept");
  ProjectInfo info;
  // The copy comes without an "info", and reading the project info creates it from the script.
  ReadProjectInfo(routes, L"Copy", info);
  EXPECT_EQ(info.rootNodeType, 0u);
  EXPECT_TRUE(fs::exists(temp.File("Routes/Copy/info")));
}

// A route made from a root and its measurements (the on-line import) and killed before any
// of its file calls: the name shows the whole route or nothing, and making it again works.
TEST(RouteCreationCrash, ANewRouteIsFoundWholeOrNotAtAll) {
  const ProjectItem plant = MakeItem(7, 0, kNodeRoot, "Plant");
  std::vector<ProjectItem> children;
  for (std::uint32_t id : {11u, 14u, 15u}) {
    ProjectItem item = MakeItem(id, 0, kNodeMeasurement, "Point");
    item.node.measurement.valid = 1;
    children.push_back(item);
  }
  const auto ids = [](const std::wstring& routes) {
    m7100::ProjectAnalyser project;
    std::vector<std::uint32_t> out;
    // A project that does not open gives an empty list, which fails the comparison with the whole
    // route. The lock is ignored so that one left by a killed run does not hide the tree.
    if (project.Open(routes, L"Online", true) != m7100::NoError) return out;
    for (const ProjectItem* item : project.GetItems()) out.push_back(item->id);
    return out;
  };
  const std::vector<std::uint32_t> whole = {7, 11, 14, 15};
  pm::test::TempDir dir(pm::test::TempDir::Place::Memory);
  const auto routesOf = [](const std::string& root) { return pm::Utf8ToWide(root + "/Routes"); };
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(), [](const std::string& root) { fs::create_directories(root + "/Routes"); },
      [&](const std::string& root) {
        return CreateRouteProject(routesOf(root), L"Online", plant, children) == m7100::NoError;
      },
      [&](const pm::test::KillRun& run) {
        const std::string where = run.killedAt ? "killed before call " + std::to_string(run.killedAt) : "completed";
        const std::wstring routes = routesOf(run.root);
        // A completed run, or a folder that is already visible under its name, must hold the whole
        // route. If the name is missing, leftovers of the killed run must not stop the creation
        // from succeeding now.
        if (run.killedAt == 0 || fs::exists(fs::path(run.root) / "Routes" / "Online")) {
          EXPECT_EQ(ids(routes), whole) << where;
          return;
        }
        ASSERT_EQ(CreateRouteProject(routes, L"Online", plant, children), m7100::NoError) << where;
        EXPECT_EQ(ids(routes), whole) << where;
      });
  // Makes sure the creation was really interrupted at several points. With too few kills the
  // checks above would prove little.
  EXPECT_GE(kills, 5u);
}

TEST_F(ProjectFolderTest, SaveCopyAsResetsEveryItemAndCarriesTheExtension) {
  SaveTree(FourLevelTree());
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  project.SetScriptexMember("note", Json::Value(1));
  ASSERT_EQ(project.SaveCopyAs(Folder(), L"Copy"), m7100::NoError);
  // The project object itself moves to the new name, so later saves go to the copy and not to
  // "Route".
  EXPECT_EQ(project.name, L"Copy");
  EXPECT_FALSE(project.IsScriptexModified());
  ProjectAnalyser copy;
  ASSERT_EQ(copy.Open(Folder(), L"Copy", false), m7100::NoError);
  EXPECT_EQ(copy.GetItemCount(), 8u);
  // All eight items are carried over, but their measuring states are cleared.
  EXPECT_EQ(copy.SubtreeMeasureState(1), 0);
  EXPECT_EQ(copy.GetScriptexMember("note").asInt(), 1);
}

TEST_F(ProjectFolderTest, RebuildFromDataFilesMakesARootAndOneMeasurementPerReadableFile) {
  // A folder inside "data" belongs to no item and is there to be cleaned away.
  fs::create_directories(File("data/leftover"));
  for (std::uint32_t id : {4u, 9u}) {
    m7100::StreamFile file;
    ASSERT_TRUE(file.Create(MakeItemDataFilePath(Path(), id).c_str()));
    MeasHeader header;
    header.itemId = id;
    MeasDef def = MeasDef::Default();
    // A definition of another type shows that the rebuild takes it from the file and does not fill
    // in the default.
    if (id == 9) {
      ASSERT_TRUE(def.SetType(kMeasTime));
    }
    ASSERT_NE(AppendDataRecord(file, header, def, {}, {}), 0u);
  }
  WriteFileBytes(File("data/Data_00011.bin"), "not a record");
  WriteFileBytes(File("data/Data_00012.bin.err"), "x");
  ProjectAnalyser project;
  // There is no script to open, so the folder and the name are set directly. The rebuild needs
  // nothing else.
  project.folder = Folder();
  project.name = L"Route";
  ASSERT_EQ(project.RebuildFromDataFiles(), m7100::NoError);
  EXPECT_EQ(project.GetItemCount(), 0u);  // the items went again
  EXPECT_FALSE(Exists("data/leftover"));    // the listing of "data" cleans up
  EXPECT_FALSE(Exists("data/Data_00012.bin.err"));
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  std::vector<std::uint32_t> ids = IdsOf(project);
  // The order in which a folder lists its files is not fixed, so the measurements are sorted. The
  // root is left out of the sorting because it must come first.
  std::sort(ids.begin() + 1, ids.end());
  // The root gets id 0 and the measurements take the ids of their data files. File 11 holds no
  // record and gives no item.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 4, 9}));
  EXPECT_EQ(std::string(project.GetRoot()->name), "Route");
  EXPECT_EQ(project.FindItem(9)->node.measurement.definition.type, kMeasTime);
  EXPECT_EQ(project.FindItem(9)->parentId, 0u);
}

TEST_F(ProjectFolderTest, RebuildFromDataFilesTakesARecordingAsARecordMeasurement) {
  fs::create_directories(File("data"));
  {
    m7100::StreamFile file;
    ASSERT_TRUE(file.Create(MakeItemDataFilePath(Path(), 4).c_str()));
    MeasHeader header;
    header.itemId = 4;
    MeasDef def = MeasDef::Default();
    ASSERT_NE(AppendDataRecord(file, header, def, {}, {}), 0u);
  }
  // Item 7: a folder whose first recording is broken (marker), then one that opens.
  const std::wstring item7 = MakeItemRecordsPath(Path(), 7);
  ASSERT_EQ(CreateDirTree(item7), m7100::NoError);
  ASSERT_EQ(CreateRecorderProject(item7, L"2020_01_01_00_00_00_000"), m7100::NoError);
  // The marker file makes the earlier recording a broken one, so the rebuild has to go on to the
  // second.
  WriteFileBytes(File("records/Records_00007/2020_01_01_00_00_00_000/error.kt9"), "");
  ASSERT_EQ(CreateRecorderProject(item7, L"2021_01_01_00_00_00_000"), m7100::NoError);
  m7100::ProjectRecorder recording;
  ASSERT_EQ(recording.Open(item7, L"2021_01_01_00_00_00_000"), m7100::NoError);
  ChannelSetup channels;
  // These settings differ from the defaults, so finding them in the rebuilt item shows that they
  // came from the header of the recording.
  channels.sampleRate = 16384;
  channels.acOn[3] = 1;
  AcqExtraParams trigger;
  trigger.lengthMinutes = 3.0f;
  recording.SetChannelSetup(&channels);
  recording.SetAcqExtraParams(&trigger);
  ASSERT_EQ(recording.SaveHeader(), m7100::NoError);
  // The recording is closed before the rebuild opens it again.
  recording.Close();
  // Neither a folder without a number nor one without a recording that opens gives an item.
  fs::create_directories(File("records/Records"));
  fs::create_directories(File("records/Records_00008/2022_01_01_00_00_00_000"));

  ProjectAnalyser project;
  project.folder = Folder();
  project.name = L"Route";
  ASSERT_EQ(project.RebuildFromDataFiles(), m7100::NoError);
  EXPECT_FALSE(Exists("records/Records_00007/2020_01_01_00_00_00_000"));  // the broken one went
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  // The measurement from the data file comes before the one from the recording. With one of each,
  // the order is fixed without sorting.
  EXPECT_EQ(IdsOf(project), (std::vector<std::uint32_t>{0, 4, 7}));
  const ProjectItem* record = project.FindItem(7);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->parentId, 0u);
  const MeasDef& definition = record->node.measurement.definition;
  EXPECT_EQ(definition.type, kMeasRecord);
  // The recording's channels and extra parameters become the settings of the item's definition.
  EXPECT_EQ(definition.settings.record.recording, channels);
  EXPECT_EQ(definition.settings.record.extra, trigger);
  EXPECT_EQ(project.FindItem(4)->node.measurement.definition.type, MeasDef::Default().type);
}

TEST_F(ProjectFolderTest, EqualsComparesItemsDataAndMarkers) {
  SaveTree(FourLevelTree());
  fs::create_directories(temp.File("Other"));
  ProjectAnalyser a;
  ProjectAnalyser b;
  ASSERT_EQ(a.Open(Folder(), L"Route", false), m7100::NoError);
  pm::test::Fill(b, FourLevelTree());
  ASSERT_EQ(b.SaveAs(Folder(), L"Other"), m7100::NoError);
  EXPECT_TRUE(a.Equals(b));
  // The items are still the same in both projects. The extra data file in "Route" alone makes them
  // differ.
  GiveData(4);
  EXPECT_FALSE(a.Equals(b));
  fs::remove(File("data/Data_00004.bin"));
  // The marker file must count as a difference by itself, so the data file was removed first.
  WriteFileBytes(File("script.kt9"), "");
  EXPECT_FALSE(a.Equals(b));
  fs::remove(File("script.kt9"));
  // The rename is not saved, which shows that the items are compared in memory and not from the
  // scripts.
  b.RenameItem(1, 6, "Other", false);
  EXPECT_FALSE(a.Equals(b));
}

TEST_F(ProjectFolderTest, SaveCopyAsNeverLandsOnAnExistingFolder) {
  SaveTree(FourLevelTree());
  fs::create_directories(temp.File("Taken"));
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  // Even an empty folder blocks the name, and nothing is written into it.
  EXPECT_EQ(project.SaveCopyAs(Folder(), L"Taken"), m7100::ItemExists);
  EXPECT_FALSE(fs::exists(temp.File("Taken/script")));
}

TEST_F(ProjectFolderTest, AssignItemsTakesAMeasuringPlaceAndItsMeasurements) {
  // Item 32 names parent 99 and so does not belong to the place that heads the list, while 31 and
  // 33 do.
  std::vector<ProjectItem> list = {MakeItem(30, 3, kNodeMeasPlace, "P"), MakeMeasured(31, 30, "A", 1),
                                   MakeMeasured(32, 99, "B", 0), MakeMeasured(33, 30, "C", 0)};
  list[0].onlineId = 5;
  list[1].reserved1 = 9;
  std::vector<const ProjectItem*> pointers;
  for (const ProjectItem& item : list) pointers.push_back(&item);
  ProjectAnalyser project;
  ASSERT_EQ(project.AssignItems(pointers), m7100::NoError);
  // The new ids are the positions in the given list. Item 32 at position 2 is left out, and its
  // number stays unused.
  EXPECT_EQ(IdsOf(project), (std::vector<std::uint32_t>{0, 1, 3}));
  EXPECT_EQ(project.GetItemAt(0)->onlineId, 0u);
  EXPECT_EQ(project.GetItemAt(1)->reserved1, 0);
  EXPECT_EQ(project.GetItemAt(2)->parentId, 0u);
  EXPECT_EQ(project.GetRootType(), static_cast<std::uint32_t>(kNodeMeasPlace));
  // A list that starts with a measurement has no place to serve as root. The result is an empty
  // tree without an error code, and it replaces the items assigned before.
  EXPECT_EQ(project.AssignItems({pointers[1]}), m7100::NoError);
  EXPECT_EQ(project.GetItemCount(), 0u);
  EXPECT_TRUE(project.IsOpen());
}

}  // namespace
