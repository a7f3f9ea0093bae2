/*
 * Tests AnalyzerSet, the list of data buffers built for the measurements of one place, directly on
 * a project tree without AnalyzerCore. A tree is stored and opened, or built in memory, then the
 * set is opened on its root place, and changes are followed into three spots: the buffers, the
 * tree items and the files. The set works on the tree it is given, so adding, removing and
 * swapping measurements changes both, and the tests compare the two.
 */
#include "analyser/AnalyzerSet.h"

#include <gtest/gtest.h>

#include "analyser/AnalyserFixture.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "projects/ProjectAnalyser.h"
#include "settings/SpecSettings.h"

namespace {

using pm::test::GiveValues;
using pm::test::Item;
using pm::test::Measurement;
using pm::test::Time;

// Gives the buffer ids in set order, so a single comparison checks content and sequence.
std::vector<std::uint32_t> BufferIds(const AnalyzerSet& set) {
  std::vector<std::uint32_t> ids;
  for (const auto& buffer : set.GetBuffers()) ids.push_back(buffer->GetItem().id);
  return ids;
}

class AnalyzerSetTest : public pm::test::AnalyserFolder {
 protected:
  // Saves the tree and opens it again from disk, so the test works on what a stored project really
  // delivers.
  void OpenTree(const std::vector<ProjectItem>& items) {
    SaveTree(L"Point", items);
    ASSERT_EQ(tree_.Open(Folder(), L"Point", false), m7100::NoError);
  }
  ProjectItem* Place() { return tree_.GetRoot(); }

  // Declared before the set, so it is destroyed after it: the set is opened with a pointer to this
  // tree.
  m7100::ProjectAnalyser tree_;
  AnalyzerSet set_;
};

TEST_F(AnalyzerSetTest, BuildsOneBufferPerMeasurementAndRefusesWhatIsNoMeasuringPlace) {
  // In memory: a stored project drops unchosen measurements without data when it opens.
  tree_.InitEmpty();
  for (ProjectItem item : pm::test::PointTree()) {
    if (item.id == 3) item.node.measurement.valid = 0;
    tree_.AppendItem(item);
  }
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  EXPECT_EQ(BufferIds(set_), (std::vector<std::uint32_t>{2, 3, 4}));
  // With true as the last argument only chosen measurements get a buffer, so item 3 drops out.
  // Opening again replaces the earlier buffers instead of adding to them.
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), true));
  EXPECT_EQ(BufferIds(set_), (std::vector<std::uint32_t>{2, 4}));

  // A failed open also discards the set that was open before. IndexOf reports "not found" as the
  // number of buffers, which is 0 for the now empty set.
  EXPECT_FALSE(set_.OpenPoint(&tree_, tree_.FindItem(2), false));
  EXPECT_EQ(set_.IndexOf(2), 0u);
  EXPECT_FALSE(set_.IsValid());
  EXPECT_TRUE(set_.GetBuffers().empty());
  EXPECT_FALSE(set_.OpenPoint(nullptr, Place(), false));

  ASSERT_TRUE(set_.OpenMeasurement(&tree_, Place(), 3));
  EXPECT_TRUE(set_.IsSingle());
  EXPECT_EQ(BufferIds(set_), (std::vector<std::uint32_t>{3}));
  // An id that is not in the tree is no error: the set opens and is empty.
  ASSERT_TRUE(set_.OpenMeasurement(&tree_, Place(), 99));
  EXPECT_TRUE(set_.GetBuffers().empty());
}

// Validity means that the set was opened on a measuring place, not that it has content, so callers
// have to check for an empty list separately.
TEST_F(AnalyzerSetTest, ASetOfOnlyUnchosenMeasurementsIsEmptyButValid) {
  tree_.InitEmpty();
  for (ProjectItem item : pm::test::PointTree()) {
    item.node.measurement.valid = 0;
    tree_.AppendItem(item);
  }
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), true));
  EXPECT_TRUE(set_.IsValid());
  EXPECT_TRUE(set_.GetBuffers().empty());
}

TEST_F(AnalyzerSetTest, AddsAMeasurementBehindTheGivenOneOrAtTheEnd) {
  struct Case {
    std::uint32_t after;
    std::vector<std::uint32_t> order;
  } cases[] = {
      {2, {2, 5, 3, 4}},   // behind the first of three: second
      {4, {2, 3, 4, 5}},   // behind the last: appended
      {77, {2, 3, 4, 5}},  // behind an id not in the set: appended
  };
  OpenTree(pm::test::PointTree());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    // Opened again for each row, because the previous row's buffer list still has the added
    // measurement in it.
    ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
    MeasurementSetup setup;
    ASSERT_TRUE(setup.definition.SetType(kMeasStat));
    m7100::DataBuffer* added = set_.AddMeasurement(setup, c.after, "New", 0, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetItem().id, 5u);
    EXPECT_EQ(BufferIds(set_), c.order);
    EXPECT_EQ(tree_.FindItem(5)->parentId, 1u);
    EXPECT_STREQ(tree_.FindItem(5)->name, "New");
    // Takes the added item out again, so the tree is back to ids 1 to 4 and the next row gets id 5
    // once more.
    tree_.RemoveItemAt(tree_.IndexOf(5));
  }
}

// When no buffer can be made for the definition, the tree must end up with the same number of
// items as before, or it would hold a measurement that the set does not know.
TEST_F(AnalyzerSetTest, AMeasurementWithoutABufferLeavesNoItemBehind) {
  OpenTree(pm::test::PointTree());
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  const std::size_t count = tree_.GetItemCount();
  MeasurementSetup setup;
  setup.definition.type = 0;  // no buffer kind makes this
  EXPECT_EQ(set_.AddMeasurement(setup, 2, "Bad", 0, nullptr), nullptr);
  EXPECT_EQ(tree_.GetItemCount(), count);
  EXPECT_EQ(BufferIds(set_), (std::vector<std::uint32_t>{2, 3, 4}));
}

TEST_F(AnalyzerSetTest, GivesTheAddedMeasurementTheEvaluationSettingsHandedIn) {
  OpenTree(pm::test::PointTree());
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  MeasurementSetup setup;
  ASSERT_TRUE(setup.definition.SetType(kMeasStat));
  setup.evalSettings.viewMode = 7;
  MeasEvalSettings eval;
  // Differs from the 7 in the setup, so the result shows which block wins: the one handed in
  // separately, not the one inside the setup.
  eval.viewMode = 3;
  m7100::DataBuffer* added = set_.AddMeasurement(setup, 4, "", 0, &eval);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetItem().node.measurement.evalSettings.viewMode, 3u);
  EXPECT_EQ(setup.evalSettings.viewMode, 3u);  // the caller's setup is changed too
  EXPECT_NE(added->GetItem().name[0], '\0');   // the default name
}

// Without a block handed in, the new measurement starts from the global spectrum settings
// with the cursor on the first trace.
TEST_F(AnalyzerSetTest, GivesTheAddedMeasurementTheGlobalSpectrumSettingsOtherwise) {
  OpenTree(pm::test::PointTree());
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  const SpecSettings saved = GetSpecSettings();
  // The two global values must arrive in different fields of the new block: detect in
  // amplitudeMode and metricY in words6and7[1]. The cursor set to 2 below has to come back as 0.
  GetSpecSettings().detect = 2;
  GetSpecSettings().metricY = 2;
  MeasurementSetup setup;
  ASSERT_TRUE(setup.definition.SetType(kMeasStat));
  setup.evalSettings.SetPrimaryCursor(2);
  m7100::DataBuffer* added = set_.AddMeasurement(setup, 4, "", 0, nullptr);
  // Put back before the checks, since a failed ASSERT would end the test with the global settings
  // still changed.
  GetSpecSettings() = saved;
  ASSERT_NE(added, nullptr);
  const MeasEvalSettings& eval = added->GetItem().node.measurement.evalSettings;
  EXPECT_EQ(eval.amplitudeMode, 2u);
  EXPECT_EQ(eval.words6and7[1], 2u);
  EXPECT_EQ(eval.bytes3and4[1], 0);
  // The block inside the caller's setup is overwritten as well, so afterwards it equals the one of
  // the new measurement.
  EXPECT_EQ(setup.evalSettings, eval);
}

// Records saved together must share one time so that they can be found as one run later. The
// buffers hold 500 and 900; both files get 500, and the untouched spectrum buffer writes no
// record.
TEST_F(AnalyzerSetTest, SavesEveryModifiedRecordWithTheTimeOfTheFirstOne) {
  OpenTree(pm::test::PointTree());
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  auto& buffers = set_.GetBuffers();
  GiveValues(*buffers[0], Time(500));
  GiveValues(*buffers[2], Time(900));
  ASSERT_TRUE(set_.Save());
  EXPECT_FALSE(set_.IsModified());
  for (int i : {0, 2}) {
    const auto times = RecordTimes(L"Point", buffers[static_cast<std::size_t>(i)]->GetItem());
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0].dwLowDateTime, 500u);
  }
  EXPECT_TRUE(RecordTimes(L"Point", buffers[1]->GetItem()).empty());
}

TEST_F(AnalyzerSetTest, SavesWithTheLocalTimeWhenNoRecordHasATimeAndLeavesAnUnchangedListAlone) {
  OpenTree(pm::test::PointTree());
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  GiveValues(*set_.GetBuffers()[0], FILETIME{});
  // Only record data changes here, not the list of items, so the save must leave the script file
  // untouched; its write time is compared after the save.
  const auto scriptTime = std::filesystem::last_write_time(File("Point/script"));
  ASSERT_TRUE(set_.Save());
  EXPECT_FALSE(set_.IsScriptSaved());
  EXPECT_EQ(std::filesystem::last_write_time(File("Point/script")), scriptTime);
  const auto times = RecordTimes(L"Point", set_.GetBuffers()[0]->GetItem());
  ASSERT_EQ(times.size(), 1u);
  EXPECT_TRUE(times[0].dwLowDateTime != 0 || times[0].dwHighDateTime != 0);
}

// A measurement added and an extension entry set in the same session: the save of the
// records writes the tree with its extension (saved together, so that a kill before the
// close never finds the new items with the old entries).
TEST_F(AnalyzerSetTest, SavesAWaitingExtensionChangeWithTheChangedTree) {
  // The stored project starts with three measurements, so the one added behind item 4 ends up at
  // index 3, where it is given values below.
  OpenTree(pm::test::PointTree());
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  MeasurementSetup setup;
  ASSERT_TRUE(setup.definition.SetType(kMeasStat));
  ASSERT_NE(set_.AddMeasurement(setup, 4, "New", 0, nullptr), nullptr);
  tree_.SetScriptexMember("directions", Json::Value(5));
  GiveValues(*set_.GetBuffers()[3], Time(700));
  ASSERT_TRUE(set_.Save());
  EXPECT_TRUE(set_.IsScriptSaved());
  EXPECT_FALSE(tree_.IsScriptexModified());
  // Reads the project from disk while the first tree is still open, so the check sees what the
  // save wrote and not what a later close would add.
  m7100::ProjectAnalyser stored;
  ASSERT_EQ(stored.Open(Folder(), L"Point", false), m7100::NoError);
  EXPECT_NE(stored.FindItem(5), nullptr);
  EXPECT_EQ(stored.GetScriptexMember("directions"), Json::Value(5));
}

TEST_F(AnalyzerSetTest, MarksModifiedOnlyBuffersWithValuesAtExactlyThatTime) {
  OpenTree(pm::test::PointTree());
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  auto& buffers = set_.GetBuffers();
  GiveValues(*buffers[0], Time(10));
  GiveValues(*buffers[2], Time(11));
  ASSERT_TRUE(set_.Save());                      // every record of a save has the first one's time
  // After the save both records stand at 10 and nothing is unsaved. Moving buffer 2 to 11 and
  // giving buffer 1 the time 10 without values leaves buffer 0 as the only one that meets both
  // conditions.
  buffers[2]->GetLiveHeader().time = Time(11);
  buffers[1]->GetLiveHeader().time = Time(10);  // the time, but no values
  set_.MarkModifiedAtTime(Time(10));
  EXPECT_TRUE(buffers[0]->IsUnsaved());
  EXPECT_FALSE(buffers[1]->IsUnsaved());
  EXPECT_FALSE(buffers[2]->IsUnsaved());
  FILETIME t{};
  EXPECT_TRUE(set_.GetRecordTime(t, true));
  EXPECT_EQ(t.dwLowDateTime, 10u);
}

// Linking copies the evaluation settings of the partner with the same measurement into this set's
// buffers. The view mode serves as a marker that shows whether a partner was found.
TEST_F(AnalyzerSetTest, LinksEachBufferToThePartnerFoundFromItsOwnPositionOn) {
  // This set B, C against A, B, C: both find their partners. A, B, C against B, C: none does.
  OpenTree(pm::test::PointTree());
  AnalyzerSet all;
  ASSERT_TRUE(all.OpenPoint(&tree_, Place(), false));
  AnalyzerSet part;
  ASSERT_TRUE(part.OpenMeasurement(&tree_, Place(), 3));
  // OpenMeasurement gives only one buffer, so the second one is added by hand to get a set that
  // begins with the second measurement.
  part.GetBuffers().push_back(m7100::CreateDataBufferForItem(tree_.FindItem(4), &tree_));
  for (auto& buffer : all.GetBuffers()) buffer->GetItem().node.measurement.evalSettings.viewMode = 5;

  part.LinkReference(&all);
  for (const auto& buffer : part.GetBuffers()) EXPECT_EQ(buffer->GetItem().node.measurement.evalSettings.viewMode, 5u);

  for (auto& buffer : part.GetBuffers()) buffer->GetItem().node.measurement.evalSettings.viewMode = 9;
  for (auto& buffer : all.GetBuffers()) buffer->GetItem().node.measurement.evalSettings.viewMode = 1;
  tree_.FindItem(2)->node.measurement.evalSettings.viewMode = 1;
  tree_.FindItem(3)->node.measurement.evalSettings.viewMode = 1;
  tree_.FindItem(4)->node.measurement.evalSettings.viewMode = 1;
  // The search for a partner starts at the buffer's own index. Measurement 3 is at index 1 here
  // but at 0 in the other set, and 4 is at index 2 of a list of two, so both are missed; 2 is not
  // in it at all. The marker 9 must therefore not appear.
  all.LinkReference(&part);
  for (const auto& buffer : all.GetBuffers()) EXPECT_EQ(buffer->GetItem().node.measurement.evalSettings.viewMode, 1u);
}

// A channel counts only if its measurement is chosen, takes a measured signal and has a channel
// number from 0 to 3. Channel 4 would lie outside the four-entry arrays and must be skipped.
TEST_F(AnalyzerSetTest, CountsUsedChannelsOfChosenMeasuredSignalsOnly) {
  auto items = pm::test::PointTree();
  *items[1].node.measurement.definition.GetChannelPtr() = 1;                     // RMS on AC 1
  *items[2].node.measurement.definition.GetChannelPtr() = 4;                     // no such channel
  *items[3].node.measurement.definition.GetChannelPtr() = 2;                     // DC 2
  items.push_back(Measurement(5, 1, "Manual", kMeasStat));
  *items.back().node.measurement.definition.GetChannelPtr() = 3;
  items.back().node.measurement.definition.source = kManualEntrySource;          // entered by hand
  items.push_back(Measurement(6, 1, "Off", kMeasStat, 0));
  *items.back().node.measurement.definition.GetChannelPtr() = 0;                 // not chosen
  // Built in memory because opening a stored project would drop the unchosen measurement, and with
  // it the case to be tested.
  tree_.InitEmpty();
  for (const ProjectItem& item : items) tree_.AppendItem(item);
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  // Left uninitialised on purpose of the checks below: the zeros expected there must have been
  // written by GetUsedChannels itself.
  std::uint8_t ac[4], dc[4], acPair[4], dcPair[4];
  ASSERT_TRUE(set_.GetUsedChannels(ac, dc, acPair, dcPair));
  EXPECT_EQ(std::vector<int>(ac, ac + 4), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(std::vector<int>(dc, dc + 4), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(std::vector<int>(acPair, acPair + 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(AnalyzerSetTest, MakesTheFirstFreeNumberedName) {
  auto items = pm::test::PointTree();
  items[1].SetName("Meas01", 0);
  items[2].SetName("Meas02", 0);
  OpenTree(items);
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  EXPECT_EQ(set_.MakeUniqueName(L"Meas"), CString(L"Meas03"));
  // The existing name "Dc" has no number, so it does not use up "Dc01".
  EXPECT_EQ(set_.MakeUniqueName(L"Dc"), CString(L"Dc01"));
  AnalyzerSet invalid;
  // A set that was never opened has no names to compare with and returns the base name without a
  // number.
  EXPECT_EQ(invalid.MakeUniqueName(L"Meas"), CString(L"Meas"));
}

TEST_F(AnalyzerSetTest, RemovesAndSwapsMeasurementsInSetAndTree) {
  OpenTree(pm::test::PointTree());
  ASSERT_TRUE(set_.OpenPoint(&tree_, Place(), false));
  // Both the buffer order and the tree order must change, so the item at tree position 1, directly
  // behind the root, is now 4.
  set_.SwapMeasurements(2, 4, true);
  EXPECT_EQ(BufferIds(set_), (std::vector<std::uint32_t>{4, 3, 2}));
  EXPECT_EQ(tree_.GetItemAt(1)->id, 4u);
  set_.RemoveMeasurement(3);
  EXPECT_EQ(BufferIds(set_), (std::vector<std::uint32_t>{4, 2}));
  EXPECT_FALSE(tree_.HasItem(3));
  // Removing an id that is not in the set changes nothing. IndexOf then gives 2, the number of
  // remaining buffers, as its answer for "not found".
  set_.RemoveMeasurement(42);
  EXPECT_EQ(set_.IndexOf(42), 2u);
}

}  // namespace
