// Pens, brushes, shapes, clipping and raster operations of the device context, checked
// pixel by pixel against the GDI rules: lines leave out their last pixel, rectangles
// exclude their right and bottom edges, fills cover the pixels whose centres are inside.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "GdiCanvas.h"
#include "platform/ui/GeometricPen.h"
#include "platform/ui/Surface.h"

namespace pm::test {
namespace {

// One row of the pen table. The expected string has 21 characters, one for each x from 0 to 20:
// '#' is pen colour, 'r' is the DC's background colour and '.' is a pixel left as it was.
struct LineCase {
  const char* name;
  int style;
  int width;
  int bkMode;
  const char* row;  // row 5 from x = 0 to 21 after a line from (1, 5) to (20, 5)
};

// A line from x = 1 to x = 20 can cover columns 1 to 19. The dotted pattern runs three on, three
// off from the start point: 1-3 drawn, 4-6 gap, 7-9 drawn, and so on, which leaves one last pixel
// at 19. The dashed pen starts with 18 drawn pixels (1-18), so its first gap falls on 19.
TEST(GdiPens, HorizontalLinesByStyle) {
  const LineCase cases[] = {
      {"solid", PS_SOLID, 1, TRANSPARENT, ".###################."},
      {"dotted, gaps left alone", PS_DOT, 1, TRANSPARENT, ".###...###...###...#."},
      {"dotted, gaps in the background colour", PS_DOT, 1, OPAQUE, ".###rrr###rrr###rrr#."},
      {"dashed", PS_DASH, 1, TRANSPARENT, ".##################.."},
      {"null", PS_NULL, 1, TRANSPARENT, "....................."},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    GdiCanvas canvas(24, 12);
    CPen pen(c.style, c.width, kBlack);
    canvas.dc.SelectObject(&pen);
    canvas.dc.SetBkMode(c.bkMode);
    // Red differs from the white bitmap, so a gap painted in OPAQUE mode can be told from one left
    // alone. In the TRANSPARENT cases the same red must not show up at all.
    canvas.dc.SetBkColor(kRed);
    canvas.dc.MoveTo(1, 5);
    canvas.dc.LineTo(20, 5);
    std::string row;
    for (int x = 0; x < 21; ++x) {
      const COLORREF p = canvas.At(x, 5);
      row.push_back(p == kBlack ? '#' : (p == kRed ? 'r' : '.'));
    }
    EXPECT_EQ(row, c.row);
    // Rows 0-4 and 6-11 together are the whole canvas except the line's own row, so a pen that is
    // too thick or off by a row fails here.
    EXPECT_EQ(canvas.Count(kBlack, 0, 0, 24, 5) + canvas.Count(kBlack, 0, 6, 24, 12), 0) << "nothing off the line";
  }
}

TEST(GdiPens, LinesLeaveOutTheirLastPixelInEveryDirection) {
  GdiCanvas canvas(20, 20);
  canvas.dc.SelectStockObject(BLACK_PEN);
  canvas.dc.MoveTo(5, 2);
  canvas.dc.LineTo(5, 9);  // down
  // Rows 2 to 8 are drawn, seven pixels for a distance of 9 - 2. The end row 9 stays white.
  EXPECT_EQ(canvas.Column(kBlack, 5, 0, 12), "..#######...");
  canvas.dc.MoveTo(15, 9);
  canvas.dc.LineTo(15, 2);  // up: the end pixel (15, 2) stays white
  // Drawn upwards, the same distance covers rows 9 down to 3. The covered rows shift by one
  // against the downward line, because the omitted pixel belongs to the end point and not to the
  // bottom.
  EXPECT_EQ(canvas.Column(kBlack, 15, 0, 12), "...#######..");
  canvas.dc.MoveTo(2, 12);
  canvas.dc.LineTo(7, 17);  // diagonal: (2,12) .. (6,16)
  for (int i = 0; i < 5; ++i) EXPECT_EQ(canvas.At(2 + i, 12 + i), kBlack) << i;
  EXPECT_EQ(canvas.At(7, 17), kWhite);
  // The current position becomes the end point although its pixel is not drawn. A following LineTo
  // starts there and paints it, which is how joined lines avoid gaps.
  EXPECT_EQ(canvas.dc.GetCurrentPosition().x, 7);
}

TEST(GdiPens, VerticalLinesStopAtTheClipRectangleAndKeepTheirDashes) {
  GdiCanvas canvas(20, 20);
  // The clip keeps rows 4 to 7; its bottom edge, 8, is excluded like that of any rectangle.
  canvas.dc.IntersectClipRect(0, 4, 20, 8);
  canvas.dc.SelectStockObject(BLACK_PEN);
  canvas.dc.MoveTo(3, 0);
  canvas.dc.LineTo(3, 20);
  EXPECT_EQ(canvas.Column(kBlack, 3, 0, 12), "....####....");
  canvas.dc.MoveTo(5, 19);
  canvas.dc.LineTo(5, 6);  // up, ending inside: rows 7 .. 19 of which 7 is inside
  EXPECT_EQ(canvas.Column(kBlack, 5, 0, 12), ".......#....");
  // A null region removes the clip, so the dotted line below can be read over all of its twelve
  // rows.
  canvas.dc.SelectClipRgn(nullptr);
  CPen dotted(PS_DOT, 1, kBlack);
  canvas.dc.SelectObject(&dotted);
  canvas.dc.MoveTo(9, 0);
  canvas.dc.LineTo(9, 12);
  // The dash pattern is not fixed here pixel by pixel. The two checks only ask for some ink and
  // some gap.
  const std::string dots = canvas.Column(kBlack, 9, 0, 12);
  EXPECT_NE(dots, "############") << "a dotted pen leaves gaps";
  EXPECT_NE(dots.find('#'), std::string::npos);
}

// A polyline draws what its segments draw one at a time, also where columns of a dense
// curve go up and down over each other, stand still, end on an extreme or cross the clip.
TEST(GdiPens, APolylineDrawsWhatItsSegmentsDrawOneByOne) {
  // Five points per column build overlapping vertical strokes. For x = 2, a = 3 + 14 % 23 = 17 and
  // b = 3 + 26 % 29 = 29, so the path goes down from 17 to 29, stands still once, then goes up to
  // 23 and on to 16.
  std::vector<POINT> points;
  for (int x = 2; x < 38; ++x) {
    const int a = 3 + (x * 7) % 23;
    const int b = 3 + (x * 13) % 29;
    for (POINT p : {POINT{x, a}, POINT{x, b}, POINT{x, b}, POINT{x, (a + b) / 2}, POINT{x, a - 1}}) points.push_back(p);
  }
  points.push_back(POINT{38, 1});
  points.push_back(POINT{38, 30});  // the last point is an extreme
  struct Case {
    const char* name;
    int rop;
    int clipRects;  // 0: none, 1: one rectangle, 2: a region of two
  } cases[] = {{"copy", R2_COPYPEN, 0}, {"copy clipped", R2_COPYPEN, 1}, {"copy in a region of two", R2_COPYPEN, 2},
               {"xor", R2_XORPEN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdiCanvas whole(40, 34);
    GdiCanvas bySegment(40, 34);
    // Declared outside the branch because both canvases select it further down; it stays without a
    // region in the cases that do not use it.
    CRgn region;
    if (c.clipRects == 2) {
      region.CreateRectRgn(0, 5, 20, 20);
      CRgn second;
      second.CreateRectRgn(22, 0, 40, 12);
      // The region is both a source and the destination. The result has two separate rectangles,
      // with columns 20 and 21 belonging to neither, so strokes in those columns must vanish on
      // both canvases.
      region.CombineRgn(&region, &second, RGN_OR);
    }
    CPen red(PS_SOLID, 1, kRed);
    for (GdiCanvas* canvas : {&whole, &bySegment}) {
      canvas->dc.SelectObject(&red);
      // XOR is the strict case: a pixel drawn twice goes back to its old colour, so a polyline
      // that merges overlapping strokes must still keep count of how often each pixel is hit. With
      // copy, a double hit would not show.
      canvas->dc.SetROP2(c.rop);
      if (c.clipRects == 1) canvas->dc.IntersectClipRect(0, 6, 40, 25);
      if (c.clipRects == 2) canvas->dc.SelectClipRgn(&region);
    }
    whole.dc.Polyline(points.data(), static_cast<int>(points.size()));
    // Each step sets the position explicitly, so a segment does not depend on where the one before
    // it left the DC.
    for (std::size_t i = 1; i < points.size(); ++i) {
      bySegment.dc.MoveTo(points[i - 1]);
      bySegment.dc.LineTo(points[i]);
    }
    int differing = 0;
    for (int y = 0; y < 34; ++y) {
      for (int x = 0; x < 40; ++x) differing += whole.At(x, y) != bySegment.At(x, y);
    }
    EXPECT_EQ(differing, 0);
    // Guards against two equally blank canvases passing the comparison. Red XORed onto white gives
    // RGB(0, 255, 255): 255 ^ 255 = 0 and 0 ^ 255 = 255.
    EXPECT_GT(whole.Count(c.rop == R2_COPYPEN ? kRed : RGB(0, 255, 255), 0, 0, 40, 34), 200);
    // The red pen is declared after the canvases and so is destroyed before them; selecting a
    // stock pen first means that neither DC still holds it at that point.
    for (GdiCanvas* canvas : {&whole, &bySegment}) canvas->dc.SelectStockObject(BLACK_PEN);
  }
}

TEST(GdiPens, WidePenCoversItsWidthAcrossTheLine) {
  GdiCanvas canvas(30, 30);
  CPen pen(PS_SOLID, 3, kBlack);
  canvas.dc.SelectObject(&pen);
  canvas.dc.MoveTo(5, 10);
  canvas.dc.LineTo(20, 10);
  // The pen is centred on the line: row 10 and one row on either side, 9 to 11.
  EXPECT_EQ(canvas.Column(kBlack, 12, 7, 14), "..###..");
  // Styles other than solid are drawn solid by wide pens.
  CPen dotted(PS_DOT, 3, kBlack);
  // The pen reports the style it will really draw with, so the substitution is visible in its
  // description and not just in the pixels.
  LOGPEN lp;
  ASSERT_TRUE(dotted.GetLogPen(&lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID));
}

TEST(GdiPens, GeometricPensEndAsTheirCapSays) {
  // A 2 px line from (5, 10) to (20, 10): the round and square caps reach one pixel past
  // both ends of the flat one, which covers exactly the line's length.
  struct Case {
    const char* name;
    int cap;
    // Flat covers 6 to 20, 15 pixels for a length of 20 - 5. Round and square cover 5 to 21, 17
    // pixels.
    int first;  // first and last covered column of row 10
    int last;
  };
  const Case cases[] = {{"flat", PS_ENDCAP_FLAT, 6, 20}, {"round", PS_ENDCAP_ROUND, 5, 21},
                        {"square", PS_ENDCAP_SQUARE, 5, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdiCanvas canvas(30, 20);
    LOGBRUSH brush;
    brush.lbColor = kBlack;
    CPen pen;
    ASSERT_TRUE(pen.Attach(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | c.cap, 2, &brush, 0, nullptr)));
    canvas.dc.SelectObject(&pen);
    canvas.dc.MoveTo(5, 10);
    canvas.dc.LineTo(20, 10);
    std::string expected(30, '.');
    // The one expected row is compared with rows 10 and 11, the two rows that a 2 px pen covers
    // here. At this width a round cap has the same pixels as a square one.
    for (int x = c.first; x <= c.last; ++x) expected[static_cast<std::size_t>(x)] = '#';
    EXPECT_EQ(canvas.Row(kBlack, 10, 0, 30), expected);
    EXPECT_EQ(canvas.Row(kBlack, 11, 0, 30), expected) << "two pixels wide";
    // Rows 0-9 and 12-19 must stay free of ink, so the pen is exactly two rows thick.
    EXPECT_EQ(canvas.Count(kBlack, 0, 0, 30, 10) + canvas.Count(kBlack, 0, 12, 30, 20), 0);
  }
  // Only solid brushes make pens, and no user dash patterns.
  LOGBRUSH hatched;
  hatched.lbStyle = BS_HATCHED;
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 2, &hatched, 0, nullptr), nullptr);
  LOGBRUSH solid;
  const DWORD dashes[] = {3, 1};
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 2, &solid, 2, dashes), nullptr);
}

// Rectangle(2, 2, 8, 6) covers columns 2-7 and rows 2-5. The default black pen takes the outermost
// pixels, which leaves columns 3-6 of rows 3 and 4 to the brush.
TEST(GdiRectangles, PenOutlineAndBrushInteriorExcludeRightAndBottom) {
  GdiCanvas canvas(12, 10);
  CBrush red(kRed);
  canvas.dc.SelectObject(&red);
  canvas.dc.Rectangle(2, 2, 8, 6);
  EXPECT_EQ(canvas.Row(kBlack, 2, 0, 10), "..######..");
  EXPECT_EQ(canvas.Row(kBlack, 5, 0, 10), "..######..");
  EXPECT_EQ(canvas.Row(kBlack, 3, 0, 10), "..#....#..");
  EXPECT_EQ(canvas.Row(kRed, 3, 0, 10), "...####...");
  EXPECT_EQ(canvas.Row(kWhite, 6, 0, 10), "##########");
}

// Without a pen the brush does not take over the outline's right column and bottom row. The box
// (2, 2)-(8, 6) fills columns 2-6 and rows 2-4, 5 * 3 pixels, and row 5 stays white.
TEST(GdiRectangles, NullPenFillsOnePixelLess) {
  GdiCanvas canvas(12, 10);
  CBrush red(kRed);
  canvas.dc.SelectObject(&red);
  canvas.dc.SelectStockObject(NULL_PEN);
  canvas.dc.Rectangle(2, 2, 8, 6);
  EXPECT_EQ(canvas.Count(kRed, 0, 0, 12, 10), 5 * 3);
  EXPECT_EQ(canvas.Row(kRed, 2, 0, 10), "..#####...");
  EXPECT_EQ(canvas.At(2, 5), kWhite);
}

TEST(GdiRectangles, WidePensCentredOrInsideTheFrame) {
  {
    GdiCanvas canvas(30, 30);
    // An inside-frame pen moves its whole width inwards: the box covers 5 to 14, so the bands are
    // 5-7 and 12-14 and nothing is drawn outside the rectangle.
    CPen inside(PS_INSIDEFRAME, 3, kBlack);
    canvas.dc.SelectObject(&inside);
    canvas.dc.SelectStockObject(NULL_BRUSH);
    canvas.dc.Rectangle(5, 5, 15, 15);
    EXPECT_EQ(canvas.Row(kBlack, 10, 3, 17), "..###....###..");
    EXPECT_EQ(canvas.Column(kBlack, 10, 3, 17), "..###....###..");
  }
  {
    GdiCanvas canvas(30, 30);
    // A plain solid pen straddles the outline instead, so the bands are 4-6 and 13-15 and reach
    // one pixel beyond the box. Anything that repaints such a shape has to allow for this
    // overhang.
    CPen centred(PS_SOLID, 3, kBlack);
    canvas.dc.SelectObject(&centred);
    canvas.dc.SelectStockObject(NULL_BRUSH);
    canvas.dc.Rectangle(5, 5, 15, 15);
    // Outline through columns 5 and 14, one pixel either side.
    EXPECT_EQ(canvas.Row(kBlack, 10, 3, 17), ".###......###.");
  }
}

TEST(GdiRectangles, FillFrameAndInvert) {
  GdiCanvas canvas(12, 12);
  CBrush blue(kBlue);
  // Seven columns (2-8) by five rows (3-7). Both canvases in this test use the same rectangle.
  const RECT r{2, 3, 9, 8};
  canvas.dc.FillRect(&r, &blue);
  EXPECT_EQ(canvas.Count(kBlue, 0, 0, 12, 12), 7 * 5);
  EXPECT_EQ(canvas.At(8, 7), kBlue);
  EXPECT_EQ(canvas.At(9, 7), kWhite);

  GdiCanvas frame(12, 12);
  CBrush black(kBlack);
  frame.dc.FrameRect(&r, &black);
  // The frame is one pixel thick: two full rows of 7, plus two side pixels on each of the 3 rows
  // between them, 20 in all.
  EXPECT_EQ(frame.Count(kBlack, 0, 0, 12, 12), 2 * 7 + 2 * 3);
  EXPECT_EQ(frame.Row(kBlack, 5, 0, 12), "..#.....#...");

  // Inversion flips every colour bit, so the black frame turns white and the white interior turns
  // black. The frame and interior pixels below check one each.
  frame.dc.InvertRect(&r);
  EXPECT_EQ(frame.At(2, 5), kWhite);
  EXPECT_EQ(frame.At(4, 5), kBlack);
}

// The five-argument form takes a width and a height, not a right and bottom edge, so 3 by 3 gives
// 9 pixels. The colour stays behind as the DC's background colour, which is why GdiCanvas sets it
// back to white after its own first fill.
TEST(GdiRectangles, FillSolidRectKeepsItsColourAsBackground) {
  GdiCanvas canvas(10, 10);
  canvas.dc.FillSolidRect(1, 1, 3, 3, kGreen);
  EXPECT_EQ(canvas.Count(kGreen, 0, 0, 10, 10), 9);
  EXPECT_EQ(canvas.dc.GetBkColor(), kGreen);
}

TEST(GdiPolygons, FillRuleDecidesTheCentreOfAStar) {
  // The points are joined in an order that makes the edges cross. The path goes round the middle
  // pentagon twice and round each tip once.
  const POINT star[] = {{50, 10}, {74, 82}, {12, 38}, {88, 38}, {26, 82}};
  for (int mode : {ALTERNATE, WINDING}) {
    GdiCanvas canvas(100, 100);
    CBrush red(kRed);
    canvas.dc.SelectObject(&red);
    canvas.dc.SelectStockObject(NULL_PEN);
    canvas.dc.SetPolyFillMode(mode);
    canvas.dc.Polygon(star, 5);
    EXPECT_EQ(canvas.At(50, 20), kRed) << "a tip is inside in both modes";
    // One check serves both modes. Two turns round the centre are an even count, so ALTERNATE
    // leaves it white, while WINDING fills it because the turns do not cancel.
    EXPECT_EQ(canvas.At(50, 50) == kRed, mode == WINDING) << mode;
    EXPECT_EQ(canvas.At(5, 5), kWhite);
  }
}

// Polygon, unlike Rectangle, loses nothing more with a null pen: the square from 10 to 20 fills
// columns and rows 10-19, the full 100 pixels.
TEST(GdiPolygons, EdgesOfTheFillAndOfThePen) {
  const POINT square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  GdiCanvas canvas(30, 30);
  CBrush red(kRed);
  canvas.dc.SelectObject(&red);
  canvas.dc.SelectStockObject(NULL_PEN);
  canvas.dc.Polygon(square, 4);
  EXPECT_EQ(canvas.Count(kRed, 0, 0, 30, 30), 100);
  EXPECT_EQ(canvas.At(19, 19), kRed);
  EXPECT_EQ(canvas.At(20, 15), kWhite);

  canvas.dc.SelectStockObject(BLACK_PEN);
  // With no brush the red fill from the first call stays in place, and the black count below is
  // the outline alone.
  canvas.dc.SelectStockObject(NULL_BRUSH);
  canvas.dc.Polygon(square, 4);
  // The closed outline passes through every vertex, so column 20 and row 20 are drawn too.
  EXPECT_EQ(canvas.Row(kBlack, 15, 8, 23), "..#.........#..");
  // Four sides of ten pixels each. Every side omits its last pixel, which the next side draws as
  // its first, so no corner is missed or counted twice.
  EXPECT_EQ(canvas.Count(kBlack, 0, 0, 30, 30), 40);
}

// The box 10 to 30 is filled out to column 29 and row 29 even with a null pen, one pixel further
// than Rectangle goes in the same situation.
TEST(GdiCurves, EllipseFillsItsBoxWithoutRightAndBottomEdges) {
  GdiCanvas canvas(40, 40);
  CBrush red(kRed);
  canvas.dc.SelectObject(&red);
  canvas.dc.SelectStockObject(NULL_PEN);
  canvas.dc.Ellipse(10, 10, 30, 30);
  EXPECT_EQ(canvas.At(20, 20), kRed);
  EXPECT_EQ(canvas.At(10, 20), kRed);
  EXPECT_EQ(canvas.At(29, 20), kRed);
  EXPECT_EQ(canvas.At(20, 29), kRed);
  EXPECT_EQ(canvas.At(30, 20), kWhite);
  EXPECT_EQ(canvas.At(9, 20), kWhite);
  EXPECT_EQ(canvas.At(11, 11), kWhite);
  EXPECT_EQ(canvas.At(28, 28), kWhite);
  // The ideal area is about 314 pixels. The bounds allow for rounding along the rim, but not for a
  // whole missing row and column of the ellipse together with a ragged edge.
  const int area = canvas.Count(kRed, 0, 0, 40, 40);  // pi * 10 * 10
  EXPECT_GT(area, 300);
  EXPECT_LT(area, 330);
}

TEST(GdiCurves, EllipseOutlineOnTheOuterPixels) {
  GdiCanvas canvas(40, 40);
  canvas.dc.SelectStockObject(BLACK_PEN);
  canvas.dc.SelectStockObject(WHITE_BRUSH);
  canvas.dc.Ellipse(10, 10, 30, 30);
  EXPECT_EQ(canvas.At(10, 20), kBlack);
  EXPECT_EQ(canvas.At(29, 20), kBlack);
  EXPECT_EQ(canvas.At(20, 10), kBlack);
  EXPECT_EQ(canvas.At(20, 29), kBlack);
  EXPECT_EQ(canvas.At(20, 20), kWhite);
  EXPECT_EQ(canvas.At(30, 20), kWhite);
  // The middle 10 by 10 pixels hold no pen colour, so the outline is a ring and the brush has
  // filled the inside.
  EXPECT_EQ(canvas.Count(kBlack, 15, 15, 25, 25), 0);
}

// Counts of black pixels in the four quarters of the 20 x 20 box at (10, 10).
struct Quarters {
  int upperRight, upperLeft, lowerLeft, lowerRight;
};
// Each window is 10 by 10 and starts one pixel outside the box. Columns and rows 19 and 20 belong
// to no quarter, so pixels on a horizontal or vertical radial through the centre do not count for
// a neighbouring quarter.
Quarters CountQuarters(const GdiCanvas& c, COLORREF colour) {
  return Quarters{c.Count(colour, 21, 9, 31, 19), c.Count(colour, 9, 9, 19, 19), c.Count(colour, 9, 21, 19, 31),
                  c.Count(colour, 21, 21, 31, 31)};
}

TEST(GdiCurves, RoundRectFillStaysInsideItsOutline) {
  // Every brush pixel lies between outline pixels on its row and on its column, for the
  // pen widths of keys and frames and radii from a small bevel to a half circle.
  for (int width = 1; width <= 3; ++width) {
    for (int radius : {3, 4, 6, 9, 14, 20, 40}) {
      // A new canvas for each of the 21 combinations, so that colours from a previous shape cannot
      // serve as the outline the search below looks for.
      GdiCanvas c(80, 60);
      CPen pen(PS_SOLID, width, kRed);
      CBrush brush(kBlue);
      CPen* oldPen = c.dc.SelectObject(&pen);
      CBrush* oldBrush = c.dc.SelectObject(&brush);
      // The last two arguments are the width and height of the corner ellipse. At 40 they equal
      // the height of the box, so both short ends become half circles.
      c.dc.RoundRect(10, 10, 70, 50, radius, radius);
      c.dc.SelectObject(oldPen);
      c.dc.SelectObject(oldBrush);
      int outside = 0;
      for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
          if (c.At(x, y) != kBlue) continue;
          // Each flag tells whether some red pixel lies in that direction on the same row or
          // column. A brush pixel with one flag unset has leaked through or past the outline.
          bool left = false, right = false, up = false, down = false;
          for (int i = 0; i < x; ++i) left = left || c.At(i, y) == kRed;
          for (int i = x + 1; i < 80; ++i) right = right || c.At(i, y) == kRed;
          for (int i = 0; i < y; ++i) up = up || c.At(x, i) == kRed;
          for (int i = y + 1; i < 60; ++i) down = down || c.At(x, i) == kRed;
          if (!(left && right && up && down)) ++outside;
        }
      }
      // On failure the two top rows are printed for the brush and then for the pen, since the
      // corner's first rows show a leak most clearly.
      EXPECT_EQ(outside, 0) << "pen width " << width << ", radius " << radius << "\n"
                            << c.Row(kBlue, 10, 8, 30) << "\n" << c.Row(kBlue, 11, 8, 30) << "\n"
                            << c.Row(kRed, 10, 8, 30) << "\n" << c.Row(kRed, 11, 8, 30);
      // Without any brush pixels the leak count would be zero for the wrong reason, so the fill
      // must exist.
      EXPECT_GT(c.Count(kBlue, 0, 0, 80, 60), 0);
    }
  }
}

// The last four arguments are points that fix the two radials from the centre (20, 20). (40, 20)
// lies to the east and (20, 0) to the north; the points need not lie on the ellipse.
TEST(GdiCurves, ArcRunsCounterClockwiseFromStartToEndRadial) {
  GdiCanvas canvas(40, 40);
  canvas.dc.SelectStockObject(BLACK_PEN);
  // From the east radial to the north radial: the upper right quarter only.
  ASSERT_TRUE(canvas.dc.Arc(10, 10, 30, 30, 40, 20, 20, 0));
  Quarters q = CountQuarters(canvas, kBlack);
  EXPECT_GT(q.upperRight, 8);
  EXPECT_EQ(q.upperLeft + q.lowerLeft + q.lowerRight, 0);

  GdiCanvas cw(40, 40);
  cw.dc.SelectStockObject(BLACK_PEN);
  // The same two radials, travelled the other way round, give the other three quarters: from east
  // through south and west to north.
  cw.dc.SetArcDirection(AD_CLOCKWISE);
  cw.dc.Arc(10, 10, 30, 30, 40, 20, 20, 0);
  q = CountQuarters(cw, kBlack);
  EXPECT_EQ(q.upperRight, 0);
  EXPECT_GT(q.upperLeft, 8);
  EXPECT_GT(q.lowerLeft, 8);
  EXPECT_GT(q.lowerRight, 8);

  GdiCanvas empty(40, 40);
  // Left and right are both 10, so the box has no width, and the call reports failure.
  EXPECT_FALSE(empty.dc.Arc(10, 10, 10, 30, 40, 20, 20, 0)) << "an empty box draws nothing";
}

TEST(GdiCurves, PieFillsTheSectorBetweenTheRadials) {
  GdiCanvas canvas(40, 40);
  CBrush red(kRed);
  canvas.dc.SelectObject(&red);
  canvas.dc.SelectStockObject(NULL_PEN);
  canvas.dc.Pie(10, 10, 30, 30, 40, 20, 20, 0);
  Quarters q = CountQuarters(canvas, kRed);
  // A quarter of the disc is about 78 pixels. The limit is lower because the counting window
  // leaves out the rows and columns next to the centre.
  EXPECT_GT(q.upperRight, 50);
  EXPECT_EQ(q.upperLeft + q.lowerLeft + q.lowerRight, 0);
  EXPECT_EQ(canvas.At(24, 16), kRed);
}

TEST(GdiClipping, RectangleAndEllipticRegions) {
  GdiCanvas canvas(40, 40);
  CRgn box;
  // The region is 10 by 10 pixels, so a fill of the whole canvas leaves exactly 100 red ones, with
  // 14 the last column and row inside.
  ASSERT_TRUE(box.CreateRectRgn(5, 5, 15, 15));
  EXPECT_EQ(canvas.dc.SelectClipRgn(&box), SIMPLEREGION);
  canvas.dc.FillSolidRect(0, 0, 40, 40, kRed);
  EXPECT_EQ(canvas.Count(kRed, 0, 0, 40, 40), 100);
  EXPECT_EQ(canvas.At(14, 14), kRed);
  EXPECT_EQ(canvas.At(15, 14), kWhite);
  RECT clipBox;
  EXPECT_EQ(canvas.dc.GetClipBox(&clipBox), SIMPLEREGION);
  EXPECT_EQ(clipBox, (RECT{5, 5, 15, 15}));

  // Excluding columns 5-9 narrows the current clip and does not replace it: 5 columns by 10 rows
  // remain, 50 pixels. The excluded half keeps the red of the first fill.
  canvas.dc.ExcludeClipRect(5, 5, 10, 15);
  canvas.dc.FillSolidRect(0, 0, 40, 40, kBlue);
  EXPECT_EQ(canvas.Count(kBlue, 0, 0, 40, 40), 50);
  EXPECT_EQ(canvas.At(7, 7), kRed);

  // Clears the clip before the oval is selected, so the third fill is limited by the ellipse
  // alone.
  canvas.dc.SelectClipRgn(nullptr);
  CRgn oval;
  oval.CreateEllipticRgn(20, 20, 40, 40);
  canvas.dc.SelectClipRgn(&oval);
  canvas.dc.FillSolidRect(0, 0, 40, 40, kGreen);
  EXPECT_EQ(canvas.At(30, 30), kGreen);
  EXPECT_EQ(canvas.At(21, 21), kWhite) << "corner of the box is outside the ellipse";
  EXPECT_EQ(canvas.At(19, 30), kWhite);
  EXPECT_EQ(canvas.At(7, 7), kRed) << "earlier drawing outside the new clip is untouched";
}

// A part repainted under a clip must equal the same part of a whole repaint: a shape drawn
// under a clip rectangle paints inside it exactly the pixels it paints without one, wherever
// the clip's edges cut the shape.
TEST(GdiClipping, AShapeUnderAClipPaintsInsideItWhatItPaintsWhole) {
  // The shapes span more than 400 pixels, so clip edges meet long curves and slanted edges at many
  // different offsets.
  constexpr int kSize = 460;
  const POINT star[] = {{230, 20}, {290, 420}, {40, 150}, {420, 150}, {170, 420}};
  struct Shape {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. The points are
    // passed as an argument; the ellipse and the arc ignore them.
    void (*draw)(CDC& dc, const POINT* star);
  };
  const Shape shapes[] = {
      {"ellipse outline", [](CDC& dc, const POINT*) { dc.Ellipse(25, 20, 440, 437); }},
      {"arc", [](CDC& dc, const POINT*) { dc.Arc(25, 20, 440, 437, 400, 30, 30, 400); }},
      {"polygon", [](CDC& dc, const POINT* p) { dc.Polygon(p, 5); }},
  };
  for (const Shape& shape : shapes) {
    GdiCanvas whole(kSize, kSize);
    whole.dc.SelectStockObject(BLACK_PEN);
    whole.dc.SelectStockObject(NULL_BRUSH);
    // The unclipped drawing is made once per shape and serves as the reference for all its clips.
    shape.draw(whole.dc, star);
    // The steps of 61 and 53 are smaller than the clip's 97 by 89, so neighbouring clips overlap.
    // That gives 8 by 9 positions, 72 clips per shape.
    for (int left = 17; left < kSize; left += 61) {
      for (int top = 11; top < kSize; top += 53) {
        SCOPED_TRACE(testing::Message() << shape.name << ", clip at " << left << "," << top);
        // Clips near the right and bottom are cut to the canvas: with left = 444 the right edge is
        // 460 and not 541. This also keeps the comparison loop within the bitmap.
        const RECT clip{left, top, std::min(kSize, left + 97), std::min(kSize, top + 89)};
        GdiCanvas part(kSize, kSize);
        part.dc.SelectStockObject(BLACK_PEN);
        part.dc.SelectStockObject(NULL_BRUSH);
        part.dc.IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
        shape.draw(part.dc, star);
        int differing = 0;
        for (int y = clip.top; y < clip.bottom; ++y)
          for (int x = clip.left; x < clip.right; ++x) differing += whole.At(x, y) != part.At(x, y);
        // ASSERT ends the test at the first clip that differs; the trace names the shape and the
        // clip's corner.
        ASSERT_EQ(differing, 0);
      }
    }
  }
}

TEST(GdiClipping, IntersectClipRectAndSaveRestore) {
  GdiCanvas canvas(20, 20);
  const int saved = canvas.dc.SaveDC();
  canvas.dc.IntersectClipRect(2, 2, 6, 6);
  CPen red(PS_SOLID, 1, kRed);
  // Selected after SaveDC, so the restore has a changed pen to undo as well as a changed clip.
  canvas.dc.SelectObject(&red);
  canvas.dc.FillSolidRect(0, 0, 20, 20, kBlue);
  EXPECT_EQ(canvas.Count(kBlue, 0, 0, 20, 20), 16);
  ASSERT_TRUE(canvas.dc.RestoreDC(saved));
  canvas.dc.MoveTo(0, 10);
  canvas.dc.LineTo(20, 10);
  // Twenty black pixels need both parts of the saved state: the old clip would cut the line short,
  // and the red pen would give the wrong colour.
  EXPECT_EQ(canvas.Count(kBlack, 0, 10, 20, 11), 20) << "clip and pen restored";
  // Restoring removes the saved level, so the same number no longer names one.
  EXPECT_FALSE(canvas.dc.RestoreDC(saved)) << "a state is restored only once";
}

TEST(GdiClipping, PolygonRegionAndCombinations) {
  CRgn tri;
  const POINT pts[] = {{0, 0}, {20, 0}, {0, 20}};
  ASSERT_TRUE(tri.CreatePolygonRgn(pts, 3, ALTERNATE));
  EXPECT_TRUE(tri.PtInRegion(2, 2));
  EXPECT_FALSE(tri.PtInRegion(15, 15));
  // A corner on the excluded right edge is not inside, in keeping with the fill rules for
  // rectangles. (15, 15) lies beyond the slanted side, where x + y is more than 20.
  EXPECT_FALSE(tri.PtInRegion(20, 0));

  CRgn a, b, result;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 0, 15, 10);
  // CombineRgn writes into a region that already exists, so the destination is first created
  // empty.
  result.CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int type;
    RECT box;
  };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 0, 10, 10}},
      {RGN_OR, SIMPLEREGION, {0, 0, 15, 10}},
      {RGN_DIFF, SIMPLEREGION, {0, 0, 5, 10}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 10}},
  };
  // The overlap is columns 5-9. OR joins into one rectangle and stays simple; XOR leaves two
  // pieces, 0-4 and 10-14, so it is complex although its box is the same as for OR.
  for (const Case& c : cases) {
    EXPECT_EQ(result.CombineRgn(&a, &b, c.mode), c.type) << c.mode;
    RECT box;
    result.GetRgnBox(&box);
    EXPECT_EQ(box, c.box) << c.mode;
  }
  // Relies on XOR being the last case in the table, because the result region still holds what the
  // last loop step put there.
  EXPECT_FALSE(result.PtInRegion(7, 5)) << "XOR leaves out the overlap";
  CRgn empty;
  empty.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(result.CombineRgn(&a, &empty, RGN_AND), NULLREGION);
  // RGN_AND needs two sources, so a null second region is an error and not an empty operand.
  EXPECT_EQ(result.CombineRgn(&a, nullptr, RGN_AND), RGN_ERROR);
}

TEST(GdiClipping, FrameRgnPaintsTheInnerBorderOfTheRegion) {
  GdiCanvas canvas(30, 30);
  CRgn rgn;
  rgn.CreateRectRgn(10, 10, 20, 20);
  CBrush black(kBlack);
  ASSERT_TRUE(canvas.dc.FrameRgn(&rgn, &black, 2, 1));
  EXPECT_EQ(canvas.Row(kBlack, 15, 8, 22), "..##......##..");
  EXPECT_EQ(canvas.Column(kBlack, 15, 8, 22), "..#........#..");
  // The border is 2 wide at the sides and 1 high at the top and bottom: two rows of 10, plus 2
  // sides of 2 pixels on the 8 rows between, 52 in all.
  EXPECT_EQ(canvas.Count(kBlack, 0, 0, 30, 30), 2 * 10 + 2 * 2 * 8);
}

TEST(GdiRasterOps, XorDrawingTwiceRestoresTheImage) {
  GdiCanvas canvas(40, 40);
  for (int y = 0; y < 40; ++y) {
    // A different colour for nearly each pixel, so a restore that is slightly wrong shows up. The
    // largest channel values are 39 * 6 and 78 * 3, both 234, and fit in a byte.
    for (int x = 0; x < 40; ++x) canvas.dc.SetPixel(x, y, RGB(x * 6, y * 6, (x + y) * 3));
  }
  std::vector<COLORREF> before;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) before.push_back(canvas.At(x, y));
  }
  CPen pen(PS_SOLID, 1, RGB(200, 100, 50));
  CPen wide(PS_SOLID, 4, RGB(10, 220, 30));
  CBrush brush(RGB(90, 60, 255));
  // XOR undoes itself: (p ^ c) ^ c = p. That holds for the whole picture only if each pass hits
  // each pixel the same number of times, for pen, brush, wide pen and focus rectangle alike.
  canvas.dc.SetROP2(R2_XORPEN);
  canvas.dc.SelectObject(&brush);
  for (int pass = 0; pass < 2; ++pass) {
    canvas.dc.SelectObject(&pen);
    canvas.dc.Rectangle(3, 4, 30, 25);
    canvas.dc.MoveTo(0, 39);
    canvas.dc.LineTo(39, 0);
    canvas.dc.SelectObject(&wide);
    canvas.dc.Ellipse(5, 5, 35, 35);
    const RECT focus{2, 2, 20, 20};
    // The focus rectangle is an XOR drawing of its own kind, so a second call with the same
    // rectangle removes it.
    canvas.dc.DrawFocusRect(&focus);
    if (pass == 0) {
      // (3, 10) lies on the left edge of the rectangle drawn above. Without this check the test
      // would also pass if nothing were drawn.
      EXPECT_NE(canvas.At(3, 10), before[10 * 40 + 3]) << "the first pass changes pixels";
    }
  }
  for (int y = 0; y < 40; ++y) {
    // The index follows the order in which the pixels were stored, row by row with 40 to a row.
    for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.At(x, y), before[static_cast<std::size_t>(y * 40 + x)]) << x << "," << y;
  }
}

TEST(GdiRasterOps, BinaryOperationsOnPixelBits) {
  struct Case {
    int rop;
    // Each channel is combined bit by bit. For XOR: 255 ^ 0, 0 ^ 255 and 0 ^ 128 give 255, 255,
    // 128; for NOT the pen plays no part and 0, 255, 128 become 255, 0, 127.
    COLORREF expected;  // pen RGB(255, 0, 0) over RGB(0, 255, 128)
  };
  const Case cases[] = {
      {R2_COPYPEN, RGB(255, 0, 0)},   {R2_XORPEN, RGB(255, 255, 128)}, {R2_NOT, RGB(255, 0, 127)},
      {R2_MASKPEN, RGB(0, 0, 0)},     {R2_MERGEPEN, RGB(255, 255, 128)}, {R2_NOTCOPYPEN, RGB(0, 255, 255)},
      {R2_BLACK, RGB(0, 0, 0)},       {R2_WHITE, RGB(255, 255, 255)},  {R2_NOP, RGB(0, 255, 128)},
  };
  for (const Case& c : cases) {
    // The operations depend on what is already there, so each case starts from a fresh background.
    GdiCanvas canvas(10, 10, RGB(0, 255, 128));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    canvas.dc.SelectObject(&pen);
    canvas.dc.SetROP2(c.rop);
    canvas.dc.MoveTo(0, 5);
    canvas.dc.LineTo(10, 5);
    EXPECT_EQ(canvas.At(4, 5), c.expected) << c.rop;
  }
}

TEST(GdiPixels, SetAndGetInsideAndOutside) {
  GdiCanvas canvas(8, 8);
  EXPECT_EQ(canvas.dc.SetPixel(3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(canvas.At(3, 4), RGB(1, 2, 3));
  // Column 8 is the first one outside an 8-pixel bitmap. Writing there reports CLR_INVALID, as
  // reading outside does.
  EXPECT_EQ(canvas.dc.SetPixel(8, 0, kRed), CLR_INVALID);
  EXPECT_EQ(canvas.dc.GetPixel(-1, 0), CLR_INVALID);
  EXPECT_EQ(canvas.dc.GetPixel(0, 8), CLR_INVALID);
}

TEST(GdiSurfaceDc, OriginAndClipRectangleOnASharedSurface) {
  Surface surface(50, 50, OpaqueArgb(kWhite));
  CDC dc;
  // The origin and the clip rectangle are both in surface coordinates. The DC's own (0, 0) lands
  // on (10, 20), and drawing is confined to the 20 by 20 pixels of the rectangle.
  dc.AttachSurface(&surface, POINT{10, 20}, RECT{10, 20, 30, 40});
  // Starts at surface (5, 15) and runs past the far side, so all four edges of the clip are put to
  // work.
  dc.FillSolidRect(-5, -5, 100, 100, kRed);
  EXPECT_EQ(surface.ColorAt(10, 20), kRed);
  EXPECT_EQ(surface.ColorAt(29, 39), kRed);
  EXPECT_EQ(surface.ColorAt(30, 39), kWhite);
  EXPECT_EQ(surface.ColorAt(9, 20), kWhite);
  EXPECT_EQ(surface.ColorAt(10, 19), kWhite);
  RECT box;
  dc.GetClipBox(&box);
  // The clip box comes back in the DC's coordinates, not the surface's: 10 - 10, 20 - 20, 30 - 10,
  // 40 - 20.
  EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
  EXPECT_EQ(dc.GetPixel(0, 0), kRed);
  // The viewport adds to the DC's origin: logical (0, 0) is now device (5, 5), which is surface
  // (15, 25).
  dc.SetViewportOrg(5, 5);
  dc.SetPixel(0, 0, kBlue);
  EXPECT_EQ(surface.ColorAt(15, 25), kBlue);
  // A region selected for clipping is in the DC's device coordinates, before the viewport.
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 2, 2);
  dc.SelectClipRgn(&rgn);
  // Starting at logical -5 cancels the viewport offset and reaches device (0, 0). The region's two
  // device pixels per side are surface columns 10-11 and rows 20-21, so (12, 21) keeps its red.
  dc.FillSolidRect(-5, -5, 20, 20, kGreen);
  EXPECT_EQ(surface.ColorAt(10, 20), kGreen);
  EXPECT_EQ(surface.ColorAt(11, 21), kGreen);
  EXPECT_EQ(surface.ColorAt(12, 21), kRed);
}

TEST(GdiSurfaceDc, DrawingWithoutASurfaceDoesNothingButMeasures) {
  CDC dc;
  EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
  // Shape calls still report success without a surface, so code that only measures or lays out can
  // run on such a DC. Reading a pixel has no such answer and gives CLR_INVALID.
  EXPECT_TRUE(dc.Rectangle(0, 0, 10, 10));
  EXPECT_GT(dc.GetTextExtent(CString(L"Hello")).cx, 0);
}

TEST(GdiObjectsTest, SelectReturnsThePreviousObjectAndStockObjectsSurvive) {
  GdiCanvas canvas(4, 4);
  CPen a(PS_SOLID, 1, kRed);
  CPen b(PS_SOLID, 1, kBlue);
  CPen* first = canvas.dc.SelectObject(&a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_hObject, GetStockObject(BLACK_PEN));
  // While the caller's own pen is alive, SelectObject answers that very object, so the usual save
  // and restore by pointer works.
  EXPECT_EQ(canvas.dc.SelectObject(&b), &a);
  // The stock pen goes back in before the two local pens are destroyed.
  EXPECT_EQ(canvas.dc.SelectObject(first), &b);

  // Deleting a stock object reports success but leaves it usable, so code that deletes whatever it
  // holds does no damage.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(GdiObjectsTest, HandlesAreCheckedAndObjectsFreed) {
  // Counts are compared with this starting value, because other live objects may already exist.
  const std::size_t live = LiveGdiObjectCount();
  HGDIOBJ stale = nullptr;
  {
    CBrush brush(kRed);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, L"Arial"));
    LOGFONT lf;
    ASSERT_TRUE(font.GetLogFont(&lf));
    // Point sizes are given in tenths: 120 is 12 points, and 12 * 96 / 72 = 16. The minus sign
    // marks a character height, not a cell height.
    EXPECT_EQ(lf.lfHeight, -16) << "12 points at 96 dpi";
    // A copy of the raw handle, kept past the brush's life to check that an old handle is
    // recognised as such.
    stale = brush.m_hObject;
    EXPECT_EQ(CBrush::FromHandle(static_cast<HBRUSH>(stale))->m_hObject, stale);
    EXPECT_FALSE(brush.CreateSolidBrush(kBlue)) << "a wrapper holds one object";
    // One brush and one font. The refused second brush must not have left an object behind.
    EXPECT_EQ(LiveGdiObjectCount(), live + 2);
  }
  EXPECT_EQ(LiveGdiObjectCount(), live);
  EXPECT_EQ(GetObjectType(stale), 0u);
  EXPECT_EQ(CBrush::FromHandle(static_cast<HBRUSH>(stale)), nullptr);
  // The canvas creates new GDI objects, and the old handle must still not pass for one of them.
  GdiCanvas canvas(4, 4);
  EXPECT_EQ(canvas.dc.SelectObject(stale), nullptr);
  EXPECT_FALSE(DeleteObject(stale));
}

TEST(GdiObjectsTest, DeletingASelectedObjectLeavesTheDcDrawing) {
  GdiCanvas canvas(10, 10);
  auto* pen = new CPen(PS_SOLID, 1, kRed);
  canvas.dc.SelectObject(pen);
  // The DC still has this pen selected. The line below has to come out red, so the drawing must
  // not reach through the deleted wrapper.
  delete pen;
  canvas.dc.MoveTo(0, 2);
  canvas.dc.LineTo(10, 2);
  EXPECT_EQ(canvas.Count(kRed, 0, 2, 10, 3), 10);
  canvas.dc.SelectStockObject(BLACK_PEN);
}

TEST(GdiObjectsTest, SelectObjectAnswersWrappersThatOutliveTheCallersObjects) {
  // The DC keeps handles: what it answers is the object that owns the handle while that
  // lives, else a wrapper of the handle table, never a pointer to a deleted object.
  GdiCanvas canvas(4, 4);
  // Held by pointer so that the wrapper can be destroyed at a chosen moment while the DC is still
  // using its handle.
  auto pen = std::make_unique<CPen>(PS_SOLID, 1, kRed);
  const HGDIOBJ penHandle = pen->m_hObject;
  CPen* stock = canvas.dc.SelectObject(pen.get());
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(canvas.dc.GetCurrentPen(), pen.get());
  pen.reset();  // deleted while selected: the DC still draws with it
  CPen* current = canvas.dc.GetCurrentPen();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->m_hObject, penHandle);
  CPen* back = canvas.dc.SelectObject(stock);
  ASSERT_NE(back, nullptr);
  // The pen's owner is gone, yet the answer still names the old handle, so a caller that restores
  // objects by pointer gets something it can use.
  EXPECT_EQ(back->m_hObject, penHandle);
  EXPECT_EQ(canvas.dc.GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN));

  // A font made again in place: the old handle's wrapper is no longer the caller's object.
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(100, L"Arial"));
  const HGDIOBJ first = font.m_hObject;
  CFont* oldFont = canvas.dc.SelectObject(&font);
  // Frees the font while it is selected and then reuses the same wrapper for a new handle. The
  // wrapper's address is unchanged, so the DC has to tell the two fonts apart by handle.
  font.DeleteObject();
  ASSERT_TRUE(font.CreatePointFont(140, L"Arial"));
  CFont* replaced = canvas.dc.SelectObject(oldFont);
  ASSERT_NE(replaced, nullptr);
  // Answering &font here would be wrong, since that wrapper now stands for the 14-point font and
  // not for the one that was selected.
  EXPECT_NE(replaced, &font);
  EXPECT_EQ(replaced->m_hObject, first);
  EXPECT_EQ(CFont::FromHandle(static_cast<HFONT>(font.m_hObject)), &font);
  // Comes last because pointers such as `back` and `replaced` may be temporary wrappers, which
  // must not be used after this call.
  pm::ReleaseTemporaryGdiWrappers();
}

TEST(GdiObjectsTest, MemoryDcDrawsIntoTheSelectedBitmap) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* initial = dc.GetCurrentBitmap();
  ASSERT_NE(initial, nullptr);
  // A new memory DC already holds a 1 by 1 bitmap, so a bitmap of the wanted size has to be
  // selected before drawing.
  EXPECT_EQ(initial->GetBitmapDimension(), CSize(1, 1));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 16, 8));
  EXPECT_EQ(dc.SelectObject(&bitmap), initial);
  dc.FillSolidRect(0, 0, 16, 8, kBlue);
  BITMAP bm;
  // The result is the number of bytes filled in, not a truth value.
  ASSERT_EQ(bitmap.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 16);
  EXPECT_EQ(bm.bmHeight, 8);
  EXPECT_EQ(bitmap.GetSurface()->ColorAt(15, 7), kBlue);
  CBitmap tooLarge;
  // One pixel over the side limit is refused, and so is a side of zero below; neither leaves the
  // wrapper with a bitmap.
  EXPECT_FALSE(tooLarge.CreateCompatibleBitmap(&dc, Surface::kMaxSide + 1, 1));
  EXPECT_FALSE(tooLarge.CreateCompatibleBitmap(&dc, 0, 10));
  // Puts the first bitmap back before the local one is destroyed.
  dc.SelectObject(initial);
}

TEST(GdiObjectsTest, HandleLevelDcCalls) {
  // The same work through raw handles, with no wrapper to free anything. The test has to delete
  // the DC, the bitmap and the brush itself.
  HDC mem = CreateCompatibleDC(nullptr);
  ASSERT_NE(mem, nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(mem, 10, 10);
  ASSERT_NE(bmp, nullptr);
  HGDIOBJ oldBitmap = SelectObject(mem, bmp);
  EXPECT_NE(oldBitmap, nullptr);
  HBRUSH red = CreateSolidBrush(kRed);
  const RECT r{0, 0, 10, 10};
  EXPECT_EQ(FillRect(mem, &r, red), 1);
  EXPECT_EQ(GetPixel(mem, 9, 9), kRed);
  // The bitmap is taken out of the DC before either is deleted. The brush needs no such step
  // because FillRect takes it directly and it was not selected.
  SelectObject(mem, oldBitmap);
  EXPECT_TRUE(DeleteDC(mem));
  EXPECT_EQ(CDC::FromHandle(mem), nullptr);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_FALSE(DeleteDC(mem)) << "a deleted DC's handle is unknown";
}

// Widths such as kMax - kMin do not fit in an int, so these calls show whether sizes are worked
// out in a wider type or cut to the clip first.
TEST(GdiBadInput, ExtremeCoordinatesAreClippedOrRefusedWithoutHarm) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  GdiCanvas canvas(10, 10);
  CBrush red(kRed);
  canvas.dc.SelectObject(&red);
  canvas.dc.Rectangle(kMin, kMin, kMax, kMax);
  EXPECT_EQ(canvas.At(5, 5), kRed);
  // With a start of -5 the right edge is kMax - 5, which still fits; the visible part is the whole
  // bitmap.
  canvas.dc.FillSolidRect(-5, -5, kMax, kMax, kBlue);
  EXPECT_EQ(canvas.At(0, 0), kBlue);
  canvas.dc.MoveTo(kMin, 3);
  canvas.dc.LineTo(kMax, 3);
  // The run from kMin to kMax is about 4.3 billion pixels long, yet exactly the ten on the bitmap
  // may be painted.
  EXPECT_EQ(canvas.Count(kBlack, 0, 3, 10, 4), 10) << "a line across the whole plane crosses the bitmap";
  const RECT huge{kMin, kMin, kMax, kMax};
  // This call, the polygon and the ellipse have no expected pixels. They pass by returning.
  canvas.dc.DrawFocusRect(&huge);
  const POINT far[] = {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}};
  canvas.dc.Polygon(far, 3);
  canvas.dc.Ellipse(kMin, kMin, kMax, kMax);
  GdiCanvas src(2, 2);
  // kMin has no positive counterpart in an int, so a mirrored copy of that width cannot be
  // normalised and is refused.
  EXPECT_FALSE(canvas.dc.BitBlt(0, 0, kMin, 2, &src.dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(canvas.dc.StretchBlt(0, 0, 10, 10, &src.dc, kMax, 0, kMin, 2, SRCCOPY));
  EXPECT_FALSE(canvas.dc.TransparentBlt(0, 0, 10, 10, &src.dc, kMin, 0, 2, 2, kRed));
  CRgn rgn;
  ASSERT_TRUE(rgn.CreateRectRgn(kMin, kMin, kMax, kMax));
  EXPECT_TRUE(rgn.PtInRegion(0, 0));
  TRIVERTEX v[2] = {{kMin, 0, 0, 0, 0, 0}, {kMax, 10, 0, 0, 0, 0}};
  GRADIENT_RECT gr{0, 1};
  // The gradient's width does not fit in an int either, and the call reports failure.
  EXPECT_FALSE(canvas.dc.GradientFill(v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
  canvas.dc.SelectStockObject(WHITE_BRUSH);
}

// Every stroked segment reaches the sink in logical coordinates, whatever the pen; none
// once it is removed.
TEST(GdiPens, SegmentSinkHearsEveryStrokedSegment) {
  // Declared before the canvas so that the sink outlives the DC that points to it.
  struct Log : pm::DcSegmentSink {
    void Segment(POINT from, POINT to) override { segments.push_back({from, to}); }
    std::vector<std::pair<POINT, POINT>> segments;
  } log;
  GdiCanvas canvas(40, 40);
  // The offset tells logical from device coordinates: the first segment must report x = 1 and not
  // 6.
  canvas.dc.SetViewportOrg(5, 5);
  pm::SetDcSegmentSink(canvas.dc, &log);
  canvas.dc.MoveTo(1, 2);
  canvas.dc.LineTo(10, 2);
  const POINT three[3] = {{0, 0}, {4, 4}, {8, 0}};
  canvas.dc.Polyline(three, 3);
  const POINT two[4] = {{0, 10}, {5, 10}, {0, 20}, {5, 20}};
  const DWORD counts[2] = {2, 2};
  // Two separate strokes of two points each. No segment may be reported from (5, 10) to (0, 20),
  // where one stroke ends and the next begins.
  canvas.dc.PolyPolyline(two, counts, 2);
  canvas.dc.SelectStockObject(NULL_PEN);
  // Nothing is painted with the null pen, but the sink is still told.
  canvas.dc.LineTo(12, 12);
  // One from LineTo, two from the polyline, two from the poly-polyline and one from the null pen.
  // Index 2 is therefore the polyline's second segment and index 4 the second separate stroke.
  ASSERT_EQ(log.segments.size(), 6u);
  EXPECT_EQ(log.segments[0].first.x, 1);
  EXPECT_EQ(log.segments[0].second.x, 10);
  EXPECT_EQ(log.segments[2].second.y, 0);
  EXPECT_EQ(log.segments[4].first.y, 20);
  // A null sink ends the reporting, so the count below stays at 6.
  pm::SetDcSegmentSink(canvas.dc, nullptr);
  canvas.dc.LineTo(20, 20);
  EXPECT_EQ(log.segments.size(), 6u);
}

}  // namespace
}  // namespace pm::test
