// The difference table window: rows and their builders, measuring, the rows that fit under
// the header, stripes by slot, and scrolling that tells the parent.

#include "controls/widgets/DifferenceTableWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/WidgetScene.h"

namespace {

using pm::test::WidgetStyleFixture;

// Three distinct fills, none of them black, so that one pixel tells header, even slot, odd slot
// and text apart.
constexpr COLORREF kHeader = RGB(170, 190, 225);
constexpr COLORREF kEven = RGB(230, 230, 230);
constexpr COLORREF kOdd = RGB(200, 220, 255);

// A parent that keeps the scroll codes posted to it.
class ScrollParent : public CWnd {
 public:
  std::vector<UINT> codes;

 protected:
  void OnVScroll(UINT sbCode, UINT, CScrollBar*) override { codes.push_back(sbCode); }
};

// Builds a filled, measured table under a parent that records scroll messages. Each test makes its
// own table and creates its window itself, so it can change rows before the window exists.
class DifferenceTableTest : public ::testing::Test {
 protected:
  DifferenceTableTest() : world(2) {}
  void SetUp() override {
    world.page.ShowWindow(SW_HIDE);
    // Over the page area, clear of the soft keys.
    ASSERT_TRUE(parent.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(PageArea), &world.main, 3));
    normal.CreatePointFont(100, L"Arial");
    CreateFontByPoints(bold, L"Arial", 10, true);
  }
  // Gives the table a header and the wanted number of rows; index 1 becomes "Value 2", "1.0",
  // "1.5". Measuring comes last because the column widths depend on the texts, and it must come
  // before Create, which refuses a table that was never measured.
  void Fill(DifferenceTableWnd& table, int rows) {
    DifferenceTableRow header;
    header.SetEmphasised(L"", L"Before", L"After");
    table.SetHeader(header);
    for (int i = 0; i < rows; ++i) {
      DifferenceTableRow row;
      CString label, a, b;
      label.Format(L"Value %d", i + 1);
      a.Format(L"%d.0", i);
      b.Format(L"%d.5", i);
      // The flag is false for indexes 0, 3, 6 and so on, which gives those rows mark 1; the others
      // keep mark 0.
      row.SetValues(label, a, b, i % 3 != 0);
      table.AddRow(row);
    }
    // The brushes are fixture members, so they outlive the table, which is local to the test body.
    table.SetBrushes(&headerBrush, &evenBrush, &oddBrush, nullptr);
    table.SetColors(RGB(0, 0, 0), RGB(255, 0, 0));
    ScreenMeasureDc measure;
    table.Measure(measure.Dc(), &normal, &bold, 0, 0);
  }
  // Ten row heights, one of which goes to the header, so nine rows can show. Call it only after
  // Fill, since the height comes from measuring.
  CRect TenRows(const DifferenceTableWnd& table) const { return CRect(10, 10, 410, 10 + 10 * table.GetRowHeight()); }
  COLORREF At(DifferenceTableWnd& table, int x, int y) { return world.ui.Capture(table).ColorAt(x, y); }
  // Sends the code in the low word and the thumb position in the high word, as WM_VSCROLL expects.
  // Running until idle lets a message posted to the parent arrive before the test reads its codes.
  void Scroll(DifferenceTableWnd& table, UINT code, UINT pos = 0) {
    table.SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), 0);
    world.ui.RunUntilIdle();
  }

  // Declared first and therefore destroyed last, after the parent window, fonts and brushes.
  WidgetStyleFixture world;
  ScrollParent parent;
  CFont normal;
  CFont bold;
  CBrush headerBrush{kHeader};
  CBrush evenBrush{kEven};
  CBrush oddBrush{kOdd};
};

// One row object goes through all the builders, so each must also reset what the one before it
// set: a title clears the value texts and the mark, and an emphasised row clears the spanning
// flag.
TEST_F(DifferenceTableTest, RowBuilders) {
  DifferenceTableRow row;
  // An empty label stays empty; only a label with text gets a colon added, as "Speed" does below.
  row.SetValues(L"", L"1", L"2", true);
  EXPECT_EQ(row.first, L"");
  EXPECT_EQ(row.mark, 0);
  row.SetValues(L"Speed", L"1", L"2", false);
  EXPECT_EQ(row.first, L"Speed:");
  EXPECT_EQ(row.second, L"1");
  EXPECT_EQ(row.third, L"2");
  EXPECT_EQ(row.mark, 1);
  EXPECT_FALSE(row.spanning || row.emphasised);
  row.SetTitle(L"Channel 1");
  EXPECT_EQ(row.first, L"Channel 1");
  EXPECT_EQ(row.second, L"");
  EXPECT_TRUE(row.spanning && row.emphasised);
  EXPECT_EQ(row.mark, 0);
  row.SetEmphasised(L"a", L"b", L"c");
  EXPECT_FALSE(row.spanning);
  EXPECT_TRUE(row.emphasised);
  row.SetPlain(L"note");
  EXPECT_EQ(row.first, L"note");
  EXPECT_FALSE(row.spanning || row.emphasised);
  DifferenceTableData data;
  data.AddRow(row);
  data.AddRow(row);
  data.ClearRows();
  EXPECT_TRUE(data.rows.empty());
}

// The range ends at the last row index and the page is the number of visible rows. With 20 rows
// that is 0 to 19 with page 9, so the last scroll position is 19 - 9 + 1 = 11. No rows give
// maximum 0 and page 0.
TEST_F(DifferenceTableTest, RowsThatFitUnderTheHeaderAndTheScrollRange) {
  struct Case {
    int rows;
    int visible;
    int max;
  } const cases[] = {{3, 3, 2}, {20, 9, 19}, {0, 0, 0}};
  for (const Case& c : cases) {
    DifferenceTableWnd table;
    Fill(table, c.rows);
    ASSERT_GT(table.GetRowHeight(), 0);
    ASSERT_TRUE(table.Create(&parent, TenRows(table), 5));
    EXPECT_EQ(table.GetVisibleRows(), c.visible) << c.rows;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(table.GetScrollInfo(SB_VERT, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, c.max) << c.rows;
    EXPECT_EQ(info.nPage, UINT(c.visible)) << c.rows;
    EXPECT_EQ(info.nPos, 0);
    EXPECT_EQ(table.GetStyle() & WS_VSCROLL, WS_VSCROLL);
  }
  // Never measured: no row height, no window.
  DifferenceTableWnd unmeasured;
  EXPECT_FALSE(unmeasured.Create(&parent, CRect(0, 0, 100, 100), 6));
  EXPECT_EQ(unmeasured.GetSafeHwnd(), nullptr);
}

// The first column holds the widest label, colon included, in the normal font plus two gaps. The
// second is set by the bold header "Before", wider than values such as "0.0", plus one gap.
TEST_F(DifferenceTableTest, MeasuringTakesTheWidestTextsAndASpanningTitleWidensTheTable) {
  DifferenceTableWnd table;
  Fill(table, 3);
  const int gap = table.GetGap();
  ScreenMeasureDc measure;
  measure.Dc()->SelectObject(&normal);
  EXPECT_EQ(gap, GetTextSizeInDC(measure.Dc(), L"  ").cx);
  EXPECT_EQ(table.GetFirstWidth(), GetTextSizeInDC(measure.Dc(), L"Value 1:").cx + 2 * gap);
  measure.Dc()->SelectObject(&bold);
  EXPECT_EQ(table.GetSecondWidth(), GetTextSizeInDC(measure.Dc(), L"Before").cx + gap);
  EXPECT_EQ(table.GetFullWidth(), table.GetFirstWidth() + table.GetSecondWidth() + table.GetThirdWidth());

  DifferenceTableRow title;
  const CString long_title = L"Overall values of the drive end bearing, horizontal";
  title.SetTitle(long_title);
  table.AddRow(title);
  // Measured again because the title was added after Fill had measured. The width check that
  // follows uses the same DC, so it also relies on the bold font being selected there once Measure
  // returns.
  table.Measure(measure.Dc(), &normal, &bold, 0, 0);
  EXPECT_EQ(table.GetFullWidth(), GetTextSizeInDC(measure.Dc(), long_title).cx);
  EXPECT_GT(table.GetFullWidth(), table.GetFirstWidth() + table.GetSecondWidth() + table.GetThirdWidth());
  // The title is drawn from the left edge of its slot.
  ASSERT_TRUE(table.Create(&parent, CRect(0, 0, 600, 10 * table.GetRowHeight()), 5));
  pm::Surface shot = world.ui.Capture(table);
  // Three value rows take slots 0 to 2, so the title is in slot 3.
  const CRect slot = table.SlotRect(3);
  bool ink = false;
  // Searches the first 12 pixel columns for the text colour, black, and stops at the first hit. No
  // fill used here is black, so a hit can only be text.
  for (int y = slot.top; y < slot.bottom && !ink; ++y)
    for (int x = 0; x < 12 && !ink; ++x) ink = shot.ColorAt(x, y) == RGB(0, 0, 0);
  EXPECT_TRUE(ink);
}

TEST_F(DifferenceTableTest, StripesFollowTheSlotsAndClearedRowsLeaveEvenSlots) {
  DifferenceTableWnd table;
  Fill(table, 20);
  ASSERT_TRUE(table.Create(&parent, TenRows(table), 5));
  world.ui.RunUntilIdle();
  const int x = table.SlotRect(0).right - 2;  // right of the texts
  // Slot -1 is the header; the rows count from slot 0 below it.
  EXPECT_EQ(At(table, x, table.SlotRect(-1).CenterPoint().y), kHeader);
  for (int slot = 0; slot < 9; ++slot) {
    EXPECT_EQ(At(table, x, table.SlotRect(slot).CenterPoint().y), slot % 2 ? kOdd : kEven) << slot;
  }
  // Row 1 now stands in slot 0, which must still have the even colour.
  Scroll(table, SB_LINEDOWN);  // stripes stay with the slots
  EXPECT_EQ(At(table, x, table.SlotRect(0).CenterPoint().y), kEven);
  EXPECT_TRUE(world.ui.SaveWindowPng(table, pm::test::WidgetScreenshotPath("difference-table")));

  table.ClearRows();
  table.Invalidate();
  world.ui.RunUntilIdle();
  // Without rows there is no alternation: slots 1, 3, 5 and 7, odd before, must now be even too.
  for (int slot = 0; slot < 9; ++slot) {
    const CRect rect = table.SlotRect(slot);
    EXPECT_EQ(At(table, x, rect.CenterPoint().y), kEven) << slot;
    EXPECT_EQ(At(table, 3, rect.CenterPoint().y), kEven) << slot;  // no text left
  }
}

// Nine of 20 rows show, so the first visible row ranges from 0 to 11. A page moves nine rows: from
// 1 to 10, then to 19, held at 11. The parent gets the code only when the position really changes,
// so the same page down at 11 posts nothing. Thumb position 50 is held at 11 as well.
TEST_F(DifferenceTableTest, ScrollingMovesTheRowsAndTellsTheParent) {
  DifferenceTableWnd table;
  Fill(table, 20);
  ASSERT_TRUE(table.Create(&parent, TenRows(table), 5));
  world.ui.RunUntilIdle();
  struct Step {
    UINT code;
    UINT pos;
    int first;
    bool posted;
  } const steps[] = {
      {SB_LINEDOWN, 0, 1, true},   {SB_PAGEDOWN, 0, 10, true},  {SB_PAGEDOWN, 0, 11, true},
      {SB_PAGEDOWN, 0, 11, false}, {SB_LINEDOWN, 0, 11, false}, {SB_THUMBTRACK, 4, 4, true},
      {SB_LINEUP, 0, 3, true},     {SB_PAGEUP, 0, 0, true},     {SB_LINEUP, 0, 0, false},
      {SB_ENDSCROLL, 0, 0, false}, {SB_THUMBTRACK, 50, 11, true},
  };
  for (const Step& s : steps) {
    // Counted before each step, so that a missing message and a doubled one both fail.
    const std::size_t before = parent.codes.size();
    Scroll(table, s.code, s.pos);
    EXPECT_EQ(table.GetFirstVisibleRow(), s.first) << s.code;
    EXPECT_EQ(table.GetScrollPos(SB_VERT), s.first) << s.code;
    ASSERT_EQ(parent.codes.size(), before + (s.posted ? 1 : 0)) << s.code;
    if (s.posted) {
      EXPECT_EQ(parent.codes.back(), s.code);
    }
  }
  // The owner's steps: one row, no message to the parent.
  const std::size_t posted = parent.codes.size();
  EXPECT_FALSE(table.CanScrollDown());
  EXPECT_TRUE(table.CanScrollUp());
  // Already at the last position, so this must leave row 11 first.
  table.ScrollDown();
  EXPECT_EQ(table.GetFirstVisibleRow(), 11);
  table.ScrollUp();
  EXPECT_EQ(table.GetFirstVisibleRow(), 10);
  EXPECT_EQ(table.GetScrollPos(SB_VERT), 10);
  table.ScrollDown();
  EXPECT_EQ(table.GetFirstVisibleRow(), 11);
  // Delivers anything still queued; otherwise a wrongly posted message could go unnoticed by the
  // count below.
  world.ui.RunUntilIdle();
  EXPECT_EQ(parent.codes.size(), posted);
}

}  // namespace
