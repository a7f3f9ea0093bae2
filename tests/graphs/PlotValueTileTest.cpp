// The value tile: the value as large as the pane allows beside the fixed texts, the alarm
// zone's circle, and the label tables and text runs it is built from.

#include <string>
#include <vector>

#include "PlotScene.h"
#include "controls/LimitZone.h"
#include "controls/PenBrush.h"
#include "controls/TableLayout.h"
#include "controls/ThemeFonts.h"
#include "graphs/base/GraphLabelBox.h"
#include "graphs/base/TextLabelList.h"
#include "graphs/base/TextRunList.h"
#include "graphs/plot/SignalWindowStatic.h"
#include "graphs/plot/ValueFontFit.h"

namespace {

using pm::test::kCanvasHeight;
using pm::test::kCanvasWidth;
using pm::test::PlotScene;

// Each test draws through the fixture's dc and judges the result by its pixels, either against the
// blank canvas or between two snapshots. A tile keeps its font step between draws and Place puts
// it back to 7, so tests call Place again before a draw that must not depend on the one before.
class PlotValueTile : public PlotScene {
 protected:
  // The bounding box of the pixels that differ between two snapshots.
  RECT Changed(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    // The box starts inverted so that the first differing pixel sets all four sides. With no
    // difference, left stays kCanvasWidth and right stays -1, which callers detect by asserting
    // left < right.
    RECT box{kCanvasWidth, kCanvasHeight, -1, -1};
    for (int y = 0; y < kCanvasHeight; ++y)
      for (int x = 0; x < kCanvasWidth; ++x) {
        // Snapshots are read row by row, so both must hold kCanvasWidth * kCanvasHeight pixels.
        const std::size_t k = static_cast<std::size_t>(y) * kCanvasWidth + x;
        if (a[k] == b[k]) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        // Right and bottom are exclusive, as usual for a RECT: a single pixel at (5, 7) gives {5,
        // 7, 6, 8}.
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    return box;
  }
};

TEST_P(PlotValueTile, PaneTooSmallForAnyStepShowsTheValueInTheSmallestFont) {
  SignalWindowStatic tile;
  tile.Place(RECT{10, 10, 40, 22}, 0, false);
  const Tools::Table none;
  tile.DrawPlainValueTile(&dc, L"123.45", none, 1, 2, false, false);
  // -1 records that none of the steps fitted the 30 x 12 pane; the value is drawn all the same.
  EXPECT_EQ(tile.GetValueFontStep(), -1);
  EXPECT_TRUE(AnyDrawn(RECT{10, 10, 40, 22}));
  // Nothing leaves the pane.
  EXPECT_FALSE(AnyDrawn(RECT{40, 0, kCanvasWidth, kCanvasHeight}));
  EXPECT_FALSE(AnyDrawn(RECT{0, 22, kCanvasWidth, kCanvasHeight}));
  tile.Place(RECT{10, 10, 40, 22}, 0, false);
  EXPECT_EQ(tile.GetValueFontStep(), 7);
}

TEST_P(PlotValueTile, TheStepOnlyDecreasesUntilTheNextLayout) {
  SignalWindowStatic tile;
  tile.Place(RECT{0, 0, 200, 120}, 0, false);
  const Tools::Table none;
  tile.DrawPlainValueTile(&dc, L"4.82", none, 1, 2, false, false);
  const int fitted = tile.GetValueFontStep();
  ASSERT_GE(fitted, 0);
  // The step must have dropped below the initial 7, otherwise the reset checked at the end would
  // prove nothing.
  ASSERT_LT(fitted, 7);
  tile.DrawPlainValueTile(&dc, L"4.8", none, 1, 2, false, false);  // a shorter text
  EXPECT_EQ(tile.GetValueFontStep(), fitted);
  tile.Place(RECT{0, 0, 640, 400}, 0, false);
  EXPECT_EQ(tile.GetValueFontStep(), 7);
}

TEST_P(PlotValueTile, ValueNeverOverlapsTheMinMaxLine) {
  for (const RECT pane : {RECT{0, 0, 640, 400}, RECT{20, 20, 260, 110}, RECT{0, 0, 150, 60}}) {
    SignalWindowStatic tile;
    tile.Place(pane, 0, false);
    const Tools::Table none;
    Clear();
    const std::vector<COLORREF> blank = Snapshot();
    // An empty value leaves the min/max line as the sole difference from the blank canvas, which
    // gives its box.
    tile.DrawPlainValueTile(&dc, CString(), none, 1.25, 9.5, false, true);
    const std::vector<COLORREF> minMax = Snapshot();
    const RECT line = Changed(blank, minMax);
    ASSERT_LT(line.left, line.right);
    tile.Place(pane, 0, false);
    Clear();
    tile.DrawPlainValueTile(&dc, L"88.8", none, 1.25, 9.5, false, true);
    // The line is in both pictures, so what differs is the value. The second Place matters because
    // the first draw may already have lowered the step.
    const RECT value = Changed(minMax, Snapshot());
    // Without this check a missing value would pass: its inverted box has bottom -1, which counts
    // as lying above the line.
    ASSERT_LT(value.left, value.right);
    const bool apart = value.bottom <= line.top || value.left >= line.right;
    EXPECT_TRUE(apart) << pane.right << "x" << pane.bottom;
  }
}

TEST_P(PlotValueTile, ZoneCircleOnlyInsideAZone) {
  PenBrush alarm(RGB(230, 30, 30));
  const Tools::Table none;
  SignalWindowStatic tile;
  tile.Place(RECT{0, 0, 640, 400}, 0, false);
  tile.DrawValueTile(&dc, L"7.1", L"mm/s", none, LimitZone(), L"", 1, 9, false, true);
  EXPECT_EQ(CountColour(RECT{0, 0, kCanvasWidth, kCanvasHeight}, alarm.GetColour()), 0);

  Clear();
  // The zone is given the address of alarm, which is declared earlier and so outlives it. The
  // value 7.1 lies between the limits 4.5 and 11.2.
  const LimitZone zone(&alarm, 4.5, 11.2, L"Alarm", L'D');
  tile.DrawValueTile(&dc, L"7.1", L"mm/s", none, zone, L"ISO", 1, 9, false, true);
  EXPECT_GT(CountColour(RECT{0, 0, kCanvasWidth / 2, kCanvasHeight}, alarm.GetColour()), 100);
  Save("value-tile-zone");
}

TEST_P(PlotValueTile, TableAndLongTextsStayInsideThePane) {
  Tools::Table table;
  // The cells receive the address of this local pointer, so it has to stay in scope for as long as
  // the tile draws the table.
  CFont* font = &theme().Font(Theme::kAxisFont);
  table.AddCell(std::make_shared<Tools::TableStrCell>(L"RMS", &font, DT_LEFT, theme().Colour(13)));
  table.AddCell(std::make_shared<Tools::TableStrCell>(L"4.20", &font, DT_RIGHT, theme().Colour(13)));
  table.NextRow();
  table.AddCell(std::make_shared<Tools::TableStrCell>(L"Peak", &font, DT_LEFT, theme().Colour(13)));
  table.AddCell(std::make_shared<Tools::TableStrCell>(L"11.9", &font, DT_RIGHT, theme().Colour(13)));
  table.Layout();
  SignalWindowStatic tile;
  const RECT pane{40, 40, 600, 360};
  tile.Place(pane, 0, false);
  // Ten thousand digits cannot fit the 560 pixel wide pane, so this shows that the overlong text
  // is cut at the pane's edges.
  tile.DrawValueTile(&dc, CString(std::wstring(10000, L'8').c_str()), L"g", table, LimitZone(), L"", 1, 2, false,
                     true);
  EXPECT_FALSE(AnyDrawn(RECT{0, 0, kCanvasWidth, 40}));
  EXPECT_FALSE(AnyDrawn(RECT{600, 0, kCanvasWidth, kCanvasHeight}));
  EXPECT_FALSE(AnyDrawn(RECT{0, 360, kCanvasWidth, kCanvasHeight}));
  Clear();
  tile.Place(pane, 0, false);
  tile.DrawValueTile(&dc, L"4.20", L"mm/s", table, LimitZone(), L"", 1.1, 5.3, false, true);
  Save("value-tile");
}

TEST_P(PlotValueTile, PickFittingFontFindsAStepOrNone) {
  EXPECT_EQ(PickFittingFont(nullptr, 600, 400, 7), nullptr);
  // No step fits a 4 x 4 area, and the answer is then null rather than the smallest font.
  EXPECT_EQ(PickFittingFont(L"12345678", 4, 4, 7), nullptr);
  CFont* big = PickFittingFont(L"1.0", 600, 400, 7);
  CFont* small = PickFittingFont(L"1.0", 120, 40, 7);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_GT(GetFontHeight(big), GetFontHeight(small));
}

TEST_P(PlotValueTile, TextRunsScaleWithinTheEightNumberFonts) {
  TextRunList runs;
  runs.Add(L"9.9", 7);
  runs.Add(L"mm", 0);
  runs.ScaleFonts(3);
  EXPECT_EQ(runs.Runs()[0].font, &theme().numberFonts[7].font);
  EXPECT_EQ(runs.Runs()[1].font, &theme().numberFonts[3].font);
  // The offset counts from the step given to Add, not from the last scaling: the second run goes
  // to 0 - 2, held at 0, whereas 3 - 2 would give 1. The first run goes to 7 - 2 = 5, although 7 +
  // 3 was held at 7 before.
  runs.ScaleFonts(-2);
  EXPECT_EQ(runs.Runs()[0].font, &theme().numberFonts[5].font);
  EXPECT_EQ(runs.Runs()[1].font, &theme().numberFonts[0].font);
  // Runs stand side by side: the widths add up, while the height is that of the tallest run.
  const SIZE both = runs.Measure(&dc);
  const CSize first = GetTextSizeInFont(runs.Runs()[0].font, L"9.9");
  EXPECT_GT(both.cx, first.cx);
  EXPECT_EQ(both.cy, first.cy);
}

TEST_P(PlotValueTile, LabelBoxDrawsOnlyWhenMoreThanItsHeaderFits) {
  CFont* font = &theme().Font(Theme::kAxisFont);
  GraphLabelBox box;
  box.Setup(2, 3, font);
  box.SetCell(L"f", 0, 0, false);
  box.SetCell(L"1250.0", 1, 0, true);
  const int h = GetFontHeight(font);
  CPen* pen = dc.SelectObject(&theme().graphPens[0]);
  // One and a half font heights hold one row, the header alone, so Draw returns 1 and leaves the
  // canvas untouched.
  EXPECT_EQ(box.Draw(&dc, RECT{100, 10, 500, 10 + h + h / 2}), 1);
  EXPECT_FALSE(AnyDrawn(RECT{0, 0, kCanvasWidth, kCanvasHeight}));
  EXPECT_EQ(box.Draw(&dc, RECT{100, 10, 500, 10 + 3 * h}), 2);
  // The box hangs on the right edge of its rectangle; 120 is three columns at the minimum width of
  // 40.
  EXPECT_TRUE(AnyDrawn(RECT{500 - 120, 10, 500, 10 + 2 * h}));
  EXPECT_FALSE(AnyDrawn(RECT{500, 0, kCanvasWidth, kCanvasHeight}));
  dc.SelectObject(pen);
}

TEST_P(PlotValueTile, LabelBoxCellsOutsideTheUsedRowsAreIgnored) {
  CFont* font = &theme().Font(Theme::kAxisFont);
  GraphLabelBox box;
  box.Setup(3, 2, font);
  // Row 2 and column 5 are now both out of range, the row although its storage still exists from
  // Setup.
  box.SetRowCount(2);
  box.SetCell(L"lost", 2, 0, false);
  box.SetCell(L"lost", 0, 5, false);
  box.SetRowCount(3);  // the storage is kept: the text was never stored
  EXPECT_TRUE(box.GetCell(2, 0).IsEmpty());
  box.SetCell(L"a much longer unit text", 0, 1, true);
  EXPECT_GT(box.GetColumnWidth(1), 40);
  EXPECT_EQ(box.GetColumnWidth(0), 40);
  // Going beyond the three allocated rows makes new storage, and the texts set before are lost.
  box.SetRowCount(5);
  EXPECT_EQ(box.GetAllocatedRows(), 5);
  EXPECT_TRUE(box.GetCell(0, 1).IsEmpty());
}

TEST_P(PlotValueTile, LabelColumnCentresItsRows) {
  TextLabelList list;
  list.Resize(3);
  // Three rows of 20 take 60 of the 100 pixels, so (100 - 60) / 2 = 20 stays free above and below.
  list.LayoutColumn(RECT{0, 0, 100, 100}, 20);
  EXPECT_EQ(list.Labels()[0].rect.top, 20);
  EXPECT_EQ(list.Labels()[2].rect.bottom, 80);
  list.Labels()[1].text = L"&Run";
  dc.SetTextColor(theme().Colour(13));
  list.Draw(&dc);
  EXPECT_TRUE(AnyDrawn(RECT{0, 40, 100, 60}));
  list.ClearTexts();
  EXPECT_TRUE(list.Labels()[1].text.IsEmpty());
}

// The parameter picks the scheme, so each test above runs twice.
INSTANTIATE_TEST_SUITE_P(Schemes, PlotValueTile, ::testing::Values(1, 0), pm::test::SchemeName);

}  // namespace
