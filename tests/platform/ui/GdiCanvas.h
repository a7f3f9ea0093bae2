#pragma once
// A memory DC over a white bitmap for the drawing tests, with pixel queries.

#include <string>

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Surface.h"

namespace pm::test {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

class GdiCanvas {
 public:
  GdiCanvas(int width, int height, COLORREF background = kWhite) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    old = dc.SelectObject(&bitmap);
    const RECT all{0, 0, width, height};
    dc.FillSolidRect(&all, background);
    dc.SetBkColor(kWhite);
  }
  ~GdiCanvas() { dc.SelectObject(old); }

  // Read from the bitmap itself, so a clip region on the DC does not hide pixels.
  COLORREF At(int x, int y) const { return bitmap.GetSurface()->ColorAt(x, y); }

  // Pixels of the colour inside [x1, x2) x [y1, y2).
  int Count(COLORREF c, int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) n += At(x, y) == c ? 1 : 0;
    }
    return n;
  }

  // One row as characters: '#' for the colour, '.' otherwise (readable failure messages).
  std::string Row(COLORREF c, int y, int x1, int x2) const {
    std::string s;
    for (int x = x1; x < x2; ++x) s.push_back(At(x, y) == c ? '#' : '.');
    return s;
  }
  std::string Column(COLORREF c, int x, int y1, int y2) const {
    std::string s;
    for (int y = y1; y < y2; ++y) s.push_back(At(x, y) == c ? '#' : '.');
    return s;
  }

  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

}  // namespace pm::test
