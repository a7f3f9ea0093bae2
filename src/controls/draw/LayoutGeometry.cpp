/*
 * Integer geometry for placing and splitting rectangles, plus the GDI arrow heads. Both split
 * functions hand their axis to SplitRange and differ only in which sides of the cell they fill in.
 */
#include "controls/draw/LayoutGeometry.h"

#include "platform/ui/Dc.h"

void CenterRectOnRect(RECT& out, const RECT& in, int w, int h) {
  const int cx = (in.left + in.right) / 2;
  const int cy = (in.top + in.bottom) / 2;
  out.left = cx - w / 2;
  out.top = cy - h / 2;
  out.right = cx + w / 2;
  out.bottom = cy + h / 2;
}

int CenterInRangeX(int a, int b, int size) { return a + (b - a) / 2 - size / 2; }
int CenterInRangeY(int a, int b, int size) { return a + (b - a) / 2 - size / 2; }
int RectMidX(const RECT& rect) { return rect.left + (rect.right - rect.left) / 2; }
int RectMidY(const RECT& rect) { return rect.top + (rect.bottom - rect.top) / 2; }

namespace {
// Cell i's start and end along the split axis.
template <class Put>
void SplitRange(int count, int from, int to, int gap, Put put) {
  if (count < 1) return;
  // The gaps come off first, then the remainder goes out one pixel per cell. Three cells from 0 to
  // 102 with gap 5 share 92 pixels: 0 to 31, 36 to 67 and 72 to 102, ending exactly at the far
  // side.
  const int available = to - from - gap * (count - 1);
  const int base = available / count;
  const int wider = available % count;
  int pos = from;
  for (int i = 0; i < count; ++i) {
    const int size = base + (i < wider ? 1 : 0);
    put(i, pos, pos + size);
    pos += size + gap;
  }
}
}  // namespace

void SplitRangeH(RECT* out, int count, int top, int bottom, int left, int right, int gap) {
  if (!out) return;
  SplitRange(count, left, right, gap, [&](int i, int a, int b) { out[i] = RECT{a, top, b, bottom}; });
}

void SplitRangeV(RECT* out, int count, int top, int bottom, int left, int right, int gap) {
  if (!out) return;
  SplitRange(count, top, bottom, gap, [&](int i, int a, int b) { out[i] = RECT{left, a, right, b}; });
}

int PointsToPixels(int points) {
  CDC screen;
  screen.CreateCompatibleDC(nullptr);
  // Multiplying before dividing keeps the fraction until the end: 12 points at 96 dpi give 16
  // pixels.
  return points * screen.GetDeviceCaps(LOGPIXELSY) / 72;
}

bool DrawArrowHead(HDC dc, int x, int y, int tipX, int tipY) {
  const int dx = (tipX - x) / 2;
  const int dy = (tipY - y) / 2;
  // The base corners lie at right angles to the arrow's direction: from (0, 0) to the tip (10, 0)
  // they are (0, -5) and (0, 5).
  const POINT points[3] = {{tipX, tipY}, {x + dy, y - dx}, {x - dy, y + dx}};
  return Polygon(dc, points, 3) != FALSE;
}

bool DrawArcArrow(HDC dc, int cx, int cy, int r, int x1, int y1, int x2, int y2, int tipX, int tipY) {
  if (!Arc(dc, cx - r, cy - r, cx + r, cy + r, x1, y1, x2, y2)) return false;
  // The head's result is dropped; the return value speaks for the arc alone.
  DrawArrowHead(dc, x2, y2, tipX, tipY);
  return true;
}
