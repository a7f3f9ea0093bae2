/*
 * Checks which rows the module and tools menus hold for a given AnalyserMenuState, and which of
 * those rows can be chosen. A test builds a state by hand, copies it and changes a few flags, so a
 * copy carries over whatever its source had set by then. Module and Tools fill a fresh list box
 * from the state, and Read turns the cells into pairs of command id and choosable flag. Where
 * whole row lists are compared the order counts too, so a moved row fails like a missing one.
 */
#include "modules/analyser/AnalyserMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/lists/MyListBox.h"
#include "settings/TextCatalogue.h"

namespace {

using View = AnalyserMenuState::View;
// A row: its command id, and whether it can be chosen.
using Row = std::pair<UINT, bool>;
using Rows = std::vector<Row>;

class AnalyserMenus : public ::testing::Test {
 protected:
  // Runs before each test body, so the catalogue is registered by the time a menu is filled and
  // its texts are read.
  void SetUp() override { g_TextCatalogue.RegisterAll(); }

  static Rows Read(MyListBox& menu) {
    Rows rows;
    // A row that cannot take the focus counts as not choosable, but it is still listed.
    for (UINT i = 0; i < menu.GetCellCount(); ++i) rows.emplace_back(menu.GetCell(i)->id, menu.GetCell(i)->canTakeFocus != 0);
    return rows;
  }
  static Rows Module(const AnalyserMenuState& state) {
    MyListBox menu;
    FillAnalyserModuleMenu(menu, state);
    return Read(menu);
  }
  static Rows Tools(const AnalyserMenuState& state) {
    MyListBox menu;
    FillAnalyserToolsMenu(menu, state);
    return Read(menu);
  }
  static std::vector<std::wstring> ModuleTexts(const AnalyserMenuState& state) {
    MyListBox menu;
    FillAnalyserModuleMenu(menu, state);
    std::vector<std::wstring> texts;
    for (UINT i = 0; i < menu.GetCellCount(); ++i) texts.push_back(menu.GetCell(i)->GetText().str());
    return texts;
  }

  // Base state with three rows and every other field at its default, so a case spells out only the
  // flags it depends on.
  static AnalyserMenuState ProjectList(AnalyserMode::Kind mode) {
    AnalyserMenuState s;
    s.mode = mode;
    s.view = View::kProjectList;
    s.rows = 3;
    return s;
  }
};

TEST_F(AnalyserMenus, TheProjectListFollowsModeEditionAndLocks) {
  struct Case {
    const char* name;
    AnalyserMenuState state;
    Rows expected;
  };
  AnalyserMenuState routeLocked = ProjectList(AnalyserMode::kRoute);
  routeLocked.routeEditing = false;
  routeLocked.hasDisc = true;
  // Copied after hasDisc is set, so both route cases expect row 11; the other three leave that
  // flag at its default and have no such row.
  AnalyserMenuState route = routeLocked;
  route.routeEditing = true;
  route.anyChosenHasData = true;
  AnalyserMenuState levels = ProjectList(AnalyserMode::kAnalyser);
  levels.levels = true;
  levels.brandAllowsLock = true;
  AnalyserMenuState locked = ProjectList(AnalyserMode::kRunup);
  locked.anyChosenLocked = true;
  locked.anyChosenHasData = true;
  locked.brandAllowsLock = false;  // Unlock still offered
  AnalyserMenuState checked = ProjectList(AnalyserMode::kOctave);
  checked.anyChecked = true;
  checked.brandAllowsLock = true;
  // A command is ruled out in two ways: the locked route has no rows 1, 5 and 6 at all, while the
  // locked project keeps rows 6, 7 and 8 with false.
  const Case cases[] = {
      {"route locked: no New, Copy or Rename", routeLocked,
       {{7, true}, {8, false}, {9, false}, {10, true}, {11, true}}},
      {"route editable with data", route,
       {{1, true}, {5, true}, {6, true}, {7, true}, {8, true}, {9, true}, {10, true}, {11, true}}},
      {"analyser levels: three New rows, Lock by brand", levels,
       {{2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}, {8, false}, {10, true}, {15, true},
        {49, true}}},
      {"a locked chosen project: Unlock only, nothing destructive", locked,
       {{1, true}, {5, true}, {6, false}, {7, false}, {8, false}, {10, false}, {14, false}, {50, true}}},
      {"checked rows: no single-project commands", checked,
       {{1, true}, {5, false}, {6, false}, {7, true}, {8, false}, {10, false}, {49, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Module(c.state), c.expected) << c.name;
}

// Tries all four combinations of lock and brand. An existing lock wins: locked with the brand flag
// set gives one Unlock and no Lock, and unlocked without the flag gives neither.
TEST_F(AnalyserMenus, LockAndUnlockNeverAppearTogether) {
  for (bool locked : {false, true}) {
    for (bool brand : {false, true}) {
      AnalyserMenuState s = ProjectList(AnalyserMode::kAnalyser);
      s.anyChosenLocked = locked;
      s.brandAllowsLock = brand;
      int lockRows = 0;
      int unlockRows = 0;
      for (const Row& row : Module(s)) {
        // Each comparison adds 0 or 1, so a row offered twice would fail as well.
        lockRows += row.first == kCmdLock;
        unlockRows += row.first == kCmdUnlock;
      }
      EXPECT_EQ(unlockRows, locked ? 1 : 0);
      EXPECT_EQ(lockRows, !locked && brand ? 1 : 0);
    }
  }
}

TEST_F(AnalyserMenus, TheItemListOffersByNodeAndEdition) {
  AnalyserMenuState place;
  place.mode = AnalyserMode::kRoute;
  place.view = View::kItemList;
  place.rows = 2;
  place.nodeType = 2;
  place.currentItemHasData = true;
  AnalyserMenuState placeLocked = place;
  placeLocked.routeEditing = false;
  AnalyserMenuState machine = place;
  machine.mode = AnalyserMode::kAnalyser;
  machine.nodeType = 1;
  machine.enteredSpeed = 1450.0;
  // Data below the item but none at the item itself: compared with place, row 23 becomes choosable
  // and row 27 stops being so.
  machine.chosenSubtreeHasData = true;
  machine.currentItemHasData = false;
  // Keeps the mode and the subtree data of machine; with node type 0 and no speed entered, the
  // first seven rows stay and 34, 27, 28 and 26 drop out.
  AnalyserMenuState root = machine;
  root.nodeType = 0;
  root.enteredSpeed = 0.0;
  EXPECT_EQ(Module(place), (Rows{{16, true}, {17, true}, {20, true}, {18, true}, {19, true}, {21, true}, {22, true},
                                 {23, false}, {33, true}, {27, true}, {28, true}}));
  EXPECT_EQ(Module(placeLocked), (Rows{{18, true}, {23, false}, {33, true}, {27, true}, {28, true}}));
  EXPECT_EQ(Module(machine), (Rows{{15, true}, {20, true}, {21, true}, {22, true}, {23, true}, {25, true}, {33, true},
                                   {34, true}, {27, false}, {28, true}, {26, true}}));
  EXPECT_EQ(Module(root), (Rows{{15, true}, {20, true}, {21, true}, {22, true}, {23, true}, {25, true}, {33, true}}));
}

TEST_F(AnalyserMenus, TheGraphViewsAndTheTrendList) {
  AnalyserMenuState actual;
  actual.mode = AnalyserMode::kAnalyser;
  actual.view = View::kGraphs;
  actual.setModified = true;
  actual.setDataWithSubtree = true;
  EXPECT_EQ(Module(actual), (Rows{{29, true}, {32, true}, {30, true}, {33, true}, {27, false}}));
  AnalyserMenuState runupSingle = actual;
  runupSingle.mode = AnalyserMode::kRunup;
  runupSingle.singleSet = true;
  runupSingle.setData = true;
  EXPECT_EQ(Module(runupSingle), (Rows{{32, true}, {33, true}, {27, true}}));
  // Taken from actual, not from runupSingle, so singleSet and setData are still at their defaults
  // here.
  AnalyserMenuState trend = actual;
  trend.trendMode = 1;
  EXPECT_EQ(Module(trend), (Rows{{32, true}, {30, true}, {31, true}, {28, true}}));
  trend.mode = AnalyserMode::kRunup;
  EXPECT_EQ(Module(trend), (Rows{{32, true}, {30, true}, {31, true}, {28, true}, {27, true}}));
  // Changes the same state once more: the run-up mode is still set, and trend mode 2 leaves the
  // menu without rows.
  trend.trendMode = 2;
  EXPECT_TRUE(Module(trend).empty());
  AnalyserMenuState runs;
  runs.view = View::kTrendList;
  EXPECT_EQ(Module(runs), (Rows{{38, false}, {39, false}}));
  // A state with nothing set yields an empty menu, not a list of disabled rows.
  AnalyserMenuState nothing;
  EXPECT_TRUE(Module(nothing).empty());
  // "View\nTrend" is one line in a menu.
  const std::vector<std::wstring> texts = ModuleTexts(actual);
  // The last row of actual is command 27, as the first comparison of this test shows.
  EXPECT_EQ(texts.back().find(L'\n'), std::wstring::npos);
  EXPECT_EQ(texts.back(), L"View Trend");
}

TEST_F(AnalyserMenus, TheToolsMenuByCase) {
  AnalyserMenuState s;
  s.mode = AnalyserMode::kAnalyser;
  s.view = View::kGraphs;
  s.graphs = true;
  s.selected = true;
  s.exportsInstalled = true;
  s.canCsv = true;
  // Of the export flags only canCsv is set, which makes row 9 the one choosable export.
  const Rows exports{{7, false}, {8, false}, {9, true}, {10, false}};
  Rows full{{2, true}, {1, true}, {3, true}, {6, true}, {4, true}, {17, false}, {5, true}};
  full.insert(full.end(), exports.begin(), exports.end());
  EXPECT_EQ(Tools(s), full);

  // Without installed converters the file exports are not offered at all.
  AnalyserMenuState bare = s;
  bare.exportsInstalled = false;
  // Seven rows plus four exports make eleven; cutting the last four leaves the measurement rows.
  // The cast keeps the iterator offset signed.
  EXPECT_EQ(Tools(bare), Rows(full.begin(), full.end() - static_cast<long>(exports.size())));

  AnalyserMenuState octave = s;
  octave.mode = AnalyserMode::kOctave;
  // Row 2 leads the full list, so a list that starts with row 1 and is one shorter has lost just
  // that row.
  EXPECT_EQ(Tools(octave).front(), Row(1, true));
  EXPECT_EQ(Tools(octave).size(), full.size() - 1);

  AnalyserMenuState single = s;
  single.singleSet = true;
  single.selectedHasStatistics = true;
  Rows singleRows{{6, true}, {4, true}, {17, true}};
  singleRows.insert(singleRows.end(), exports.begin(), exports.end());
  EXPECT_EQ(Tools(single), singleRows);

  AnalyserMenuState locked = s;
  locked.mode = AnalyserMode::kRoute;
  locked.routeEditing = false;
  // canCsv is still set from s, yet without a selection row 9 cannot be chosen either.
  locked.selected = false;
  EXPECT_EQ(Tools(locked), (Rows{{6, false}, {17, false}, {7, false}, {8, false}, {9, false}, {10, false}}));

  // A record measurement: only the two record exports besides the measurement rows.
  AnalyserMenuState record = s;
  record.trendMode = 1;
  record.recordMeasurement = true;
  record.recordsFolderNotEmpty = true;
  EXPECT_EQ(Tools(record), (Rows{{6, true}, {17, false}, {14, true}, {15, true}}));
  // An empty records folder disables rows 14 and 15 but does not remove them.
  record.recordsFolderNotEmpty = false;
  EXPECT_EQ(Tools(record), (Rows{{6, true}, {17, false}, {14, false}, {15, false}}));
}

}  // namespace
