#pragma once
// Integer geometry for laying out custom-drawn windows on the platform's RECT, POINT
// and SIZE (right and bottom exclusive). Divisions truncate toward zero; w and h are
// right - left and bottom - top of the rectangle in question. Sums and products are
// formed in 64 bits, so extreme coordinates cannot overflow on the way.

#include <iterator>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

// Centres and placement.
LONG RectCenterX(const RECT& rect);  // left + w / 2
LONG RectCenterY(const RECT& rect);  // top + h / 2
CPoint RectCenter(const RECT& rect);       // ((left + right) / 2, (top + bottom) / 2)
CPoint RectRightCenter(const RECT& rect);  // (right, (top + bottom) / 2)

// A rectangle of the size centred in the rect.
CRect CenterRectOnSize(const RECT& rect, const SIZE& size);
// A rectangle of the size centred on the point.
CRect CenterRectAt(const POINT& center, const SIZE& size);
// A rectangle of the size starting at the point's x, centred vertically on its y.
CRect CenterRectVert(const POINT& point, const SIZE& size);
// Keeps w and h and puts the rect's centre on the point.
void MoveRectCenterTo(RECT& rect, const POINT& center);

// The largest square centred in the rect (the longer side cut to the shorter one).
CRect SquareInRect(const RECT& rect);
// The square of side max(w, h) centred on the rect (the shorter side widened).
CRect BoundingSquare(const RECT& rect);

// The largest width:height box that fits the rect, centred in it; without enlarging,
// a box smaller than the rect in both directions keeps its own size. False, and out
// untouched, when width or height is not positive.
bool FitSizeInRect(LONG width, LONG height, const RECT& rect, RECT& out, bool allowEnlarging);

// The top part of the given height and the rest below it.
std::pair<CRect, CRect> SplitRectTop(const RECT& rect, LONG height);
CRect TopHalfRect(const RECT& rect);
CRect BottomHalfRect(const RECT& rect);

// count items of the given size along the rect's top, the first at its left, spaced by
// (right - left - itemWidth) / (count - 1). Empty for a count below 2.
std::vector<CRect> LayoutEvenRects(const RECT& rect, LONG itemWidth, LONG itemHeight, int count);

// Tests.
// Inner lies inside outer; equal edges count as inside.
bool RectContains(const RECT& inner, const RECT& outer);
// The rectangles overlap or touch.
bool RectsIntersect(const RECT& a, const RECT& b);
// Two boxes given by their x and y ranges overlap or touch.
bool BoxesOverlap(LONG firstXFrom, LONG firstXTo, LONG firstYFrom, LONG firstYTo, LONG secondXFrom,
                  LONG secondXTo, LONG secondYFrom, LONG secondYTo);
// Either coordinate differs by more than the tolerance.
bool PointsDiffer(const POINT& p, const POINT& q, LONG tolerance);

// RectsIntersect holds for the rect and any rectangle of the list (RECT or CRect).
template <class Rects>
bool RectOverlapsAny(const RECT& rect, const Rects& list) {
  for (const RECT& other : list) {
    if (RectsIntersect(rect, other)) return true;
  }
  return false;
}

// Points.
// (least x, least y, largest x, largest y) of a list of POINT or CPoint; (0, 0, 0, 0) when empty.
template <class Points>
CRect BoundingRectOfPoints(const Points& points) {
  auto it = std::begin(points);
  const auto end = std::end(points);
  if (it == end) return CRect();
  const POINT& first = *it;
  CRect box(first.x, first.y, first.x, first.y);
  for (++it; it != end; ++it) {
    const POINT& p = *it;
    if (p.x < box.left) box.left = p.x;
    if (p.y < box.top) box.top = p.y;
    if (p.x > box.right) box.right = p.x;
    if (p.y > box.bottom) box.bottom = p.y;
  }
  return box;
}

// Keeps a drawn label still: when the new point is within 5 pixels of the remembered one
// in both axes it takes the remembered value, otherwise the remembered point takes the
// new one. Both are equal afterwards.
void SnapPoints(POINT& newPoint, POINT& remembered);
