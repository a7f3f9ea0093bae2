// The value tiles of the motor-current and fault-source graphs: frames and inner rectangles,
// text and value fitting, level bars, the ISO zone, the pie, the grid and the phasor labels.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "controls/BitmapBuffer.h"
#include "controls/GdiObjectFacts.h"
#include "controls/MemCanvas.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/WidgetScene.h"
#include "controls/tiles/DisplayIconBars.h"
#include "controls/tiles/DisplayIconCondition.h"
#include "controls/tiles/DisplayIconIso.h"
#include "controls/tiles/DisplayPhasorDiagram.h"
#include "controls/tiles/DisplayText.h"
#include "controls/tiles/DisplayValue.h"
#include "controls/tiles/McaPhaseTiles.h"
#include "controls/tiles/PieChart.h"
#include "controls/tiles/TileGrid.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::MemCanvas;
using pm::test::PainterWnd;
using pm::test::WidgetStyleFixture;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Counts change notifications, so a test can tell a setter that altered the tile from one that was
// given the value it already had.
class ChangeCounter : public Display {
 public:
  int changes = 0;
  void OnChanged() override { ++changes; }
};

// The test framework builds a new fixture for every test, so tiles and settings changed in one
// test start afresh in the next.
class TilesTest : public ::testing::Test {
 protected:
  TilesTest() : world(2) {}
  WidgetStyleFixture world;
};

TEST_F(TilesTest, FramedTileIsThreePixelsSmallerInsideAndFramesInTheGraphColour) {
  ChangeCounter tile;
  // The first rectangle counts as one change, and switching the frame on below counts as the
  // second.
  tile.SetRect(CRect(10, 20, 110, 70));
  EXPECT_EQ(tile.GetInnerRect(), CRect(10, 20, 110, 70));
  EXPECT_EQ(tile.changes, 1);
  tile.SetFramed(true);
  // Three pixels go on each side: 10 + 3, 20 + 3, 110 - 3 and 70 - 3.
  EXPECT_EQ(tile.GetInnerRect(), CRect(13, 23, 107, 67));
  EXPECT_EQ(tile.changes, 2);
  // Setting the same value again must not notify, so the count stays at 2.
  tile.SetFramed(true);
  EXPECT_EQ(tile.changes, 2);
  RECT box{};
  // The bounding box of each region is compared: the inner region follows the shrunken rectangle,
  // the outer one the full rectangle.
  tile.InnerRegion().GetRgnBox(&box);
  EXPECT_EQ(CRect(box), CRect(13, 23, 107, 67));
  tile.OuterRegion().GetRgnBox(&box);
  EXPECT_EQ(CRect(box), CRect(10, 20, 110, 70));

  MemCanvas canvas(130, 90);
  tile.PaintFrame(&canvas.dc);
  const COLORREF frame = BrushColour(GetTheme().graphBrushes[2]);
  // The points are the first and the third frame column on the left, the top row, and the last
  // pixel at the bottom right. Right and bottom are exclusive, so a rectangle ending at 110, 70
  // has its last pixel at 109, 69.
  for (const POINT p : {POINT{10, 40}, POINT{12, 40}, POINT{60, 20}, POINT{109, 69}}) {
    EXPECT_EQ(canvas.At(p.x, p.y), frame) << p.x << "," << p.y;
  }
  // One pixel further in and one pixel further out must both stay untouched: the frame neither
  // fills the tile nor spills over its edge.
  EXPECT_TRUE(canvas.White(13, 40));
  EXPECT_TRUE(canvas.White(9, 40));
  // Unframed: no frame, the inner rectangle is the rectangle again.
  tile.SetFramed(false);
  EXPECT_EQ(tile.GetInnerRect(), CRect(10, 20, 110, 70));
  MemCanvas plain(130, 90);
  tile.PaintFrame(&plain.dc);
  EXPECT_FALSE(plain.AnyDrawn(CRect(0, 0, 130, 90)));
  // A zero-size or inverted rectangle gives an empty inner rectangle, never an inverted one.
  tile.SetFramed(true);
  // Taking three pixels from each side of this 2 by 1 rectangle would put left at 53 and right at
  // 49, a width of -4, so the result has to be limited to empty.
  tile.SetRect(CRect(50, 50, 52, 51));
  EXPECT_TRUE(tile.GetInnerRect().IsRectEmpty());
  EXPECT_GE(tile.GetInnerRect().Width(), 0);
  EXPECT_GE(tile.GetInnerRect().Height(), 0);
}

TEST_F(TilesTest, TextTileFitsALadderFontOrShowsADash) {
  DisplayText tile;
  tile.SetFramed(true);
  const int h = GetFontHeight(tile.GetFont());
  // Two lines need 6 pixels besides their text, and the frame adds another 6, three above and
  // three below. Without the frame only the first 6 remain.
  EXPECT_EQ(tile.GetHeightForLines(2), 2 * h + 12);
  tile.SetFramed(false);
  EXPECT_EQ(tile.GetHeightForLines(2), 2 * h + 6);
  tile.SetFramed(true);

  struct Case {
    const char* what;
    CRect rect;
    const wchar_t* text;
    bool single;
    const wchar_t* shown;  // null: the text itself
  } const cases[] = {
      {"fits", CRect(0, 0, 300, 60), L"Unbalance", true, nullptr},
      {"fits a smaller font", CRect(0, 0, 160, 40), L"Unbalance of the rotor", true, nullptr},
      {"fits no font", CRect(0, 0, 60, 40), L"Unbalance of the rotor at the coupling", true, L"-"},
      {"zero size", CRect(0, 0, 0, 0), L"x", true, L"-"},
      {"wrapped", CRect(0, 0, 150, 200), L"Unbalance of the rotor", false, L"Unbalance of\nthe rotor"},
  };
  // One tile serves all the cases, still framed from above, so each text has to fit the inner
  // rectangle and not the full one.
  for (const Case& c : cases) {
    MemCanvas canvas(320, 220);
    tile.SetRect(c.rect);
    // The painter returns the text it really drew, which may be the text itself, a dash or a
    // wrapped form. The checks rest on that return value and not on pixels.
    const CString shown = PaintDisplayText(tile, &canvas.dc, c.text, c.single);
    if (c.shown == nullptr) {
      EXPECT_EQ(shown, c.text) << c.what;
    } else if (!c.single) {
      // For wrapped text only the number of breaks is checked, exactly one. Replace works on a
      // copy and returns how many characters it exchanged, so the shown text itself is left alone.
      EXPECT_NE(shown.Find(L'\n'), -1) << c.what;
      EXPECT_EQ(CString(shown).Replace(L'\n', L' '), 1) << c.what;
    } else {
      EXPECT_EQ(shown, c.shown) << c.what;
    }
  }
  // A wrapped text too large even in F9 is shortened line by line, never wider than the tile.
  MemCanvas canvas(320, 220);
  // The tile is 60 wide and still framed, which leaves 54 inside. The limit of 48 below keeps 6
  // more pixels free beside the text.
  tile.SetRect(CRect(0, 0, 60, 30));
  const CString shortened = PaintDisplayText(tile, &canvas.dc, L"Misalignment_of_the_coupling_halves", false);
  // Text is measured in the font selected into the DC, so the font has to be selected before the
  // size is asked for.
  canvas.dc.SelectObject(&GetTheme().Font(8));
  EXPECT_LE(GetTextSizeInDC(&canvas.dc, shortened).cx, 48);
  EXPECT_FALSE(canvas.AnyDrawn(CRect(60, 0, 320, 220)));  // clipped to the tile
}

TEST_F(TilesTest, ValueTileFontOnlyShrinks) {
  GetInstrumentGlobals().precisionGraph = 10;  // long numbers are long texts (the scope restores it)
  McaPhaseTiles tile;
  tile.SetFramed(true);
  tile.SetRect(CRect(0, 0, 260, 200));  // as high as the width lets the font grow
  tile.SetTexts(L"I", L"1");
  tile.SetUnit(L"A");
  tile.SetColour(RGB(200, 0, 0));
  MemCanvas canvas(300, 220);
  PaintDisplayValue(tile, &canvas.dc, 1.5);
  const int roomy = tile.GetFontIndex();
  // An index of -1 means that no font fitted. The later comparisons need a real starting font, so
  // the test stops here without one.
  ASSERT_GE(roomy, 0);
  EXPECT_TRUE(tile.Fits(&canvas.dc));
  // The row fits the tile less its margin and is centred in it.
  const CRect inner = tile.GetInnerRect();
  // Items 0 and 5 are the two ends of the row, so their outer edges give its whole width. An odd
  // remainder cannot be halved, hence the tolerance of one pixel in the centring check.
  const int left = tile.Item(0).rect.left;
  const int right = tile.Item(5).rect.right;
  EXPECT_LE(right - left, inner.Width() - DisplayValue::kMargin);
  EXPECT_LE(std::abs((left - inner.left) - (inner.right - right)), 1);
  // The subscript is six ladder fonts smaller and centred on the label's baseline.
  EXPECT_EQ(tile.Item(1).font, GetThemeObjectClamped(NormalFontTable(), roomy - 6));
  // The y axis points down, so a larger centre y means that the subscript sits lower than the
  // label.
  EXPECT_GT(tile.Item(1).rect.CenterPoint().y, tile.Item(0).rect.CenterPoint().y);

  PaintDisplayValue(tile, &canvas.dc, -123456789012345.0);
  const int shrunk = tile.GetFontIndex();
  // The shrinking check proves something only if the number really became a longer text, so that
  // is asserted first.
  ASSERT_GT(tile.Item(DisplayValue::kValueItem).text.GetLength(), 7) << "a text wider than the sample";
  // A smaller index is a smaller font. The tile keeps the index between paints, which is why the
  // same tile is painted again with the first number below.
  EXPECT_LT(shrunk, roomy);
  PaintDisplayValue(tile, &canvas.dc, 1.5);
  EXPECT_EQ(tile.GetFontIndex(), shrunk);  // a short number keeps the smaller font
  // A new tile with the same rectangle and texts gets the large font back, so the smaller one
  // above came from the first tile's own past and not from the canvas or the theme.
  McaPhaseTiles fresh;
  fresh.SetFramed(true);
  fresh.SetRect(CRect(0, 0, 260, 200));
  fresh.SetTexts(L"I", L"1");
  fresh.SetUnit(L"A");
  PaintDisplayValue(fresh, &canvas.dc, 1.5);
  EXPECT_EQ(fresh.GetFontIndex(), roomy);

  // No number is a dash; a tile with no room keeps searching from the top.
  PaintDisplayValue(fresh, &canvas.dc, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(fresh.Item(DisplayValue::kValueItem).text, L"-");
  PaintDisplayValue(fresh, &canvas.dc, std::numeric_limits<double>::infinity());
  EXPECT_EQ(fresh.Item(DisplayValue::kValueItem).text, L"-");
  McaPhaseTiles tiny;
  tiny.SetRect(CRect(0, 0, 0, 0));
  PaintDisplayValue(tiny, &canvas.dc, 2.0);
  // With no room the index stays at -1 after painting, and the tile reports that it does not fit.
  EXPECT_EQ(tiny.GetFontIndex(), -1);
  EXPECT_FALSE(tiny.Fits(&canvas.dc));
}

TEST_F(TilesTest, LevelBytesLightTheirBars) {
  DisplayIconBars tile;
  tile.LayoutBars(CRect(0, 0, 230, 90), true);
  const CRect area = tile.GetSecondRect();
  // The bars get the part below the text row, whose height is that of the ladder font asked for
  // here.
  EXPECT_EQ(area.top, LadderFontTwoHeight());
  // A rising staircase inside the area, one pixel between bars.
  for (int k = 0; k < DisplayIconBars::kBarCount; ++k) {
    const CRect bar = tile.GetBarRect(k);
    EXPECT_EQ(bar.bottom, area.bottom) << k;
    EXPECT_GE(bar.top, area.top) << k;
    EXPECT_LE(bar.right, area.right) << k;
    if (k > 0) {
      // Each bar begins one pixel after the right edge of the one before and reaches higher, since
      // a smaller top is further up.
      EXPECT_EQ(bar.left, tile.GetBarRect(k - 1).right + 1) << k;
      EXPECT_LT(bar.top, tile.GetBarRect(k - 1).top) << k;
    }
  }
  // Each bar has a pitch of 230 / 20 = 11, one pixel of it the gap, which gives a width of 10. The
  // 20 pitches use 220 pixels, and of the 10 left over bar 0 takes one and bar 19 none.
  EXPECT_EQ(tile.GetBarRect(0).Width(), 230 / 20 - 1 + 1);  // the remainder pixels go to the first bars
  EXPECT_EQ(tile.GetBarRect(19).Width(), 230 / 20 - 1);

  const COLORREF dark = BrushColour(GetTheme().shiftedBackgroundBrush);
  // Twenty bars share the byte range, a little under 13 levels each, and a bar that has been
  // started counts as lit. So 12 still lights one bar, 13 lights two, 128 lights eleven and 255
  // all twenty.
  const struct {
    BYTE level;
    int lit;
  } cases[] = {{1, 1}, {12, 1}, {13, 2}, {128, 11}, {255, 20}};
  for (const auto& c : cases) {
    EXPECT_EQ(LitBarsOfLevel(c.level), c.lit);
    MemCanvas canvas(240, 100);
    PaintDisplayIconLevel(tile, &canvas.dc, L"Bearing", c.level);
    for (int k = 0; k < DisplayIconBars::kBarCount; ++k) {
      const CPoint centre = tile.GetBarRect(k).CenterPoint();
      // Every lit bar has a brush of its own, chosen by its position and not by the level. The
      // unlit ones are still painted, in the dark colour.
      const COLORREF expected =
          k < c.lit ? BrushColour(GetTheme().levelBrushes[static_cast<std::size_t>(k)]) : dark;
      EXPECT_EQ(canvas.At(centre.x, centre.y), expected) << int(c.level) << " bar " << k;
    }
  }
  // Level 0: no bars, "undef" in the second rectangle.
  MemCanvas undefined(240, 100);
  PaintDisplayIconLevel(tile, &undefined.dc, L"Bearing", 0);
  const CPoint last = tile.GetBarRect(19).CenterPoint();
  // All bars stand on the bottom row of the area, so white pixels there at both ends show that
  // neither lit nor dark bars were painted. The last check then finds the text.
  EXPECT_TRUE(undefined.White(tile.GetBarRect(0).left, area.bottom - 1));
  EXPECT_TRUE(undefined.White(last.x, area.bottom - 1));
  EXPECT_TRUE(undefined.AnyDrawn(area));
}

TEST_F(TilesTest, IsoZoneDrawsWhatFitsAndTheZoneCircle) {
  // The case heights are built from this font height, so they keep choosing the same layouts if
  // the font's size changes.
  const int a = GetFontHeight(&GetTheme().Font(8));
  // The flags tell what each height leaves room for: at 4a everything, at 2a + 4 no standard, at
  // 2a - 2 only value and zone. With an empty value the low tile draws the title as well, and the
  // value flag is still set.
  struct Case {
    const char* what;
    int height;
    const wchar_t* value;
    int zone;
    int drew;
  } const cases[] = {
      {"tall", 4 * a, L"2.8 mm/s", 3, DisplayIconIso::kDrewStandard | DisplayIconIso::kDrewTitle |
                                         DisplayIconIso::kDrewValue | DisplayIconIso::kDrewZone},
      {"no zone", 4 * a, L"2.8 mm/s", 0,
       DisplayIconIso::kDrewStandard | DisplayIconIso::kDrewTitle | DisplayIconIso::kDrewValue},
      {"two lines", 2 * a + 4, L"2.8 mm/s", 1,
       DisplayIconIso::kDrewTitle | DisplayIconIso::kDrewValue | DisplayIconIso::kDrewZone},
      {"low", 2 * a - 2, L"2.8 mm/s", 2, DisplayIconIso::kDrewValue | DisplayIconIso::kDrewZone},
      {"low without value", 2 * a - 2, L"", 4,
       DisplayIconIso::kDrewTitle | DisplayIconIso::kDrewValue | DisplayIconIso::kDrewZone},
  };
  // Indexed by zone number. Zones 1 and 2 share the good colour, and entry 0 is a filler, because
  // zone 0 is checked for white instead.
  const COLORREF zones[] = {0, GetTheme().InterfaceColourOf(Theme::kZoneGood),
                            GetTheme().InterfaceColourOf(Theme::kZoneGood),
                            GetTheme().InterfaceColourOf(Theme::kZoneWarning),
                            GetTheme().InterfaceColourOf(Theme::kZoneAlarm)};
  for (const Case& c : cases) {
    DisplayIconIso tile;
    tile.Layout(CRect(0, 0, 300, c.height));
    MemCanvas canvas(310, 4 * a + 10);
    EXPECT_EQ(tile.DrawZone(&canvas.dc, L"Machine", c.value, c.zone), c.drew) << c.what;
    const CRect circle = tile.GetZoneRect();
    // Even zone 0 has a circle rectangle, because it comes from the layout. An empty one would
    // make the sample point below meaningless.
    ASSERT_FALSE(circle.IsRectEmpty()) << c.what;
    // A fifth of the width from the left at mid height lies inside the circle but away from its
    // middle.
    const CPoint inside(circle.left + circle.Width() / 5, circle.CenterPoint().y);
    if (c.zone == 0) {
      EXPECT_TRUE(canvas.White(inside.x, inside.y)) << c.what;
    } else {
      EXPECT_EQ(canvas.At(inside.x, inside.y), zones[c.zone]) << c.what;
    }
  }
}

TEST_F(TilesTest, PieShowsSharesFromTheTopCounterClockwise) {
  // The chart is given the addresses of these brushes, so both stay in scope until the last Draw.
  CBrush red(RGB(220, 0, 0));
  CBrush green(RGB(0, 200, 0));
  PieChart pie;
  pie.SetRect(CRect(0, 0, 160, 100));
  // The square takes the full height of 100 and is centred in the width: (160 - 100) / 2 = 30 on
  // either side.
  EXPECT_EQ(pie.GetSquare(), CRect(30, 0, 130, 100));
  pie.SetBrushes({&red, &green});
  const COLORREF background = GetTheme().Colour(6);
  // A point 30 pixels from the centre at the angle (degrees counter-clockwise).
  auto at = [](double degrees) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    return CPoint(80 + static_cast<int>(std::lround(30 * std::cos(r))),
                  50 - static_cast<int>(std::lround(30 * std::sin(r))));
  };
  // Shares 1 and 2 of 3 cover 120 and 240 degrees. Starting at the top, at 90, the first runs to
  // 210 and holds the sample at 150, the second holds the one at 300. A share of 0.4 in 100 is
  // 1.44 degrees, so both samples show the second brush.
  struct Case {
    const char* what;
    std::vector<double> values;
    COLORREF at150, at300;
  } const cases[] = {
      {"two shares", {1.0, 2.0}, RGB(220, 0, 0), RGB(0, 200, 0)},
      {"sum 0", {0.0, 0.0}, background, background},
      {"no values", {}, background, background},
      {"under 1.5 degrees", {0.4, 99.6}, RGB(0, 200, 0), RGB(0, 200, 0)},
  };
  for (const Case& c : cases) {
    pie.SetValues(c.values);
    MemCanvas canvas(160, 100);
    pie.Draw(&canvas.dc);
    EXPECT_EQ(canvas.At(at(150).x, at(150).y), c.at150) << c.what;
    EXPECT_EQ(canvas.At(at(300).x, at(300).y), c.at300) << c.what;
    EXPECT_TRUE(canvas.White(2, 50)) << c.what;  // outside the square
  }
  // The angle is in radians and the point lies 10000 pixels from the centre. That far out,
  // rounding to whole pixels turns the direction by only about 0.0001 radian.
  EXPECT_EQ(pie.FarPoint(0.0), CPoint(80 + 10000, 50));
  EXPECT_EQ(pie.FarPoint(3.14159265358979323846 / 2), CPoint(80, 50 - 10000));

  // A label leader from (90, 40): level towards (20, 10) until the rest is 45 degrees.
  MemCanvas leader(100, 60);
  // The height difference is 40 - 10 = 30, so the 45-degree part also takes 30 in x and the bend
  // is at 50, 40. From there the slope passes 35, 25 on its way to 20, 10.
  DrawLeaderLine(&leader.dc, 20, 10, 90, 40);
  EXPECT_FALSE(leader.White(70, 40));  // the level part
  EXPECT_FALSE(leader.White(35, 25));  // the 45-degree part
  EXPECT_TRUE(leader.White(35, 40));   // no level line past the bend
  EXPECT_TRUE(leader.White(70, 20));
}

TEST_F(TilesTest, GridSplitsIntoEqualCellsWithGaps) {
  // 100 over 3 cells gives pitches of 34, 33 and 33, the spare pixel going to the first. Each cell
  // but the last gives up the gap at its end: 34 - 4 = 30 and 67 - 4 = 63. A gap of 5 does not fit
  // a pitch of 3 and is dropped, and an empty or inverted span puts every cell at its start.
  struct Case {
    const char* what;
    int start, end, count, gap;
    std::vector<std::pair<int, int>> cells;
  } const cases[] = {
      {"three over 100 with gap 4", 0, 100, 3, 4, {{0, 30}, {34, 63}, {67, 100}}},
      {"no gap", 10, 20, 2, 0, {{10, 15}, {15, 20}}},
      {"gap not below the pitch", 0, 10, 3, 5, {{0, 4}, {4, 7}, {7, 10}}},
      {"empty span", 5, 5, 2, 1, {{5, 5}, {5, 5}}},
      {"inverted span", 9, 3, 2, 1, {{9, 9}, {9, 9}}},
      {"no cells", 0, 100, 0, 4, {}},
  };
  for (const Case& c : cases) {
    const auto spans = TileGrid::Split(c.start, c.end, c.count, c.gap);
    // The loop indexes both lists, so a different size has to end the test before it.
    ASSERT_EQ(spans.size(), c.cells.size()) << c.what;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].start, c.cells[i].first) << c.what << " " << i;
      EXPECT_EQ(spans[i].end, c.cells[i].second) << c.what << " " << i;
    }
  }
  TileGrid grid;
  grid.SetRect(CRect(0, 200, 100, 260));
  EXPECT_EQ(grid.GetCellRect(0, 0), CRect(0, 200, 100, 260));  // before Init
  // The arguments are rows, columns, the gap between columns and the gap between rows. The height
  // of 60 splits into 200 to 228 and 230 to 260.
  grid.Init(2, 3, 4, 2);
  EXPECT_EQ(grid.GetCellRect(1, 1), CRect(34, 230, 63, 260));
  EXPECT_EQ(grid.GetCellRect(0, 2), CRect(67, 200, 100, 228));
  // A row or column outside the grid, negative ones included, yields the whole rectangle, just as
  // before Init.
  for (const auto& [row, column] : {std::pair{2, 0}, std::pair{0, 3}, std::pair{-1, 0}}) {
    EXPECT_EQ(grid.GetCellRect(row, column), CRect(0, 200, 100, 260)) << row << "," << column;
  }
}

TEST_F(TilesTest, PhasorLabelsStayWhileTheyMoveLittle) {
  DisplayPhasorDiagram tile;
  tile.SetFramed(true);
  tile.SetRect(CRect(0, 0, 240, 240));
  for (int i = 0; i < 3; ++i) tile.SetPhaseColour(i, RGB(200, 50 * i, 0));
  MemCanvas canvas(240, 240);
  PaintPhasorDiagram(tile, &canvas.dc, 120.0, 120.0, 120.0, true);
  // Indices start at 0, so index 1 is the second phasor. Its positions after the first paint are
  // the reference for the checks below.
  const POINT label2 = tile.LabelPosition(1);
  const POINT value2 = tile.ValuePosition(1);
  // No angle moves by more than 1.5 degrees here, so label and value must stay exactly where they
  // were.
  PaintPhasorDiagram(tile, &canvas.dc, 121.5, 118.5, 120.0, true);
  EXPECT_EQ(tile.LabelPosition(1).x, label2.x);
  EXPECT_EQ(tile.LabelPosition(1).y, label2.y);
  EXPECT_EQ(tile.ValuePosition(1).x, value2.x);
  EXPECT_EQ(tile.ValuePosition(1).y, value2.y);
  // The angles are now 30, 20 and 10 degrees away from the first paint, enough for the label to be
  // placed anew.
  PaintPhasorDiagram(tile, &canvas.dc, 150.0, 100.0, 110.0, false);
  EXPECT_NE(tile.LabelPosition(1).y, label2.y);
  // Phasor 1 lies along the positive x axis: its label sits right of the centre.
  const CPoint centre = tile.GetInnerRect().CenterPoint();
  EXPECT_GT(tile.LabelPosition(0).x, centre.x + 40);
  EXPECT_NEAR(tile.LabelPosition(0).y, centre.y, 1);
  // No number for an angle draws without a crash and keeps the labels where they are.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PaintPhasorDiagram(tile, &canvas.dc, nan, nan, nan, true);
  EXPECT_NEAR(tile.LabelPosition(0).y, centre.y, 1);
}

// All tiles on one board, for people to look at.
TEST_F(TilesTest, BoardScreenshot) {
  BitmapBuffer icon;
  ASSERT_TRUE(icon.Create(40, 40));
  icon.RecolourAllBut(RGB(0, 0, 0), RGB(0, 0, 0));
  // The coloured square is 30 by 30, which leaves an edge of 5 pixels around it.
  for (int y = 5; y < 35; ++y)
    for (int x = 5; x < 35; ++x) icon.SetPixelAt(x, y, RGB(72, 169, 197));
  PainterWnd board(GetTheme().Colour(6));
  ASSERT_TRUE(board.Create(&world.page, CRect(0, 0, 900, 420), 1));
  TileGrid grid;
  grid.SetRect(CRect(0, 0, 900, 420));
  grid.Init(3, 3, 6, 6);
  McaPhaseTiles value;
  value.SetFramed(true);
  value.SetRect(grid.GetCellRect(0, 0));
  value.SetTexts(L"I", L"1");
  value.SetUnit(L"A");
  value.SetColour(RGB(255, 255, 0));
  DisplayText text;
  text.SetFramed(true);
  text.SetTextColour(RGB(255, 255, 255));
  text.SetRect(grid.GetCellRect(0, 1));
  DisplayIconBars bars;
  bars.SetFramed(true);
  bars.SetBitmap(&icon);
  bars.LayoutBars(grid.GetCellRect(0, 2), true);
  DisplayIconIso iso;
  iso.SetFramed(true);
  iso.SetBitmap(&icon);
  iso.Layout(grid.GetCellRect(1, 0));
  DisplayIconCondition condition;
  condition.SetFramed(true);
  condition.SetBitmap(&icon);
  condition.Layout(grid.GetCellRect(1, 1));
  DisplayPhasorDiagram phasors;
  phasors.SetFramed(true);
  phasors.SetPhaseColour(0, RGB(255, 80, 80));
  phasors.SetPhaseColour(1, RGB(80, 255, 80));
  phasors.SetPhaseColour(2, RGB(80, 160, 255));
  // The diagram spans two rows: left and top come from the upper cell, right and bottom from the
  // lower one, so the gap between them is covered too.
  phasors.SetRect(CRect(grid.GetCellRect(1, 2).left, grid.GetCellRect(1, 2).top, grid.GetCellRect(2, 2).right,
                        grid.GetCellRect(2, 2).bottom));
  PieChart pie;
  pie.SetRect(grid.GetCellRect(2, 0));
  pie.SetValues({3, 2, 1});
  CBrush a(RGB(255, 0, 0)), b(RGB(255, 200, 0)), c(RGB(0, 180, 0));
  pie.SetBrushes({&a, &b, &c});
  DisplayText empty;
  empty.SetFramed(true);
  empty.SetRect(grid.GetCellRect(2, 1));
  // The painter holds the tiles by reference, so they must still be in scope whenever the board is
  // redrawn.
  board.painter = [&](CDC* dc) {
    // A DC keeps its text colour until it is changed, so this has to come before the first tile.
    dc->SetTextColor(RGB(255, 255, 255));  // the graph's text colour
    PaintDisplayValue(value, dc, 12.34);
    PaintDisplayText(text, dc, L"Rotor bar fault: none", false);
    PaintDisplayIcon(bars, dc, L"Bearing", 13);
    iso.DrawZone(dc, L"Machine", L"2.8 mm/s", 3);
    PaintDisplayIconTexts(condition, dc, L"Condition", L"good");
    PaintPhasorDiagram(phasors, dc, 120.0, 118.0, 122.0, true);
    pie.Draw(dc);
    PaintDisplayText(empty, dc, L"", true);
  };
  board.Redraw();
  // The painter must have run exactly once before the picture is saved.
  EXPECT_EQ(board.draws, 1);
  EXPECT_TRUE(world.ui.SaveWindowPng(board, pm::test::WidgetScreenshotPath("tiles")));
}

}  // namespace
