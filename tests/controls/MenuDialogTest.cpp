// The page menu: its three columns under two headings, the separators, the keys that move,
// choose and leave, and a page run as a modal child of the main window.

#include <gtest/gtest.h>

#include <vector>

#include "controls/ListScene.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MainMenuDialog.h"
#include "controls/lists/MyTextCell.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "settings/texts/TextsMenus.h"

namespace pm::test {
namespace {

class MenuDialogTest : public ListScene {
 protected:
  // The style goes on to ListScene; a derived fixture passes another one to run its tests with
  // different keys.
  explicit MenuDialogTest(int style = 2) : ListScene(style) {}
  void SetUp() override {
    ListScene::SetUp();
    // Stands in for the page that would restore its keys: it counts the requests reaching the main
    // window and returns 0 as handled.
    main.SetMessageHandler(SoftKeyBar::kRestoreKeysMessage, [this](WPARAM, LPARAM) -> LRESULT {
      ++restoreRequests;
      return 0;
    });
  }
  // The first number is the command's id. The entry with id 2 ends in 0, and its cell cannot take
  // the focus, which the key tests use to check skipping.
  std::vector<MainMenuEntry> entries{{0, 1, 1},  {1, 1, 1},  {2, 1, 0},  {5, 1, 1},
                                     {11, 1, 1}, {12, 1, 1}, {30, 1, 1}, {31, 1, 1}};
  int restoreRequests = 0;
};

struct Place {
  UINT id;
  int firstColumn, lastColumn, row;
  bool focusable;
};

TEST_F(MenuDialogTest, EntriesFillThreeColumnsUnderTheirHeadings) {
  MainMenuDialog menu(&entries);
  std::vector<Place> places;
  std::vector<CString> headings;
  std::vector<MyCellBox::Separator> separators;
  // No entry has the id 99, so the last check fails if the script never ran.
  UINT opened = 99;
  // The cells are read from inside DoModal(), while the menu is open; the script has to be queued
  // before that call blocks.
  ui.ScriptCall([&] {
    const MyCellBox& box = menu.GetBox();
    for (UINT i = 0; i < box.GetCellCount(); ++i) {
      const MyCell& c = *box.GetCell(i);
      places.push_back({c.id, c.firstColumn, c.lastColumn, c.firstRow, c.canTakeFocus != 0});
      // Both headings have the id 0, so they are told apart by their type.
      if (dynamic_cast<const MyHeaderCell*>(&c)) headings.push_back(c.GetText());
    }
    separators = box.GetSeparators();
    opened = box.GetCurItemId();
    Screenshot("main-menu");
  });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(menu.DoModal(), 2);

  // Each row is id, first column, last column, row and focusable. The first heading spans columns
  // 0 and 1; the second stands over column 2 alone.
  const std::vector<std::tuple<UINT, int, int, int, bool>> expected = {
      {0, 0, 1, 0, false}, {1, 0, 0, 1, true},  {2, 0, 0, 2, false}, {5, 0, 0, 3, true}, {11, 1, 1, 1, true},
      {12, 1, 1, 2, true}, {0, 2, 2, 0, false}, {30, 2, 2, 1, true}, {31, 2, 2, 2, true}};
  ASSERT_EQ(places.size(), expected.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    EXPECT_EQ(std::make_tuple(p.id, p.firstColumn, p.lastColumn, p.row, p.focusable), expected[i]) << i;
  }
  EXPECT_EQ(headings, (std::vector<CString>{g_TextsMenuGlobals.SETTINGS, g_TextsMenuGlobals.RUN}));
  ASSERT_EQ(separators.size(), 2u);
  // This separator begins at row 1 because the heading in row 0 runs across both columns it
  // divides.
  EXPECT_EQ(std::make_tuple(separators[0].column, separators[0].firstRow, separators[0].lastRow), std::make_tuple(1, 1, -1));
  EXPECT_EQ(std::make_tuple(separators[1].column, separators[1].firstRow, separators[1].lastRow), std::make_tuple(2, -1, -1));
  EXPECT_EQ(opened, 1u);
}

TEST_F(MenuDialogTest, KeysChooseAndLeave) {
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    int result;
    UINT id;
    int restores;
  };
  // DoModal() returns 1 for a choice and 2 for leaving. The current id is kept either way, as in
  // the Escape row, where it is 5, so a caller must look at the result before using the id.
  for (const Case& c : {Case{"Down skips the disabled entry, Enter chooses", {VK_DOWN, VK_RETURN}, 1, 5, 0},
                        Case{"Right moves to the second column", {VK_RIGHT, VK_RETURN}, 1, 11, 0},
                        Case{"Left from the first row walks back over the headings to the last row", {VK_LEFT, VK_RETURN}, 1, 5, 0},
                        Case{"Escape leaves", {VK_DOWN, VK_ESCAPE}, 2, 5, 0},
                        Case{"Home leaves and asks for the page's keys", {VK_HOME}, 2, 1, 1}}) {
    SCOPED_TRACE(c.name);
    restoreRequests = 0;
    MainMenuDialog menu(&entries);
    for (UINT key : c.keys) ui.ScriptKey(key);
    EXPECT_EQ(menu.DoModal(), c.result);
    EXPECT_EQ(menu.GetBox().GetCurItemId(), c.id);
    // Lets messages still waiting arrive before the restore requests are counted.
    ui.RunUntilIdle();
    EXPECT_EQ(restoreRequests, c.restores);
  }
}

TEST_F(MenuDialogTest, ArrowKeysAreEnabledOnlyWhereAMoveIsPossible) {
  // Only the entry with id 1 can be reached: 11 and 30 have 0 as their second number, so no arrow
  // has a target.
  std::vector<MainMenuEntry> one{{0, 1, 1}, {1, 1, 1}, {11, 0, 1}, {30, 0, 1}};
  MainMenuDialog menu(&one);
  std::vector<bool> arrows;
  ui.ScriptCall([&] {
    for (UINT key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}) arrows.push_back(GetSoftKeyBar().IsKeyEnabled(key));
  });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(menu.DoModal(), 1);
  EXPECT_EQ(arrows, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(menu.GetBox().GetCurItemId(), 1u);

  MainMenuDialog full(&entries);
  // The second script appends to the same vector, so the first four values must go.
  arrows.clear();
  ui.ScriptCall([&] {
    for (UINT key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}) arrows.push_back(GetSoftKeyBar().IsKeyEnabled(key));
  });
  ui.ScriptKey(VK_ESCAPE);
  full.DoModal();
  // Up and Left are enabled too, although the first entry is current, because moves wrap around to
  // other entries.
  EXPECT_EQ(arrows, (std::vector<bool>{true, true, true, true}));
}

TEST_F(MenuDialogTest, AClickOnAnEntryChoosesIt) {
  MainMenuDialog menu(&entries);
  ui.ScriptCall([&] {
    MyCellBox& box = menu.GetBox();
    // The argument is a cell index, not an id: cell 5, counting the heading as 0, is the entry
    // with id 12.
    const RECT r = box.GetCellRect(5);
    const LPARAM at = MAKELPARAM(r.left + 10, (r.top + r.bottom) / 2);
    // Sends the messages of a full double-click in the order Windows uses: down, up, double-click,
    // up.
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    box.SendMessage(WM_LBUTTONUP, 0, at);
    box.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    box.SendMessage(WM_LBUTTONUP, 0, at);
  });
  EXPECT_EQ(menu.DoModal(), 1);
  EXPECT_EQ(menu.GetBox().GetCurItemId(), 12u);
}

TEST_F(MenuDialogTest, RunChildModalDisablesTheOtherTabItemsAndGreysClose) {
  SolidWnd child(RGB(10, 10, 10));
  SolidWnd other1(RGB(20, 20, 20));
  SolidWnd other2(RGB(30, 30, 30));
  ASSERT_TRUE(other1.Create(nullptr, L"o1", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), &main, 21));
  // Created between the other two, so that siblings on both sides of the modal child are checked.
  ASSERT_TRUE(child.Create(nullptr, L"child", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), &main, 22));
  ASSERT_TRUE(other2.Create(nullptr, L"o2", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), &main, 23));
  CMenu* system = main.GetSystemMenu(FALSE);
  ASSERT_NE(system, nullptr);
  // The starting values are the opposite of what is expected, so the checks fail if the script
  // does not run.
  bool duringOther1 = true;
  bool duringOther2 = true;
  bool duringChild = false;
  UINT closeState = 0;
  ui.ScriptCall([&] {
    duringOther1 = other1.IsWindowEnabled() != FALSE;
    duringOther2 = other2.IsWindowEnabled() != FALSE;
    duringChild = child.IsWindowEnabled() != FALSE;
    closeState = system->GetMenuState(SC_CLOSE, MF_BYCOMMAND);
    // Ends the loop that RunChildModal() runs below; the 5 becomes its return value.
    child.EndModalLoop(5);
  });
  EXPECT_EQ(RunChildModal(&child), 5);
  EXPECT_FALSE(duringOther1);
  EXPECT_FALSE(duringOther2);
  EXPECT_TRUE(duringChild);
  EXPECT_TRUE(closeState & MF_GRAYED);
  // The siblings and the Close command must be usable again once the loop has ended.
  EXPECT_TRUE(other1.IsWindowEnabled());
  EXPECT_TRUE(other2.IsWindowEnabled());
  EXPECT_FALSE(system->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  // With no child there is no loop to run, and the call returns the cancel result.
  EXPECT_EQ(RunChildModal(nullptr), MyDialog::kCancel);
}

// The same scene and entries with style 0 instead of 2. The tests of MenuDialogTest are not
// repeated for it, since TEST_F binds each test to the fixture it names.
class ClassicMenuDialogTest : public MenuDialogTest {
 protected:
  ClassicMenuDialogTest() : MenuDialogTest(0) {}
};

TEST_F(ClassicMenuDialogTest, WithTheFunctionButtonsTheKeyboardStillChooses) {
  MainMenuDialog menu(&entries);
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(menu.DoModal(), 1);
  EXPECT_EQ(menu.GetBox().GetCurItemId(), 11u);  // 1, 5, then down the next column
}

}  // namespace
}  // namespace pm::test
