// The dot stamp against the ellipse it stands for: for every radius a view can be set to
// (negative and zero included, and one past the largest stamp), about points inside a small
// picture, on its edges and outside it, the stamp colours exactly the pixels the ellipse
// colours.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/UiHarness.h"
#include "zepview/DotStamp.h"

namespace pm::test {
namespace {

constexpr int kSide = 48;
constexpr COLORREF kBack = RGB(10, 20, 30);
constexpr COLORREF kDot = RGB(240, 200, 40);

// A picture of the background with one dot about the centre, by the stamp or by the ellipse.
class DotPicture {
 public:
  DotPicture() {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kSide, kSide);
    dc.SelectObject(&bitmap);
    back.CreateSolidBrush(kBack);
    dot.CreateSolidBrush(kDot);
    const RECT all{0, 0, kSide, kSide};
    dc.FillRect(&all, &back);
  }
  void Ellipse(POINT c, int r) {
    dc.SelectObject(&dot);
    dc.SelectStockObject(NULL_PEN);
    dc.Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
  }
  int Inked() const {
    int n = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) n += dc.GetPixel(x, y) == kDot ? 1 : 0;
    }
    return n;
  }

  CDC dc;
  CBitmap bitmap;
  CBrush back, dot;
};

TEST(DotStamp, ColoursThePixelsOfTheEllipseForEveryRadiusAndPlace) {
  UiHarness ui(64, 64);
  const int radii[] = {-4, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 12, 20, 31, 32, 33};
  const POINT places[] = {{24, 24}, {0, 0}, {1, 30}, {47, 12}, {46, 47}, {20, -3}, {-40, 10}, {90, 90}};
  for (int r : radii) {
    const zep::DotStamp stamp(r);
    EXPECT_EQ(stamp.Usable(), r >= -zep::DotStamp::kMaxRadius && r <= zep::DotStamp::kMaxRadius) << r;
    for (const POINT& c : places) {
      SCOPED_TRACE("radius " + std::to_string(r) + " about (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                   ")");
      DotPicture byEllipse;
      byEllipse.Ellipse(c, r);
      DotPicture byStamp;
      stamp.Draw(&byStamp.dc, c, &byStamp.dot);
      int differing = 0;
      std::ostringstream first;
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          if (byEllipse.dc.GetPixel(x, y) == byStamp.dc.GetPixel(x, y)) continue;
          if (differing++ == 0) first << "(" << x << ", " << y << ")";
        }
      }
      EXPECT_EQ(differing, 0) << "first at " << first.str();
    }
  }
  // The comparison sees dots at all: a dot of radius 2 inside the picture is 12 pixels, one
  // of radius 0 none.
  DotPicture two;
  zep::DotStamp(2).Draw(&two.dc, {24, 24}, &two.dot);
  EXPECT_EQ(two.Inked(), 12);
  DotPicture none;
  zep::DotStamp(0).Draw(&none.dc, {24, 24}, &none.dot);
  EXPECT_EQ(none.Inked(), 0);
}

}  // namespace
}  // namespace pm::test
