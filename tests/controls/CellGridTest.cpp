// The cell grid: arrow navigation over spans, gaps and unfocusable cells, the notices, check
// marks, page moves, scrolling by touch and wheel, the thumb, flow layout and painting.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/ListScene.h"
#include "controls/Theme.h"
#include "controls/lists/MyCellBox.h"
#include "controls/lists/MyTextCell.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Surface.h"

namespace pm::test {
namespace {

constexpr int kBoxId = 7;

// The box object exists before its window, so a test can set options and add cells first and call
// Open afterwards. Tests that run several grids replace the box for each case.
class CellGridTest : public ListScene {
 protected:
  // The grid is a child of the owner window and belongs to this derived fixture, so it has to go
  // before the base class takes the scene down. Left to the member destructor, it would outlive
  // that scene.
  void TearDown() override {
    box.reset();
    ListScene::TearDown();
  }
  // Makes the grid window over the rectangle (owner coordinates).
  void Open(const CRect& rect = CRect(20, 20, 420, 320)) {
    ASSERT_TRUE(box->Create(nullptr, L"grid", WS_CHILD | WS_VISIBLE, rect, &owner, kBoxId));
    // Drops whatever creation posted, so that the first list a test compares holds the notices of
    // its own actions.
    TakeNotices();
  }
  // Ids start at 100 and so differ from the indexes: the cell at index 3 has id 103. The cells
  // come from new and are handed to the box; no test deletes one.
  void AddRows(int count, int height = 30) {
    for (int i = 0; i < count; ++i) box->AddCell(new PlainCell(100, height, static_cast<UINT>(100 + i)));
  }
  std::unique_ptr<MyCellBox> box = std::make_unique<MyCellBox>();
};

// Builds the expected notices for the default message, in the order given. A test that switches to
// the alternate message has to spell its notices out, because 0x8005 is fixed here.
std::vector<Notice> Notices(const std::vector<WPARAM>& kinds) {
  std::vector<Notice> out;
  for (WPARAM k : kinds) out.push_back({0x8005u, k, kBoxId});
  return out;
}

// Grids of the navigation table.
void OneColumn(MyCellBox& b) {
  // AddCell moves the insert position down one row, so a plain loop gives a single column. The ids
  // run from 1, one more than the index.
  for (UINT i = 0; i < 5; ++i) b.AddCell(new PlainCell(100, 30, i + 1));
}
// Row 0: one wide cell over columns 0 and 1; row 1: A in column 0, B in column 1.
void WideOverTwo(MyCellBox& b) {
  // The position is given as column, then row, and the two numbers after a cell are its column and
  // row spans. The indexes follow the order of adding: the wide cell is 0, A is 1 and B is 2. B
  // needs a position of its own because the next free place after A would be below it.
  b.SetInsertPos(0, 0);
  b.AddCell(new PlainCell(200, 30, 1), 2, 1);
  b.SetInsertPos(0, 1);
  b.AddCell(new PlainCell(100, 30, 2));
  b.SetInsertPos(1, 1);
  b.AddCell(new PlainCell(100, 30, 3));
}
void HeaderThenText(MyCellBox& b) {
  b.AddCell(new MyHeaderCell(L"Heading"));
  b.AddCell(new MyTextCell(L"First", 11, true));
  b.AddCell(new MyTextCell(L"Second", 12, true));
}
// Index 1 is the only place the current cell can be: the heading cannot take it, and the last cell
// is added with false as its third argument.
void OneFocusable(MyCellBox& b) {
  b.AddCell(new MyHeaderCell(L"Heading"));
  b.AddCell(new MyTextCell(L"Only", 11, true));
  b.AddCell(new MyTextCell(L"Off", 12, false));
}
void Empty(MyCellBox&) {}
void OneColumnNoWrap(MyCellBox& b) {
  b.SetWrapNavigation(false);
  OneColumn(b);
}

// One row of the navigation table: build fills a new grid, from is the index made current before
// act runs, expected is the index afterwards, and kinds lists the notices in order. An empty list
// means that the owner must hear nothing.
struct NavCase {
  const char* name;
  std::function<void(MyCellBox&)> build;
  UINT from;
  std::function<void(MyCellBox&)> act;
  UINT expected;
  std::vector<WPARAM> kinds;
};

TEST_F(CellGridTest, ArrowsMoveTheCurrentCellAsTheGridDemands) {
  const auto up = [](MyCellBox& b) { b.OnKeyUp(); };
  const auto down = [](MyCellBox& b) { b.OnKeyDown(); };
  const auto left = [](MyCellBox& b) { b.OnKeyLeft(); };
  const auto right = [](MyCellBox& b) { b.OnKeyRight(); };
  const auto all = [](MyCellBox& b) {
    b.OnKeyUp();
    b.OnKeyDown();
    b.OnKeyLeft();
    b.OnKeyRight();
  };
  // Kind 8 reports a new current cell, while 3 and 4 report Left and Right where a single column
  // gives them nowhere to go. From B, Up reaches the wide cell and Down returns to B at index 2,
  // because the column is remembered. Started on the wide cell itself, Down goes to A at index 1.
  const std::vector<NavCase> cases = {
      {"wrap down from the last row", OneColumn, 4, down, 0, {8}},
      {"wrap up from the first row", OneColumn, 0, up, 4, {8}},
      {"left in one column", OneColumn, 2, left, 2, {3}},
      {"right in one column", OneColumn, 2, right, 2, {4}},
      {"up from B reaches the wide cell, down returns to B", WideOverTwo, 2,
       [&](MyCellBox& b) {
         b.OnKeyUp();
         EXPECT_EQ(b.GetCurIndex(), 0u);
         b.OnKeyDown();
       },
       2, {8, 8}},
      {"down from the wide cell without a remembered column", WideOverTwo, 0, down, 1, {8}},
      {"right from A to B, right again wraps to the wide cell", WideOverTwo, 1,
       [&](MyCellBox& b) {
         b.OnKeyRight();
         EXPECT_EQ(b.GetCurIndex(), 2u);
         b.OnKeyRight();
       },
       0, {8, 8}},
      {"a header is never selected", HeaderThenText, 1,
       [](MyCellBox& b) { EXPECT_FALSE(b.SelectCell(0, true)); }, 1, {}},
      {"arrows skip the header", HeaderThenText, 1, up, 2, {8}},
      {"one focusable cell: arrows move nothing (one column: Left, Right report)", OneFocusable, 1, all, 1, {3, 4}},
      {"no wrap: up from the first row", OneColumnNoWrap, 0, up, 0, {}},
      {"no wrap: down from the last row", OneColumnNoWrap, 4, down, 4, {}},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Wrapping, cells and any remembered column belong to the box, so each case starts with a new
    // one. Otherwise the no-wrap setting or the rows of one case would carry over into the next.
    box = std::make_unique<MyCellBox>();
    c.build(*box);
    Open();
    box->SelectCell(c.from, false);
    // The starting selection may post a notice of its own. It is dropped here so that the
    // comparison below sees what act caused.
    TakeNotices();
    c.act(*box);
    EXPECT_EQ(box->GetCurIndex(), c.expected);
    EXPECT_EQ(TakeNotices(), Notices(c.kinds));
  }
}

TEST_F(CellGridTest, WrapOffAnswersWhereAMoveIsPossible) {
  box->SetWrapNavigation(false);
  OneColumn(*box);
  Open();
  struct Row {
    UINT at;
    bool up, down, left, right;
  };
  // In a single column Left counts as the cell before and Right as the cell after, so their
  // answers match Up and Down. Row 0 allows Down and Right, row 4 allows Up and Left, and row 2
  // allows all four.
  for (const Row& r : {Row{0, false, true, false, true}, Row{2, true, true, true, true}, Row{4, true, false, true, false}}) {
    box->SelectCell(r.at, false);
    EXPECT_EQ(box->CanMoveUp(), r.up) << r.at;
    EXPECT_EQ(box->CanMoveDown(), r.down) << r.at;
    EXPECT_EQ(box->CanMoveLeft(), r.left) << r.at;
    EXPECT_EQ(box->CanMoveRight(), r.right) << r.at;
  }
  // With no current cell there is nothing to move from, so even Down is refused although the grid
  // has five rows.
  box->ClearCurrent();
  EXPECT_FALSE(box->CanMoveDown());
  EXPECT_FALSE(box->HasCurrent());
}

TEST_F(CellGridTest, AnEmptyGridPaintsEmptyAndAnswersOnlyCancelAndLeft) {
  Open();
  box->OnKeyEnter();
  EXPECT_TRUE(TakeNotices().empty());
  box->OnKeyEscape();
  EXPECT_EQ(TakeNotices(), Notices({2}));
  box->OnKeyLeft();
  EXPECT_EQ(TakeNotices(), Notices({3}));
  // Right stays silent here, unlike in a column that has cells, where it reports kind 4. Left
  // still reports 3 on an empty grid.
  box->OnKeyRight();
  box->OnKeyDown();
  EXPECT_TRUE(TakeNotices().empty());
  EXPECT_EQ(box->GetCurItemId(), 0u);
  EXPECT_EQ(box->GetCurItemText(), CString());

  // The text "Empty" in the first row; the rest of the box is plain background.
  const Surface shot = ui.Capture(*box);
  // The middle of the bottom pixel row lies far below the first text row, so its colour serves as
  // the background that every other pixel is compared with.
  const std::uint32_t background = shot.Row(shot.Height() - 1)[shot.Width() / 2];
  int inked = 0;
  int inkedBelow = 0;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      if (shot.Row(y)[x] == background) continue;
      (y < MyCellBox::RowHeight() ? inked : inkedBelow)++;
    }
  }
  // The number of glyph pixels depends on how the font is drawn, so a lower bound is asked for.
  // Below the first row the count must be exactly zero.
  EXPECT_GT(inked, 20);
  EXPECT_EQ(inkedBelow, 0);
  Screenshot("grid-empty");
}

TEST_F(CellGridTest, NoticesCarryTheKindAndTheControlId) {
  // The other message applies to Enter and Cancel alone. The change of the current cell keeps
  // 0x8005, as the middle entry of the expected list shows.
  box->SetNoticeMessage(MyCellBox::kAltNoticeMessage);
  OneColumn(*box);
  Open();
  box->OnKeyEnter();
  box->OnKeyDown();
  box->Cancel();
  const std::vector<Notice> expected = {{0x8006, 1, kBoxId}, {0x8005, 8, kBoxId}, {0x8006, 2, kBoxId}};
  EXPECT_EQ(TakeNotices(), expected);

  // Re-selecting the current cell posts nothing.
  EXPECT_TRUE(box->SelectCell(1, true));
  EXPECT_TRUE(TakeNotices().empty());

  // A notice window other than the parent.
  NoticeOwner other;
  ASSERT_TRUE(other.Create(nullptr, L"other", WS_CHILD, CRect(0, 0, 10, 10), &main, 9));
  other.Listen();
  box->SetNoticeWindow(&other);
  box->OnKeyEnter();
  // The queue runs dry before either list is read, so a notice still on its way to the owner would
  // be caught by the check that the owner got none.
  ui.RunUntilIdle();
  EXPECT_TRUE(owner.notices.empty());
  ASSERT_EQ(other.notices.size(), 1u);
  EXPECT_EQ(other.notices[0].kind, 1u);
}

TEST_F(CellGridTest, MarkModeChecksEachRowLeftAndEscapeClearsThem) {
  OneColumn(*box);
  // This option is not enough by itself: the first Down below leaves row 0 unchecked because mark
  // mode is still off. With both on, leaving a row flips its mark, so leaving row 2 twice ends at
  // 0.
  box->SetCheckOnSelect(true);
  Open();
  box->OnKeyDown();  // without mark mode nothing is checked
  EXPECT_FALSE(box->HasChecked());
  EXPECT_TRUE(box->ToggleMarkMode());
  box->OnKeyDown();  // leaves 1
  box->OnKeyDown();  // leaves 2
  box->SelectCell(3, true);  // the current one: no toggle
  EXPECT_EQ(box->GetCell(1)->checkMark, 1);
  EXPECT_EQ(box->GetCell(2)->checkMark, 1);
  EXPECT_EQ(box->GetCell(3)->checkMark, 0);
  box->OnKeyUp();  // leaves 3
  box->OnKeyDown();  // leaves 2: unchecked again
  EXPECT_EQ(box->GetCell(2)->checkMark, 0);
  EXPECT_EQ(box->GetCell(3)->checkMark, 1);
  TakeNotices();
  // The first Escape is used up by clearing the marks and posts nothing. With no marks left, the
  // second one cancels with kind 2.
  box->OnKeyEscape();
  EXPECT_FALSE(box->HasChecked());
  EXPECT_TRUE(TakeNotices().empty());
  box->OnKeyEscape();
  EXPECT_EQ(TakeNotices(), Notices({2}));
}

TEST_F(CellGridTest, PageMovesAndKeepingTheCurrentCellInView) {
  AddRows(20);
  Open(CRect(20, 20, 420, 220));  // view 200, content 600
  EXPECT_EQ(box->GetContentHeight(), 600);
  // Six rows make 180, which is still less than the view of 200, so the move takes a seventh and
  // reaches 210. That is the top of row 7, which lands at the top of the view without a row of
  // context.
  box->ScrollDown();
  EXPECT_EQ(box->GetCurIndex(), 7u);  // 7 rows of 30 walked off exceed 200
  EXPECT_EQ(box->GetScrollOffset(), 210);
  box->ScrollUp();
  EXPECT_EQ(box->GetCurIndex(), 0u);
  EXPECT_EQ(box->GetScrollOffset(), 0);

  // One row of context stays above the current one.
  box->SelectCell(10, true);
  EXPECT_EQ(box->GetScrollOffset(), 270);
  EXPECT_EQ(box->GetCurrentTop(), 30);
  // Upwards as well.
  box->SelectCell(3, true);
  EXPECT_EQ(box->GetScrollOffset(), 60);
  // Scrolling ends within the content.
  box->ScrollTo(5000);
  EXPECT_EQ(box->GetScrollOffset(), 400);
  box->ScrollTo(-30);
  EXPECT_EQ(box->GetScrollOffset(), 0);
  // Down from the last row wraps and scrolls back.
  box->SelectCell(19, true);
  box->OnKeyDown();
  EXPECT_EQ(box->GetCurIndex(), 0u);
  EXPECT_EQ(box->GetScrollOffset(), 0);
}

TEST_F(CellGridTest, ShortContentCannotScroll) {
  AddRows(3);
  Open();
  // Three rows make 90 in a view of 300, so the largest offset is 0 and requests in either
  // direction end there.
  for (int offset : {1, 50, 5000, -5}) {
    box->ScrollTo(offset);
    EXPECT_EQ(box->GetScrollOffset(), 0) << offset;
  }
  box->ScrollDown();
  EXPECT_EQ(box->GetScrollOffset(), 0);
}

// Packs a point as the mouse messages carry it, x in the low word and y in the high word.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

TEST_F(CellGridTest, TouchDragScrollsWithoutChoosingAndClicksNeedADoubleClick) {
  AddRows(20);
  Open(CRect(20, 20, 420, 220));
  // Press on row 3, drag 21 px up, release: the content followed after the dead zone.
  box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 100));
  EXPECT_EQ(box->GetCurIndex(), 3u);
  box->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(50, 95));
  EXPECT_EQ(box->GetScrollOffset(), 0);  // inside the dead zone
  box->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(50, 79));
  EXPECT_EQ(box->GetScrollOffset(), 11);
  box->SendMessage(WM_LBUTTONUP, 0, At(50, 79));
  EXPECT_EQ(TakeNotices(), Notices({8}));

  // A single click, a double click needed: nothing is chosen.
  box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 40));
  box->SendMessage(WM_LBUTTONUP, 0, At(50, 40));
  EXPECT_EQ(box->GetCurIndex(), 1u);
  EXPECT_EQ(TakeNotices(), Notices({8}));
  // The double click chooses.
  box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 40));
  box->SendMessage(WM_LBUTTONUP, 0, At(50, 40));
  // Windows sends the double click in place of the second button-down, so a full click comes
  // first. Row 1 is already current, which is why no kind 8 appears beside the choice.
  box->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(50, 40));
  box->SendMessage(WM_LBUTTONUP, 0, At(50, 40));
  EXPECT_EQ(TakeNotices(), Notices({1}));

  // Without the double click, a click chooses at once; as Right it reports Right.
  box->SetDoubleClickNeeded(false);
  box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 40));
  box->SendMessage(WM_LBUTTONUP, 0, At(50, 40));
  EXPECT_EQ(TakeNotices(), Notices({1}));
  box->SetClickActsAsEnter(false);
  box->SetClickActsAsRight(true);
  box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 40));
  box->SendMessage(WM_LBUTTONUP, 0, At(50, 40));
  EXPECT_EQ(TakeNotices(), Notices({4}));

  // The wheel scrolls by a third of a row.
  const int offset = box->GetScrollOffset();
  box->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), At(100, 100));
  EXPECT_EQ(box->GetScrollOffset(), offset + MyCellBox::RowHeight() / 3);
  box->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), At(100, 100));
  EXPECT_EQ(box->GetScrollOffset(), offset);
}

TEST(CellGridThumb, ThumbLengthAndPlace) {
  struct Case {
    int view, content, offset;
    bool drawn;
    int top, length;
  };
  // The length is view * view / content and the top is offset * view / content: 100 * 100 / 400 =
  // 25 and 300 * 100 / 400 = 75. Very long content would give a length below 1, so 10 is the
  // least, and at the last offset the top is 90 so that the thumb ends at 100. Content that fits
  // draws no thumb, and its top and length are not compared.
  for (const Case& c : {Case{100, 400, 300, true, 75, 25}, Case{100, 400, 0, true, 0, 25},
                        Case{100, 100000, 0, true, 0, 10}, Case{100, 100000, 99900, true, 90, 10},
                        Case{100, 100, 0, false, 0, 100}, Case{100, 0, 0, false, 0, 0}}) {
    int top = -1;
    int length = -1;
    const bool drawn = MyCellBox::ThumbExtent(c.view, c.content, c.offset, top, length);
    EXPECT_EQ(drawn, c.drawn) << c.content << " " << c.offset;
    if (c.drawn) {
      EXPECT_EQ(top, c.top) << c.content << " " << c.offset;
      EXPECT_EQ(length, c.length) << c.content << " " << c.offset;
    }
  }
}

TEST_F(CellGridTest, TheScrollBarShowsTheThumbInTheThemesColours) {
  AddRows(40, 10);  // content 400
  Open(CRect(20, 20, 420, 120));  // view 100
  box->ScrollTo(300);
  const Surface shot = ui.Capture(*box);
  const Theme& theme = GetTheme();
  // A COLORREF holds red in its low byte, while the captured pixels hold blue there and a full
  // alpha on top, so the channels are reordered before comparing.
  auto rgb = [](COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  // A view of 100 over 400 scrolled by 300 puts the thumb at 75 to 100. Row 80 is therefore inside
  // it and row 74 is the last one above. Column 2 lies in the bar, which takes the left edge of
  // the grid.
  EXPECT_EQ(shot.Row(80)[2], rgb(theme.InterfaceColourOf(Theme::kCellHighlight1)));
  EXPECT_EQ(shot.Row(74)[2], rgb(theme.InterfaceColourOf(Theme::kCellBackground1)));
  Screenshot("grid-scrollbar");
}

TEST_F(CellGridTest, SizeLayoutSharesWhatASpanningCellLacks) {
  // With no default width the columns start from their cells, 50 and 60, so the widening by the
  // spanning cell can be seen.
  box->SetDefaultColumnWidth(0);
  box->SetInsertPos(0, 0);
  box->AddCell(new PlainCell(301, 20, 1), 2, 1);
  box->SetInsertPos(0, 1);
  box->AddCell(new PlainCell(50, 20, 2));
  box->SetInsertPos(1, 1);
  box->AddCell(new PlainCell(60, 44, 3));
  Open();
  const int sb = MyCellBox::ScrollBarWidth();
  // 50 + 60 < 301: each spanned column at least 301 / 2 + 1.
  EXPECT_EQ(box->GetColumnPositions(), (std::vector<int>{sb, sb + 151, sb + 302}));
  // A wide cell alone in its row gives the row its height as well.
  EXPECT_EQ(box->GetRowPositions(), (std::vector<int>{0, 21, 65}));
  const RECT wide = box->GetCellRect(0);
  EXPECT_EQ(wide.right - wide.left, 302);
  // A gap in the grid is legal: navigation steps over it.
  box->SetInsertPos(3, 0);
  box->AddCell(new PlainCell(40, 20, 4));
  box->SelectCell(0, false);
  box->OnKeyRight();
  EXPECT_EQ(box->GetCurItemId(), 4u);
  box->SelectCell(2, false);
  box->OnKeyRight();  // past the gap and the last column: row 0, column 0
  EXPECT_EQ(box->GetCurItemId(), 1u);
}

TEST_F(CellGridTest, FlowLayoutFillsTheWidthWithEqualColumns) {
  struct Case {
    int width;
    int columns;
    int columnWidth;
  };
  // Cells of 90 stand 100 apart, so 406 takes four columns. At 456 a fifth still does not fit and
  // the spare width is shared out, 112 each. A window too narrow for one cell keeps one column.
  for (const Case& c : {Case{406, 4, 100}, Case{456, 4, 112}, Case{90, 1, 184}}) {
    box = std::make_unique<MyCellBox>();
    box->SetSizeLayout(false);
    for (UINT i = 0; i < 6; ++i) box->AddCell(new PlainCell(90, 40, i + 1));
    Open(CRect(0, 0, c.width, 300));
    const auto& cols = box->GetColumnPositions();
    ASSERT_EQ(cols.size(), static_cast<std::size_t>(c.columns + 1)) << c.width;
    EXPECT_EQ(cols[1] - cols[0], c.columnWidth) << c.width;
    // Index 5 is the last of the six cells. In four columns it stands in column 1 of row 1, at top
    // 50; in one column it is in row 5, at top 250. Each row takes the cell's 40 and a gap of 10.
    const RECT fifth = box->GetCellRect(5);
    EXPECT_EQ(fifth.left, cols[static_cast<std::size_t>(5 % c.columns)]) << c.width;
    EXPECT_EQ(fifth.top, 50 * (5 / c.columns)) << c.width;
  }
}

TEST_F(CellGridTest, HandlersRunOnCurrentChangePositionChangeAndDestroy) {
  OneColumn(*box);
  int current = 0;
  int moved = 0;
  int destroyed = 0;
  box->AddHandler([&](const MyCellBox&) { ++destroyed; });
  box->AddHandler2([&](const MyCellBox&) { ++moved; });
  // The added 100 tells a call for index 0 from a handler that never ran, as current starts at 0.
  box->AddHandler3([&](const MyCellBox& b) { current = static_cast<int>(b.GetCurIndex()) + 100; });
  Open();
  box->OnKeyDown();
  EXPECT_EQ(current, 101);
  // Creating the window may already have run this handler, so the test asks for a rise over the
  // count so far and not for a fixed number.
  const int movedBefore = moved;
  box->MoveWindow(30, 30, 300, 200);
  EXPECT_GT(moved, movedBefore);
  // The handlers refer to locals of this test, and TearDown runs after those are gone. Destroying
  // the window here lets the handler count while they still exist.
  box->DestroyWindow();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(CellGridTest, SpansSeparatorsAndScrollBarScreenshot) {
  box->SetInsertPos(0, 0);
  box->AddCell(new MyTextCell(L"SETTINGS", 0, false), 2, 1);
  // The entries go down column 0 from row 1, under the heading that spans both columns. The long
  // text is put beside the first of them, where its cut edge shows.
  box->SetInsertPos(0, 1);
  for (const wchar_t* t : {L"Units", L"Language", L"Date and time", L"Display", L"Sound", L"Network", L"Storage",
                           L"Power", L"About", L"Service", L"Calibration", L"Licence"}) {
    box->AddCell(new MyTextCell(t, 1, true));
  }
  box->SetInsertPos(1, 1);
  box->AddCell(new MyTextCell(L"A rather long entry that is cut at the cell's edge", 2, true));
  box->AddSeparator(1, 1, -1);
  Open(CRect(20, 20, 620, 300));
  box->SelectCell(1, true);
  box->OnKeyDown();
  Screenshot("grid-spans-scrollbar");
}

}  // namespace
}  // namespace pm::test
