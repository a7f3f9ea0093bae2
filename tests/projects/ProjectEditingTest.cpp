/*
 * Exercises editing of an opened project tree, both through checked calls that name a parent and
 * an item and through unchecked calls by position. The fixture writes an eight-item tree to a
 * folder and opens it, so the edits meet real data and notice files. The tests then compare the
 * depth-first id order, the id index, the change flags and the files on disk. Some save and reopen
 * to show what an edit leaves in the script. The last test resets a single item without a project.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "RouteFixture.h"
#include "core/io/JsonLayer.h"
#include "core/values/ValueFunctions.h"
#include "projects/ProjectAnalyser.h"

namespace {

using m7100::ProjectAnalyser;
using pm::test::Fill;
using pm::test::FourLevelTree;
using pm::test::IdsOf;
using pm::test::MakeItem;
using pm::test::MakeMeasured;
using Ids = std::vector<std::uint32_t>;
namespace fs = std::filesystem;

// The tree in a saved project folder, opened.
class ProjectEditingTest : public pm::test::RouteFolder {
 protected:
  // The tree has to be on disk before Open. Root 1 holds machine 2 with place 3 and measurements 4
  // and 5, then machine 6 with place 7 and measurement 8. A failed ASSERT here keeps the test body
  // from running.
  void SetUp() override {
    SaveTree(FourLevelTree());
    ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  }
  // Reads the stored "limits" object directly by item number, so the copy tests see what was
  // written, not what GetItemLimits would hand out. A null value stands for no entry.
  Json::Value LimitsOf(int id) { return JsonMemberByNumber(project.GetScriptexMember("limits"), id); }

  ProjectAnalyser project;
};

// The index answers every id at its position after an edit.
void ExpectIndexExact(const ProjectAnalyser& project) {
  // Inserting or moving shifts the positions of later items, so looking up just the edited item
  // could miss a stale entry. An id listed twice would fail too, since IndexOf gives one position
  // per id.
  for (std::size_t i = 0; i < project.GetItemCount(); ++i) {
    EXPECT_EQ(project.IndexOf(project.GetItemAt(i)->id), i);
  }
}

TEST_F(ProjectEditingTest, InsertItemChecksItsParentAndPlacesTheItem) {
  ProjectItem* out = nullptr;
  EXPECT_EQ(project.InsertItem(out, 4, 0, "X", false), m7100::ParrentBadLevel);  // under a measurement
  EXPECT_EQ(project.InsertItem(out, 42, 0, "X", false), m7100::ParrentNotFound);
  // The last argument asks for a name that is unique under the parent, and item 1 already has a
  // child "Fan".
  EXPECT_EQ(project.InsertItem(out, 1, 0, "Fan", true), m7100::ItemExists);
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(project.IsModified());

  // Behind the subtree of a sibling named as "after".
  ASSERT_EQ(project.InsertItem(out, 1, 2, "Mixer", true), m7100::NoError);
  // The new id is one above the highest id, 8. The node type follows from the parent: a child of
  // the root becomes a machine, and below a child of place 3 becomes a measurement.
  EXPECT_EQ(out->id, 9u);
  EXPECT_EQ(out->node.nodeType, static_cast<std::uint32_t>(kNodeMachine));
  // The branch of machine 2 ends with item 5, so a sibling placed after 2 stands behind 5 and not
  // between 2 and 3. Otherwise the list would no longer be depth first.
  EXPECT_EQ(IdsOf(project), (Ids{1, 2, 3, 4, 5, 9, 6, 7, 8}));
  // An "after" of another parent puts the item last among the parent's children.
  ASSERT_EQ(project.InsertItem(out, 3, 8, "", false), m7100::NoError);
  // Item 8 is no child of place 3, so it cannot mark the position. The new item goes behind 5, the
  // last child of 3.
  EXPECT_EQ(IdsOf(project), (Ids{1, 2, 3, 4, 5, 10, 9, 6, 7, 8}));
  EXPECT_EQ(out->node.nodeType, static_cast<std::uint32_t>(kNodeMeasurement));
  EXPECT_EQ(out->node.measurement.valid, 1);
  EXPECT_EQ(out->node.measurement.stateFlags, 0);
  // Searching backwards from position 0 gives 0 just when the text starts with the prefix. The
  // empty name was replaced by one that begins with id 10 in three digits.
  EXPECT_EQ(std::string(out->name).rfind("010_", 0), 0u);  // the default name
  EXPECT_TRUE(project.IsItemsChanged());
  ExpectIndexExact(project);
}

TEST_F(ProjectEditingTest, CopySubtreeDuplicatesABranchWithConsecutiveIdsAndLimits) {
  // Machine 2 with two places and three measurements, one of them not valid.
  ProjectItem* out = nullptr;
  ASSERT_EQ(project.InsertItem(out, 2, 3, "Gearbox", false), m7100::NoError);  // place 9
  ASSERT_EQ(project.InsertItem(out, 9, 0, "Axial", false), m7100::NoError);    // measurement 10
  // The change is made on a copy and handed back through ReplaceItem, which runs its checks and
  // sets the change flags.
  ProjectItem invalid = *project.FindItem(5);
  invalid.node.measurement.valid = 0;
  ASSERT_EQ(project.ReplaceItem(invalid, 0), m7100::NoError);
  ProjectItem withLinks = *project.FindItem(4);
  // The online id and the limits mark item 4, so that its copy shows what is carried over: the
  // limits are, the online id is not.
  withLinks.onlineId = 77;
  ASSERT_EQ(project.ReplaceItem(withLinks, 0), m7100::NoError);
  Json::Value limits(Json::objectValue);
  limits["alarm_ids"].append(1);
  project.SetItemLimits(4, limits, Json::Value(Json::arrayValue));
  project.SetItemLimits(10, limits, Json::Value(Json::arrayValue));
  ASSERT_EQ(IdsOf(project), (Ids{1, 2, 3, 4, 5, 9, 10, 6, 7, 8}));

  // The refusals cover a name already taken, a measurement as parent, an unknown parent and an
  // unknown source.
  EXPECT_EQ(project.CopySubtree(out, 1, 2, "Fan"), m7100::ItemExists);
  EXPECT_EQ(project.CopySubtree(out, 4, 2, "Copy"), m7100::ParrentBadLevel);
  EXPECT_EQ(project.CopySubtree(out, 42, 2, "Copy"), m7100::ParrentNotFound);
  EXPECT_EQ(project.CopySubtree(out, 1, 42, "Copy"), m7100::ItemNotFound);

  ASSERT_EQ(project.CopySubtree(out, 1, 2, "Pump copy"), m7100::NoError);
  EXPECT_EQ(out->id, 11u);
  EXPECT_EQ(std::string(out->name), "Pump copy");
  // Five copies right behind the source branch, ids handed out depth first.
  EXPECT_EQ(IdsOf(project), (Ids{1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 6, 7, 8}));
  // Items 2, 3, 4, 9 and 10 became 11 to 15 in that order, and 5 was skipped because its valid
  // byte is 0. Parents must point at the copies: 14 is the copy of place 9 and hangs under 11, not
  // under 2.
  EXPECT_EQ(project.FindItem(11)->parentId, 1u);
  EXPECT_EQ(project.FindItem(12)->parentId, 11u);
  EXPECT_EQ(project.FindItem(13)->parentId, 12u);
  EXPECT_EQ(project.FindItem(14)->parentId, 11u);
  EXPECT_EQ(project.FindItem(15)->parentId, 14u);
  EXPECT_EQ(project.FindItem(13)->onlineId, 0u);
  EXPECT_EQ(project.FindItem(13)->node.measurement.stateFlags, 0);  // measured state cleared
  EXPECT_EQ(std::string(project.FindItem(13)->name), "Velocity");
  EXPECT_EQ(LimitsOf(13), limits);
  EXPECT_EQ(LimitsOf(15), limits);
  // Place 9 had no limits, so its copy gets no entry either.
  EXPECT_TRUE(LimitsOf(14).isNull());
  EXPECT_TRUE(project.IsScriptexModified());
  ExpectIndexExact(project);
}

// A measurement left in the list only for its data (valid byte 0, as DeleteSubtree leaves
// it) has nothing to copy: the copy is refused before anything changes.
TEST_F(ProjectEditingTest, CopySubtreeOfAMeasurementThatIsNotValidIsRefusedUnchanged) {
  // The data must exist before the delete. Without them item 5 would leave the list and there
  // would be nothing to copy from.
  GiveData(5);
  ProjectItem* kept = nullptr;
  ASSERT_EQ(project.DeleteSubtreeEx(3, 5, kept), m7100::NoError);
  ASSERT_NE(kept, nullptr);
  Json::Value limits(Json::objectValue);
  limits["alarm_ids"].append(1);
  project.SetItemLimits(5, limits, Json::Value(Json::arrayValue));
  // Saving the tree and the extension clears both change flags, so a flag found set at the end
  // would come from the refused copy.
  ASSERT_EQ(project.Save(), m7100::NoError);
  ASSERT_EQ(project.SaveScriptex(), m7100::NoError);
  const Ids before = IdsOf(project);
  const Json::Value extensionBefore = project.GetScriptexMember("limits");

  ProjectItem* out = reinterpret_cast<ProjectItem*>(&project);  // must be reset
  EXPECT_EQ(project.CopySubtree(out, 3, 5, "Envelope copy"), m7100::InvalidItem);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(IdsOf(project), before);
  EXPECT_EQ(project.GetScriptexMember("limits"), extensionBefore);
  EXPECT_FALSE(project.IsModified());
  EXPECT_FALSE(project.IsScriptexModified());
  ExpectIndexExact(project);
}

TEST_F(ProjectEditingTest, SwapItemsMovesEachSiblingWithItsSubtree) {
  ProjectItem* out = nullptr;
  ASSERT_EQ(project.InsertItem(out, 1, 6, "Middle", false), m7100::NoError);  // machine 9 at the end
  EXPECT_EQ(project.SwapItems(1, 2, 42), m7100::ItemNotFound);
  // Item 3 exists, but its parent is 2 and not 1.
  EXPECT_EQ(project.SwapItems(1, 2, 3), m7100::ParrentNotFound);
  // The two branches differ in length, four items against one, with 6, 7 and 8 between them. The
  // middle part therefore moves three positions to the left.
  ASSERT_EQ(project.SwapItems(1, 2, 9), m7100::NoError);
  EXPECT_EQ(IdsOf(project), (Ids{1, 9, 6, 7, 8, 2, 3, 4, 5}));
  ASSERT_EQ(project.SwapItems(1, 6, 9), m7100::NoError);  // neighbours, the second first
  EXPECT_EQ(IdsOf(project), (Ids{1, 6, 7, 8, 9, 2, 3, 4, 5}));
  // Childless siblings simply change places.
  ASSERT_EQ(project.SwapItems(3, 5, 4), m7100::NoError);
  EXPECT_EQ(IdsOf(project), (Ids{1, 6, 7, 8, 9, 2, 3, 5, 4}));
  ExpectIndexExact(project);
  // The result is still a tree in order: it saves and opens unchanged.
  ASSERT_EQ(project.Save(), m7100::NoError);
  ProjectAnalyser reopened;
  ASSERT_EQ(reopened.Open(Folder(), L"Route", false), m7100::NoError);
  EXPECT_EQ(IdsOf(reopened), IdsOf(project));
}

TEST_F(ProjectEditingTest, ReplaceItemChecksIdLevelParentAndDefinition) {
  ProjectItem item = *project.FindItem(4);
  item.id = 42;
  EXPECT_EQ(project.ReplaceItem(item, 0), m7100::ItemNotFound);
  // Starting again from the stored item leaves one wrong field at a time, so each code belongs to
  // one check.
  item = *project.FindItem(4);
  item.node.nodeType = kNodeMeasPlace;
  EXPECT_EQ(project.ReplaceItem(item, 0), m7100::ItemBadLevel);
  item = *project.FindItem(4);
  item.parentId = 2;
  EXPECT_EQ(project.ReplaceItem(item, 0), m7100::ParrentNotFound);
  // A measured item with data refuses a definition that does not fit its data.
  GiveData(4);
  item = *project.FindItem(4);
  item.node.measurement.definition.SetType(kMeasTime);
  const ProjectItem before = *project.FindItem(4);
  // Makes sure of the premise: with two compatible definitions the refusal below would not be
  // tested.
  ASSERT_FALSE(MeasDef::IsCompatible(before.node.measurement.definition, item.node.measurement.definition));
  EXPECT_EQ(project.ReplaceItem(item, 0), m7100::BadArg);
  EXPECT_TRUE(*project.FindItem(4) == before);
  EXPECT_FALSE(project.IsModified());
  // Without data it is taken, as a change of contents.
  EXPECT_EQ(project.ReplaceItem(item, 0), m7100::BadArg);
  // The check looks at the data file on disk. Removing the file is enough for the same item to be
  // taken, without opening the project again.
  fs::remove(File("data/Data_00004.bin"));
  EXPECT_EQ(project.ReplaceItem(item, 0), m7100::NoError);
  EXPECT_TRUE(project.IsItemContentsChanged());
  // Replacing an item sets the contents flag alone, while renaming one, as in the next test, sets
  // the items flag.
  EXPECT_FALSE(project.IsItemsChanged());
}

TEST_F(ProjectEditingTest, RenameItem) {
  EXPECT_EQ(project.RenameItem(1, 42, "X", true), m7100::ItemNotFound);
  // Items 2 and 6 both exist, but 6 is a child of 1.
  EXPECT_EQ(project.RenameItem(2, 6, "X", true), m7100::ParrentNotFound);
  EXPECT_EQ(project.RenameItem(1, 6, "Pump", true), m7100::ItemExists);
  EXPECT_EQ(project.RenameItem(1, 6, "Pump", false), m7100::NoError);
  EXPECT_EQ(std::string(project.FindItem(6)->name), "Pump");
  EXPECT_TRUE(project.IsItemsChanged());
}

TEST_F(ProjectEditingTest, StructureByPosition) {
  const std::size_t size = project.GetItemCount();
  // The result is the number of items afterwards, so a position past the end gives the old size
  // back and flags no change.
  EXPECT_EQ(project.RemoveItemAt(size), size);
  EXPECT_FALSE(project.IsModified());
  EXPECT_EQ(project.RemoveItemAt(3), size - 1);
  EXPECT_EQ(project.FindItem(4), nullptr);
  project.InsertItemAt(MakeMeasured(4, 3, "Back", 0), 99);  // clipped to the end
  // After the removal the order is 1, 2, 3, 5, 6, 7, 8. Position 99 is clipped to 7, behind item
  // 8.
  EXPECT_EQ(project.GetItemAt(size - 1)->id, 4u);
  project.SwapItemsAt(3, size - 1);
  project.SwapItemsAt(3, size);  // outside: nothing
  // Exchanging positions 3 and 7 swaps items 5 and 4. Calls by position do not look at the tree: 5
  // now stands behind 8 although its parent is 3.
  EXPECT_EQ(IdsOf(project), (Ids{1, 2, 3, 4, 6, 7, 8, 5}));
  ExpectIndexExact(project);
  // A null item adds nothing, which is why the copy of item 8 is found at index 8, directly behind
  // the old end, with the parent given for it.
  project.AddItemCopy(nullptr, 1);
  project.AddItemCopy(project.FindItem(8), 3);
  EXPECT_EQ(project.GetItemAt(size)->parentId, 3u);
  project.Clear();
  EXPECT_EQ(project.GetItemCount(), 0u);
  EXPECT_EQ(project.FindItem(1), nullptr);
}

TEST_F(ProjectEditingTest, DeleteSubtreeKeepsAMeasurementWithDataUntilItsDataGo) {
  GiveData(5);
  fs::create_directories(File("notices"));
  pm::test::WriteFileBytes(File("notices/Notices_00005.txt"), "note");
  EXPECT_EQ(project.DeleteSubtree(3, 42), m7100::ItemNotFound);
  EXPECT_EQ(project.DeleteSubtree(2, 5), m7100::ParrentNotFound);
  ProjectItem* kept = nullptr;
  // Item 5 has a data file, so it stays in the list with valid set to 0 and comes back through the
  // last argument.
  ASSERT_EQ(project.DeleteSubtreeEx(3, 5, kept), m7100::NoError);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->node.measurement.valid, 0);
  EXPECT_TRUE(Exists("data/Data_00005.bin"));
  ASSERT_EQ(project.Save(), m7100::NoError);
  ProjectAnalyser reopened;
  ASSERT_EQ(reopened.Open(Folder(), L"Route", false), m7100::NoError);
  ASSERT_NE(reopened.FindItem(5), nullptr);  // still written: its data stay reachable
  EXPECT_EQ(reopened.FindItem(5)->node.measurement.valid, 0);
  // Resetting its data makes it disappear at the next save.
  ASSERT_EQ(reopened.ResetSubtreeData(3, 5, false), m7100::NoError);
  // Item 5 owned the last data file, and the emptied folder goes with it.
  EXPECT_FALSE(Exists("data"));
  ASSERT_EQ(reopened.Save(), m7100::NoError);
  ASSERT_EQ(reopened.Open(Folder(), L"Route", false), m7100::NoError);
  // With valid 0 and no data left, nothing holds the item, so the save wrote the script without
  // it.
  EXPECT_EQ(reopened.FindItem(5), nullptr);
  // A branch without data goes whole, with its notices and extension entries.
  pm::test::WriteFileBytes(File("notices/Notices_00008.txt"), "note");
  reopened.SetScriptexMember("borders", Json::Value(Json::objectValue));
  Json::Value names(Json::objectValue);
  // Builds the entry {"8": {"names": ["b.txt"]}}, keyed by item id, which must go when item 8
  // goes.
  names["names"].append("b.txt");
  Json::Value borders(Json::objectValue);
  borders["8"] = names;
  reopened.SetScriptexMember("borders", borders);
  ASSERT_EQ(reopened.DeleteSubtree(1, 6), m7100::NoError);
  EXPECT_EQ(IdsOf(reopened), (Ids{1, 2, 3, 4}));
  EXPECT_FALSE(reopened.GetScriptexMember("borders").isMember("8"));
  EXPECT_FALSE(Exists("notices/Notices_00008.txt"));
  EXPECT_TRUE(Exists("notices/Notices_00005.txt"));  // item 5 left without removing
}

TEST_F(ProjectEditingTest, ClearRangeResetsStateValuesAndFiles) {
  // Item 4 lies inside the range reset below, the branch of place 3, and item 8 outside it.
  GiveData(4);
  GiveData(8);
  ProjectItem measured = *project.FindItem(4);
  measured.node.measurement.currentValue.flags = ItemValue::kValidFlags;
  measured.node.measurement.currentValue.value = 2.5;
  ASSERT_EQ(project.ReplaceItem(measured, 0), m7100::NoError);

  // Reset state only: flags go, values and files stay.
  ASSERT_EQ(project.ResetSubtree(2, 3), m7100::NoError);
  EXPECT_EQ(project.FindItem(4)->node.measurement.stateFlags, 0);
  EXPECT_DOUBLE_EQ(project.FindItem(4)->node.measurement.currentValue.value, 2.5);
  EXPECT_TRUE(Exists("data/Data_00004.bin"));
  EXPECT_EQ(project.FindItem(8)->node.measurement.stateFlags, 3);  // outside the range
  EXPECT_EQ(project.ResetSubtree(1, 3), m7100::ParrentNotFound);

  // Reset data with drop kept: the value becomes the previous one, the files go.
  ASSERT_EQ(project.ResetSubtreeData(2, 3, true), m7100::NoError);
  const MeasurementSetup& setup = project.FindItem(4)->node.measurement;
  EXPECT_FALSE(setup.currentValue.HasValidFlags());
  ASSERT_NE(setup.previousValue, nullptr);
  EXPECT_DOUBLE_EQ(setup.previousValue->value, 2.5);
  EXPECT_FALSE(Exists("data/Data_00004.bin"));
  EXPECT_TRUE(Exists("data/Data_00008.bin"));

  // The second flag drops the previous values too, so the 2.5 kept by the reset above disappears,
  // now over the whole tree.
  ASSERT_EQ(project.ClearAllData(true, true), m7100::NoError);
  EXPECT_FALSE(Exists("data"));
  EXPECT_EQ(project.FindItem(4)->node.measurement.previousValue, nullptr);
  EXPECT_EQ(project.SubtreeMeasureState(1), 0);
  ASSERT_EQ(project.ResetAllItems(), m7100::NoError);
}

TEST(ResetItemMeasurement, KeptAndPreviousValues) {
  // The starting state is a current value of 4.0, a kept value and a previous value of 1.0.
  ProjectItem item = MakeMeasured(1, 0, "M", 3);
  MeasurementSetup& setup = item.node.measurement;
  setup.currentValue.flags = ItemValue::kValidFlags;
  setup.currentValue.value = 4.0;
  setup.keptValue = std::make_unique<ItemValue>();
  setup.previousValue = std::make_unique<ItemValue>();
  setup.previousValue->value = 1.0;

  // The cases work on copies of the item with values of their own, so one reset does not change
  // the start of the next.
  ProjectItem keep = item;
  m7100::ResetItemMeasurement(keep, false, false);
  EXPECT_NE(keep.node.measurement.keptValue, nullptr);
  // With both flags false the current 4.0 is cleared but not moved, and the previous value stays
  // 1.0.
  EXPECT_DOUBLE_EQ(keep.node.measurement.previousValue->value, 1.0);
  EXPECT_EQ(keep.node.measurement.stateFlags, 0);
  EXPECT_FALSE(keep.node.measurement.currentValue.HasValidFlags());

  ProjectItem asPrevious = item;
  m7100::ResetItemMeasurement(asPrevious, true, false);
  EXPECT_EQ(asPrevious.node.measurement.keptValue, nullptr);
  // Dropping the kept value moves the current 4.0 into the previous value, in place of 1.0.
  EXPECT_DOUBLE_EQ(asPrevious.node.measurement.previousValue->value, 4.0);

  ProjectItem dropAll = item;
  m7100::ResetItemMeasurement(dropAll, true, true);
  EXPECT_EQ(dropAll.node.measurement.keptValue, nullptr);
  EXPECT_EQ(dropAll.node.measurement.previousValue, nullptr);

  // A complete current value without a number does not push out the last real one.
  ProjectItem noNumber = item;
  noNumber.node.measurement.currentValue.value = m7100::UndefinedValue();
  m7100::ResetItemMeasurement(noNumber, true, false);
  // The kept value is dropped as in the second case, although the previous value is not replaced.
  EXPECT_EQ(noNumber.node.measurement.keptValue, nullptr);
  ASSERT_NE(noNumber.node.measurement.previousValue, nullptr);
  EXPECT_DOUBLE_EQ(noNumber.node.measurement.previousValue->value, 1.0);
}

}  // namespace
