/*
 * Places, fits, splits and compares rectangles, working on 64-bit intermediates and narrowing to
 * LONG only when an edge is stored. Most placement goes through CentredSpan, which handles one
 * axis at a time, so the x and y results are independent. The overlap tests likewise reduce to
 * RangesMeet on each axis.
 */
#include "core/values/RectHelpers.h"

#include <cstdint>
#include <tuple>

namespace {

using Wide = std::int64_t;

// Results are coordinates again; a value outside LONG wraps (defined since C++20)
// rather than overflowing.
LONG Narrow(Wide v) { return static_cast<LONG>(v); }

// Widening the left operand before the subtraction matters: the difference of two LONGs can need
// more than 32 bits.
Wide Width(const RECT& r) { return Wide{r.right} - r.left; }
Wide Height(const RECT& r) { return Wide{r.bottom} - r.top; }
// Truncates toward zero, so the middle of -3 and 0 is -1, not -2.
Wide Mid(LONG a, LONG b) { return (Wide{a} + b) / 2; }
Wide Abs(Wide v) { return v < 0 ? -v : v; }

// Overlap or touch along one axis: the distance of the doubled centres is at most
// the sum of the lengths.
bool RangesMeet(LONG aFrom, LONG aTo, LONG bFrom, LONG bTo) {
  // Doubling the centres avoids halves: 0..10 and 10..20 give 10 and 30, a distance of 20 against
  // lengths summing to 20, so touching counts. Abs makes a range with swapped ends behave like the
  // ordered one.
  return Abs((Wide{bFrom} + bTo) - (Wide{aFrom} + aTo)) <= Abs(Wide{aTo} - aFrom) + Abs(Wide{bTo} - bFrom);
}

// A span of the given length centred on the middle of [a, b).
std::pair<LONG, LONG> CentredSpan(LONG a, LONG b, Wide length) {
  // The end is derived from the start, which keeps an odd length exact: length 3 in 0..10 gives
  // 4..7.
  const Wide from = Mid(a, b) - length / 2;
  return {Narrow(from), Narrow(from + length)};
}

}  // namespace

// Can differ by one from RectCenter for negative coordinates: -3..0 gives -3 + 1 = -2 here, but -1
// through Mid.
LONG RectCenterX(const RECT& rect) { return Narrow(rect.left + Width(rect) / 2); }
LONG RectCenterY(const RECT& rect) { return Narrow(rect.top + Height(rect) / 2); }

CPoint RectCenter(const RECT& rect) {
  return CPoint(Narrow(Mid(rect.left, rect.right)), Narrow(Mid(rect.top, rect.bottom)));
}

CPoint RectRightCenter(const RECT& rect) { return CPoint(rect.right, Narrow(Mid(rect.top, rect.bottom))); }

CRect CenterRectOnSize(const RECT& rect, const SIZE& size) {
  const auto [left, right] = CentredSpan(rect.left, rect.right, size.cx);
  const auto [top, bottom] = CentredSpan(rect.top, rect.bottom, size.cy);
  return CRect(left, top, right, bottom);
}

CRect CenterRectAt(const POINT& center, const SIZE& size) {
  const Wide left = center.x - Wide{size.cx} / 2;
  const Wide top = center.y - Wide{size.cy} / 2;
  return CRect(Narrow(left), Narrow(top), Narrow(left + size.cx), Narrow(top + size.cy));
}

CRect CenterRectVert(const POINT& point, const SIZE& size) {
  const Wide top = point.y - Wide{size.cy} / 2;
  return CRect(point.x, Narrow(top), Narrow(Wide{point.x} + size.cx), Narrow(top + size.cy));
}

void MoveRectCenterTo(RECT& rect, const POINT& center) {
  // Both sizes are read before rect is overwritten. Subtracting the same truncated half that
  // RectCenterX and RectCenterY add makes them return the point exactly, as long as no edge wraps.
  const Wide w = Width(rect);
  const Wide h = Height(rect);
  const Wide left = center.x - w / 2;
  const Wide top = center.y - h / 2;
  rect = CRect(Narrow(left), Narrow(top), Narrow(left + w), Narrow(top + h));
}

CRect SquareInRect(const RECT& rect) {
  CRect square(rect);
  const Wide w = Width(rect);
  const Wide h = Height(rect);
  // At most one of the two conditions holds; a rect that is already square comes back unchanged.
  if (w > h) std::tie(square.left, square.right) = CentredSpan(rect.left, rect.right, h);
  if (h > w) std::tie(square.top, square.bottom) = CentredSpan(rect.top, rect.bottom, w);
  return square;
}

CRect BoundingSquare(const RECT& rect) {
  CRect square(rect);
  const Wide w = Width(rect);
  const Wide h = Height(rect);
  // The widened side may reach outside the rect: 10 wide with top 0 and bottom 4 becomes top -3,
  // bottom 7.
  if (w > h) std::tie(square.top, square.bottom) = CentredSpan(rect.top, rect.bottom, w);
  if (h > w) std::tie(square.left, square.right) = CentredSpan(rect.left, rect.right, h);
  return square;
}

bool FitSizeInRect(LONG width, LONG height, const RECT& rect, RECT& out, bool allowEnlarging) {
  // Also keeps the two divisions below from dividing by zero.
  if (width <= 0 || height <= 0) return false;
  Wide w = Width(rect);
  Wide h = Height(rect);
  // Using the box's own width here makes the height computed below come out as exactly its own
  // height.
  if (!allowEnlarging && width < w && height < h) {
    w = width;
    h = height;
  }
  // Tries the full width first and falls back to the full height when that is too tall. In a 100 x
  // 100 rect, 200:100 gives 100 x 50, while 100:200 first gives height 200 and is then cut to 50 x
  // 100.
  Wide fittedH = height * w / width;
  if (fittedH > h) {
    w = width * h / height;
    fittedH = h;
  }
  const auto [left, right] = CentredSpan(rect.left, rect.right, w);
  const auto [top, bottom] = CentredSpan(rect.top, rect.bottom, fittedH);
  out = CRect(left, top, right, bottom);
  return true;
}

std::pair<CRect, CRect> SplitRectTop(const RECT& rect, LONG height) {
  // Both parts use this line; as bottom is exclusive, they meet without sharing a row.
  const LONG split = Narrow(Wide{rect.top} + height);
  return {CRect(rect.left, rect.top, rect.right, split), CRect(rect.left, split, rect.right, rect.bottom)};
}

CRect TopHalfRect(const RECT& rect) {
  return CRect(rect.left, rect.top, rect.right, Narrow(Mid(rect.top, rect.bottom)));
}

CRect BottomHalfRect(const RECT& rect) {
  // The same Mid as in TopHalfRect, so the halves join without a gap; for 0..5 the top gets 2 rows
  // and the bottom 3.
  return CRect(rect.left, Narrow(Mid(rect.top, rect.bottom)), rect.right, rect.bottom);
}

std::vector<CRect> LayoutEvenRects(const RECT& rect, LONG itemWidth, LONG itemHeight, int count) {
  std::vector<CRect> items;
  // A single item would make the divisor below 0.
  if (count < 2) return items;
  // The truncated step can leave the last item short of the right edge: width 100 with 4 items of
  // 20 gives step 26, lefts 0, 26, 52, 78 and an end at 98.
  const Wide step = (Width(rect) - itemWidth) / (count - 1);
  items.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Wide left = rect.left + step * i;
    items.emplace_back(Narrow(left), rect.top, Narrow(left + itemWidth), Narrow(Wide{rect.top} + itemHeight));
  }
  return items;
}

bool RectContains(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

bool RectsIntersect(const RECT& a, const RECT& b) {
  // BoxesOverlap takes the x range and then the y range, not the left, top, right, bottom order of
  // RECT.
  return BoxesOverlap(a.left, a.right, a.top, a.bottom, b.left, b.right, b.top, b.bottom);
}

bool BoxesOverlap(LONG firstXFrom, LONG firstXTo, LONG firstYFrom, LONG firstYTo, LONG secondXFrom,
                  LONG secondXTo, LONG secondYFrom, LONG secondYTo) {
  return RangesMeet(firstXFrom, firstXTo, secondXFrom, secondXTo) &&
         RangesMeet(firstYFrom, firstYTo, secondYFrom, secondYTo);
}

bool PointsDiffer(const POINT& p, const POINT& q, LONG tolerance) {
  return Abs(Wide{q.x} - p.x) > tolerance || Abs(Wide{q.y} - p.y) > tolerance;
}

void SnapPoints(POINT& newPoint, POINT& remembered) {
  // Compared with the remembered point, not the previous raw one, so a slow drift still moves the
  // label once it exceeds 5 pixels. From 100, a new x of 105 snaps back and 106 is taken over.
  if (PointsDiffer(newPoint, remembered, 5)) {
    remembered = newPoint;
  } else {
    newPoint = remembered;
  }
}
