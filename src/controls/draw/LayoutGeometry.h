#pragma once
// Rectangle centring and splitting for laying out forms and key rows, and the arrow heads
// of the dials. Integer halves truncate toward zero.

#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

// A w x h rectangle centred on the centre of `in`.
void CenterRectOnRect(RECT& out, const RECT& in, int w, int h);
// a + (b - a) / 2 - size / 2: where a thing of that size starts when centred between a and b.
int CenterInRangeX(int a, int b, int size);
int CenterInRangeY(int a, int b, int size);
int RectMidX(const RECT& rect);
int RectMidY(const RECT& rect);
// `count` cells side by side between left and right (top to bottom for V) with `gap`
// pixels between neighbours; the first (room mod count) cells are one pixel larger.
// A count below 1 writes nothing.
void SplitRangeH(RECT* out, int count, int top, int bottom, int left, int right, int gap);
void SplitRangeV(RECT* out, int count, int top, int bottom, int left, int right, int gap);
// Points to pixels of the screen's vertical resolution.
int PointsToPixels(int points);
// A filled triangle (current pen and brush) with its tip at (tipX, tipY) and its base
// centred on (x, y), half as wide as the arrow is long.
bool DrawArrowHead(HDC dc, int x, int y, int tipX, int tipY);
// The arc of the circle of radius r around (cx, cy) from the radial through (x1, y1) to the
// one through (x2, y2), then an arrow head based at (x2, y2); false when the arc fails.
bool DrawArcArrow(HDC dc, int cx, int cy, int r, int x1, int y1, int x2, int y2, int tipX, int tipY);
