// The text table: column widths from the widest texts and the minimum widths, rows from the
// top right corner down in the order they were added, and nothing drawn for what has no
// column.

#include "controls/widgets/TextTable.h"

#include <gtest/gtest.h>

#include "controls/MemCanvas.h"
#include "controls/ThemeFonts.h"
#include "controls/WidgetScene.h"

namespace {

using pm::test::MemCanvas;

class TextTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font.CreatePointFont(100, L"Arial");
    canvas.dc.SelectObject(&font);
    m = GetTextSizeInDC(&canvas.dc, L"M");
  }
  int Width(const wchar_t* text) { return GetTextSizeInDC(&canvas.dc, text).cx; }
  MemCanvas canvas{400, 200};
  CFont font;
  CSize m;
  const RECT area{10, 20, 390, 190};
};

TEST_F(TextTableTest, ColumnsTakeTheirWidestTextOrTheirMinimumAndEndAtTheRightEdge) {
  TextTable table;
  table.SetMinColumnWidths(0, 2, 0);
  table.SetColumnAlignment(0, 2, 0);
  table.AddRow(L"Point 1", L"1", L"mm/s");
  table.AddRow(L"P2", L"12", L"g");
  const auto cells = table.Layout(&canvas.dc, area);
  ASSERT_EQ(cells.size(), 2u);
  const int name = std::max(Width(L"Point 1"), Width(L"P2"));
  const int unit = std::max(Width(L"mm/s"), Width(L"g"));
  for (std::size_t r = 0; r < 2; ++r) {
    ASSERT_EQ(cells[r].size(), 3u);
    EXPECT_EQ(cells[r][2].right, area.right);
    EXPECT_EQ(cells[r][2].Width(), unit);
    EXPECT_EQ(cells[r][1].Width(), 2 * m.cx);  // the short values stay inside two "M"
    EXPECT_EQ(cells[r][1].right, cells[r][2].left);
    EXPECT_EQ(cells[r][0].Width(), name);
    EXPECT_EQ(cells[r][0].right, cells[r][1].left);
    EXPECT_EQ(cells[r][0].top, area.top + static_cast<int>(r) * m.cy);
    EXPECT_EQ(cells[r][0].Height(), m.cy);
  }
  // A text wider than its minimum widens the column.
  table.AddRow(L"", L"12345.678", L"");
  EXPECT_EQ(table.Layout(&canvas.dc, area)[0][1].Width(), Width(L"12345.678"));
}

// Row 0 has ink only in its last cell, row 1 only in its first: rows go top to bottom in
// the order added, each text in its own cell.
TEST_F(TextTableTest, RowsAreDrawnInOrderEachTextInItsCell) {
  TextTable table;
  table.SetMinColumnWidths(3, 3, 3);
  table.SetColumnAlignment(0, 1, 2);
  table.AddRow(L"", L"", L"MM");
  table.AddRow(L"MM", L"", L"");
  const auto cells = table.Layout(&canvas.dc, area);
  table.Draw(&canvas.dc, area);
  EXPECT_FALSE(canvas.AnyDrawn(cells[0][0]));
  EXPECT_FALSE(canvas.AnyDrawn(cells[0][1]));
  EXPECT_TRUE(canvas.AnyDrawn(cells[0][2]));
  EXPECT_TRUE(canvas.AnyDrawn(cells[1][0]));
  EXPECT_FALSE(canvas.AnyDrawn(cells[1][1]));
  EXPECT_FALSE(canvas.AnyDrawn(cells[1][2]));
  // Right alignment of the last column: its text ends at the right edge, so the left part
  // of a cell three "M" wide stays blank.
  EXPECT_FALSE(canvas.AnyDrawn(CRect(cells[0][2].left, cells[0][2].top, cells[0][2].left + m.cx / 2,
                                     cells[0][2].bottom)));
  // Nothing below the last row or left of the table.
  EXPECT_FALSE(canvas.AnyDrawn(CRect(0, cells[1][0].bottom, 400, 200)));
  EXPECT_FALSE(canvas.AnyDrawn(CRect(0, 0, cells[0][0].left, 200)));
}

TEST_F(TextTableTest, WhatHasNoColumnIsNotDrawn) {
  struct Case {
    const char* name;
    bool columns;
    TextTable::Row row;
    std::size_t cells;
    bool ink;
  };
  const Case cases[] = {
      {"no rows", true, {}, 0, false},
      {"no columns", false, {L"MM", L"MM", L"MM"}, 0, false},
      {"more texts than columns", true, {L"", L"", L"", L"MMMM"}, 3, false},
      {"fewer texts than columns", true, {L"MM"}, 1, true},
  };
  for (const Case& c : cases) {
    MemCanvas fresh(400, 200);
    fresh.dc.SelectObject(&font);
    TextTable table;
    if (c.columns) table.SetMinColumnWidths(1, 1, 1);
    if (!c.row.empty()) table.AddRow(c.row);
    const auto cells = table.Layout(&fresh.dc, area);
    ASSERT_EQ(cells.size(), c.row.empty() ? 0u : 1u) << c.name;
    if (!cells.empty()) {
      EXPECT_EQ(cells[0].size(), c.cells) << c.name;
    }
    table.Draw(&fresh.dc, area);
    EXPECT_EQ(fresh.AnyDrawn(CRect(0, 0, 400, 200)), c.ink) << c.name;
  }
}

// The legend of the animation window, for people to look at.
TEST(TextTableScreenshot, AmplitudeLegend) {
  pm::test::WidgetStyleFixture world(2);
  pm::test::PainterWnd wnd(RGB(255, 255, 255));
  ASSERT_TRUE(wnd.Create(&world.page, CRect(0, 0, 360, 110), 1));
  CFont font;
  font.CreatePointFont(100, L"Arial");
  TextTable table;
  table.SetMinColumnWidths(0, 4, 0);
  table.SetColumnAlignment(0, 2, 0);
  table.AddRow(L"Point 1 H", L"2.81", L" mm/s");
  table.AddRow(L"Point 1 V", L"12.4", L" mm/s");
  table.AddRow(L"Point 2 A", L"0.07", L" g");
  wnd.painter = [&](CDC* dc) {
    dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    table.Draw(dc, CRect(10, 10, 350, 100));
  };
  wnd.Redraw();
  world.Screenshot(wnd, "text-table");
  EXPECT_EQ(wnd.draws, 1);
}

}  // namespace
