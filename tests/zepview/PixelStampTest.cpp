// Stamps against the drawing they stand for: for the dot radii a view can be set to (zero and
// negative included, and beyond the largest stamp) and for stroke vectors all round, short and
// long, filled about points inside a small picture, across its edges and outside it, a stamp
// colours exactly the pixels that Ellipse or LineTo colour there.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/GeometricPen.h"
#include "platform/ui/UiHarness.h"
#include "zepview/PixelStamp.h"

namespace pm::test {
namespace {

using zep::PixelStamp;

constexpr int kSide = 64;
constexpr COLORREF kBack = RGB(10, 20, 30);
constexpr COLORREF kInk = RGB(240, 200, 40);
constexpr int kFlatStyle = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT;

// A picture of the background to draw one shape into.
class Picture {
 public:
  Picture() {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kSide, kSide);
    dc.SelectObject(&bitmap);
    back.CreateSolidBrush(kBack);
    ink.CreateSolidBrush(kInk);
    LOGBRUSH brush;
    brush.lbColor = kInk;
    flatPen.Attach(ExtCreatePen(kFlatStyle, 2, &brush, 0, nullptr));
    const RECT all{0, 0, kSide, kSide};
    dc.FillRect(&all, &back);
  }
  int Inked() const {
    int n = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) n += dc.GetPixel(x, y) == kInk ? 1 : 0;
    }
    return n;
  }

  CDC dc;
  CBitmap bitmap;
  CBrush back, ink;
  CPen flatPen;
};

// The pixels where the two pictures differ: none, or the first of them.
std::string Difference(const Picture& a, const Picture& b) {
  int differing = 0;
  std::ostringstream first;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (a.dc.GetPixel(x, y) == b.dc.GetPixel(x, y)) continue;
      if (differing++ == 0) first << "first at (" << x << ", " << y << ")";
    }
  }
  return differing == 0 ? std::string() : std::to_string(differing) + " pixels, " + first.str();
}

const POINT kPlaces[] = {{32, 32}, {0, 0}, {1, 40}, {63, 12}, {62, 63}, {20, -3}, {-50, 10}, {120, 120}};

TEST(PixelStamp, DotsColourThePixelsOfTheEllipseForEveryRadiusAndPlace) {
  UiHarness ui(64, 64);
  const int radii[] = {-4, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 12, 20, 31, 76, 77, 200};
  for (int r : radii) {
    PixelStamp stamp = PixelStamp::Dot(r);
    EXPECT_EQ(stamp.Usable(), std::abs(r) <= 76) << r;
    if (!stamp.Usable()) continue;
    for (const POINT& c : kPlaces) {
      SCOPED_TRACE("radius " + std::to_string(r) + " about (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                   ")");
      Picture byEllipse;
      byEllipse.dc.SelectObject(&byEllipse.ink);
      byEllipse.dc.SelectStockObject(NULL_PEN);
      byEllipse.dc.Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
      Picture byStamp;
      EXPECT_TRUE(stamp.Fill(&byStamp.dc, c, &byStamp.ink));
      EXPECT_EQ(Difference(byEllipse, byStamp), "");
    }
  }
  // The comparison sees dots at all: one of radius 2 inside the picture is 12 pixels.
  Picture two;
  PixelStamp::Dot(2).Fill(&two.dc, {32, 32}, &two.ink);
  EXPECT_EQ(two.Inked(), 12);
}

TEST(PixelStamp, StrokesColourThePixelsOfTheLineForEveryVectorAndPlace) {
  UiHarness ui(64, 64);
  std::vector<POINT> vectors = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, 2}, {-3, 7}, {5, -2}, {120, -40}, {-100, 100}};
  for (int degrees = 0; degrees < 360; degrees += 5) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    vectors.push_back(
        {static_cast<int>(std::lround(30 * std::cos(a))), static_cast<int>(std::lround(30 * std::sin(a)))});
  }
  for (const POINT& v : vectors) {
    PixelStamp stamp = PixelStamp::Stroke(v.x, v.y, 2, kFlatStyle);
    ASSERT_TRUE(stamp.Usable());
    for (const POINT& from : kPlaces) {
      SCOPED_TRACE("(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ") from (" + std::to_string(from.x) +
                   ", " + std::to_string(from.y) + ")");
      Picture byLine;
      byLine.dc.SelectObject(&byLine.flatPen);
      byLine.dc.MoveTo(from);
      byLine.dc.LineTo(from.x + v.x, from.y + v.y);
      Picture byStamp;
      EXPECT_TRUE(stamp.Fill(&byStamp.dc, from, &byStamp.ink));
      EXPECT_EQ(Difference(byLine, byStamp), "");
    }
  }
  // Too long a stroke, or too far a place, is left to the caller.
  PixelStamp tooLong = PixelStamp::Stroke(161, 0, 2, kFlatStyle);
  EXPECT_FALSE(tooLong.Usable());
  EXPECT_FALSE(PixelStamp::Stroke(INT_MIN, INT_MAX, 2, kFlatStyle).Usable());
  EXPECT_FALSE(PixelStamp::Stroke(1, 1, INT_MAX, kFlatStyle).Usable());
  EXPECT_FALSE(PixelStamp::Dot(INT_MIN).Usable());
  Picture none;
  EXPECT_FALSE(tooLong.Fill(&none.dc, {32, 32}, &none.ink));
  EXPECT_FALSE(PixelStamp::Stroke(3, 4, 2, kFlatStyle).Fill(&none.dc, {PixelStamp::kFarthest + 1, 0}, &none.ink));
  EXPECT_EQ(none.Inked(), 0);
  // A 30 pixel level stroke inside the picture is two rows of 30.
  Picture level;
  PixelStamp::Stroke(30, 0, 2, kFlatStyle).Fill(&level.dc, {10, 10}, &level.ink);
  EXPECT_EQ(level.Inked(), 60);
}

}  // namespace
}  // namespace pm::test
