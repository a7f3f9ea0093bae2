/*
 * Exercises the drawing, layout and text placement helpers by calling them and checking either the
 * returned numbers or the pixels they leave. The pixel tests paint on a MemCanvas, a small
 * off-screen canvas that starts white, then sample single points or ask whether a rectangle holds
 * anything drawn. Expected positions are worked out by hand from the input geometry, so a change
 * in a helper's rounding or edge convention shows up here. Most samples keep a little clear of the
 * ideal outline, which leaves room for smoothed edges.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

#include "controls/MemCanvas.h"
#include "controls/ThemeFonts.h"
#include "controls/draw/GdiplusDrawing.h"
#include "controls/draw/LayoutGeometry.h"
#include "controls/draw/TextPlacement.h"

namespace {

using pm::test::MemCanvas;

constexpr COLORREF kInk = RGB(200, 0, 0);

// Both split helpers must agree on one rule: the gaps come off first, the rest is divided evenly,
// and leftover pixels go one each to the leading cells. For 0 to 101 with 3 cells and gap 5, 101 -
// 10 = 91 = 3 * 30 + 1, so the cells are 31, 30 and 30 wide. For 0 to 10 with 4 cells and no gap,
// 10 = 4 * 2 + 2 gives widths 3, 3, 2 and 2.
TEST(LayoutGeometry, SplitRangeSharesTheRemainderFromTheFirstCell) {
  struct Case {
    int count, left, right, gap;
    std::vector<std::pair<int, int>> cells;
  };
  const Case cases[] = {
      {3, 0, 100, 5, {{0, 30}, {35, 65}, {70, 100}}},
      {3, 0, 101, 5, {{0, 31}, {36, 66}, {71, 101}}},
      {1, 10, 20, 7, {{10, 20}}},
      {4, 0, 10, 0, {{0, 3}, {3, 6}, {6, 8}, {8, 10}}},
  };
  for (const Case& c : cases) {
    // Four slots fit the largest count in the table; a case with more cells needs larger arrays
    // here.
    RECT h[4], v[4];
    SplitRangeH(h, c.count, 5, 9, c.left, c.right, c.gap);
    // The same range is split along the other axis, so the fixed 5 and 9 become left and right and
    // the cells appear in top and bottom.
    SplitRangeV(v, c.count, c.left, c.right, 5, 9, c.gap);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(h[i].left, c.cells[i].first) << c.right << " cell " << i;
      EXPECT_EQ(h[i].right, c.cells[i].second) << c.right << " cell " << i;
      EXPECT_EQ(h[i].top, 5);
      EXPECT_EQ(h[i].bottom, 9);
      EXPECT_EQ(v[i].top, c.cells[i].first);
      EXPECT_EQ(v[i].bottom, c.cells[i].second);
      EXPECT_EQ(v[i].left, 5);
    }
  }
  // A count of zero or below must write nothing, so the rectangle keeps its starting values even
  // though a pointer to it is passed.
  RECT untouched{1, 2, 3, 4};
  SplitRangeH(&untouched, 0, 0, 10, 0, 100, 5);
  SplitRangeV(&untouched, -1, 0, 10, 0, 100, 5);
  EXPECT_EQ(untouched.left, 1);
  EXPECT_EQ(untouched.bottom, 4);
}

TEST(LayoutGeometry, CentringAndArrowHead) {
  RECT out{};
  // The offsets are (101 - 21) / 2 = 40 and (51 - 11) / 2 = 20. The far edges are then 40 + 21 - 1
  // = 60 and 20 + 11 - 1 = 30: the result names the last pixel inside, not the one after it as a
  // usual RECT does.
  CenterRectOnRect(out, RECT{0, 0, 101, 51}, 21, 11);
  EXPECT_EQ(out.left, 40);
  EXPECT_EQ(out.top, 20);
  EXPECT_EQ(out.right, 60);
  EXPECT_EQ(out.bottom, 30);
  // 10 + (31 - 10 - 5) / 2 = 18, the start of a 5 wide item centred in the range.
  EXPECT_EQ(CenterInRangeX(10, 31, 5), 18);
  EXPECT_EQ(RectMidY(RECT{0, -10, 0, 11}), 0);
  // The conversion assumes 96 pixels to 72 points, so 9 points give 9 * 96 / 72 = 12.
  EXPECT_EQ(PointsToPixels(72), 96);
  EXPECT_EQ(PointsToPixels(9), 12);

  MemCanvas canvas(60, 60);
  CPen pen(PS_SOLID, 1, kInk);
  CBrush brush(kInk);
  canvas.dc.SelectObject(&pen);
  canvas.dc.SelectObject(&brush);
  // Base centred on (30, 40), tip at (30, 10): base corners (15, 40) and (45, 40).
  EXPECT_TRUE(DrawArrowHead(canvas.dc, 30, 40, 30, 10));
  // The triangle widens by half a pixel per row on each side. At y = 38 it reaches 14 to either
  // side of x = 30, so (18, 38) is inside; at y = 15 it reaches only 2.5, so (18, 15) is outside.
  EXPECT_EQ(canvas.At(30, 12), kInk);
  EXPECT_EQ(canvas.At(30, 38), kInk);
  EXPECT_EQ(canvas.At(18, 38), kInk);
  EXPECT_TRUE(canvas.White(18, 15));
  EXPECT_TRUE(canvas.White(30, 45));
}

TEST(GdiplusDrawing, MakeArgbMovesTheColourBytes) {
  // A COLORREF holds red in its lowest byte, while ARGB wants red above green and blue and alpha
  // on top. 153, 102, 51 and 128 are 0x99, 0x66, 0x33 and 0x80, hence 0x80996633.
  EXPECT_EQ(MakeArgb(RGB(153, 102, 51), 128), 0x80996633u);
  EXPECT_EQ(MakeArgb(RGB(1, 2, 3), 255), 0xFF010203u);
  const Gdiplus::Rect r = RectToGdiplusRect(RECT{5, 6, 15, 26});
  EXPECT_EQ(r.X, 5);
  // GDI+ rectangles store a size instead of far edges: 15 - 5 = 10 and 26 - 6 = 20.
  EXPECT_EQ(r.Width, 10);
  EXPECT_EQ(r.Height, 20);
}

TEST(GdiplusDrawing, RoundRectDrawsEdgesButNotCornersOrInterior) {
  // Run with a thin and a thick pen, because the outline has to cover the rectangle's own
  // coordinates at both widths. The right and bottom lines lie on x = 110 and y = 70 themselves,
  // not one pixel before.
  for (int width : {1, 3}) {
    MemCanvas canvas(140, 100);
    const RECT rect{10, 10, 110, 70};
    DrawRoundRect(&canvas.dc, rect, kInk, 10, width);
    EXPECT_EQ(canvas.At(60, 10), kInk) << width;   // top
    EXPECT_EQ(canvas.At(60, 70), kInk) << width;   // bottom
    EXPECT_EQ(canvas.At(10, 40), kInk) << width;   // left
    EXPECT_EQ(canvas.At(110, 40), kInk) << width;  // right
    EXPECT_TRUE(canvas.White(10, 10)) << width;    // the rounded corner leaves it
    EXPECT_TRUE(canvas.White(110, 70)) << width;
    EXPECT_FALSE(canvas.AnyDrawn(RECT{20, 20, 100, 60})) << width;
  }
}

TEST(GdiplusDrawing, RoundRectRadiusZeroIsPlainAndTooLargeIsClampedAndNullDcIsIgnored) {
  MemCanvas plain(60, 60);
  DrawRoundRect(&plain.dc, RECT{10, 10, 50, 50}, kInk, 0, 1);
  EXPECT_EQ(plain.At(10, 10), kInk);  // a square corner
  EXPECT_EQ(plain.At(30, 10), kInk);

  // Radius 255 on a 40 x 20 box is drawn with radius 10: a stadium, its flat edges present.
  MemCanvas big(60, 60);
  DrawRoundRect(&big.dc, RECT{10, 10, 50, 30}, kInk, 255, 1);
  EXPECT_EQ(big.At(30, 10), kInk);
  EXPECT_EQ(big.At(30, 30), kInk);
  // The leftmost point of the curve may be a blend of ink and background, so anything but white is
  // accepted.
  EXPECT_NE(big.At(10, 20), RGB(255, 255, 255));
  for (POINT corner : {POINT{10, 10}, POINT{50, 10}, POINT{10, 30}, POINT{50, 30}}) {
    EXPECT_TRUE(big.White(corner.x, corner.y)) << corner.x << "," << corner.y;
  }
  EXPECT_FALSE(big.AnyDrawn(RECT{20, 14, 40, 27}));

  // There is nothing to measure here: the call passes by returning without a crash.
  DrawRoundRect(nullptr, RECT{0, 0, 10, 10}, kInk, 3, 1);
}

TEST(GdiplusDrawing, DashedLinesRepeatFourOnFourOff) {
  MemCanvas canvas(60, 10);
  // One period is 8 pixels, so ink covers 0 to 3, 8 to 11 and 16 to 19. The samples leave out the
  // first and last pixel of each dash and gap, where smoothing could blur the result.
  DrawDashedLine(&canvas.dc, kInk, 255, 1.0f, POINT{0, 5}, POINT{60, 5});
  for (int x : {1, 2, 9, 10, 17}) EXPECT_FALSE(canvas.White(x, 5)) << x;
  for (int x : {5, 6, 13, 14, 21}) EXPECT_TRUE(canvas.White(x, 5)) << x;
  MemCanvas solid(60, 10);
  // The solid line is sampled where the dashed one had its gaps, which shows that those gaps come
  // from the dash pattern.
  DrawLineGdiplus(&solid.dc, kInk, 255, 1.0f, POINT{0, 5}, POINT{60, 5});
  for (int x : {5, 6, 13, 14, 21}) EXPECT_FALSE(solid.White(x, 5)) << x;
}

TEST(GdiplusDrawing, ShapesLandWhereTheyAreAsked) {
  struct Case {
    const char* name;
    std::function<void(CDC*)> draw;
    RECT inked;  // some pixel here is drawn
    RECT clean;  // nothing here is drawn
  };
  // Each inked box sits on a spot the geometry predicts, each clean box on one it must miss. The
  // circle of radius 20 around (50, 50) crosses x = 70, inside 69 to 72. The arc starts at 270
  // degrees, the top, and sweeps 90 clockwise, so its middle is near (71, 29).
  const Case cases[] = {
      {"circle outline", [](CDC* dc) { DrawCircleOutline(dc, kInk, 1, POINT{50, 50}, 20, false); },
       RECT{69, 48, 72, 53}, RECT{40, 40, 60, 60}},
      {"filled circle", [](CDC* dc) { FillCircleGdiplus(dc, kInk, 255, RECT{30, 30, 70, 70}); },
       RECT{48, 48, 52, 52}, RECT{0, 0, 28, 100}},
      {"arc: top right quarter", [](CDC* dc) { DrawArcGdiplus(dc, kInk, 2, RECT{20, 20, 80, 80}, 270, 90); },
       RECT{70, 25, 80, 35}, RECT{0, 52, 100, 100}},
      {"arrow line tip", [](CDC* dc) { DrawArrowLine(dc, kInk, 1, POINT{10, 50}, POINT{90, 50}, 3, 0); },
       RECT{86, 49, 90, 52}, RECT{0, 0, 100, 45}},
      {"check mark", [](CDC* dc) { DrawCheckMark(dc, RECT{20, 20, 60, 60}); },
       RECT{38, 48, 43, 52}, RECT{20, 52, 60, 100}},
      {"arc arrow", [](CDC* dc) {
         CPen pen(PS_SOLID, 1, kInk);
         CBrush brush(kInk);
         dc->SelectObject(&pen);
         dc->SelectObject(&brush);
         EXPECT_TRUE(DrawArcArrow(dc->GetSafeHdc(), 50, 50, 30, 80, 50, 50, 20, 60, 10));
         // Stock objects replace the pen and brush before these go out of scope, since a GDI
         // object must not be deleted while it is selected into a device context.
         dc->SelectStockObject(BLACK_PEN);
         dc->SelectStockObject(WHITE_BRUSH);
       },
       RECT{50, 12, 60, 22}, RECT{0, 55, 100, 100}},
  };
  for (const Case& c : cases) {
    // A new canvas for every case keeps the ink of one shape from satisfying or spoiling the
    // checks of the next.
    MemCanvas canvas(100, 100);
    canvas.dc.SetTextColor(kInk);
    c.draw(&canvas.dc);
    EXPECT_TRUE(canvas.AnyDrawn(c.inked)) << c.name;
    EXPECT_FALSE(canvas.AnyDrawn(c.clean)) << c.name;
  }
}

TEST(TextPlacement, SecondTextStartsRightOfTheCentredFirst) {
  MemCanvas canvas(300, 40);
  canvas.dc.SetBkMode(TRANSPARENT);
  // With an empty second part, the first text has to stand centred on x = 150 by itself. This also
  // shows that the area to its right is still clean before the second call.
  DrawTwoPartText(&canvas.dc, RECT{0, 0, 300, 40}, L"WW", L"");
  const int half = canvas.dc.GetTextExtent(L"WW").cx / 2;
  EXPECT_TRUE(canvas.AnyDrawn(RECT{150 - half, 0, 150 + half, 40}));
  EXPECT_FALSE(canvas.AnyDrawn(RECT{150 + half + 1, 0, 300, 40}));
  // Drawn over the same canvas, so new ink on the right can only come from the second text. The
  // left side staying clean shows that the first text was not moved to make room.
  DrawTwoPartText(&canvas.dc, RECT{0, 0, 300, 40}, L"WW", L"mm/s");
  EXPECT_TRUE(canvas.AnyDrawn(RECT{150 + half + 1, 0, 300, 40}));
  EXPECT_FALSE(canvas.AnyDrawn(RECT{0, 0, 150 - half - 1, 40}));
}

TEST(GdiplusDrawing, PenColourAndClipBoxFill) {
  MemCanvas canvas(30, 30);
  CPen pen(PS_SOLID, 2, RGB(1, 2, 3));
  canvas.dc.SelectObject(&pen);
  EXPECT_EQ(GetPenColor(&canvas.dc), RGB(1, 2, 3));
  EXPECT_EQ(GetPenColorOf(&pen), RGB(1, 2, 3));

  CBrush fill(RGB(0, 0, 255));
  CBrush kept(RGB(0, 255, 0));
  canvas.dc.SelectObject(&kept);
  canvas.dc.IntersectClipRect(5, 5, 15, 15);
  FillClipBox(&canvas.dc, &fill);
  // The clip is lifted before sampling, so that (15, 15) is judged by the canvas and not by the
  // clip. Clip rectangles exclude their right and bottom edges: 14 is filled and 15 is not.
  canvas.dc.SelectClipRgn(nullptr);
  EXPECT_EQ(canvas.At(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(14, 14), RGB(0, 0, 255));
  EXPECT_TRUE(canvas.White(15, 15));
  // The fill must leave the caller's brush selected.
  EXPECT_EQ(canvas.dc.GetCurrentBrush(), &kept);
}

TEST(TextPlacement, TextLiesOnTheSideTheAngleNames) {
  struct Case {
    float angle;
    bool left, right, above, below;  // where drawn pixels may lie relative to the anchor
  };
  // Angles run clockwise on the screen: 0 puts the text to the right, 90 below, 180 to the left
  // and 270 above. On the axes the text is centred across the anchor, so it shows on both sides.
  // Angles outside 0 to 360 wrap: -45 acts as 315, and 405 as 45, which is right and below.
  const Case cases[] = {
      {0, true, false, true, true},       {90, true, true, false, true},   {180, false, true, true, true},
      {270, true, true, true, false},     {315, true, false, true, false}, {-45, true, false, true, false},
      {405, true, false, false, true},
  };
  for (const Case& c : cases) {
    MemCanvas canvas(300, 300);
    CFont font;
    font.CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"Liberation Sans");
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    const POINT anchor{150, 150};
    PlaceTextAtAngle(&canvas.dc, L"WWWW", anchor, c.angle);
    EXPECT_TRUE(canvas.AnyDrawn(RECT{0, 0, 300, 300})) << c.angle;
    // Each half is compared with its flag, so ink on a side it should not reach fails as surely as
    // missing ink. The anchor's own column and row count as right and below.
    EXPECT_EQ(canvas.AnyDrawn(RECT{0, 0, 150, 300}), c.left) << c.angle;
    EXPECT_EQ(canvas.AnyDrawn(RECT{150, 0, 300, 300}), c.right) << c.angle;
    EXPECT_EQ(canvas.AnyDrawn(RECT{0, 0, 300, 150}), c.above) << c.angle;
    EXPECT_EQ(canvas.AnyDrawn(RECT{0, 150, 300, 300}), c.below) << c.angle;
  }
}

TEST(TextPlacement, NoValueAndNanAnglesLeaveTheBoxAtTheAnchor) {
  // FLT_MAX stands for no value and NaN compares unequal to everything, so neither can pick a
  // side. The text box then keeps its top left corner on the anchor.
  for (float angle : {FLT_MAX, std::nanf("")}) {
    MemCanvas canvas(300, 300);
    canvas.dc.SetBkMode(TRANSPARENT);
    PlaceTextAtAngle(&canvas.dc, L"WWWW", POINT{150, 150}, angle);
    EXPECT_TRUE(canvas.AnyDrawn(RECT{150, 150, 300, 300}));
    EXPECT_FALSE(canvas.AnyDrawn(RECT{0, 0, 150, 300}));
    EXPECT_FALSE(canvas.AnyDrawn(RECT{0, 0, 300, 150}));
  }
}

TEST(TextPlacement, CenteredLinesReturnTheBlockBox) {
  MemCanvas canvas(200, 100);
  CFont font;
  font.CreateFont(20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Liberation Sans");
  canvas.dc.SelectObject(&font);
  // Everything below rests on a line height of 20, so the test stops here if the font gives
  // another one.
  ASSERT_EQ(GetDCFontHeight(&canvas.dc), 20);
  RECT rect{0, 0, 200, 100};
  // The rectangle goes in as the area and comes back as the box of the text. Three lines take 60
  // of the 100 rows, so the block runs from (100 - 60) / 2 = 20 to 80, as wide as its widest line.
  DrawCenteredLines(&canvas.dc, rect, {L"I", L"WWW", L"I"});
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.bottom, 80);
  const int widest = GetTextSizeInDC(&canvas.dc, L"WWW").cx;
  EXPECT_EQ(rect.left, 100 - widest / 2);
  EXPECT_EQ(rect.right - rect.left, widest);
  EXPECT_FALSE(canvas.AnyDrawn(RECT{0, 0, 200, 20}));
  EXPECT_FALSE(canvas.AnyDrawn(RECT{0, 80, 200, 100}));
  EXPECT_TRUE(canvas.AnyDrawn(RECT{0, 40, 200, 60}));

  // An even number of lines has no middle line to centre on: two lines take 40 rows and run from
  // 30 to 70.
  RECT even{0, 0, 200, 100};
  DrawCenteredLines(&canvas.dc, even, {L"a", L"b"});
  EXPECT_EQ(even.top, 30);
  EXPECT_EQ(even.bottom, 70);
}

}  // namespace
