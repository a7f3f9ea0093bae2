// The polar diagram painter: layout arithmetic, the angle convention, what the ring, the
// scale, the angle labels and the segment numbers write, and pixels of what it draws.

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "PolarScene.h"
#include "controls/EmfPicture.h"
#include "controls/Theme.h"
#include "graphs/balancing/PolarPlot.h"
#include "platform/ui/Gdiplus.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::ColourDistance;
using pm::test::PolarScene;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Keeps the order of the labels, so one comparison checks texts, count and sequence together.
std::vector<std::wstring> Texts(const std::vector<PolarLabel>& labels) {
  std::vector<std::wstring> texts;
  for (const PolarLabel& l : labels) texts.push_back(l.text.str());
  return texts;
}

// The extra 1 makes up for the exclusive right and bottom edges: half 3 covers 7 x 7 = 49 pixels,
// half 1 covers 9. The pixel minimums in the dot tests are set against these areas.
RECT Square(POINT p, int half) { return RECT{p.x - half, p.y - half, p.x + half + 1, p.y + half + 1}; }

// Tests lay out a PolarPlot, then compare the labels and boxes it computes with the pixels it
// draws into the fixture's dc. LayOut gives round numbers: margin 20 plus 20 on each side leaves
// 40 to 360, hence the radius of 160. With reduced set, the scale ends at 4/5 of that, at 128,
// while the outer circle stays.
class PolarPlotTest : public PolarScene {
 protected:
  // A circle of radius 160 about (200, 200) with a margin of 20, maximum 1 at the outer circle.
  void LayOut(PolarPlot& plot, double maxValue = 1.0, bool reduced = false) {
    plot.SetRect(RECT{0, 0, 400, 400}, maxValue, 20, 20, 20, 20, 20, reduced);
  }
};

// The margin is added to each side's extra, and the radius is half the shorter inner side in whole
// pixels. For "report" the inner height is 289 - 35 = 254, so the outer radius is 127; the reduced
// scale radius is 127 * 4 / 5 = 101, and 101 / 5 gives 20.2 pixels per unit. Sides that are
// inverted or too small give radius 0, and an unusable maximum gives scale 0. The maximum 1e-320
// belongs there too, because 150 / 1e-320 exceeds the range of a double.
TEST_F(PolarPlotTest, SetRectFollowsTheIntegerArithmeticForBothSetsOfExtras) {
  struct Case {
    const char* name;
    RECT rect;
    double maxValue;
    int margin, left, right, top, bottom;
    bool reduced;
    RECT inner;
    POINT centre;
    int outer, scaleRadius;
    double scale;
  };
  // The rotor diagram's extras with an angle-label width of 37 and a font 14 high; the
  // report's with a unit text 16 high (top 3 / 2 x 16 + 5 = 29) and a scale of 5.
  const Case cases[] = {
      {"rotor", {0, 0, 400, 300}, 100, 0, 37, 37, 28, 51, false, {37, 28, 363, 249}, {200, 138}, 110, 110, 1.1},
      {"report", {0, 0, 400, 300}, 5, 6, 5, 5, 29, 5, true, {11, 35, 389, 289}, {200, 162}, 127, 101, 20.2},
      {"odd", {3, 7, 104, 58}, 2, 1, 0, 0, 0, 0, false, {4, 8, 103, 57}, {53, 32}, 24, 24, 12},
      {"inverted", {100, 100, 50, 50}, 1, 0, 0, 0, 0, 0, false, {100, 100, 50, 50}, {75, 75}, 0, 0, 0},
      {"one pixel", {10, 10, 11, 11}, 1, 0, 0, 0, 0, 0, true, {10, 10, 11, 11}, {10, 10}, 0, 0, 0},
      {"empty", {0, 0, 0, 0}, 1, 6, 5, 5, 5, 5, true, {11, 11, -11, -11}, {0, 0}, 0, 0, 0},
      {"maximum 0", {0, 0, 400, 300}, 0, 0, 0, 0, 0, 0, false, {0, 0, 400, 300}, {200, 150}, 150, 150, 0},
      {"negative maximum", {0, 0, 400, 300}, -3, 0, 0, 0, 0, 0, false, {0, 0, 400, 300}, {200, 150}, 150, 150, 0},
      {"NaN maximum", {0, 0, 400, 300}, kNaN, 0, 0, 0, 0, 0, false, {0, 0, 400, 300}, {200, 150}, 150, 150, 0},
      {"absent maximum", {0, 0, 400, 300}, DBL_MAX, 0, 0, 0, 0, 0, false, {0, 0, 400, 300}, {200, 150}, 150, 150, 0},
      {"tiny maximum", {0, 0, 400, 300}, 1e-320, 0, 0, 0, 0, 0, false, {0, 0, 400, 300}, {200, 150}, 150, 150, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolarLayout layout;
    layout.SetRect(c.rect, c.maxValue, c.margin, c.left, c.right, c.top, c.bottom, c.reduced);
    EXPECT_EQ(layout.inner.left, c.inner.left);
    EXPECT_EQ(layout.inner.top, c.inner.top);
    EXPECT_EQ(layout.inner.right, c.inner.right);
    EXPECT_EQ(layout.inner.bottom, c.inner.bottom);
    EXPECT_EQ(layout.centre.x, c.centre.x);
    EXPECT_EQ(layout.centre.y, c.centre.y);
    EXPECT_EQ(layout.outerRadius, c.outer);
    EXPECT_EQ(layout.scaleRadius, c.scaleRadius);
    EXPECT_EQ(layout.margin, c.margin);
    EXPECT_NEAR(layout.scale, c.scale, 1e-12);
    // A fifth ring appears just where the scale radius is smaller than the outer one. The reduced
    // cases with radius 0 therefore still count 4.
    EXPECT_EQ(layout.GridRingCount(), c.scaleRadius < c.outer ? 5 : 4);
  }
}

TEST_F(PolarPlotTest, PointsFollowTheAngleConventionAndHugeValuesAreClamped) {
  PolarPlot plot;
  LayOut(plot);
  struct Case {
    double zero;
    bool clockwise;
    double radius, degrees;
    POINT expected;
  };
  // The drawn angle is the zero angle plus the degrees, negated as a whole when clockwise: zero
  // -90 with clockwise puts 0° at the top and 90° at the right. Screen y grows downwards, so 90°
  // counter-clockwise has the smaller y. The offset from the centre is rounded with halves away
  // from zero, so 2.5 and -2.5 give 203 and 197. A NaN radius falls on the centre.
  const Case cases[] = {
      {0, false, 10, 90, {200, 190}},   {0, true, 10, 90, {200, 210}},    {0, false, 10, 0, {210, 200}},
      {0, false, 10, 180, {190, 200}},  {0, false, 2.5, 0, {203, 200}},   {0, false, -2.5, 0, {197, 200}},
      {90, false, 10, 0, {200, 190}},   {-90, true, 10, 0, {200, 190}},   {-90, true, 10, 90, {210, 200}},
      {90, false, 10, 90, {190, 200}},  {0, false, 1e300, 0, {200 + PolarPlot::kCoordinateLimit, 200}},
      {0, false, -1e300, 0, {200 - PolarPlot::kCoordinateLimit, 200}}, {0, false, kNaN, 0, {200, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zero << " " << c.clockwise << " " << c.radius << " " << c.degrees);
    // The plot is shared by all cases, so both settings are written each time.
    plot.SetZeroAngle(c.zero);
    plot.SetClockwise(c.clockwise);
    const POINT p = plot.PointAtDegrees(c.radius, c.degrees);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
  // A value of 1e300 on a maximum of 1e-300 lands on the clamp, not in an int overflow.
  plot.SetZeroAngle(0);
  plot.SetClockwise(false);
  // The radius is 180 here, so the scale of 1.8e302 is still finite, but its product with 1e300 is
  // infinite; the clamp has to cope with that as well.
  plot.SetRect(RECT{0, 0, 400, 400}, 1e-300, 20, 0, 0, 0, 0, false);
  const POINT far = plot.ComplexToPoint({1e300, 0});
  EXPECT_EQ(far.x, 200 + PolarPlot::kCoordinateLimit);
  EXPECT_EQ(far.y, 200);
}

TEST_F(PolarPlotTest, DegreeRingLabelsFollowThePhaseRangeSetting) {
  PolarPlot plot;
  LayOut(plot);
  dc.SelectObject(&GetTheme().SmallFont());
  InstrumentGlobals& globals = GetInstrumentGlobals();
  // This setting is global and outlives the test, which is why it is put back to 0 further down.
  // With 0, angles past 180° are written as negative ones, so 210° becomes -150°; with 1 they run
  // on to 330°.
  globals.phaseRange = 0;
  EXPECT_EQ(Texts(plot.DegreeRingLabels(&dc)),
            (std::vector<std::wstring>{L"0°", L"30°", L"60°", L"90°", L"120°", L"150°", L"180°", L"-150°", L"-120°",
                                       L"-90°", L"-60°", L"-30°"}));
  globals.phaseRange = 1;
  const std::vector<PolarLabel> labels = plot.DegreeRingLabels(&dc);
  EXPECT_EQ(Texts(labels), (std::vector<std::wstring>{L"0°", L"30°", L"60°", L"90°", L"120°", L"150°", L"180°",
                                                      L"210°", L"240°", L"270°", L"300°", L"330°"}));
  // Each label is centred on the ring at 9/10 of the outer radius: 90° straight above.
  const RECT top = labels[3].box;
  EXPECT_NEAR((top.left + top.right) / 2.0, 200, 1);
  EXPECT_NEAR((top.top + top.bottom) / 2.0, 200 - (160 - 16), 1);
  globals.phaseRange = 0;

  // The setting is 0 again, so the ring writes -150° where the box was measured for 210°. Both
  // texts are centred on the same point, so the box still contains glyphs.
  plot.DrawDegreeRing(&dc);
  // The labels are written (opaque on white, dark glyphs inside each box).
  for (const PolarLabel& l : labels) EXPECT_GT(CountNotWhite(l.box), 3) << l.text.str();
}

TEST_F(PolarPlotTest, MagnitudeScaleLabelsTakeTheDecimalsTheStepNeeds) {
  struct Case {
    double maxValue;
    bool reduced;
    std::vector<std::wstring> texts;
  };
  // The step is a quarter of the maximum: 1 gives 0.25 and 0.02 gives 0.005. The label at the
  // maximum itself appears with the reduced scale alone, where it does not fall on the outer
  // circle. For 0.0012 the step is 0.0003, written as 300e-06. A maximum that is not positive, not
  // finite, or equal to DBL_MAX or FLT_MAX gives no labels.
  const Case cases[] = {
      {1, false, {L"0", L"0.25", L"0.5", L"0.75"}},
      {1, true, {L"0", L"0.25", L"0.5", L"0.75", L"1"}},
      {8, true, {L"0", L"2", L"4", L"6", L"8"}},
      {0.02, false, {L"0", L"0.005", L"0.01", L"0.015"}},
      {0.0012, true, {L"0", L"300e-06", L"600e-06", L"900e-06", L"0.0012"}},
      {0, true, {}},
      {-1, true, {}},
      {kNaN, true, {}},
      {kInf, true, {}},
      {DBL_MAX, true, {}},
      {static_cast<double>(FLT_MAX), true, {}},
  };
  dc.SelectObject(&GetTheme().SmallFont());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxValue);
    PolarPlot plot;
    LayOut(plot, c.maxValue, c.reduced);
    const std::vector<PolarLabel> labels = plot.MagnitudeScaleLabels(&dc);
    EXPECT_EQ(Texts(labels), c.texts);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      // Each label stands on its ring, one pixel to the right of the vertical axis. The product is
      // formed before the division, as whole numbers: with a scale radius of 128, label 3 has its
      // bottom at 200 - 384 / 4 = 104.
      EXPECT_EQ(labels[i].box.bottom, 200 - plot.scaleRadius * static_cast<int>(i) / 4);
      EXPECT_EQ(labels[i].box.left, 201);
    }
    Clear();
    plot.DrawMagnitudeScale(&dc);
    EXPECT_EQ(CountAllNotWhite() > 0, !c.texts.empty());
  }
}

TEST_F(PolarPlotTest, SegmentNumbersStopAfterThreeHundredAndFiftyDegrees) {
  PolarPlot plot;
  LayOut(plot);
  struct Case {
    int segments, step;
    std::wstring first, last;
    std::size_t count;
    double lastAngle;
  };
  // Segment n stands at (n - 1) * 360 / segments degrees, and numbering ends once that passes 350.
  // With 61 segments and step 4, 57 stands at about 330.5°, while 61 would be at about 354.1° and
  // is left out. With 1000 segments, 973 is at 349.92° and 974 would be at 350.28°. A step of 0
  // counts as 1.
  const Case cases[] = {
      {72, 4, L"1", L"69", 18, 340}, {36, 1, L"1", L"36", 36, 350}, {61, 4, L"1", L"57", 15, 56 * 360.0 / 61},
      {1000, 1, L"1", L"973", 973, 972 * 0.36}, {12, 0, L"1", L"12", 12, 330}, {1, 1, L"1", L"1", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segments);
    plot.SetSegmentCount(c.segments);
    const std::vector<PolarLabel> labels = plot.SegmentNumberLabels(&dc, 150, c.step, {});
    ASSERT_EQ(labels.size(), c.count);
    EXPECT_EQ(labels.front().text.str(), c.first);
    EXPECT_EQ(labels.back().text.str(), c.last);
    const POINT at = plot.PointAtDegrees(150, c.lastAngle);
    EXPECT_NEAR((labels.back().box.left + labels.back().box.right) / 2.0, at.x, 1);
    EXPECT_NEAR((labels.back().box.top + labels.back().box.bottom) / 2.0, at.y, 1);
  }
  // A picture is worth saving only if the labels above were right.
  if (::testing::Test::HasFailure()) return;
  // 72 wedges and every fourth number: the picture of the rotor's positions.
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush brush(RGB(200, 200, 200));
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  plot.DrawSegments(&dc, 130, 72);
  plot.DrawSegmentNumbers(&dc, 160, 4, {});
  EXPECT_GT(CountNear(RECT{0, 0, 400, 400}, RGB(200, 200, 200), 0), 500);
  Save("segment-numbers");
}

TEST_F(PolarPlotTest, SegmentCountsBelowOneDrawNoWedges) {
  PolarPlot plot;
  LayOut(plot);
  // No Clear is needed between the rounds, because nothing may have been drawn.
  for (int n : {0, -1}) {
    plot.DrawSegments(&dc, 100, n);
    EXPECT_EQ(CountAllNotWhite(), 0) << n;
    EXPECT_TRUE(plot.SegmentNumberLabels(&dc, 100, 1, {}).empty());
  }
  plot.DrawSegments(&dc, 100, 1000);
  EXPECT_GT(CountAllNotWhite(), 0);
}

TEST_F(PolarPlotTest, ALabelOverlappingAnAvoidedBoxByOnePixelIsSkippedAndOneSharingAnEdgeIsDrawn) {
  PolarPlot plot;
  LayOut(plot);
  const std::vector<PolarLabel> all = plot.AngleScaleLabels(&dc, 170, 30, {});
  ASSERT_EQ(all.size(), 12u);
  const RECT box = all[0].box;  // 0°, right of the centre
  // This box starts on the label's last pixel column, since right is exclusive, and so shares one
  // column with it. The touching box starts one pixel further on and shares none.
  const RECT overlapping{box.right - 1, box.top, box.right + 20, box.bottom};
  const RECT touching{box.right, box.top, box.right + 20, box.bottom};
  const RECT above{box.left, box.top - 10, box.right, box.top};
  EXPECT_EQ(plot.AngleScaleLabels(&dc, 170, 30, {overlapping}).size(), 11u);
  EXPECT_EQ(plot.AngleScaleLabels(&dc, 170, 30, {touching}).size(), 12u);
  EXPECT_EQ(plot.AngleScaleLabels(&dc, 170, 30, {above, touching}).size(), 12u);
  // A step of 0 degrees would never get round the circle; it yields an empty list.
  EXPECT_TRUE(plot.AngleScaleLabels(&dc, 170, 0, {}).empty());
  EXPECT_TRUE(IntersectsAnyRect(box, {overlapping}));
  EXPECT_FALSE(IntersectsAnyRect(box, {touching, above}));

  plot.DrawAngleScale(&dc, 170, 30, {overlapping});
  // The skipped 0° label leaves its place blank, while the one at 90° is still written.
  EXPECT_EQ(CountNotWhite(box), 0);
  EXPECT_GT(CountNotWhite(all[3].box), 0);
}

TEST_F(PolarPlotTest, GridRingsOuterCircleAndAxesLieAtTheLayoutsRadii) {
  PolarPlot plot;
  LayOut(plot, 1.0, true);  // 5 rings: dashed at 32, 64, 96, 128; the outer circle at 160
  plot.DrawPolarGrid(&dc);
  const COLORREF grey = RGB(150, 150, 150);
  // The dashed rings: grey pixels on the ring, not between the rings.
  for (int ring = 1; ring <= 4; ++ring) {
    const int r = 160 * ring / 5;
    int onRing = 0;
    // This takes 120 samples per ring. The shift of 1.5° keeps them off the angles of the axes,
    // whose pixels would otherwise count as ring. A solid ring would hit nearly all samples, hence
    // the upper bound of 110.
    for (int a = 0; a < 360; a += 3) {
      const double t = (a + 1.5) * M_PI / 180;
      const int x = 200 + static_cast<int>(std::lround(r * std::cos(t)));
      const int y = 200 - static_cast<int>(std::lround(r * std::sin(t)));
      if (ColourDistance(At(x, y), grey) < 60) ++onRing;
    }
    EXPECT_GT(onRing, 20) << ring;
    EXPECT_LT(onRing, 110) << ring;  // dashed: not every sample
  }
  // The outer circle is solid and dark all round.
  for (int a = 10; a < 360; a += 20) {
    const double t = a * M_PI / 180;
    bool dark = false;
    // One pixel of play either way allows for rounding of the sample point and of the drawn
    // circle.
    for (int dr = -1; dr <= 1; ++dr) {
      const int x = 200 + static_cast<int>(std::lround((160 + dr) * std::cos(t)));
      const int y = 200 - static_cast<int>(std::lround((160 + dr) * std::sin(t)));
      dark = dark || GetRValue(At(x, y)) < 100;
    }
    EXPECT_TRUE(dark) << a;
  }
  // The axes reach the margin beyond the circle and no further.
  EXPECT_LT(GetRValue(At(200, 200 - 175)), 230);
  EXPECT_EQ(At(200, 200 - 185), pm::test::PolarScene::White());
  EXPECT_LT(GetRValue(At(200 + 175, 200)), 230);
  EXPECT_EQ(At(200 + 185, 200), pm::test::PolarScene::White());
}

TEST_F(PolarPlotTest, AxisLabelsWithMaximumZeroDrawGridAndQuadrantLabelsButNoTitle) {
  const RECT rect{0, 0, 400, 400};
  const CString title(L"Velocity 4.2 mm/s");
  struct Case {
    double maxValue;
    bool titled;
  };
  for (const Case c : {Case{0, false}, Case{-1, false}, Case{kNaN, false}, Case{5, true}}) {
    SCOPED_TRACE(c.maxValue);
    Clear();
    PolarPlot plot;
    // DrawAxisLabels does the layout itself, so a new plot needs no SetRect first, and the radius
    // and centre read below come from this call. It must lay out a full circle even when the
    // maximum is unusable.
    plot.DrawAxisLabels(&dc, rect, c.maxValue, title, false);
    EXPECT_GT(plot.outerRadius, 150);
    EXPECT_EQ(plot.outerRadius, plot.scaleRadius);
    // The quadrant label " 0°" stands right of the circle above the axis.
    EXPECT_GT(CountNotWhite(RECT{plot.centre.x + plot.outerRadius + 3, plot.centre.y - 14, 400, plot.centre.y - 1}), 0);
    // The title's corner: right of the centre, above the circle.
    const RECT titleArea{plot.centre.x + 60, 0, 400, 20};
    EXPECT_EQ(CountNotWhite(titleArea) > 0, c.titled);
  }
}

TEST_F(PolarPlotTest, TheTitleOfAWideGraphStaysBesideItsCircle) {
  // A column much wider than high: the circle sits in the middle and its unit title ends
  // at the circle's square, not at the far right edge.
  const RECT wide{0, 0, 400, 200};
  PolarPlot plot;
  plot.DrawAxisLabels(&dc, wide, 5, CString(L"mm/s"), false);
  // The space above the circle is added on the right as well, which gives the right edge of the
  // square around circle and margin. The title must end there, although the pane continues to 400.
  const int squareRight = plot.centre.x + plot.outerRadius + (plot.inner.top - wide.top);
  EXPECT_GT(CountNotWhite(RECT{plot.centre.x + 2, 0, squareRight + 1, 16}), 0);
  EXPECT_EQ(CountNotWhite(RECT{squareRight + 2, 0, 400, 16}), 0);
}

TEST_F(PolarPlotTest, ValueDotsAndTheCloudLandWhereTheValuesLieAndAbsentValuesDrawNothing) {
  PolarPlot plot;
  LayOut(plot, 10.0);
  Gdiplus::Graphics g(dc.GetSafeHdc());
  // In each call one member is unusable, first the amplitude and then the angle, or the real and
  // then the imaginary part. In the cloud both points are spoilt, one by its amplitude and one by
  // its angle.
  for (double bad : {DBL_MAX, static_cast<double>(FLT_MAX), kNaN, kInf, -kInf}) {
    plot.DrawValueDot(g, bad, 30);
    plot.DrawValueDot(g, 5, bad);
    plot.FillDotAt(g, {bad, 1}, RGB(0, 0, 255), 1.0, 4);
    plot.FillDotAt(g, {1, bad}, RGB(0, 0, 255), 1.0, 4);
    plot.DrawValueCloud(g, {bad, 5}, {10, bad});
  }
  // This value is finite and so is not skipped; the clamp puts it far outside the canvas.
  plot.DrawValueDot(g, 1e300, 30);  // far outside, clamped
  EXPECT_EQ(CountAllNotWhite(), 0);

  // 5 at 90°: half the radius straight up; a negative amplitude points the other way.
  plot.DrawValueDot(g, 5, 90);
  // The scale is 160 / 10 = 16 pixels per unit, so 5 lies 80 pixels above the centre, at y = 120.
  EXPECT_GE(CountNear(Square({200, 120}, 3), RGB(255, 0, 0), 10), 40);
  plot.DrawValueDot(g, -5, 90);
  EXPECT_GE(CountNear(Square({200, 280}, 3), RGB(255, 0, 0), 10), 40);

  // The cloud is green at half opacity over white.
  Clear();
  plot.DrawValueCloud(g, {8, 8}, {0, 180});
  // Half of (0, 128, 0) over white gives 127.5, 191.5 and 127.5; the tolerance of 6 below absorbs
  // the rounding.
  const COLORREF halfGreen = RGB(128, 191, 128);
  EXPECT_GE(CountNear(Square({328, 200}, 1), halfGreen, 6), 9);
  EXPECT_GE(CountNear(Square({72, 200}, 1), halfGreen, 6), 9);
  EXPECT_EQ(CountNear(RECT{0, 0, 400, 400}, RGB(0, 128, 0), 20), 0);  // never fully opaque
}

TEST_F(PolarPlotTest, AMissingIconIsACircleInItsSquareAndLongLabelsAreClipped) {
  PolarPlot plot;
  LayOut(plot);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  dc.SelectObject(&pen);
  EmfPicture missing;
  ASSERT_FALSE(missing.Load(L"/nonexistent/mass.emf"));
  // The last argument is half the side: the centre (300, 200) gives a box from 292 to 308. lastBox
  // is set by the drawing call and describes the latest item drawn.
  plot.DrawIconAt(&dc, 100, 0, &missing, 8);
  EXPECT_EQ(plot.lastBox.left, 292);
  EXPECT_EQ(plot.lastBox.top, 192);
  EXPECT_EQ(plot.lastBox.right, 308);
  EXPECT_EQ(plot.lastBox.bottom, 208);
  EXPECT_GT(CountNotWhite(plot.lastBox), 20);
  plot.SetSegmentCount(4);
  plot.DrawSegmentIcon(&dc, 100, 2, nullptr, 8);  // segment 2 of 4: at 90°
  EXPECT_EQ(plot.lastBox.left, 192);
  EXPECT_EQ(plot.lastBox.top, 92);

  Clear();
  const CString longText(std::wstring(1000, L'W').c_str());
  // Radius 0 centres the text on (200, 200). Its box keeps the full width and so extends past both
  // canvas edges, while the visible part is still drawn.
  plot.DrawTextOnCircle(&dc, 0, 0, longText);
  EXPECT_LT(plot.lastBox.left, 0);
  EXPECT_GT(plot.lastBox.right, 400);
  EXPECT_GT(CountNotWhite(RECT{0, 190, 400, 210}), 100);
}

TEST_F(PolarPlotTest, RimPointerBoxHoldsItsTriangle) {
  PolarPlot plot;
  LayOut(plot);
  RECT out{};
  // The box spans the three corner points exactly, without the extra pixel of an exclusive edge,
  // so right is 320 and bottom is 210.
  plot.DrawRimPointer(&dc, 100, 20, 0, out);  // pointing left from (320, 200) outwards
  // p0 (300, 200), p1 (320, 200), h (10, 0): the corners (300, 200), (320, 210), (320, 190).
  EXPECT_EQ(out.left, 300);
  EXPECT_EQ(out.right, 320);
  EXPECT_EQ(out.top, 190);
  EXPECT_EQ(out.bottom, 210);
  EXPECT_GT(CountNotWhite(RECT{295, 195, 315, 206}), 5);
}

// The frame of the live polar graph with a trend cloud of 200 values and the current
// value, and the report's ring and scale with the reduced scale.
TEST_F(PolarPlotTest, LiveFrameAndRingScreenshots) {
  PolarPlot plot;
  plot.DrawAxisLabels(&dc, RECT{0, 0, 400, 400}, 10.0, CString(L"4.20 mm/s RMS"), false);
  std::vector<double> amplitudes, angles;
  for (int i = 0; i < 200; ++i) {
    // The amplitudes stay within 5.2 to 6.8 and the angles within 28° to 52°, so the current value
    // at 6.2 and 41° falls inside the cloud. It is drawn after the cloud to lie on top.
    amplitudes.push_back(6.0 + 0.8 * std::sin(i * 0.7));
    angles.push_back(40.0 + 12.0 * std::cos(i * 1.3));
  }
  {
    Gdiplus::Graphics g(dc.GetSafeHdc());
    plot.DrawValueCloud(g, amplitudes, angles);
    plot.DrawValueDot(g, 6.2, 41);
  }
  // PointAtDegrees takes a radius in pixels, whereas DrawValueDot takes a value, so the scale is
  // applied here by hand.
  const POINT dot = plot.PointAtDegrees(6.2 * plot.scale, 41);
  EXPECT_GE(CountNear(Square(dot, 2), RGB(255, 0, 0), 10), 20);
  Save("live-polar-frame");

  Clear();
  PolarPlot ring;
  // The inner height is 389 - 35 = 354, which gives an outer radius of 177 and a scale radius of
  // 141.
  ring.SetRect(RECT{0, 0, 400, 400}, 8.0, 6, 5, 5, 29, 5, true);
  dc.SelectObject(&GetTheme().Font(Theme::kAxisFont));
  ring.DrawPolarGrid(&dc);
  ring.DrawTitle(&dc, CString(L"mm/s RMS"));
  ring.DrawDegreeRing(&dc);
  ring.DrawMagnitudeScale(&dc);
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  dc.SelectObject(&red);
  // Two pixels beyond the outer radius keep the arrow clear of the circle's own line.
  ring.DrawRotationArrow(&dc, ring.outerRadius + 2, 0);
  EXPECT_GT(CountNear(RECT{0, 0, 400, 400}, RGB(255, 0, 0), 40), 10);
  Save("degree-ring-reduced-scale");
}

}  // namespace
