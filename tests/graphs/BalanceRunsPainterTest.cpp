// The run-vector painter: marks, titles, which run each line starts from, the scale, and
// the frame alone for a point outside the series; pixels of projects made through the
// balancer's own operations.

#include <algorithm>
#include <cmath>
#include <complex>

#include "PolarScene.h"
#include "controls/ThemeFonts.h"
#include "graphs/balancing/BalanceRunsPainter.h"
#include "projects/BalancerFixture.h"
#include "projects/ProjectBalancer.h"

namespace {

using namespace balancer_test;
using pm::test::ColourDistance;
using pm::test::PolarScene;

class BalanceRunsPainterTest : public PolarScene {
 protected:
  // Pixels of the run colour on the straight line between two points, sampled from a to b
  // between the fractions t0 and t1 (clear of the circles at the ends).
  int RunPixelsAlong(POINT a, POINT b, double t0, double t1) {
    int n = 0;
    for (double t = t0; t <= t1; t += 0.02) {
      const int x = static_cast<int>(std::lround(a.x + (b.x - a.x) * t));
      const int y = static_cast<int>(std::lround(a.y + (b.y - a.y) * t));
      if (ColourDistance(At(x, y), BalanceRunsPainter::RunColour()) <= 8) ++n;
    }
    return n;
  }
  int RunPixels(const RECT& r) { return CountNear(r, BalanceRunsPainter::RunColour(), 8); }

  m7100::ProjectBalancer project;
};

TEST_F(BalanceRunsPainterTest, RunMarksFollowThePlaneCount) {
  struct Case {
    int run, planes;
    const wchar_t* mark;
  };
  const Case cases[] = {{0, 1, L"IR"},  {1, 1, L"TR"},  {2, 1, L"CR1"}, {3, 1, L"CR2"}, {0, 2, L"IR"},
                        {1, 2, L"TR1"}, {2, 2, L"TR2"}, {3, 2, L"CR1"}, {4, 2, L"CR2"}, {7, 2, L"CR5"}};
  for (const Case& c : cases) EXPECT_EQ(BalanceRunsPainter::RunMark(c.run, c.planes).str(), c.mark);
}

TEST_F(BalanceRunsPainterTest, TheScaleIsTheLargestMagnitudeRaisedToANiceNumber) {
  struct Case {
    double largest, scale;
  };
  for (const Case c : {Case{4.3, 5}, Case{6.5, 8}, Case{1.0, 1}, Case{1.1, 1.2}, Case{0.013, 0.016}, Case{11, 12},
                       Case{2.41, 3}, Case{0, 0}}) {
    SCOPED_TRACE(c.largest);
    ComplexSeries series;
    series.Reset(2, m7100::Unit(), 3);
    series.Append(0, {c.largest / 2, 0});
    series.Append(1, std::polar(c.largest, 1.0));
    BalanceRunsPainter painter(series, project);
    painter.UpdateScale();
    EXPECT_NEAR(painter.Scale(), c.scale, 1e-12);
  }
  // Through the project: one stored vector of 4.3 gives a scale of 5 and the layout's
  // maximum at four fifths of the outer radius.
  MakeOnePlaneJob(project);
  project.ClearRuns();
  project.ResizeChannelTable(1);
  ASSERT_TRUE(project.AppendRun());
  ASSERT_TRUE(Store(project, 0, 0, {4.3, 10.0}));
  const ComplexSeries series = MakeRunSeries(project);
  BalanceRunsPainter painter(series, project);
  painter.SaveCdc(&dc);
  painter.DrawPlane(0, RECT{0, 0, 400, 400});
  painter.Finish();
  EXPECT_DOUBLE_EQ(painter.Scale(), 5.0);
  EXPECT_DOUBLE_EQ(painter.Plot().maxValue, 5.0);
  EXPECT_EQ(painter.Plot().scaleRadius, 4 * painter.Plot().outerRadius / 5);
}

TEST_F(BalanceRunsPainterTest, CorrectionRunsAreChainedAndTrialRunsStartAtTheInitialRun) {
  MakeOnePlaneJob(project);  // IR, TR, CR1, CR2
  const ComplexSeries series = MakeRunSeries(project);
  ASSERT_EQ(series.GetCount(), 1u);
  ASSERT_EQ(series.GetSeries(0).size(), 4u);
  BalanceRunsPainter painter(series, project);
  painter.SaveCdc(&dc);
  painter.DrawPlane(0, RECT{0, 0, 400, 400});
  painter.Finish();
  const PolarPlot& plot = painter.Plot();
  POINT p[4];
  for (int k = 0; k < 4; ++k) p[k] = plot.ComplexToPoint(series.GetSeries(0)[static_cast<std::size_t>(k)]);
  // The layout of the report's diagram: margin 6, reduced scale, scale 8 for a largest 6.5.
  EXPECT_EQ(plot.margin, 6);
  EXPECT_DOUBLE_EQ(plot.maxValue, 8.0);
  // The IR circle is filled in the run colour at the stored vector.
  const Measured ir = kOneInitial;
  const POINT expected = plot.PointAtDegrees(ir.amplitude * plot.scale, ir.phase);
  EXPECT_EQ(p[0].x, expected.x);
  EXPECT_EQ(p[0].y, expected.y);
  EXPECT_GE(RunPixels(RECT{p[0].x - 2, p[0].y - 2, p[0].x + 3, p[0].y + 3}), 20);
  // IR-TR, IR-CR1 and CR1-CR2 are drawn; IR-CR2 is not.
  EXPECT_GE(RunPixelsAlong(p[0], p[1], 0.25, 0.75), 20);
  EXPECT_GE(RunPixelsAlong(p[0], p[2], 0.25, 0.75), 20);
  EXPECT_GE(RunPixelsAlong(p[2], p[3], 0.3, 0.7), 15);
  EXPECT_EQ(RunPixelsAlong(p[0], p[3], 0.3, 0.7), 0);
  // Each mark is written up and left of its point.
  for (const POINT& q : p) EXPECT_GT(RunPixels(RECT{q.x - 30, q.y - 22, q.x - 4, q.y - 4}), 3);
  Save("runs-one-plane");
}

TEST_F(BalanceRunsPainterTest, TwoPlanesAreTitledColumnsAndOnePlaneHasNoTitle) {
  MakeTwoPlaneJob(project, 4);  // IR, TR1, TR2, CR1
  const ComplexSeries two = MakeRunSeries(project);
  ASSERT_EQ(two.GetCount(), 2u);
  BalanceRunsPainter painter(two, project);
  painter.SaveCdc(&dc);
  CFont* before = dc.GetCurrentFont();
  const RECT all{0, 0, 400, 400};
  painter.DrawAll(all);
  // The second column's diagram (drawn last) starts below its title line.
  const int titleHeight = GetFontHeight(&GetTheme().Font(Theme::kTitleFont));
  EXPECT_EQ(painter.Plot().rect.left, 200);
  EXPECT_EQ(painter.Plot().rect.top, 5 + titleHeight + 5);
  EXPECT_GT(CountNotWhite(RECT{240, 5, 360, 5 + titleHeight}), 10);  // "Point B"
  EXPECT_GT(CountNotWhite(RECT{40, 5, 160, 5 + titleHeight}), 10);   // "Point A"
  // Both columns hold their runs.
  EXPECT_GT(RunPixels(RECT{0, 0, 200, 400}), 50);
  EXPECT_GT(RunPixels(RECT{200, 0, 400, 400}), 50);
  painter.Finish();
  EXPECT_EQ(dc.GetCurrentFont(), before);  // the DC's objects are back
  Save("runs-two-planes");

  Clear();
  m7100::ProjectBalancer one;
  MakeOnePlaneJob(one);
  const ComplexSeries single = MakeRunSeries(one);
  BalanceRunsPainter onePainter(single, one);
  onePainter.SaveCdc(&dc);
  onePainter.DrawAll(all);
  onePainter.Finish();
  EXPECT_EQ(onePainter.Plot().rect.top, 0);
  EXPECT_EQ(onePainter.Plot().rect.right, 400);
}

TEST_F(BalanceRunsPainterTest, APointOutsideTheSeriesDrawsTheFrameOnlyAndNoDcDrawsNothing) {
  MakeOnePlaneJob(project);
  const ComplexSeries series = MakeRunSeries(project);
  BalanceRunsPainter painter(series, project);
  painter.DrawAll(RECT{0, 0, 400, 400});  // no DC yet
  painter.DrawPlane(0, RECT{0, 0, 400, 400});
  EXPECT_EQ(CountAllNotWhite(), 0);

  painter.SaveCdc(&dc);
  for (int point : {1, -1, 1000}) {
    SCOPED_TRACE(point);
    Clear();
    painter.DrawPlane(point, RECT{0, 0, 400, 400});
    EXPECT_GT(CountAllNotWhite(), 1000);  // grid, ring and scale
    EXPECT_EQ(RunPixels(RECT{0, 0, 400, 400}), 0);
  }
  for (const RECT& bad : {RECT{0, 0, 0, 0}, RECT{300, 300, 100, 100}, RECT{5, 5, 6, 6}}) {
    Clear();
    painter.DrawPlane(0, bad);  // nothing to lay out; must not fail
  }
  painter.Finish();
  EXPECT_EQ(painter.Dc(), nullptr);
}

// The scale's labels run up the vertical radius, where the ring writes "90°": in a small
// diagram the top value would be written over it. Every ring label stays as the ring
// alone draws it, pixel for pixel, in diagrams from a column of two planes upwards, and
// the lower values are still written.
TEST_F(BalanceRunsPainterTest, TheScaleLeavesTheDegreeRingsLabelsReadable) {
  ComplexSeries series;
  series.Reset(1, m7100::Unit(), 3);
  series.Append(0, std::polar(6.5, 1.0));  // scale 8: the top label "8" on the reduced scale
  BalanceRunsPainter painter(series, project);
  painter.UpdateScale();
  painter.SaveCdc(&dc);
  for (int size : {150, 200, 260, 320, 400}) {
    SCOPED_TRACE(size);
    Clear();
    painter.DrawPlane(-1, RECT{0, 0, size, size});  // the frame alone: no run crosses a label
    PolarPlot plot = painter.Plot();
    // The lower values of the scale are still written.
    dc.SelectObject(&GetTheme().SmallFont());
    const std::vector<PolarLabel> scale = plot.MagnitudeScaleLabels(&dc);
    ASSERT_EQ(scale.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_GT(CountNotWhite(scale[i].box), 3) << scale[i].text.str();
    const std::vector<RECT> boxes = plot.DegreeRingBoxes(&dc);
    std::vector<COLORREF> drawn;
    for (const RECT& r : boxes)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) drawn.push_back(At(x, y));
    Clear();
    dc.SetTextColor(GetTheme().InterfaceColourOf(Theme::kTextColour));
    plot.DrawPolarGrid(&dc);
    plot.DrawDegreeRing(&dc);
    std::size_t k = 0;
    int differing = 0;
    for (const RECT& r : boxes)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) differing += At(x, y) != drawn[k++] ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
  painter.Finish();
}

// Whether the straight line from a to b passes through the box (right and bottom exclusive).
bool LineMeets(POINT a, POINT b, const RECT& box) {
  for (double t = 0; t <= 1.0; t += 0.002) {
    const long x = std::lround(a.x + (b.x - a.x) * t);
    const long y = std::lround(a.y + (b.y - a.y) * t);
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return true;
  }
  return false;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A mark goes where no line crosses it and no other run touches it: "TR1" up and left of its
// point would lie across the line from "IR", which stands up and left of it.
TEST_F(BalanceRunsPainterTest, EachMarkStandsClearOfTheLinesAndOfTheOtherRuns) {
  m7100::ProjectBalancer two;
  MakeTwoPlaneJob(two, 4);
  ComplexSeries series;
  series.Reset(1, m7100::Unit(), 3);
  for (const ComplexSeries::Point z : {ComplexSeries::Point(0, 3), ComplexSeries::Point(4, 0),
                                       ComplexSeries::Point(-4, 0.5), ComplexSeries::Point(1, 1)})
    series.Append(0, z);
  BalanceRunsPainter painter(series, two);
  painter.SaveCdc(&dc);
  painter.DrawPlane(0, RECT{0, 0, 400, 400});
  const BalanceRunsPainter::RunShapes& runs = painter.Runs();
  ASSERT_EQ(runs.marks.size(), 4u);
  ASSERT_EQ(runs.circles.size(), 4u);
  EXPECT_EQ(runs.lines.size(), 3u);  // IR-TR1, IR-TR2, IR-CR1
  // Up and left of "TR1" the line from "IR" passes: the mark is elsewhere.
  const POINT ir = painter.Plot().ComplexToPoint(series.GetSeries(0)[0]);
  const POINT tr1 = painter.Plot().ComplexToPoint(series.GetSeries(0)[1]);
  const CSize size = dc.GetTextExtent(CString(L"TR1"));
  ASSERT_TRUE(LineMeets(ir, tr1, RECT{tr1.x - 4 - size.cx, tr1.y - 4 - size.cy, tr1.x - 4, tr1.y - 4}));
  for (std::size_t k = 0; k < runs.marks.size(); ++k) {
    const PolarLabel& mark = runs.marks[k];
    SCOPED_TRACE(mark.text.str());
    EXPECT_EQ(mark.text, BalanceRunsPainter::RunMark(static_cast<int>(k), 2));
    for (const auto& [from, to] : runs.lines) EXPECT_FALSE(LineMeets(from, to, mark.box));
    for (std::size_t other = 0; other < runs.circles.size(); ++other) {
      if (other != k) {
        EXPECT_FALSE(Overlap(mark.box, runs.circles[other]));
      }
    }
    for (std::size_t other = 0; other < k; ++other) EXPECT_FALSE(Overlap(mark.box, runs.marks[other].box));
    // Beside its own point, and written where it was placed.
    const RECT& own = runs.circles[k];
    EXPECT_TRUE(Overlap(mark.box, RECT{own.left - 2, own.top - 2, own.right + 2, own.bottom + 2}));
    EXPECT_GT(RunPixels(mark.box), 3);
  }
  painter.Finish();
  Save("runs-marks-clear");
}

// A run near +90° lies on the scale's axis, where "15000" is written, and "IR" stands up and
// left of it, on the other side of the axis: every value of the scale is still written, each
// beside its ring crossing, none under a run's circle, mark or line.
TEST_F(BalanceRunsPainterTest, TheScaleValuesStandClearOfTheRuns) {
  m7100::ProjectBalancer two;
  MakeTwoPlaneJob(two, 4);
  ComplexSeries series;
  series.Reset(1, m7100::Unit(), 3);
  for (const ComplexSeries::Point z : {std::polar(15000.0, 91 * M_PI / 180), ComplexSeries::Point(19000, 3000),
                                       ComplexSeries::Point(-12000, -9000)})
    series.Append(0, z);
  BalanceRunsPainter painter(series, two);
  painter.SaveCdc(&dc);
  for (int size : {300, 400}) {
    SCOPED_TRACE(size);
    Clear();
    painter.DrawPlane(0, RECT{0, 0, size, size});
    const PolarPlot plot = painter.Plot();
    const BalanceRunsPainter::RunShapes& runs = painter.Runs();
    dc.SelectObject(&GetTheme().SmallFont());
    const std::vector<PolarLabel> unmoved = plot.MagnitudeScaleLabels(&dc, plot.DegreeRingBoxes(&dc));
    // Where the scale would write "15000", the initial run's circle lies.
    const auto at = std::find_if(unmoved.begin(), unmoved.end(), [](const PolarLabel& l) { return l.text == L"15000"; });
    ASSERT_NE(at, unmoved.end());
    ASSERT_TRUE(Overlap(at->box, runs.circles[0]));
    const std::vector<PolarLabel>& scale = painter.ScaleLabels();
    ASSERT_EQ(scale.size(), unmoved.size());
    for (std::size_t i = 0; i < scale.size(); ++i) {
      const PolarLabel& label = scale[i];
      SCOPED_TRACE(label.text.str());
      EXPECT_EQ(label.text, unmoved[i].text);
      for (const RECT& circle : runs.circles) EXPECT_FALSE(Overlap(label.box, circle));
      for (const PolarLabel& mark : runs.marks) EXPECT_FALSE(Overlap(label.box, mark.box));
      for (const auto& [from, to] : runs.lines) EXPECT_FALSE(LineMeets(from, to, label.box));
      // Beside its ring where it crosses the axis: within a line's height and a ring's spacing.
      const RECT& own = unmoved[i].box;
      EXPECT_LE(std::abs(label.box.bottom - own.bottom), own.bottom - own.top + 1);
      EXPECT_LE(std::abs((label.box.left + label.box.right) - (own.left + own.right)) / 2,
                (own.right - own.left) + plot.scaleRadius / 4 + 2);
      // Written, and no run drawn over it.
      EXPECT_GT(CountNotWhite(label.box), 3);
      EXPECT_EQ(RunPixels(label.box), 0);
    }
    if (size == 400) Save("runs-scale-clear");
  }
  painter.Finish();
}

TEST_F(BalanceRunsPainterTest, ADeletedDcIsNotTouchedWhenThePainterEnds) {
  MakeOnePlaneJob(project);
  const ComplexSeries series = MakeRunSeries(project);
  auto painter = std::make_unique<BalanceRunsPainter>(series, project);
  CDC temporary;
  ASSERT_TRUE(temporary.CreateCompatibleDC(nullptr));
  painter->SaveCdc(&temporary);
  temporary.DeleteDC();
  EXPECT_EQ(painter->Dc(), nullptr);
  painter.reset();  // ends painting without the DC
}

}  // namespace
