/*
 * Runs AnalyzerCore against real project folders: a test writes a small item tree to a temporary
 * folder, opens it by folder and name, and checks what the core then holds and what is left on
 * disk. The calls build on each other: a project must be open before a node is entered or a set is
 * loaded, and the references here are opened from a set that is already loaded. Sinks, spectrum
 * settings, the instrument and the ask option are global state, so what a test changes there is
 * put back before another test can see it.
 */
#include "analyser/AnalyzerCore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "analyser/AnalyserFixture.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "files/ProjectItem.h"
#include "projects/ProjectAnalyser.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "core/fs/UtilsError.h"
#include "core/text/FileTexts.h"
#include "platform/base/FaultHooks.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::GiveValues;
using pm::test::Item;
using pm::test::Measurement;
using pm::test::Time;

// Keeps the list order, so one comparison checks both which items came back and their sequence.
// The pointers are dereferenced unchecked and must not be null.
std::vector<std::uint32_t> IdsOf(const std::vector<ProjectItem*>& items) {
  std::vector<std::uint32_t> ids;
  for (const ProjectItem* item : items) ids.push_back(item->id);
  return ids;
}

// Googletest builds a new fixture object for each test, so every test starts with its own core and
// its own temporary folder.
class AnalyzerCoreTest : public pm::test::AnalyserFolder {
 protected:
  // The sinks installed by the tests are lambdas that capture locals of the test body by
  // reference. Those locals are gone once the body returns, so the sinks are cleared here, before
  // the destruction of core_ could still call one.
  void TearDown() override {
    AnalyzerCore::SetAskSink(nullptr);
    AnalyzerCore::SetBusySink(nullptr);
    utils::SetShowSink(nullptr);
    GetInstrumentGlobals().askSaveData = savedAsk_;
  }
  // The code starts at -1, so the check for 0 also proves that a successful open writes it.
  void Open(const std::wstring& name) {
    int code = -1;
    AnalyzerCore::MessageList messages;
    ASSERT_TRUE(core_.OpenProjectByPath(Folder().c_str(), name.c_str(), code, messages));
    ASSERT_EQ(code, 0);
  }

  AnalyzerCore core_;
  // Read while the fixture is constructed, before the test body can change the option, so TearDown
  // restores the value from before the test.
  const bool savedAsk_ = GetInstrumentGlobals().askSaveData;
};

// Here the root is itself the measuring place, so item 1 is both the current node and the set that
// gets loaded. The path text stays "Point" and does not become "Point/Point", although project and
// place both carry that name.
TEST_F(AnalyzerCoreTest, AOnePointProjectIsItsOwnTitleSetNameAndPath) {
  SaveTree(L"Point", pm::test::PointTree());
  Open(L"Point");
  ASSERT_NE(core_.GetNode(), nullptr);
  EXPECT_EQ(core_.GetNode()->id, 1u);
  EXPECT_FALSE(core_.IsMultiPoint());
  ASSERT_TRUE(core_.LoadSetById(1));
  EXPECT_EQ(core_.GetTitle(), CString(L"Point"));
  EXPECT_EQ(core_.GetSetName(), CString(L"Point"));
  EXPECT_EQ(core_.GetItemPathText(), CString(L"Point"));
  EXPECT_EQ(core_.GetProjectFolder(), CString(ProjectPath(L"Point")));
}

// EnterItem and LeaveNode return the node that is current after the call. A refused step therefore
// shows up as an unchanged id, not as null.
TEST_F(AnalyzerCoreTest, WalksTheTreeOnlyThroughMachinesAndPlaces) {
  SaveTree(L"Plant", pm::test::PlantTree());
  Open(L"Plant");
  EXPECT_TRUE(core_.IsMultiPoint());
  EXPECT_TRUE(core_.IsAtRoot());
  EXPECT_EQ(core_.LeaveNode()->id, 1u);   // at the top: stays
  EXPECT_EQ(core_.EnterItem(99)->id, 1u);  // no such child
  EXPECT_EQ(core_.EnterItem(3)->id, 1u);   // not a child of the root
  EXPECT_EQ(core_.EnterItem(2)->id, 2u);
  // A set can be loaded for a place below the current node: the node is still machine 2 while the
  // set belongs to place 3.
  ASSERT_TRUE(core_.LoadSetById(3));
  EXPECT_EQ(core_.EnterItem(3)->id, 3u);
  EXPECT_EQ(core_.GetSetPointItem(), nullptr);  // entering closes the set
  EXPECT_EQ(core_.EnterItem(4)->id, 3u);       // a measurement is never entered
  EXPECT_EQ(core_.EnterItem(6)->id, 3u);       // nor anything below a place
  EXPECT_EQ(core_.LeaveNode()->id, 2u);
  std::vector<ProjectItem*> children;
  // Only direct children are listed. Back on machine 2 these are the places 3 and 6, without the
  // measurements 4, 5 and 7 one level further down.
  core_.GetChildren(children);
  EXPECT_EQ(IdsOf(children), (std::vector<std::uint32_t>{3, 6}));
}

// The first part of the path is the project name "Plant"; the root item is called "Top" and does
// not appear. The loaded set adds its place as the last part even though the current node remains
// the machine.
TEST_F(AnalyzerCoreTest, PathTextRunsFromThePointUpBelowTheRoot) {
  SaveTree(L"Plant", pm::test::PlantTree());
  Open(L"Plant");
  EXPECT_EQ(core_.GetItemPathText(), CString(L"Plant"));
  core_.EnterItem(2);
  EXPECT_EQ(core_.GetItemPathText(), CString(L"Plant/Pump 1"));
  ASSERT_TRUE(core_.LoadSetById(3));
  EXPECT_EQ(core_.GetItemPathText(), CString(L"Plant/Pump 1/P01"));
  EXPECT_EQ(core_.GetTitle(), CString(L"P01"));
}

// The lowest free number is taken, not one past the highest: with "Meas02" alone the answer is
// "Meas01". Two digits are a minimum width, so after 99 the number simply grows to "Meas100".
TEST_F(AnalyzerCoreTest, MakesNumberedNamesWithAtLeastTwoDigits) {
  struct Case {
    std::vector<const char*> names;
    const wchar_t* expected;
  } cases[] = {
      {{"Meas01", "Meas02"}, L"Meas03"},
      {{"Meas02"}, L"Meas01"},
      {{}, L"Meas01"},
  };
  for (const Case& c : cases) {
    std::vector<ProjectItem> items = {Item(1, 0, kNodeMeasPlace, "Point")};
    // Id 1 belongs to the root place, so the measurements count from 2.
    std::uint32_t id = 2;
    for (const char* name : c.names) items.push_back(Measurement(id++, 1, name, kMeasStat));
    SaveTree(L"Names", items);
    Open(L"Names");
    CString out;
    core_.MakeUniqueName(out, L"Meas");
    EXPECT_EQ(out, CString(c.expected));
    // The next round saves and opens the same project name "Names" again, so everything is closed
    // first.
    core_.CloseAll();
  }
  std::vector<ProjectItem> items = {Item(1, 0, kNodeMeasPlace, "Point")};
  // Fills every two-digit number from Meas01 to Meas99. The ids run one ahead of the names because
  // the root has id 1: n = 9 gives "Meas09" with id 10.
  for (std::uint32_t n = 1; n <= 99; ++n) {
    char name[16];
    std::snprintf(name, sizeof(name), "Meas%02u", n);
    items.push_back(Measurement(n + 1, 1, name, kMeasStat));
  }
  SaveTree(L"Full", items);
  Open(L"Full");
  CString out;
  core_.MakeUniqueName(out, L"Meas");
  EXPECT_EQ(out, CString(L"Meas100"));
  EXPECT_TRUE(core_.ChildNameExists(L"Meas99"));
  // MakeUniqueName only proposes a name and adds no item, so "Meas100" is still free after the
  // call.
  EXPECT_FALSE(core_.ChildNameExists(L"Meas100"));
}

// A failed open has to leave the core as if nothing had been opened: no tree, no current node and
// no project name, with exactly one message for the user.
TEST_F(AnalyzerCoreTest, ReportsALockedOrMissingProjectAndKeepsNoTree) {
  SaveTree(L"Point", pm::test::PointTree());
  // A file with this name inside the project folder is what makes the open end in ProjectLocked.
  pm::test::WriteFileBytes(File("Point/lock"), "");
  struct Case {
    const wchar_t* name;
    // A 0 in this table means that no particular code is expected; for such a row the loop only
    // demands that the code is not 0.
    int code;
  } cases[] = {{L"Point", m7100::ProjectLocked}, {L"Missing", 0}};
  for (const Case& c : cases) {
    int code = 0;
    AnalyzerCore::MessageList messages;
    EXPECT_FALSE(core_.OpenProjectByPath(Folder().c_str(), c.name, code, messages));
    if (c.code != 0) {
      EXPECT_EQ(code, c.code);
    }
    EXPECT_NE(code, 0);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(core_.GetActualTree(), nullptr);
    EXPECT_EQ(core_.GetNode(), nullptr);
    EXPECT_EQ(core_.GetProjectName(), CString());
  }
  int code = 0;
  AnalyzerCore::MessageList messages;
  // A null folder is refused with an error code of its own instead of being used as a path.
  EXPECT_FALSE(core_.OpenProjectByPath(nullptr, L"Point", code, messages));
  EXPECT_EQ(code, m7100::Unknown);
}

// AskSaveActualSet returns whether the caller may go on. Only Cancel stops it; No goes on and
// leaves the set modified, and Yes saves first, which clears the modified state.
TEST_F(AnalyzerCoreTest, AsksToSaveOnlyWhenTheOptionIsOnAndSomethingIsModified) {
  SaveTree(L"Point", pm::test::PointTree());
  int asked = 0;
  UINT answer = AnalyzerCore::kNo;
  // The answer is captured by reference, so each row below can choose its own reply without
  // installing the sink again.
  AnalyzerCore::SetAskSink([&](const CString& caption, UINT buttons) {
    ++asked;
    EXPECT_EQ(caption, g_TextsMessages.SaveData);
    EXPECT_EQ(buttons, AnalyzerCore::kYes | AnalyzerCore::kNo | AnalyzerCore::kCancel);
    return answer;
  });
  // In the rows that expect no question the prepared answer is Cancel, so a question asked by
  // mistake would also turn the result to false. The first row shows that with the option off a
  // modified set passes unasked and stays modified.
  struct Case {
    bool option;
    bool withSet;
    bool modified;
    UINT answer;
    bool result;
    int asked;
    bool stillModified;
  } cases[] = {
      {false, true, true, AnalyzerCore::kCancel, true, 0, true},
      {true, false, false, AnalyzerCore::kCancel, true, 0, false},
      {true, true, false, AnalyzerCore::kCancel, true, 0, false},
      {true, true, true, AnalyzerCore::kNo, true, 1, true},
      {true, true, true, AnalyzerCore::kCancel, false, 1, true},
      {true, true, true, AnalyzerCore::kYes, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << c.withSet << c.modified << c.answer);
    Open(L"Point");
    GetInstrumentGlobals().askSaveData = c.option;
    if (c.withSet) {
      ASSERT_TRUE(core_.LoadSetById(1));
      // Gives the first buffer of the set, the "Rms" measurement with id 2, new unsaved data; one
      // such buffer is enough to make the whole set count as modified.
      if (c.modified) GiveValues(*(*core_.GetActualSetItems())[0], Time(5));
    }
    asked = 0;
    answer = c.answer;
    EXPECT_EQ(core_.AskSaveActualSet(true), c.result);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(core_.ActualSetModified(), c.stillModified);
    if (c.withSet && c.modified) {
      // Having values is separate from being modified: after the answer Yes the set is saved and
      // no longer modified, yet it still has its values.
      EXPECT_TRUE(core_.ActualSetHasValues());
    }
    core_.CloseAll();
  }
}

// The question is whether some measurement lacks values, so with no set, or a set without
// measurements, the answer is true. The three measurements of the full tree have no data yet and
// turn it to false.
TEST_F(AnalyzerCoreTest, AllMeasuredHoldsWithoutASetAndForAnEmptySet) {
  SaveTree(L"Point", {Item(1, 0, kNodeMeasPlace, "Point")});
  Open(L"Point");
  EXPECT_TRUE(core_.AllMeasured());
  ASSERT_TRUE(core_.LoadSetById(1));
  EXPECT_TRUE(core_.AllMeasured());
  SaveTree(L"Full", pm::test::PointTree());
  // The second project is opened without closing the first one, so the open itself has to replace
  // what was loaded.
  Open(L"Full");
  ASSERT_TRUE(core_.LoadSetById(1));
  EXPECT_FALSE(core_.AllMeasured());
  EXPECT_FALSE(core_.LoadSetById(2));  // a measurement is no set
}

// A stored run is a project of its own, saved in a subfolder of the project and named by one time
// stamp or by two joined ones. The run currently shown as reference is protected from deletion.
TEST_F(AnalyzerCoreTest, StoredRunsAreTimeStampFoldersSortedAndTheShownOneIsNeverDeleted) {
  SaveTree(L"Point", pm::test::PointTree());
  // The names are deliberately not given in sorted order, so the index checks below prove that the
  // list is sorted.
  for (const char* run : {"2024_03_05_14_07_09", "2024_03_05_14_07_09_2024_03_05_14_00_00", "2023_01_01_00_00_00"}) {
    SaveTreeIn(ProjectPath(L"Point"), pm::Utf8ToWide(run),
               {Item(1, 0, kNodeMeasPlace, "Point"), Measurement(2, 1, "Rms", kMeasStat)});
  }
  // Two near misses: a folder with digits and underscores that is no time stamp, and, in the next
  // line, a plain file whose name is one. Neither may be counted, which leaves three runs.
  std::filesystem::create_directories(File("Point/notes_1_2_3"));
  pm::test::WriteFileBytes(File("Point/2025_01_01_00_00_00"), "a file, not a run");
  Open(L"Point");
  // Asked before the list is refreshed, so the answer must not depend on an earlier
  // RefreshStoredRuns.
  EXPECT_TRUE(core_.HasStoredRuns());
  core_.RefreshStoredRuns();
  ASSERT_EQ(core_.GetStoredRunNames().size(), 3u);
  EXPECT_EQ(core_.GetStoredRunName(0), CString(L"2023_01_01_00_00_00"));
  EXPECT_EQ(core_.GetStoredRunName(1), CString(L"2024_03_05_14_07_09"));
  EXPECT_EQ(core_.GetLastStoredRunName(), CString(L"2024_03_05_14_07_09_2024_03_05_14_00_00"));
  // The valid indexes are 0 to 2; one past the end gives an empty name instead of an error.
  EXPECT_EQ(core_.GetStoredRunName(3), CString());

  ASSERT_TRUE(core_.LoadSetById(1));
  EXPECT_FALSE(core_.OpenReferenceFromFile(L""));
  EXPECT_FALSE(core_.OpenReferenceFromFile(L"1999_01_01_00_00_00"));
  ASSERT_TRUE(core_.OpenReferenceFromFile(L"2024_03_05_14_07_09_2024_03_05_14_00_00"));
  EXPECT_EQ(core_.GetShownRunName(), CString(L"2024_03_05_14_07_09_2024_03_05_14_00_00"));
  // A prefix of the shown run's name is another run.
  EXPECT_FALSE(core_.IsShownRun(L"2024_03_05_14_07_09"));
  AnalyzerCore::MessageList messages;
  // Refusing to delete the shown run is silent: the result is false, but no message is added.
  EXPECT_FALSE(core_.DeleteStoredRun(L"2024_03_05_14_07_09_2024_03_05_14_00_00", messages));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(Exists("Point/2024_03_05_14_07_09_2024_03_05_14_00_00"));
  // This name is the beginning of the shown run's name. It is deleted all the same, so the
  // protection compares whole names.
  EXPECT_TRUE(core_.DeleteStoredRun(L"2024_03_05_14_07_09", messages));
  EXPECT_FALSE(Exists("Point/2024_03_05_14_07_09"));
  EXPECT_TRUE(core_.IsProjectChanged());
  core_.ClearStoredRuns();
  EXPECT_EQ(core_.GetLastStoredRunName(), CString());
}

// DeleteStoredRun removes a folder from disk, so a name must be refused unless it denotes a run
// directly inside this project. Each refused name is followed by checks that the folders it could
// have reached still exist.
TEST_F(AnalyzerCoreTest, DeletesOnlyAStoredRunNeverTheProjectItsDataOrAFolderAbove) {
  SaveTree(L"Point", pm::test::PointTree());
  SaveTreeIn(ProjectPath(L"Point"), L"2024_03_05_14_07_09",
             {Item(1, 0, kNodeMeasPlace, "Point"), Measurement(2, 1, "Rms", kMeasStat)});
  std::filesystem::create_directories(File("Point/data"));
  std::filesystem::create_directories(File("Point/2024_03_05_14_07_09/inner"));
  // The name has the form of a run but lies beside the project, so the form alone must not be
  // enough for a deletion.
  std::filesystem::create_directories(File("2024_03_05_14_07_10"));
  Open(L"Point");
  // Names that are no stored run of this project: its data, a folder inside a run, the
  // project itself, a run beside the project, the folder of all projects, and a run
  // named by a path of its own.
  const std::wstring beside = Folder() + L"/2024_03_05_14_07_10";
  // The names with ".." after a run start like a valid one but lead back to the project folder
  // itself; they come with both kinds of slash because Windows accepts either.
  for (const std::wstring& name : {std::wstring(L"data"), std::wstring(L"2024_03_05_14_07_09/inner"),
                                  std::wstring(L"."), std::wstring(L"2024_03_05_14_07_09/.."),
                                  std::wstring(L"2024_03_05_14_07_09\\.."), std::wstring(L"../2024_03_05_14_07_10"),
                                  beside, std::wstring(L"..")}) {
    AnalyzerCore::MessageList messages;
    EXPECT_FALSE(core_.DeleteStoredRun(name.c_str(), messages)) << WideToUtf8(name.c_str());
    EXPECT_TRUE(Exists("Point/data")) << WideToUtf8(name.c_str());
    EXPECT_TRUE(Exists("Point/2024_03_05_14_07_09/inner")) << WideToUtf8(name.c_str());
    EXPECT_TRUE(Exists("2024_03_05_14_07_10")) << WideToUtf8(name.c_str());
  }
  // Checked before the valid deletion below, because a successful one marks the project as
  // changed.
  EXPECT_FALSE(core_.IsProjectChanged());
  AnalyzerCore::MessageList messages;
  EXPECT_TRUE(core_.DeleteStoredRun(L"2024_03_05_14_07_09", messages));
  EXPECT_FALSE(Exists("Point/2024_03_05_14_07_09"));
  EXPECT_TRUE(Exists("Point/data"));
}

// The run's folder name is valid, but it holds the plant tree, whose root is a kNodeRoot item and
// not a measuring place. The refusal must leave neither reference buffers nor a shown run name
// behind.
TEST_F(AnalyzerCoreTest, ARunWhoseRootIsNoPlaceIsNoReference) {
  SaveTree(L"Point", pm::test::PointTree());
  SaveTreeIn(ProjectPath(L"Point"), L"2024_01_01_00_00_00", pm::test::PlantTree());
  Open(L"Point");
  ASSERT_TRUE(core_.LoadSetById(1));
  EXPECT_FALSE(core_.OpenReferenceFromFile(L"2024_01_01_00_00_00"));
  EXPECT_EQ(core_.GetReferenceSetItems(), nullptr);
  EXPECT_EQ(core_.GetShownRunName(), CString());
}

// Loading measurement 77, which does not exist, succeeds with an empty set; only opening a
// reference for it fails. With the whole place loaded, the reference gets one buffer for each of
// the three measurements.
TEST_F(AnalyzerCoreTest, TheReferenceOfAnEmptySingleMeasurementSetFails) {
  SaveTree(L"Point", pm::test::PointTree());
  Open(L"Point");
  ASSERT_TRUE(core_.LoadMeasurementById(1, 77));
  EXPECT_FALSE(core_.OpenReferenceFromTree());
  EXPECT_EQ(core_.GetReferenceSetItems(), nullptr);
  ASSERT_TRUE(core_.LoadSetById(1));
  EXPECT_TRUE(core_.OpenReferenceFromTree());
  ASSERT_NE(core_.GetReferenceSetItems(), nullptr);
  EXPECT_EQ(core_.GetReferenceSetItems()->size(), 3u);
}

// The replacement buffer has to exist before the old measurement is given up. In the failing call
// the tree still has item 2, and the set keeps its three buffers in the same order.
TEST_F(AnalyzerCoreTest, AChangeThatCannotMakeANewBufferKeepsTheOldMeasurement) {
  SaveTree(L"Point", pm::test::PointTree());
  Open(L"Point");
  ASSERT_TRUE(core_.LoadSetById(1));
  MeasurementSetup setup;
  setup.definition.type = 0;  // no buffer kind makes this
  EXPECT_EQ(core_.ChangeMeasurement(setup, 2, false), nullptr);
  EXPECT_TRUE(core_.GetActualTree()->HasItem(2));
  EXPECT_EQ(core_.GetActualSetItems()->size(), 3u);
  EXPECT_EQ(core_.GetActualSetItems()->front()->GetItem().id, 2u);

  // An incompatible new definition of another type replaces the measurement at its place
  // with a new id; its evaluation block keeps the old one's fields but takes the global
  // spectrum settings and puts the cursor on the first trace.
  MeasEvalSettings oldEval;
  // These start values tell the sources apart: view mode 3 must survive, while amplitude mode 1
  // must give way to the 2 set below as detect, and cursor 2 must return to 0.
  oldEval.viewMode = 3;
  oldEval.amplitudeMode = 1;
  oldEval.SetPrimaryCursor(2);
  core_.GetActualSetItems()->front()->SetMeasEvalSettings(oldEval);
  const SpecSettings saved = GetSpecSettings();
  GetSpecSettings().detect = 2;
  ASSERT_TRUE(setup.definition.SetType(kMeasDc));
  m7100::DataBuffer* changed = core_.ChangeMeasurement(setup, 2, false);
  // Restored before the checks on the result, because a failed ASSERT there leaves the test at
  // once and the changed global would reach later tests.
  GetSpecSettings() = saved;
  ASSERT_NE(changed, nullptr);
  const MeasEvalSettings& eval = changed->GetItem().node.measurement.evalSettings;
  EXPECT_EQ(eval.viewMode, 3u);
  EXPECT_EQ(eval.amplitudeMode, 2u);
  EXPECT_EQ(eval.bytes3and4[1], 0);
  EXPECT_NE(changed->GetItem().id, 2u);
  // The measurement keeps its name although it gets a new id, and the returned buffer is the one
  // now standing at the front of the set.
  EXPECT_STREQ(changed->GetItem().name, "Rms");
  EXPECT_FALSE(core_.GetActualTree()->HasItem(2));
  EXPECT_EQ(core_.GetActualSetItems()->front().get(), changed);
}

// Positions index the flat item list of the tree, with the root at 0. A new child of machine 2 may
// go in at the start of another child or at the end of the machine's subtree, but not inside a
// child's subtree.
TEST_F(AnalyzerCoreTest, InsertsItemsByPositionBetweenTheChildrenOnly) {
  SaveTree(L"Plant", pm::test::PlantTree());
  Open(L"Plant");
  core_.EnterItem(2);  // children at positions 2 (P01, with 3 and 4 below) and 5 (P02)
  // The rows share one tree, so the order matters. The tree has seven items at positions 0 to 6,
  // and its end is at 7. "Between" goes in at 5 and moves the end to 8, which is why "Last" is
  // valid at 8.
  struct Case {
    std::size_t position;
    const wchar_t* name;
    int error;  // 0: inserted
  } cases[] = {
      {3, L"Inside", m7100::ItemNotFound},    // inside P01's subtree
      {1, L"Before", m7100::ItemNotFound},    // the parent itself
      {99, L"Far", m7100::ItemNotFound},      // past the parent's subtree
      {5, L"P01", m7100::ItemExists},         // a child has the name
      {5, L"Between", 0},
      {8, L"Last", 0},                        // the end of the parent's subtree
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    AnalyzerCore::MessageList messages;
    // Without a setup, the new item below a machine becomes a measuring place.
    ProjectItem* item = core_.CopyItem(c.position, c.name, nullptr, messages);
    if (c.error != 0) {
      EXPECT_EQ(item, nullptr);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], GetRetText(c.error));
    } else {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->node.nodeType, static_cast<std::uint32_t>(kNodeMeasPlace));
      EXPECT_EQ(core_.GetActualTree()->IndexOf(item->id), c.position);
    }
  }
  std::vector<ProjectItem*> children;
  core_.GetChildren(children);
  // The two original places plus "Between" and "Last"; the refused rows added nothing.
  EXPECT_EQ(children.size(), 4u);
  core_.EnterItem(3);
  AnalyzerCore::MessageList messages;
  MeasurementSetup setup;
  ASSERT_TRUE(setup.definition.SetType(kMeasDc));
  // P01 is at position 2 with its measurements at 3 and 4, so 5 is the end of its subtree. The
  // same position that gave the machine a new place above now gives P01 a new measurement, because
  // the current node decides the parent.
  ProjectItem* measurement = core_.CopyItem(5, L"X", &setup, messages);  // below a place: a measurement
  ASSERT_NE(measurement, nullptr);
  EXPECT_EQ(measurement->node.measurement.definition.type, static_cast<MeasType>(kMeasDc));
  EXPECT_EQ(measurement->parentId, 3u);
}

// The two projects differ only in the online id of the root place. With an id set,
// UpdatePointSetup leaves the stored setup alone; without one it takes the new trigger mode.
TEST_F(AnalyzerCoreTest, NeverChangesTheSetupOfAPointFromTheDesktopDatabase) {
  auto items = pm::test::PointTree();
  items[0].onlineId = 12;
  SaveTree(L"Linked", items);
  SaveTree(L"Own", pm::test::PointTree());
  for (const wchar_t* name : {L"Linked", L"Own"}) {
    Open(name);
    ASSERT_TRUE(core_.LoadSetById(1));
    MeasPlaceSetup setup = core_.GetSetPointItem()->node.measPlace;
    setup.options.triggerMode = 7;
    // A speed that differs from the stored 0.0, so the last check can show that it is left out of
    // the update even where the rest of the setup is taken.
    setup.placeValue = 99.0;
    core_.UpdatePointSetup(setup);
    const ProjectItem* point = core_.GetActualTree()->FindItem(1);
    const bool linked = std::wstring(name) == L"Linked";
    EXPECT_EQ(point->node.measPlace.options.triggerMode, linked ? 1u : 7u);
    EXPECT_EQ(point->node.measPlace.placeValue, 0.0);  // the point keeps its speed
  }
}

// The machine option decides the kind of set: with 2 on machine 2, GetSetKind gives 2 and the
// run-up speed is the only one that counts.
TEST_F(AnalyzerCoreTest, ARunUpSetGivesItsRunUpSpeedEvenWhenInvalid) {
  auto items = pm::test::PlantTree();
  items[1].node.machineOption = 2;
  SaveTree(L"Plant", items);
  Open(L"Plant");
  EXPECT_FALSE(core_.IsRunupSet());  // the root has no machine above it
  core_.EnterItem(2);
  EXPECT_TRUE(core_.IsRunupSet());
  EXPECT_EQ(core_.GetSetKind(), 2);
  // Detected speed 25 and entered speed 10 are both available, so a fallback to either would show.
  // After the run-up speed of 30 is cleared, the result must be 0.0.
  core_.SetDetectedSpeed(25.0);
  core_.SetEnteredSpeed(10.0);
  core_.SetRunupDetectedSpeed(30.0);
  core_.ClearRunupDetectedSpeed();
  // Starts as true so that the later check proves the call has set it to false.
  bool fromPoint = true;
  EXPECT_EQ(core_.GetSpeedSetting(fromPoint), 0.0);
  EXPECT_FALSE(fromPoint);
  EXPECT_FALSE(core_.IsRunupDetectedSpeedValid());
}

// The notice is up while something closes: walking the tree with no reference open shows
// none, closing a reference or the project shows one.
TEST_F(AnalyzerCoreTest, TheClosingNoticeComesOnlyWithSomethingToClose) {
  SaveTree(L"Point", pm::test::PointTree());
  std::vector<bool> busy;
  AnalyzerCore::SetBusySink([&](bool shown) { busy.push_back(shown); });
  Open(L"Point");
  ASSERT_TRUE(core_.LoadSetById(1));
  // Loading the set again replaces the one already open, and this too must pass without a notice.
  ASSERT_TRUE(core_.LoadSetById(1));
  core_.CloseReference();
  EXPECT_TRUE(busy.empty());
  ASSERT_TRUE(core_.OpenReferenceFromTree());
  core_.CloseReference();
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  EXPECT_EQ(core_.GetReferenceSetItems(), nullptr);
  ASSERT_TRUE(core_.OpenReferenceFromTree());
  // Forgets the pair from the first part, so the next comparison sees CloseProject alone. A second
  // notice for the reference inside it would add another true and false to the list.
  busy.clear();
  core_.CloseProject();  // the reference closes inside the project's one notice
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

// Closing writes a changed tree by itself. The first half reads the renamed item back from disk;
// the second makes the writing fail and checks the heading, the log line and the file on disk.
TEST_F(AnalyzerCoreTest, ClosingSavesAChangedTreeAndShowsAFailureWithoutLosingTheProject) {
  g_TextsMessages.BindTexts();
  SaveTree(L"Point", pm::test::PointTree());
  std::vector<bool> busy;
  AnalyzerCore::SetBusySink([&](bool shown) { busy.push_back(shown); });
  std::vector<CString> shown;
  utils::SetShowSink([&](const CString& heading, const CString&) { shown.push_back(heading); });

  Open(L"Point");
  AnalyzerCore::MessageList messages;
  ASSERT_TRUE(core_.RenameItem(2, L"Renamed", messages));
  core_.CloseProject();
  EXPECT_TRUE(core_.IsProjectChanged());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  // A separate analyser reads the project from disk, so the check does not depend on anything
  // core_ still holds in memory.
  m7100::ProjectAnalyser stored;
  ASSERT_EQ(stored.Open(Folder(), L"Point", false), m7100::NoError);
  EXPECT_STREQ(stored.FindItem(2)->name, "Renamed");
  stored.Close();

  // The bytes from before the failing save, compared at the end to prove that a failed save does
  // not damage the script already stored.
  const std::string script = pm::test::ReadFileBytes(File("Point/script"));
  Open(L"Point");
  ASSERT_TRUE(core_.RenameItem(2, L"Again", messages));
  pm::test::MainLogCapture log;
  {
    // The faults are confined to this block so that they hit CloseProject but not the reading of
    // the script file afterwards. Three different calls that open files are made to fail, so the
    // save cannot get through by another of them.
    pm::FaultScope faults;
    pm::FailCall("_wfopen_s", 1, 112, 1000);
    pm::FailCall("_wsopen_s", 1, 112, 1000);
    pm::FailCall("CreateFileW", 1, 112, 1000);
    core_.CloseProject();
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], g_TextsMessages.ErrSavingProject);
  const auto lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Error while saving analyzer project script"), lines.end());
  EXPECT_EQ(pm::test::ReadFileBytes(File("Point/script")), script);
  // The project is closed even though the save failed; the tree is not kept open for another try.
  EXPECT_EQ(core_.GetActualTree(), nullptr);
}

}  // namespace

namespace {

// A new measuring place starts from board 0's setup, not from the defaults.
TEST_F(AnalyzerCoreTest, ANewPlaceTakesTheSetupOfBoardZero) {
  Instrument& instrument = GetInstrument();
  // GetInstrument returns a reference to the shared instrument, so a full copy is taken and
  // written back right after AddItem, before the first check that could end the test.
  const Instrument saved = instrument;
  instrument.InitCnt(1, 1);
  instrument.GetMeasSettings(0)->ac[1].sensitivity = 42.5f;
  instrument.GetMeasSettings(0)->options.runUpMinSpeed = 7.0f;
  SaveTree(L"Plant", pm::test::PlantTree());
  Open(L"Plant");
  ASSERT_EQ(core_.EnterItem(2)->id, 2u);
  AnalyzerCore::MessageList messages;
  // The setup argument is null, so the values checked below can only come from the instrument
  // settings changed above.
  ProjectItem* place = core_.AddItem(6, L"P03", nullptr, messages);
  instrument = saved;
  ASSERT_NE(place, nullptr);
  ASSERT_EQ(place->node.nodeType, static_cast<std::uint32_t>(kNodeMeasPlace));
  EXPECT_EQ(place->node.measPlace.ac[1].sensitivity, 42.5f);
  EXPECT_EQ(place->node.measPlace.options.runUpMinSpeed, 7.0f);
}

// The graph window steps through the reference by the record times the buffers hold:
// the selections give it the latest (or earliest) of them, or leave its time alone.
TEST_F(AnalyzerCoreTest, SelectingReferenceRecordsGivesTheTimeTheBuffersHold) {
  SaveTree(L"Point", pm::test::PointTree());
  Open(L"Point");
  ASSERT_TRUE(core_.LoadSetById(1));
  AnalyzerCore::BufferList& actual = *core_.GetActualSetItems();
  ASSERT_EQ(actual.size(), 3u);
  m7100::DataBuffer& rms = *actual[0];
  m7100::DataBuffer& dc = *actual[2];
  // Each pass leaves just one buffer modified and saves at once, because a save stamps all its
  // records with the time of the first one. The result is Rms with records at 10 and 30, Dc with
  // one at 20, and no record for the spectrum.
  for (auto [buffer, time] : {std::pair{&rms, 10u}, {&dc, 20u}, {&rms, 30u}}) {
    GiveValues(*buffer, Time(time));
    ASSERT_TRUE(core_.SaveActualSet());
  }
  ASSERT_TRUE(core_.OpenReferenceFromTree());
  ASSERT_TRUE(core_.LoadReferenceData());
  AnalyzerCore::BufferList& reference = *core_.GetReferenceSetItems();
  auto selected = [&](std::size_t i) {
    int index = -1, before = 0, after = 0;
    reference[i]->GetRecordSelection(index, before, after);
    return index;
  };
  // The out time is also an input: "At" replaces it only with a later record time, "From" only
  // with an earlier one. With 25 as the limit, "At" finds 10 and 20, so a start of 0 becomes 20
  // but a start of 22 stays.
  struct Case {
    bool from;
    std::uint32_t time;
    std::uint32_t start;
    std::uint32_t out;
  } cases[] = {
      {false, 25, 0, 20},    // Rms at 10, Dc at 20: the latest
      {false, 35, 0, 30},    // Rms at 30
      {false, 25, 22, 22},   // nothing later than the starting value
      {false, 5, 0, 0},      // no record that early
      {true, 15, 100, 20},   // Rms at 30, Dc at 20: the earliest
      {true, 25, 100, 30},   // only Rms has one
      {true, 35, 100, 100},  // none that late
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.time);
    FILETIME out = Time(c.start);
    if (c.from) {
      core_.SelectReferenceRecordsFrom(Time(c.time), out);
    } else {
      core_.SelectReferenceRecordsAt(Time(c.time), out);
    }
    EXPECT_EQ(out.dwLowDateTime, c.out);
    EXPECT_EQ(out.dwHighDateTime, Time(0).dwHighDateTime);
  }
  // The last selection: Rms on its record at 30 (index 1 of 2); Dc kept its last one.
  EXPECT_EQ(selected(0), 1);
}

}  // namespace

// A single-measurement set is told apart by how it was loaded: LoadMeasurementById gives one
// buffer and sets the state, while loading the whole place or closing the set clears it again.
TEST_F(AnalyzerCoreTest, TellsASingleMeasurementSetFromAWholePlace) {
  SaveTree(L"Point", pm::test::PointTree());
  Open(L"Point");
  EXPECT_FALSE(core_.IsSingleMeasurementSet());  // no set yet
  ASSERT_TRUE(core_.LoadMeasurementById(1, 3));
  EXPECT_TRUE(core_.IsSingleMeasurementSet());
  ASSERT_NE(core_.GetActualSetItems(), nullptr);
  EXPECT_EQ(core_.GetActualSetItems()->size(), 1u);
  ASSERT_TRUE(core_.LoadSetById(1));
  EXPECT_FALSE(core_.IsSingleMeasurementSet());
  core_.CloseActualSet();
  EXPECT_FALSE(core_.IsSingleMeasurementSet());
}
