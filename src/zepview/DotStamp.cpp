#include "zepview/DotStamp.h"

#include <cstdlib>

#include "platform/ui/GdiObjects.h"

namespace zep {

namespace {

constexpr COLORREF kInk = RGB(255, 255, 255);

}  // namespace

DotStamp::DotStamp(int radius) : radius_(radius) {
  const int r = std::abs(radius);
  if (r > kMaxRadius) return;
  // The dot about the middle of a picture with a margin of two pixels on every side.
  const int side = 2 * r + 4;
  const int mid = r + 2;
  CDC scratch;
  CBitmap picture;
  if (!scratch.CreateCompatibleDC(nullptr) || !picture.CreateCompatibleBitmap(&scratch, side, side)) return;
  CBitmap* old = scratch.SelectObject(&picture);
  CBrush ink;
  ink.CreateSolidBrush(kInk);
  CBrush* oldBrush = scratch.SelectObject(&ink);
  scratch.SelectStockObject(NULL_PEN);
  scratch.Ellipse(mid - radius, mid - radius, mid + radius, mid + radius);
  // Runs of inked pixels, row by row; equal runs of rows next to each other join into one band.
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side;) {
      if (scratch.GetPixel(x, y) != kInk) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < side && scratch.GetPixel(x, y) == kInk) ++x;
      const Band run{y - mid, y - mid + 1, start - mid, x - mid};
      bool joined = false;
      for (Band& b : bands_) {
        if (b.bottom == run.top && b.left == run.left && b.right == run.right) {
          b.bottom = run.bottom;
          joined = true;
          break;
        }
      }
      if (!joined) bands_.push_back(run);
    }
  }
  scratch.SelectObject(oldBrush);
  scratch.SelectObject(old);
  usable_ = true;
}

void DotStamp::Draw(CDC* dc, POINT centre, CBrush* brush) const {
  if (!usable_) {
    CBrush* old = dc->SelectObject(brush);
    CPen* oldPen = static_cast<CPen*>(dc->SelectStockObject(NULL_PEN));
    dc->Ellipse(centre.x - radius_, centre.y - radius_, centre.x + radius_, centre.y + radius_);
    dc->SelectObject(oldPen);
    dc->SelectObject(old);
    return;
  }
  for (const Band& b : bands_) {
    const RECT r{centre.x + b.left, centre.y + b.top, centre.x + b.right, centre.y + b.bottom};
    dc->FillRect(&r, brush);
  }
}

}  // namespace zep
