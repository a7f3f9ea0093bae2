#pragma once
// A white memory bitmap selected into a memory DC, for pixel checks of drawing helpers.

#include <gtest/gtest.h>

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"

namespace pm::test {

class MemCanvas {
 public:
  MemCanvas(int width, int height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
  }
  COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
  bool White(int x, int y) const { return At(x, y) == RGB(255, 255, 255); }
  // Any pixel of the rectangle is not white.
  bool AnyDrawn(const RECT& r) const {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (!White(x, y)) return true;
    return false;
  }

  CDC dc;
  CBitmap bitmap;
};

}  // namespace pm::test
