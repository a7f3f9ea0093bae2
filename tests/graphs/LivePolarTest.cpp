// The equal-scale x/y pane: a circle stays a circle whatever the shape of the pane.

#include <cmath>
#include <vector>

#include "PlotScene.h"
#include "graphs/live/SignalWindowPolar.h"

namespace {

using pm::test::PlotScene;

class LivePolar : public PlotScene {
 protected:
  // A unit circle of n points drawn into `pane` laid out over `rect`.
  void DrawUnitCircle(SignalWindowPolar& pane, const RECT& rect, int n) {
    for (Axe* axis : {pane.GetAbscissa(), pane.GetOrdinate()}) {
      axis->SetRangeMode(2);
      axis->SetRoundRange(false);
      axis->SetFixedRange(-1, 1);
    }
    pane.SetPlotRectEqualScale(rect, 1, true);
    x.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      x[static_cast<std::size_t>(i)] = std::cos(2 * M_PI * i / (n - 1));
      y[static_cast<std::size_t>(i)] = std::sin(2 * M_PI * i / (n - 1));
    }
    pane.DrawPolyline(&dc, &theme().colourSets[0].pen, x, y, 0, n - 1);
  }
  std::vector<double> x, y;
};

TEST_P(LivePolar, OneUnitIsEquallyLongOnBothAxesInWideAndTallPanes) {
  struct Case {
    RECT rect;
  } cases[] = {{{0, 0, 640, 400}}, {{0, 0, 300, 400}}, {{100, 50, 600, 200}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.right);
    Clear();
    SignalWindowPolar pane;
    DrawUnitCircle(pane, c.rect, 721);
    POINT origin, right, top;
    ASSERT_TRUE(pane.MapPoint(0, 0, origin));
    ASSERT_TRUE(pane.MapPoint(1, 0, right));
    ASSERT_TRUE(pane.MapPoint(0, 1, top));
    const int r = right.x - origin.x;
    EXPECT_GT(r, 10);
    EXPECT_NEAR(origin.y - top.y, r, 1);
    // Every curve pixel lies at the radius, within a pixel of rounding.
    const COLORREF curve = theme().colourSets[0].colour;
    int onCurve = 0;
    for (int py = 0; py < pm::test::kCanvasHeight; ++py) {
      for (int px = 0; px < pm::test::kCanvasWidth; ++px) {
        if (At(px, py) != curve) continue;
        ++onCurve;
        const double d = std::hypot(px - origin.x, py - origin.y);
        EXPECT_NEAR(d, r, 1.5) << px << "," << py;
      }
    }
    EXPECT_GT(onCurve, 4 * r);
  }
  Save("polar-unit-circle");
}

INSTANTIATE_TEST_SUITE_P(Schemes, LivePolar, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
