// Text tables: column and row positions from the cells' sizes, spans, empty places and
// cleared tables.

#include "controls/TableLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MemCanvas.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

namespace {

using Tools::Table;
using Tools::TableCell;

// A cell of a fixed size that remembers where it was drawn.
class SizedCell : public TableCell {
 public:
  SizedCell(int width, int height) : size_{width, height} {}
  void GetSize(SIZE& size) const override { size = size_; }
  void Draw(CDC*, const RECT& rect) const override { drawnAt.push_back(rect); }
  // Mutable because Draw is const in the cell interface. Each call adds one entry, so the size of
  // the vector also tells how often the table drew the cell.
  mutable std::vector<RECT> drawnAt;

 private:
  SIZE size_;
};

SIZE SizeOf(const Table& table) {
  // Starts at -1 so that a GetSize that leaves the size untouched can't pass for the 0 expected of
  // a cleared table.
  SIZE size{-1, -1};
  table.GetSize(size);
  return size;
}

TEST(TableLayout, OneCellLaysOutToItsSize) {
  Table table;
  auto cell = std::make_shared<SizedCell>(40, 12);
  table.AddCell(cell);
  table.Layout();
  EXPECT_EQ(SizeOf(table).cx, 40);
  EXPECT_EQ(SizeOf(table).cy, 12);
  // SizedCell ignores the canvas, so a null one is enough. The cell's rectangle is the origin plus
  // its size: 5 + 40 = 45 and 7 + 12 = 19.
  table.Draw(nullptr, 5, 7, 0, 0);
  ASSERT_EQ(cell->drawnAt.size(), 1u);
  EXPECT_EQ(cell->drawnAt[0].left, 5);
  EXPECT_EQ(cell->drawnAt[0].top, 7);
  EXPECT_EQ(cell->drawnAt[0].right, 45);
  EXPECT_EQ(cell->drawnAt[0].bottom, 19);
}

TEST(TableLayout, SpanningCellWidensOnlyTheLastColumnOfItsSpan) {
  Table table;
  table.AddCell(std::make_shared<SizedCell>(30, 10));
  table.AddCell(std::make_shared<SizedCell>(50, 10));
  table.NextRow();
  auto wide = std::make_shared<SizedCell>(100, 14);
  table.AddCellSpan(wide, 2, 1);
  table.Layout();
  // Positions are running edges that start at 0, one more than there are columns. The cells of the
  // first row alone would give 0, 30, 80; the spanning cell needs 100, so the second column grows
  // from 50 to 70 and the first keeps its 30.
  EXPECT_EQ(table.GetColumnPositions(), (std::vector<int>{0, 30, 100}));
  EXPECT_EQ(table.GetRowPositions(), (std::vector<int>{0, 10, 24}));
  EXPECT_EQ(table.GetRowCount(), 2);
  table.Draw(nullptr, 0, 0, 0, 0);
  ASSERT_EQ(wide->drawnAt.size(), 1u);
  EXPECT_EQ(wide->drawnAt[0].right, 100);
}

TEST(TableLayout, NullCellTakesItsPlaceButNoSize) {
  Table table;
  table.AddCell(nullptr);
  auto cell = std::make_shared<SizedCell>(20, 8);
  table.AddCell(cell);
  table.Layout();
  EXPECT_FALSE(table.IsEmpty());
  EXPECT_EQ(table.GetColumnCount(), 2);
  // The null cell's column has both edges at 0, so the next cell starts at the left border.
  EXPECT_EQ(table.GetColumnPositions(), (std::vector<int>{0, 0, 20}));
  table.Draw(nullptr, 0, 0, 0, 0);
  ASSERT_EQ(cell->drawnAt.size(), 1u);
  EXPECT_EQ(cell->drawnAt[0].left, 0);

  Table onlyNull;
  onlyNull.AddCell(nullptr);
  EXPECT_TRUE(onlyNull.IsEmpty());
}

TEST(TableLayout, ClearedTableMeasuresNothing) {
  Table table;
  table.AddCell(std::make_shared<SizedCell>(40, 12));
  table.Layout();
  // Cleared after a layout, so there are computed positions to drop; the size has to read 0
  // without another Layout.
  table.Clear();
  EXPECT_EQ(SizeOf(table).cx, 0);
  EXPECT_EQ(SizeOf(table).cy, 0);
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.GetRowCount(), 0);
  Table fresh;
  EXPECT_EQ(SizeOf(fresh).cx, 0);
}

TEST(TableLayout, NestedTableIsACell) {
  auto inner = std::make_shared<Table>();
  inner->AddCell(std::make_shared<SizedCell>(10, 5));
  inner->AddCell(std::make_shared<SizedCell>(15, 7));
  // Laid out before the outer table measures it: 10 + 15 = 25 wide and 7 high, the taller of its
  // cells. The outer width is then 8 + 25 = 33.
  inner->Layout();
  Table outer;
  outer.AddCell(std::make_shared<SizedCell>(8, 3));
  outer.AddCell(inner);
  outer.Layout();
  EXPECT_EQ(SizeOf(outer).cx, 33);
  EXPECT_EQ(SizeOf(outer).cy, 7);
}

TEST(TableLayout, TextCellsMeasureInTheirFonts) {
  CFont font;
  ASSERT_TRUE(CreateFontByHeight(font, L"Liberation Sans", 13, false));
  CFont* slot = &font;
  const CSize text = GetTextSizeInFont(&font, L"Velocity");
  ASSERT_GT(text.cy, 0);

  SIZE size{};
  // An empty second part adds neither width nor gap.
  Tools::TableStr2Cell(L"Velocity", &slot, DT_LEFT, 0, L"", &slot, DT_RIGHT, 0).GetSize(size);
  EXPECT_EQ(size.cx, text.cx);
  EXPECT_EQ(size.cy, text.cy);
  Tools::TableStrCell(L"Velocity", &slot, DT_LEFT, 0).GetSize(size);
  EXPECT_EQ(size.cx, text.cx);

  Tools::TableStr2Cell(L"Velocity", &slot, DT_LEFT, 0, L"mm/s", &slot, DT_RIGHT, 0).GetSize(size);
  // Two parts are kept apart by a blank in the font plus 5 pixels.
  EXPECT_EQ(size.cx, text.cx + GetTextSizeInFont(&font, L"mm/s").cx + GetTextSizeInFont(&font, L" ").cx + 5);

  // Half the height of a text 13 pixels high.
  const CSize x = GetTextSizeInFont(&font, L"X");
  // The 6 below depends on this height: 50 percent of 13 is 6.5, cut to 6. The width isn't scaled.
  ASSERT_EQ(x.cy, 13);
  Tools::TableSpaceCell(L"X", &slot, 50).GetSize(size);
  EXPECT_EQ(size.cy, 6);
  EXPECT_EQ(size.cx, x.cx);

  // Both parts are drawn into the same rectangle: one left, one right.
  pm::test::MemCanvas canvas(200, 30);
  Tools::TableStr2Cell(L"Velocity", &slot, DT_LEFT, RGB(0, 0, 0), L"mm/s", &slot, DT_RIGHT, RGB(0, 0, 0))
      .Draw(&canvas.dc, RECT{0, 0, 200, 30});
  EXPECT_TRUE(canvas.AnyDrawn(RECT{0, 0, 40, 30}));
  EXPECT_TRUE(canvas.AnyDrawn(RECT{160, 0, 200, 30}));
  EXPECT_FALSE(canvas.AnyDrawn(RECT{100, 0, 140, 30}));
}

}  // namespace
