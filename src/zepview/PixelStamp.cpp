/*
 * Turns a small drawing into a region that can be filled again elsewhere. The constructor runs the
 * draw callback once on a scratch bitmap and joins its non-black pixels into region_, with the
 * stamp's origin at (0, 0). Dot and Stroke only supply it with a size, an origin and a callback.
 * usable_ is set last, so an early return leaves a stamp that Fill refuses.
 */
#include "zepview/PixelStamp.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/GeometricPen.h"
#include "platform/ui/Surface.h"

namespace zep {

namespace {

constexpr COLORREF kInk = RGB(255, 255, 255);
// Room around a shape in its scratch picture, more than any pen here reaches past its ends.
constexpr int kMargin = 4;

}  // namespace

PixelStamp::PixelStamp(SIZE size, POINT origin, const std::function<void(CDC* dc)>& draw) {
  if (size.cx <= 0 || size.cy <= 0 || size.cx > kMaxSide || size.cy > kMaxSide) return;
  CDC scratch;
  CBitmap picture;
  if (!scratch.CreateCompatibleDC(nullptr) || !picture.CreateCompatibleBitmap(&scratch, size.cx, size.cy)) return;
  CBitmap* old = scratch.SelectObject(&picture);
  draw(&scratch);
  scratch.SelectObject(old);
  const pm::Surface* pixels = picture.GetSurface();
  if (pixels == nullptr || !region_.CreateRectRgn(0, 0, 0, 0)) return;
  // Runs of coloured pixels, row by row.
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx;) {
      if (pixels->ColorAt(x, y) == RGB(0, 0, 0)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < size.cx && pixels->ColorAt(x, y) != RGB(0, 0, 0)) ++x;
      CRgn run;
      // The right and bottom edges are exclusive: with origin (6, 6), pixels 3 to 6 of row 5 end
      // the run at x = 7 and give (-3, -1, 1, 0).
      run.CreateRectRgn(start - origin.x, y - origin.y, x - origin.x, y + 1 - origin.y);
      region_.CombineRgn(&region_, &run, RGN_OR);
    }
  }
  usable_ = true;
}

bool PixelStamp::Fill(CDC* dc, POINT at, CBrush* brush) {
  if (!usable_ || std::abs(at.x) > kFarthest || std::abs(at.y) > kFarthest) return false;
  // The same region serves the next call, so it must return to the origin after filling or the
  // offsets would add up.
  region_.OffsetRgn(at.x, at.y);
  dc->FillRgn(&region_, brush);
  region_.OffsetRgn(-at.x, -at.y);
  return true;
}

PixelStamp PixelStamp::Dot(int radius) {
  const long long r = std::llabs(static_cast<long long>(radius));
  // Radius 2 gives side 12 and mid 6; radius 76 just fits with side 160, and anything larger is
  // refused by the constructor.
  const int side = r > kMaxSide ? kMaxSide + 1 : static_cast<int>(2 * r) + 2 * kMargin;
  const int mid = r > kMaxSide ? 0 : static_cast<int>(r) + kMargin;
  return PixelStamp(SIZE{side, side}, POINT{mid, mid}, [&](CDC* dc) {
    CBrush ink;
    ink.CreateSolidBrush(kInk);
    CBrush* oldBrush = dc->SelectObject(&ink);
    dc->SelectStockObject(NULL_PEN);
    dc->Ellipse(mid - radius, mid - radius, mid + radius, mid + radius);
    dc->SelectObject(oldBrush);
  });
}

PixelStamp PixelStamp::Stroke(int dx, int dy, int penWidth, int penStyle) {
  const bool tooLarge = std::llabs(static_cast<long long>(dx)) > kMaxSide ||
                        std::llabs(static_cast<long long>(dy)) > kMaxSide || penWidth > kMaxSide;
  if (tooLarge) dx = dy = penWidth = 0;
  const int reach = kMargin + std::max(0, penWidth);
  const SIZE size =
      tooLarge ? SIZE{kMaxSide + 1, kMaxSide + 1} : SIZE{std::abs(dx) + 2 * reach, std::abs(dy) + 2 * reach};
  // A negative step starts from the far side: (-5, 3) with width 2 has reach 6, size 17 x 15, and
  // runs from (11, 6) to (6, 9).
  const POINT from{reach + std::max(0, -dx), reach + std::max(0, -dy)};
  return PixelStamp(size, from, [&](CDC* dc) {
    LOGBRUSH brush;
    brush.lbStyle = BS_SOLID;
    brush.lbColor = kInk;
    brush.lbHatch = 0;
    CPen ink;
    ink.Attach(ExtCreatePen(static_cast<DWORD>(penStyle), static_cast<DWORD>(penWidth), &brush, 0, nullptr));
    CPen* oldPen = dc->SelectObject(&ink);
    dc->MoveTo(from);
    dc->LineTo(from.x + dx, from.y + dy);
    dc->SelectObject(oldPen);
  });
}

}  // namespace zep
