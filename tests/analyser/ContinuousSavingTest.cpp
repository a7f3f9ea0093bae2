/*
 * Checks where AnalyzerCore's continuous saving puts its files, what it logs when a start fails
 * and what a stop clears away. A start with false writes into the open project's data folder; one
 * with true creates a run, a project of its own inside the open one, named by time. The tests open
 * a project, load set 1, start, look at the disc and stop. The global TrendTimer is shared with
 * the core: it gives the split time for the name, its holds add a second time stamp, and it keeps
 * the write error that the tests read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "analyser/AnalyserFixture.h"
#include "analyser/AnalyzerCore.h"
#include "core/MainLogCapture.h"
#include "core/values/FileTimes.h"
#include "datamodel/records/TrendTimer.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "projects/ProjectAnalyser.h"

namespace {

using pm::test::Item;
using pm::test::MainLogCapture;
using pm::test::Measurement;

// The day of the week stays 0, since SystemTimeToFileTime ignores it. The result is not checked: a
// date that does not exist would come back as a zero time.
FILETIME Calendar(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  FILETIME f{};
  SystemTimeToFileTime(&t, &f);
  return f;
}

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
std::uint64_t Ticks(const FILETIME& f) { return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; }

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  // A missing folder counts as an empty one, as directory_iterator would throw on it.
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // The iterator gives names in no fixed order, so they are sorted to be compared with a written
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

class ContinuousSavingTest : public pm::test::AnalyserFolder {
 protected:
  // The timer has to be in use or a start is refused. Its start time, 14:00:00 on 5 March 2024, is
  // the split time, so a run is named 2024_03_05_14_00_00.
  void SetUp() override {
    TrendTimer::Global().Setup(true, 0, 0, false);
    TrendTimer::Global().Start(Calendar(2024, 3, 5, 14, 0, 0));
  }
  // The timer is global, so it is switched off again for the tests that follow.
  void TearDown() override { TrendTimer::Global().Setup(false, 0, 0, false); }

  // The items need a place with id 1, which is loaded as the set. A failing ASSERT leaves only
  // this helper; the calling test goes on and fails at its own checks.
  void OpenPoint(const std::vector<ProjectItem>& items) {
    SaveTree(L"Point", items);
    int code = 0;
    AnalyzerCore::MessageList messages;
    ASSERT_TRUE(core_.OpenProjectByPath(Folder().c_str(), L"Point", code, messages));
    ASSERT_TRUE(core_.LoadSetById(1));
  }

  AnalyzerCore core_;
};

TEST_F(ContinuousSavingTest, AStartWithoutWhatItNeedsWritesOneLineAndOpensNothing) {
  // Each case lacks one thing more than the start can do without, in the order it is asked for:
  // with neither project nor set, only the missing project is reported.
  struct Case {
    bool project;
    bool set;
    bool timer;
    const char* line;
  } cases[] = {
      {false, false, true, "ERR START CONT SAVING: m_treeActual == NULL"},
      {true, false, true, "ERR START CONT SAVING: m_setActual == NULL"},
      {true, true, false, "ERR START CONT SAVING: runup checker not used"},
  };
  SaveTree(L"Point", pm::test::PointTree());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new core for each case, so no project or set is left over from the one before.
    AnalyzerCore core;
    int code = 0;
    AnalyzerCore::MessageList messages;
    if (c.project) {
      ASSERT_TRUE(core.OpenProjectByPath(Folder().c_str(), L"Point", code, messages));
    }
    if (c.set) {
      ASSERT_TRUE(core.LoadSetById(1));
    }
    TrendTimer::Global().Setup(c.timer, 0, 0, false);
    // Begun after the project is opened, so the list compared below holds only what the start
    // itself logs.
    MainLogCapture log;
    core.StartContinuousSaving(false);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(TrendTimer::Global().GetWriteError(), 1);
    // Just the two files of a saved project: the refused start has not even made a data folder.
    EXPECT_EQ(Entries(File("Point")), (std::vector<std::string>{"info", "script"}));
  }
}

TEST_F(ContinuousSavingTest, WritesEveryRecordIntoTheProjectAndRemovesAnEmptyDataFolder) {
  OpenPoint(pm::test::PointTree());
  core_.StartContinuousSaving(false);
  EXPECT_TRUE(std::filesystem::is_directory(File("Point/data")));
  // The file is named by the item's id, filled up to five digits: id 2 gives Data_00002.bin.
  EXPECT_TRUE(Exists("Point/data/Data_00002.bin"));
  core_.StopContinuousSaving();
  EXPECT_FALSE(Exists("Point/data"));  // no record came
  EXPECT_EQ(TrendTimer::Global().GetWriteError(), 0);
}

// A changed tree saved at the start takes a waiting extension change with it: its entries
// are bound to the items by id, and a kill during the run must not find the new tree with
// the old entries.
TEST_F(ContinuousSavingTest, TheStartSavesAChangedTreeWithItsWaitingExtension) {
  OpenPoint(pm::test::PointTree());
  m7100::ProjectAnalyser& tree = *core_.GetActualTree();
  // A copy is renamed, so the tree itself changes only through ReplaceItem.
  ProjectItem renamed = *tree.FindItem(3);
  renamed.SetName("Renamed", 0);
  ASSERT_EQ(tree.ReplaceItem(renamed, 1), m7100::NoError);
  // Sets the extension in memory only; the start below has to write it together with the renamed
  // item.
  core_.ForwardToTree("directions", Json::Value(7));
  core_.StartContinuousSaving(false);
  EXPECT_FALSE(tree.IsScriptexModified());
  // A second reader of the same project, opened while saving still runs, sees what a kill at this
  // moment would leave on the disc.
  m7100::ProjectAnalyser stored;
  ASSERT_EQ(stored.Open(Folder(), L"Point", true), m7100::NoError);
  EXPECT_STREQ(stored.FindItem(3)->name, "Renamed");
  EXPECT_EQ(stored.GetScriptexMember("directions"), Json::Value(7));
  core_.StopContinuousSaving();
}

TEST_F(ContinuousSavingTest, ARunWithoutStoredMeasurementsIsCreatedAndRemovedAgain) {
  std::vector<ProjectItem> items = {Item(1, 0, kNodeMeasPlace, "Point")};
  OpenPoint(items);
  core_.StartContinuousSaving(true);
  const std::string run = "Point/2024_03_05_14_00_00";
  EXPECT_TRUE(std::filesystem::is_directory(File(run + "/data")));
  ASSERT_NE(core_.GetRunTree(), nullptr);
  EXPECT_EQ(core_.GetRunTree()->GetItemCount(), 1u);  // the place only
  m7100::ProjectAnalyser stored;
  // The run is opened like any other project, with the folder of Point as its parent, so its
  // script must already be complete during the run.
  ASSERT_EQ(stored.Open(ProjectPath(L"Point"), L"2024_03_05_14_00_00", false), m7100::NoError);
  EXPECT_EQ(stored.GetItemCount(), 1u);
  // Closed before the stop, which removes the folder this reader was opened on.
  stored.Close();
  core_.StopContinuousSaving();
  EXPECT_FALSE(Exists(run));
  EXPECT_EQ(core_.GetRunTree(), nullptr);
  EXPECT_TRUE(core_.IsProjectChanged());
}

TEST_F(ContinuousSavingTest, ARunListsThePlaceAndTheMeasurementsWhoseFilesOpened) {
  OpenPoint(pm::test::PointTree());
  // The data file of measurement 3 cannot be opened: a folder stands in its place.
  std::filesystem::create_directories(File("Point/2024_03_05_14_00_00/data/Data_00003.bin"));
  MainLogCapture log;
  core_.StartContinuousSaving(true);
  ASSERT_NE(core_.GetRunTree(), nullptr);
  std::vector<std::uint32_t> ids;
  for (const auto& item : core_.GetRunTree()->GetItemList()) ids.push_back(item->id);
  // Item 3 is left out and item 4 is still there: a file that does not open costs only its own
  // measurement, and the run's list names no item without a file.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 4}));
  const auto lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ERR START CONT SAVING: datafile not opened (" + File("Point/2024_03_05_14_00_00/data") + ")");
  EXPECT_EQ(TrendTimer::Global().GetWriteError(), 1);
}

TEST_F(ContinuousSavingTest, AFullDiscIsLoggedPerMeasurementAndFlaggedWithoutStopping) {
  OpenPoint(pm::test::PointTree());
  // The folder is there beforehand, so it is the opening of the files in it that fails.
  std::filesystem::create_directories(File("Point/data"));
  MainLogCapture log;
  {
    pm::FaultScope faults;
    pm::FailCall("_wsopen_s", 1, 112, 1000);  // every data file open: the disc is full
    core_.StartContinuousSaving(false);
  }
  const std::string line = "ERR START CONT SAVING: datafile not opened (" + File("Point/data") + ")";
  const auto lines = log.Lines();
  // One line for each of the measurements 2, 3 and 4: the first failure does not keep the others
  // from being tried.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 3);
  EXPECT_EQ(TrendTimer::Global().GetWriteError(), 1);
  // The set stays as it was: the next start opens the files.
  core_.StopContinuousSaving();
  // The fault ended with the block above, so this start succeeds and takes the write error back
  // from 1 to 0.
  core_.StartContinuousSaving(false);
  EXPECT_TRUE(Exists("Point/data/Data_00002.bin"));
  EXPECT_EQ(TrendTimer::Global().GetWriteError(), 0);
}

TEST_F(ContinuousSavingTest, APartAfterAFailedOneIsNamedByTheTimeNowAndItsSplitTime) {
  // 14:07:09 local time on the clock, whatever the zone.
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  const FILETIME wanted = Calendar(2024, 3, 5, 14, 7, 9);
  // Finds the zone's offset by setting the wanted time as UTC and reading the local time. At one
  // hour ahead of UTC the local time reads 15:07:09, the bias is 1 h, and the clock is then set to
  // 13:07:09 UTC, which is 14:07:09 local.
  clock.SetUtcFileTime(Ticks(wanted));
  // Signed, because the bias is negative west of UTC.
  const std::int64_t bias = static_cast<std::int64_t>(Ticks(GetLocalFileTime())) - static_cast<std::int64_t>(Ticks(wanted));
  clock.SetUtcFileTime(static_cast<std::uint64_t>(static_cast<std::int64_t>(Ticks(wanted)) - bias));

  OpenPoint({Item(1, 0, kNodeMeasPlace, "Point"), Measurement(2, 1, "Rms", kMeasStat)});
  // Puts the timer in the state that follows a failed part. The name then begins with the time
  // now, 14:07:09, followed by the split time, 14:00:00.
  TrendTimer::Global().SetHold(1);
  core_.StartContinuousSaving(true);
  EXPECT_TRUE(Exists("Point/2024_03_05_14_07_09_2024_03_05_14_00_00/data/Data_00002.bin"));
  EXPECT_TRUE(Exists("Point/2024_03_05_14_07_09_2024_03_05_14_00_00/script"));
  // That start went well: the hold is over, and the next part has the one-stamp name.
  EXPECT_EQ(TrendTimer::Global().GetWriteError(), 0);
  core_.StopContinuousSaving();
  core_.StartContinuousSaving(true);
  EXPECT_TRUE(Exists("Point/2024_03_05_14_00_00/script"));
  core_.StopContinuousSaving();
}

// A simulated source's split times are a replay's: every part is named by the time now as well, for as long as
// the source holds the timer.
TEST_F(ContinuousSavingTest, APartOfASimulatedSourceIsNamedByTheTimeNowAndItsSplitTime) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  const FILETIME wanted = Calendar(2024, 3, 5, 14, 7, 9);
  clock.SetUtcFileTime(Ticks(wanted));
  const std::int64_t bias = static_cast<std::int64_t>(Ticks(GetLocalFileTime())) - static_cast<std::int64_t>(Ticks(wanted));
  clock.SetUtcFileTime(static_cast<std::uint64_t>(static_cast<std::int64_t>(Ticks(wanted)) - bias));

  OpenPoint({Item(1, 0, kNodeMeasPlace, "Point"), Measurement(2, 1, "Rms", kMeasStat)});
  // This hold belongs to the source and is separate from the one set with SetHold, which a good
  // start ends.
  TrendTimer::Global().SetSourceHold(true);
  // The hold outlasts a start that went well (unlike a failed part's): the next part has both stamps too.
  for (const char* name : {"Point/2024_03_05_14_07_09_2024_03_05_14_00_00", "Point/2024_03_05_14_07_10_2024_03_05_14_00_00"}) {
    core_.StartContinuousSaving(true);
    EXPECT_TRUE(Exists(std::string(name) + "/script")) << name;
    // The name with the split time alone must not appear in either round.
    EXPECT_FALSE(Exists("Point/2024_03_05_14_00_00"));
    core_.StopContinuousSaving();
    // The split time stays the same, so only the clock tells the parts apart: one second more
    // turns 14_07_09 into 14_07_10.
    clock.AdvanceMs(1000);
  }
  // A held source is not a failure, so the write error stays 0 although the names have two stamps.
  EXPECT_EQ(TrendTimer::Global().GetWriteError(), 0);
}

}  // namespace
