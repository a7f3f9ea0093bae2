/*
 * Runs the rectangle helpers over tables of small integer cases, chosen mostly for odd sizes,
 * negative coordinates and shared edges, where rounding and inclusive comparison decide the
 * result. Each table row holds the input and the exact expected output, and a loop feeds it to one
 * or two related helpers. The stream operators print the failing rectangle or point, so a failure
 * names its row. Changing how a helper rounds will break rows here even when the result is off by
 * a single pixel.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "core/values/RectHelpers.h"

// Readable failures for the platform records.
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline std::ostream& operator<<(std::ostream& os, const POINT& p) { return os << "(" << p.x << ", " << p.y << ")"; }

namespace {

TEST(RectHelpers, Centres) {
  struct Case {
    RECT rect;
    LONG centerX, centerY;
    POINT center, rightCenter;
  };
  // RectCenterX/Y go from the left/top edge, RectCenter halves the sum: they part for
  // negative coordinates, where truncation toward zero rounds the other way.
  const Case cases[] = {
      {{0, 0, 10, 20}, 5, 10, {5, 10}, {10, 10}},
      {{1, 1, 4, 4}, 2, 2, {2, 2}, {4, 2}},
      {{-5, -3, 0, 0}, -3, -2, {-2, -1}, {0, -1}},
  };
  // For the last row, left -5 and width 5 give -5 + 5 / 2 = -3 from the edge, but (-5 + 0) / 2 =
  // -2 from the sum. RectRightCenter takes its y from the halved sum as well, hence -1 and not -2.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rect));
    EXPECT_EQ(RectCenterX(c.rect), c.centerX);
    EXPECT_EQ(RectCenterY(c.rect), c.centerY);
    EXPECT_EQ(RectCenter(c.rect), c.center);
    EXPECT_EQ(RectRightCenter(c.rect), c.rightCenter);
  }
}

TEST(RectHelpers, CenteringASize) {
  struct Case {
    RECT rect;
    SIZE size;
    RECT expected;
  };
  // The centre and the size are halved separately: height 11 in 50 gives a top of 25 - 5 = 20,
  // whereas (50 - 11) / 2 would give 19. A size larger than the rectangle spills over evenly on
  // both sides.
  const Case onSize[] = {
      {{0, 0, 100, 50}, {30, 11}, {35, 20, 65, 31}},
      {{0, 0, 11, 11}, {4, 4}, {3, 3, 7, 7}},
      {{10, 10, 20, 20}, {30, 30}, {0, 0, 30, 30}},  // larger than the rect
  };
  for (const Case& c : onSize) EXPECT_EQ(CenterRectOnSize(c.rect, c.size), c.expected) << c.rect;

  struct PointCase {
    POINT point;
    SIZE size;
    RECT at, vert;
  };
  // CenterRectAt centres on both axes, CenterRectVert only vertically, with the point's x as the
  // left edge. Width 21 at x 50 starts at 50 - 10 = 40 and ends at 61, so the odd pixel falls to
  // the right.
  const PointCase atPoint[] = {
      {{50, 40}, {21, 10}, {40, 35, 61, 45}, {50, 35, 71, 45}},
      {{-3, -3}, {5, 5}, {-5, -5, 0, 0}, {-3, -5, 2, 0}},
  };
  for (const PointCase& c : atPoint) {
    EXPECT_EQ(CenterRectAt(c.point, c.size), c.at) << c.point;
    EXPECT_EQ(CenterRectVert(c.point, c.size), c.vert) << c.point;
  }

  RECT moved{0, 0, 10, 5};
  MoveRectCenterTo(moved, POINT{100, 100});
  // The size is kept and half of it, truncated, is taken off the target: 100 - 5 = 95 and 100 - 2
  // = 98.
  EXPECT_EQ(moved, (RECT{95, 98, 105, 103}));
}

TEST(RectHelpers, Squares) {
  struct Case {
    RECT rect;
    RECT inside, bounding;
  };
  // The inner square has the shorter side, the bounding one the longer, and both share the
  // rectangle's centre. For 11 x 4 the centre is (5, 2): side 4 starts at x 5 - 2 = 3, side 11 at
  // y 2 - 5 = -3.
  const Case cases[] = {
      {{0, 0, 100, 40}, {30, 0, 70, 40}, {0, -30, 100, 70}},
      {{0, 0, 40, 100}, {0, 30, 40, 70}, {-30, 0, 70, 100}},
      {{0, 0, 11, 4}, {3, 0, 7, 4}, {0, -3, 11, 8}},
      {{5, 5, 15, 15}, {5, 5, 15, 15}, {5, 5, 15, 15}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SquareInRect(c.rect), c.inside) << c.rect;
    EXPECT_EQ(BoundingSquare(c.rect), c.bounding) << c.rect;
  }
}

TEST(RectHelpers, FitSizeKeepsTheAspectRatio) {
  struct Case {
    LONG width, height;
    RECT rect;
    bool enlarge;
    RECT expected;
  };
  // The tighter axis sets the scale and the result is centred: 400 x 300 in 200 x 200 becomes 200
  // x 150, leaving 25 above and below. Without enlarging, the scale stops at the source's own
  // size.
  const Case cases[] = {
      {400, 300, {0, 0, 200, 200}, false, {0, 25, 200, 175}},
      {100, 50, {0, 0, 200, 200}, false, {50, 75, 150, 125}},  // small and not enlarged: own size
      {100, 50, {0, 0, 200, 200}, true, {0, 50, 200, 150}},
      {100, 400, {0, 0, 200, 200}, false, {75, 0, 125, 200}},  // height limits
      {10, 10, {100, 100, 300, 200}, true, {150, 100, 250, 200}},
  };
  for (const Case& c : cases) {
    RECT out{};
    EXPECT_TRUE(FitSizeInRect(c.width, c.height, c.rect, out, c.enlarge));
    EXPECT_EQ(out, c.expected) << c.width << " x " << c.height << (c.enlarge ? " enlarged" : "");
  }

  // A zero or negative dimension has no usable ratio: the call returns false and must leave the
  // output as it was.
  const RECT untouched{1, 2, 3, 4};
  for (const SIZE bad : {SIZE{0, 10}, SIZE{10, 0}, SIZE{-4, 3}}) {
    RECT out = untouched;
    EXPECT_FALSE(FitSizeInRect(bad.cx, bad.cy, RECT{0, 0, 200, 200}, out, true));
    EXPECT_EQ(out, untouched);
  }
}

TEST(RectHelpers, SplitsAndHalves) {
  const auto [top, rest] = SplitRectTop(RECT{0, 10, 50, 100}, 30);
  EXPECT_EQ(top, (RECT{0, 10, 50, 40}));
  EXPECT_EQ(rest, (RECT{0, 40, 50, 100}));
  // Height 91 splits into 45 and 46. Both halves use the edge 55, so they leave no gap and the
  // bottom one gets the odd row.
  EXPECT_EQ(TopHalfRect(RECT{0, 10, 50, 101}), (RECT{0, 10, 50, 55}));
  EXPECT_EQ(BottomHalfRect(RECT{0, 10, 50, 101}), (RECT{0, 55, 50, 101}));
}

TEST(RectHelpers, LayoutEvenRects) {
  struct Case {
    RECT rect;
    LONG width, height;
    int count;
    std::vector<LONG> lefts;
  };
  // The step is (rect width - item width) / (count - 1): (100 - 10) / 4 truncates to 22, so the
  // last item ends at 98, not 100. Fewer than two items give an empty list, and the rectangle's
  // height plays no part.
  const Case cases[] = {
      {{0, 0, 300, 999}, 60, 40, 5, {0, 60, 120, 180, 240}},
      {{10, 5, 110, 6}, 20, 8, 3, {10, 50, 90}},
      {{0, 0, 100, 0}, 10, 10, 5, {0, 22, 44, 66, 88}},  // the step is truncated
      {{0, 0, 100, 0}, 10, 10, 1, {}},
      {{0, 0, 100, 0}, 10, 10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const std::vector<CRect> items = LayoutEvenRects(c.rect, c.width, c.height, c.count);
    // Must be an ASSERT: the loop below indexes lefts by the position in items.
    ASSERT_EQ(items.size(), c.lefts.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i], (RECT{c.lefts[i], c.rect.top, c.lefts[i] + c.width, c.rect.top + c.height}));
    }
  }
}

TEST(RectHelpers, Containment) {
  const RECT outer{0, 0, 100, 50};
  struct Case {
    RECT inner;
    bool inside;
  };
  // The inner rectangle is the first argument. Equal edges count as inside, while one pixel beyond
  // any single side does not.
  const Case cases[] = {
      {{0, 0, 100, 50}, true},  {{10, 10, 20, 20}, true},   {{-1, 0, 100, 50}, false},
      {{0, -1, 100, 50}, false}, {{0, 0, 101, 50}, false}, {{0, 0, 100, 51}, false},
      {{-10, -10, 200, 200}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RectContains(c.inner, outer), c.inside) << c.inner;
}

TEST(RectHelpers, OverlapIncludesTouching) {
  const RECT a{0, 0, 10, 10};
  struct Case {
    RECT b;
    bool meet;
  };
  const Case cases[] = {
      {{10, 0, 20, 10}, true},  {{11, 0, 20, 10}, false},  // side by side
      {{0, 10, 10, 20}, true},  {{0, 11, 10, 20}, false},  // one above the other
      {{10, 10, 20, 20}, true},                            // corners touch
      {{2, 2, 4, 4}, true},     {{-5, -5, 20, 20}, true},  // inside, around
      {{11, 11, 20, 20}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RectsIntersect(a, c.b), c.meet) << c.b;
    EXPECT_EQ(RectsIntersect(c.b, a), c.meet) << c.b;
    EXPECT_EQ(BoxesOverlap(a.left, a.right, a.top, a.bottom, c.b.left, c.b.right, c.b.top, c.b.bottom), c.meet)
        << c.b;
  }
  EXPECT_TRUE(BoxesOverlap(10, 0, 10, 0, 5, 15, 5, 15)) << "ranges given high to low";

  const std::vector<CRect> none;
  EXPECT_FALSE(RectOverlapsAny(a, none));
  // Only the second label meets a, so the search has to go on past the first.
  const std::vector<CRect> labels = {CRect(30, 30, 40, 40), CRect(10, 5, 20, 8)};
  EXPECT_TRUE(RectOverlapsAny(a, labels));
  const RECT apart[] = {{30, 30, 40, 40}, {11, 0, 20, 10}};
  EXPECT_FALSE(RectOverlapsAny(a, apart));
}

TEST(RectHelpers, PointsDiffer) {
  struct Case {
    POINT q;
    LONG tolerance;
    bool differ;
  };
  // Each axis is compared by itself and the limit is inclusive: (5, 5) is within 5 although its
  // straight distance is about 7.
  const Case cases[] = {
      {{5, 5}, 5, false}, {{-5, -5}, 5, false}, {{6, 0}, 5, true},
      {{0, -6}, 5, true}, {{0, 0}, 0, false},   {{1, 0}, 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(PointsDiffer(POINT{0, 0}, c.q, c.tolerance), c.differ) << c.q;
}

TEST(RectHelpers, BoundingRectOfPoints) {
  EXPECT_EQ(BoundingRectOfPoints(std::vector<CPoint>{}), (RECT{0, 0, 0, 0}));
  EXPECT_EQ(BoundingRectOfPoints(std::vector<CPoint>{CPoint(5, 7)}), (RECT{5, 7, 5, 7}));
  // Right and bottom are the largest coordinates themselves, with nothing added, so a single point
  // gives a rectangle of zero size.
  const POINT group[] = {{3, -2}, {-4, 8}, {10, 1}};
  EXPECT_EQ(BoundingRectOfPoints(group), (RECT{-4, -2, 10, 8}));
}

TEST(RectHelpers, SnapPointsKeepsALabelThatMovedLittle) {
  struct Case {
    POINT newPoint, remembered, both;
  };
  // Both arguments are read and written and end up equal. If neither axis moved by more than 5,
  // the remembered point wins; otherwise the new point replaces it.
  const Case cases[] = {
      {{100, 100}, {103, 96}, {103, 96}},
      {{100, 100}, {106, 100}, {100, 100}},
      {{100, 100}, {105, 95}, {105, 95}},  // 5 pixels is still close
      {{100, 100}, {100, 94}, {100, 100}},
  };
  for (const Case& c : cases) {
    POINT moved = c.newPoint;
    POINT last = c.remembered;
    SnapPoints(moved, last);
    EXPECT_EQ(moved, c.both) << c.remembered;
    EXPECT_EQ(last, c.both) << c.remembered;
  }
}

}  // namespace
