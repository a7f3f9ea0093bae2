// Select dialogs: rows from a range of values with the manual-entry row, the keys that move and
// take, an empty list, sorted options, the window's size and place in both key modes.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "controls/ListScene.h"
#include "controls/ThemeFonts.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/DlgSelectValue.h"
#include "platform/ui/Messages.h"

namespace pm::test {
namespace {

// Gives each row its text: 600 becomes "600 rpm".
CString IntText(int v) {
  CString s;
  s.Format(L"%d rpm", v);
  return s;
}

using IntSelect = DlgSelectValue<const int*, CString (*)(int)>;

class SelectDialogTest : public ListScene {
 protected:
  // The style picks the key mode of the scene; ClassicSelectDialogTest passes 0 to run with the
  // function buttons.
  explicit SelectDialogTest(int style = 2) : ListScene(style) {}
  // The dialogs get pointers into this array, so it has to outlive them; as a fixture member it
  // does.
  std::array<int, 4> values{{600, 1200, 1500, 3000}};
};

// Four values and the manual-entry row make five rows, numbered 0 to 4. From row 2, two steps down
// reach row 4 and a third wraps to row 0.
TEST_F(SelectDialogTest, KeysMoveOverTheValuesAndTheManualEntryRow) {
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    int result;
    int index;
  };
  const std::vector<Case> cases = {
      {"Enter takes the preselected row", {VK_RETURN}, 1, 2},
      {"Down twice reaches manual entry", {VK_DOWN, VK_DOWN, VK_RETURN}, 1, 4},
      {"Down wraps to the first value", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 1, 0},
      {"Up moves up", {VK_UP, VK_RETURN}, 1, 1},
      {"Escape leaves", {VK_DOWN, VK_ESCAPE}, 2, 2},
      {"Home leaves", {VK_HOME}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntSelect dialog(values.data(), values.data() + values.size(), &IntText, L"Machine speed", true);
    // Serves both ways: the preselected row before DoModal, the taken row after it.
    dialog.selectedIndex = 2;
    int rows = -1;
    // Counted from inside the loop, while the dialog and its list are up.
    ui.ScriptCall([&] { rows = static_cast<int>(dialog.GetList().GetCellCount()); });
    for (UINT key : c.keys) ui.ScriptKey(key);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.selectedIndex, c.index);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
}

TEST_F(SelectDialogTest, TheRowsShowTheFormattedValuesThenManualEntry) {
  IntSelect dialog(values.data(), values.data() + values.size(), &IntText, L"Machine speed", true);
  std::vector<CString> labels;
  ui.ScriptCall([&] {
    for (UINT i = 0; i < dialog.GetList().GetCellCount(); ++i) labels.push_back(dialog.GetList().GetCell(i)->GetText());
    Screenshot("select-value");
  });
  ui.ScriptKey(VK_ESCAPE);
  dialog.DoModal();
  EXPECT_EQ(labels, (std::vector<CString>{L"600 rpm", L"1200 rpm", L"1500 rpm", L"3000 rpm", L"Manual Entry"}));
}

// Sends the messages Windows produces for a double click: down, up, double click, up. The dialog
// has to close with the row under the pointer.
TEST_F(SelectDialogTest, AClickOnARowTakesIt) {
  IntSelect dialog(values.data(), values.data() + values.size(), &IntText, L"Machine speed", false);
  ui.ScriptCall([&] {
    MySelectDlg& list = dialog.GetList();
    const RECT r = list.GetCellRect(3);
    // A point 20 pixels inside the row and halfway down it, in the list's own coordinates, as
    // mouse messages expect.
    const LPARAM at = MAKELPARAM(r.left + 20, (r.top + r.bottom) / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.selectedIndex, 3);
}

TEST_F(SelectDialogTest, AnEmptyListCannotBeTaken) {
  // Begin and end are the same pointer, so there are no values, and without a manual-entry row the
  // list has nothing to mark.
  IntSelect dialog(values.data(), values.data(), &IntText, L"Nothing to choose", false);
  dialog.selectedIndex = 0;
  ui.ScriptCall([&] { Screenshot("select-empty"); });
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);
  // Enter must not give 1 here. The result is 2, the same as for leaving, and the index stays as
  // the caller set it.
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(dialog.selectedIndex, 0);
}

TEST_F(SelectDialogTest, AShortListGivesASmallWindowCentredBelowThreeLines) {
  IntSelect dialog(values.data(), values.data() + 2, &IntText, L"Speed", false);
  CRect placed;
  CRect listRect;
  ui.ScriptCall([&] {
    dialog.GetWindowRect(&placed);
    main.ScreenToClient(&placed);
    dialog.GetList().GetWindowRect(&listRect);
    dialog.ScreenToClient(&listRect);
  });
  ui.ScriptKey(VK_ESCAPE);
  dialog.DoModal();
  const CRect page(PageArea);
  // The top three lines of the page are kept free, so the window is centred in what remains below
  // them.
  const int top0 = page.top + 3 * GetFontHeight(&GetTheme().Font(3));
  EXPECT_EQ(placed.Height(), listRect.bottom + 8);
  EXPECT_LT(placed.Width(), page.Width() * 3 / 4);
  // Compares sums of edges, which are twice the centres, so no half pixel is lost. The tolerance
  // of 1 covers an odd remainder: edges 20 and 80 against 0 and 101 give 100 and 101.
  EXPECT_LE(std::abs((placed.top + placed.bottom) - (page.bottom + top0)), 1);
  EXPECT_LE(std::abs((placed.left + placed.right) - (page.left + page.right)), 1);
  // Exactly two rows high, so the window shrinks to its content instead of scrolling or leaving
  // blank space.
  EXPECT_EQ(listRect.Height(), 2 * MyCellBox::RowHeight());
}

TEST_F(SelectDialogTest, ATallDialogKeepsItsFixedSize) {
  IntSelect dialog(values.data(), values.data() + 2, &IntText, L"Speed", false);
  // Set before DoModal, as the size is settled when the window opens. Two rows would fit a far
  // smaller box, yet the window must take three quarters of the space in both directions.
  dialog.tall = true;
  CRect placed;
  ui.ScriptCall([&] {
    dialog.GetWindowRect(&placed);
    main.ScreenToClient(&placed);
  });
  ui.ScriptKey(VK_ESCAPE);
  dialog.DoModal();
  const CRect page(PageArea);
  EXPECT_EQ(placed.Width(), page.Width() * 3 / 4);
  EXPECT_EQ(placed.Height(), (page.bottom - GetPageHeaderBottom()) * 3 / 4);
}

TEST_F(SelectDialogTest, AddOptionsSortsTheCallersListAndTagsComeBack) {
  MySelectDlg list;
  std::vector<CString> texts{L"velocity", L"Acceleration", L"displacement"};
  // With true the caller's own vector is put in order too, so its indexes still match the rows.
  list.AddOptions(texts, true);
  EXPECT_EQ(texts, (std::vector<CString>{L"Acceleration", L"displacement", L"velocity"}));
  CString first;
  list.GetRowText(0, first);
  EXPECT_EQ(first, CString(L"Acceleration"));
  EXPECT_FALSE(list.HasTaggedRows());
  // Uses the upper 32 bits as well, so a tag cut to 32 bits on the way would be noticed.
  const std::uint64_t tag = 0x01D9000012345678ull;
  list.AddOptionWithTag(L"record", &tag, 5);
  EXPECT_TRUE(list.HasTaggedRows());
  // The three options fill rows 0 to 2, so the tagged one is row 3.
  list.SelectCell(3, false);
  EXPECT_EQ(list.GetCurrentTag(), tag);
  EXPECT_EQ(list.GetCurItemId(), 5u);
  std::vector<CString> unsorted{L"b", L"a"};
  // With false the order is kept, both for the caller and for the rows added.
  list.AddOptions(unsorted, false);
  EXPECT_EQ(unsorted, (std::vector<CString>{L"b", L"a"}));
}

TEST_F(SelectDialogTest, TextSelectAndSpeedFormatter) {
  const CString texts[] = {L"Channel 1", L"Channel 2", L"Channel 3"};
  DlgSelectText dialog(L"Channel", texts, 3, 1);
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.selectedIndex, 2);

  const std::vector<double> speeds{10.0, 24.5};
  DlgSelectValue<std::vector<double>::const_iterator, SpeedToStr> speedDialog(
      speeds.begin(), speeds.end(), SpeedToStr{3, true, false}, L"Speed", true);
  std::vector<CString> labels;
  ui.ScriptCall([&] {
    for (UINT i = 0; i < speedDialog.GetList().GetCellCount(); ++i) labels.push_back(speedDialog.GetList().GetCell(i)->GetText());
  });
  // The dialog starts on row 0, so Up wraps to the last row, which is manual entry.
  ui.ScriptKey(VK_UP);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(speedDialog.DoModal(), 1);
  EXPECT_TRUE(speedDialog.IsManualEntry());
  ASSERT_EQ(labels.size(), 3u);
  // Asks only that 10.0 and 24.5 read differently and leaves the exact format open.
  EXPECT_NE(labels[0], labels[1]);
  EXPECT_EQ(labels[2], CString(L"Manual Entry"));
}

// Runs in the key mode with function buttons; the values and helpers stay the same.
class ClassicSelectDialogTest : public SelectDialogTest {
 protected:
  ClassicSelectDialogTest() : SelectDialogTest(0) {}
};

TEST_F(ClassicSelectDialogTest, TheSameKeysWorkWithTheFunctionButtons) {
  IntSelect dialog(values.data(), values.data() + values.size(), &IntText, L"Machine speed", true);
  ui.ScriptCall([&] { Screenshot("select-value-classic"); });
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.selectedIndex, 1);
  // A second dialog shows that Escape leaves in this mode too; its key is queued only after the
  // first loop has ended.
  IntSelect left(values.data(), values.data() + values.size(), &IntText, L"Machine speed", true);
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(left.DoModal(), 2);
}

}  // namespace
}  // namespace pm::test
