/*
 * Checks how a project's flat item list is put into tree order and then searched. Lists go through
 * ScriptTreeBuilder, whose Validate either leaves the items in tree order or returns a code and
 * keeps the stored order; a ProjectAnalyser filled with one fixed tree then answers questions
 * about parents, children, subtrees and measure states. In that tree the ids 1 to 8 stand in tree
 * order, so id n is at index n - 1, which matters because some calls take ids and others take
 * indices.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RouteFixture.h"
#include "projects/ProjectAnalyser.h"
#include "projects/ScriptTreeBuilder.h"

namespace {

using m7100::ProjectAnalyser;
using pm::test::Fill;
using pm::test::FourLevelTree;
using pm::test::IdsOf;
using pm::test::MakeItem;
using pm::test::MakeMeasured;

// Keeps stored order and duplicates, so comparing its result with the ids after a check shows
// whether the list was rearranged.
std::vector<std::uint32_t> IdsOfItems(const std::vector<ProjectItem>& items) {
  std::vector<std::uint32_t> ids;
  for (const ProjectItem& item : items) ids.push_back(item.id);
  return ids;
}

// Carries out only ids, because the items belong to a list local to Check and are gone when it
// returns.
struct Checked {
  m7100::Ret code;
  std::vector<std::uint32_t> ids;  // the list afterwards
  ProjectAnalyser::IdIndex index;
};

// Copies each item to the heap first, so the case table stays as written while Validate rearranges
// the list in place.
Checked Check(const std::vector<ProjectItem>& items) {
  ProjectAnalyser::ItemList list;
  for (const ProjectItem& item : items) list.push_back(std::make_unique<ProjectItem>(item));
  Checked result;
  result.code = ScriptTreeBuilder(list, result.index).Validate();
  for (const auto& item : list) result.ids.push_back(item->id);
  return result;
}

TEST(ScriptTreeCheck, Cases) {
  using Ids = std::vector<std::uint32_t>;
  struct Case {
    const char* what;
    std::vector<ProjectItem> items;
    int code;
    Ids after;
  };
  // Code 9 stands for more than one top item, 16 for none, and 30 for a single top below which not
  // every item can be placed exactly once. The last case, a second item with id 1 and parent 1,
  // ends in 30 and not in 9. Every failing case expects the ids in their stored order.
  const Case cases[] = {
      {"empty", {}, 0, {}},
      {"tree order, root naming itself", FourLevelTree(), 0, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"tree order from a measuring place with a missing parent",
       {MakeItem(0, 0, kNodeMeasPlace, "P"), MakeMeasured(1, 0, "A", 0), MakeMeasured(2, 0, "B", 0)}, 0, {0, 1, 2}},
      {"children stored before their parent come after it in stored order",
       {MakeItem(1, 1, kNodeRoot, "R"), MakeItem(5, 2, kNodeMeasPlace, "P5"), MakeItem(4, 2, kNodeMeasPlace, "P4"),
        MakeItem(2, 1, kNodeMachine, "M")},
       0, {1, 2, 5, 4}},
      {"a place as top with its measurements first",
       {MakeMeasured(8, 3, "A", 0), MakeItem(3, 3, kNodeMeasPlace, "P"), MakeMeasured(9, 3, "B", 0)}, 0, {3, 8, 9}},
      {"two items naming themselves", {MakeItem(1, 1, kNodeRoot, "A"), MakeItem(2, 2, kNodeRoot, "B")}, 9, {1, 2}},
      {"a measurement with a missing parent beside a root",
       {MakeItem(1, 1, kNodeRoot, "A"), MakeMeasured(9, 77, "X", 0)}, 9, {1, 9}},
      {"only children of each other: no root",
       {MakeItem(1, 2, kNodeMachine, "A"), MakeItem(2, 1, kNodeMachine, "B")}, 16, {1, 2}},
      {"a cycle beside the root is not reached",
       {MakeItem(1, 1, kNodeRoot, "R"), MakeItem(2, 3, kNodeMachine, "A"), MakeItem(3, 2, kNodeMachine, "B")}, 30,
       {1, 2, 3}},
      {"a long cycle the order test must not follow for ever",
       {MakeItem(1, 1, kNodeRoot, "R"), MakeItem(2, 1, kNodeMachine, "M"), MakeItem(3, 5, kNodeMeasPlace, "P3"),
        MakeItem(4, 3, kNodeMeasPlace, "P4"), MakeItem(5, 4, kNodeMeasPlace, "P5")},
       30, {1, 2, 3, 4, 5}},
      {"duplicate ids",
       {MakeItem(1, 1, kNodeRoot, "R"), MakeItem(2, 1, kNodeMachine, "A"), MakeItem(2, 1, kNodeMachine, "B")}, 30,
       {1, 2, 2}},
      {"a child naming its duplicate parent",
       {MakeItem(1, 1, kNodeRoot, "R"), MakeItem(1, 1, kNodeMachine, "A")}, 30, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Checked result = Check(c.items);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.ids, c.after);
    // A rebuilt list has its index filled anew.
    if (c.code == 0 && result.ids != IdsOfItems(c.items)) {
      // Only rearranged lists get here. Stored as 1, 5, 4, 2 and rebuilt as 1, 2, 5, 4, id 5 moves
      // from index 1 to 2, and the index must say 2; at() throws for an id that was not entered.
      for (std::size_t i = 0; i < result.ids.size(); ++i) {
        EXPECT_EQ(result.index.at(static_cast<std::int32_t>(result.ids[i])), i);
      }
    }
  }
}

TEST(ProjectLookup, AStaleIndexStillResolvesThroughTheList) {
  ProjectAnalyser::ItemList list;
  for (const ProjectItem& item : FourLevelTree()) list.push_back(std::make_unique<ProjectItem>(item));
  // Index 0 holds id 1 and the list ends before 99, so a hint counts only if the item found there
  // carries the wanted id.
  ProjectAnalyser::IdIndex index{{4, 0}, {5, 99}, {-1, 2}};  // wrong and out-of-range hints
  EXPECT_EQ(ProjectAnalyser::FindItemIndex(4, list, index), 3u);
  EXPECT_EQ(ProjectAnalyser::FindItemIndex(5, list, index), 4u);
  EXPECT_EQ(ProjectAnalyser::FindItemIndex(8, list, index), 7u);  // no hint at all
  EXPECT_EQ(ProjectAnalyser::FindItemIndex(42, list, index), list.size());
  // As a signed key this id is -1, for which a hint exists, yet the answer must still be the end.
  EXPECT_EQ(ProjectAnalyser::FindItemIndex(0xFFFFFFFFu, list, index), list.size());  // -1 means the end
}

class ProjectTreeTest : public ::testing::Test {
 protected:
  // Filled anew for each test, so a test may overwrite items.
  void SetUp() override { Fill(project, FourLevelTree()); }
  ProjectAnalyser project;
};

TEST_F(ProjectTreeTest, Lookups) {
  EXPECT_EQ(project.IndexOf(6), 5u);
  EXPECT_EQ(project.FindItem(7)->name, std::string("Motor"));
  EXPECT_EQ(project.FindItem(42), nullptr);
  EXPECT_EQ(project.GetRoot()->id, 1u);
  EXPECT_EQ(project.GetRootType(), 0u);
  EXPECT_EQ(project.FindChildOf(3, 4)->id, 4u);
  EXPECT_EQ(project.FindChildOf(2, 4), nullptr);
  EXPECT_EQ(project.FindParent(4)->id, 3u);
  EXPECT_EQ(project.FindParent(1), nullptr);  // the first item, though its parent id names an item
  EXPECT_EQ(project.FindParent(42), nullptr);
  EXPECT_EQ(project.FindMachineOf(8)->id, 6u);
  // The search starts at the item itself, so a machine is its own answer, while the root has none
  // above it.
  EXPECT_EQ(project.FindMachineOf(2)->id, 2u);
  EXPECT_EQ(project.FindMachineOf(1), nullptr);
  // One more than the highest id in use, 8; an empty project starts at 1.
  EXPECT_EQ(project.NextFreeId(), 9u);
  EXPECT_TRUE(project.HasChildNamed(1, "Fan"));
  EXPECT_FALSE(project.HasChildNamed(1, "fan"));
  // Names must match whole and in case.
  EXPECT_FALSE(project.HasChildNamed(1, "Fa"));
  EXPECT_FALSE(project.HasChildNamed(3, "Fan"));
  EXPECT_FALSE(project.RootHasLinks());
  ProjectAnalyser empty;
  EXPECT_EQ(empty.GetRootType(), 3u);
  EXPECT_EQ(empty.NextFreeId(), 1u);
  EXPECT_EQ(empty.GetRoot(), nullptr);
}

TEST(ProjectLookup, ItemListStartsAtTopOnlyAtARootOrAMachine) {
  const struct {
    std::uint32_t firstType;  // 4: an empty list
    bool atTop;
  } cases[] = {{kNodeRoot, true}, {kNodeMachine, true}, {kNodeMeasPlace, false}, {kNodeMeasurement, false}, {4, false}};
  for (const auto& c : cases) {
    ProjectAnalyser::ItemList list;
    // 4 is no node type here, only the mark for leaving the list empty.
    if (c.firstType != 4) {
      list.push_back(std::make_unique<ProjectItem>(MakeItem(5, 5, c.firstType, "First")));
      list.push_back(std::make_unique<ProjectItem>(MakeItem(6, 5, kNodeMeasurement, "Below")));
    }
    EXPECT_EQ(m7100::ItemListStartsAtTop(list), c.atTop) << "first node type " << c.firstType;
  }
}

TEST_F(ProjectTreeTest, EnumeratorsWalkSubtreesChildrenAndLaterSiblings) {
  using Ids = std::vector<std::uint32_t>;
  EXPECT_EQ(IdsOf(project.CollectSubtree(2)), (Ids{2, 3, 4, 5}));
  EXPECT_EQ(IdsOf(project.CollectSubtree(1)), (Ids{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(IdsOf(project.CollectSubtree(8)), (Ids{8}));
  EXPECT_EQ(IdsOf(project.GetChildren(1)), (Ids{2, 6}));
  EXPECT_EQ(IdsOf(project.GetChildren(3)), (Ids{4, 5}));
  EXPECT_EQ(IdsOf(project.GetChildren(42)), (Ids{}));
  // Takes an index, not an id, and starts after the item given, so item 2 itself is not in the
  // result.
  ProjectAnalyser::EnumeratorSiblings siblings(project.GetItemList(), project.IndexOf(2));
  EXPECT_EQ(IdsOf(ProjectAnalyser::CollectFrom(siblings)), (Ids{6}));
  ProjectAnalyser::EnumeratorSiblings lastSibling(project.GetItemList(), project.IndexOf(6));
  EXPECT_FALSE(lastSibling.IsValid());
  // Index in, index out, with the end exclusive: index 1 is item 2, whose subtree fills 1 to 4.
  // Item 6 at index 5 runs to the end of the list, 8.
  EXPECT_EQ(project.SubtreeEndIndex(1), 5u);
  EXPECT_EQ(project.SubtreeEndIndex(5), 8u);
  EXPECT_EQ(ProjectAnalyser::EnumeratorItems(project.GetItemList(), 2).EndIndex(), 5u);
  // At the ends and on an empty list.
  ProjectAnalyser::EnumeratorChildren afterLast(project.GetItemList(), project.GetItemCount() - 1);
  EXPECT_FALSE(afterLast.IsValid());
  EXPECT_EQ(afterLast.Current(), nullptr);
  ProjectAnalyser empty;
  ProjectAnalyser::EnumeratorItems none(empty.GetItemList(), 0);
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.EndIndex(), 0u);
  ProjectAnalyser::EnumeratorSiblings noSiblings(empty.GetItemList(), 0);
  EXPECT_FALSE(noSiblings.IsValid());
}

TEST_F(ProjectTreeTest, MeasureStatesAndValidSiblings) {
  EXPECT_EQ(project.SubtreeMeasureState(1), 6);  // 4 measured partly, 8 holds the second flag
  // Item 4 alone gives 1 and item 5 gives 0, but their parent gives 4: a partly measured subtree
  // has its own bit instead of the bits of its items joined.
  EXPECT_EQ(project.SubtreeMeasureState(3), 4);
  EXPECT_EQ(project.SubtreeMeasureState(6), 3);
  EXPECT_EQ(project.SubtreeMeasureState(4), 1);
  EXPECT_EQ(project.SubtreeMeasureState(5), 0);
  // Works on a copy and stores it back by index, leaving the item's place in the tree as it was.
  ProjectItem invalid = *project.FindItem(5);
  invalid.node.measurement.valid = 0;
  project.StoreItemAt(invalid, project.IndexOf(5), false);
  EXPECT_EQ(project.NextValidSibling(3, 4), nullptr);  // the only later sibling is not valid
  EXPECT_EQ(project.NextValidSibling(1, 2)->id, 6u);
  EXPECT_EQ(project.NextValidSibling(2, 4), nullptr);  // not its parent
  EXPECT_FALSE(project.IsItemKept(invalid));  // no folder: no data
  EXPECT_TRUE(project.IsItemKept(*project.FindItem(4)));
  EXPECT_TRUE(project.IsItemKept(*project.FindItem(1)));
}

}  // namespace
