// Grids, reference lines, cursor texts, sample flags, analysis windows and sensor marks.

#include <cmath>
#include <vector>

#include "PlotScene.h"
#include "controls/ThemeFonts.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "graphs/plot/SensorMark.h"
#include "graphs/plot/SignalWindowProporcional.h"

namespace {

using pm::test::kCanvasHeight;
using pm::test::kCanvasWidth;
using pm::test::PlotScene;
using pm::test::SegmentLog;

class PlotMarks : public PlotScene {
 protected:
  // Plot (60, 20) .. (560, 320): abscissa lo .. hi, ordinate 0 .. 10.
  void MakePlot(SignalWindowProporcional& plot, double lo = 0, double hi = 100) {
    plot.SetPlotRect(RECT{60 - GraphMetrics[3], 20, 560 + GraphMetrics[4], 320 + GraphMetrics[5]}, 0, true);
    plot.GetAbscissa()->SetRoundRange(false);
    plot.GetAbscissa()->SetFixedRange(lo, hi);
    plot.GetOrdinate()->SetRangeMode(2);
    plot.GetOrdinate()->SetRoundRange(false);
    plot.GetOrdinate()->SetFixedRange(0, 10);
  }
  int X(SignalWindow& w, double v) { return w.GetAbscissa()->GetDataToPixel()->ApplyToPixel(v); }
  int Y(SignalWindow& w, double v) { return w.GetOrdinate()->GetDataToPixel()->ApplyToPixel(v); }
  COLORREF PenColour(CPen& pen) {
    LOGPEN lp{};
    pen.GetLogPen(&lp);
    return lp.lopnColor;
  }
  // Segments a drawing makes.
  template <class Draw>
  std::size_t Segments(Draw draw) {
    SegmentLog log;
    pm::SetDcSegmentSink(dc, &log);
    draw();
    pm::SetDcSegmentSink(dc, nullptr);
    return log.segments.size();
  }
};

TEST_P(PlotMarks, GridTickOnThePlotEdgeDrawsNoLine) {
  struct Case {
    double lo;
    bool zeroInside;
  };
  // The value 0 is a major tick: on the left and bottom edge (ranges from 0), and inside.
  for (const Case c : {Case{0, false}, Case{-50, true}}) {
    Clear();
    SignalWindowProporcional plot;
    MakePlot(plot, c.lo, 100);
    plot.GetOrdinate()->SetFixedRange(c.lo / 10, 10);
    CFont* old = dc.SelectObject(&theme().Font(Theme::kAxisFont));
    plot.GetAbscissa()->Draw(DcTextMeasure(&dc));
    plot.GetOrdinate()->Draw(DcTextMeasure(&dc));
    dc.SelectObject(old);
    const RECT& r = plot.GetPlotRect();
    plot.DrawXGridLines(&dc, r, false);
    EXPECT_EQ(Drawn(X(plot, 0), (r.top + r.bottom) / 2), c.zeroInside) << c.lo;
    Clear();
    plot.DrawYGridLines(&dc, r, false);
    EXPECT_EQ(Drawn((r.left + r.right) / 2, Y(plot, 0)), c.zeroInside) << c.lo;
  }
}

TEST_P(PlotMarks, HarmonicLinesOnBothSidesInsideTheRange) {
  SignalWindowProporcional plot;
  MakePlot(plot);
  CPen& pen = theme().graphPens[6];
  const int y = Y(plot, 5);
  struct Case {
    double base;
    int lines;
  };
  for (const Case c : {Case{50, 6}, Case{90, 4}}) {
    Clear();
    plot.DrawHarmonicLines(&dc, &pen, c.base, 10, 3);
    int columns = 0;
    for (int x = 0; x < kCanvasWidth; ++x) columns += Drawn(x, y) ? 1 : 0;
    EXPECT_EQ(columns, c.lines) << c.base;
  }
}

TEST_P(PlotMarks, CursorTextsTurnLeftNearTheRightEdgeAndMoveUpNearTheBottom) {
  SignalWindowProporcional plot;
  MakePlot(plot);
  const RECT& r = plot.GetPlotRect();
  struct Case {
    double x, y;
    bool left, below;
  };
  const Case cases[] = {{30, 5, false, true}, {99, 5, true, true}, {30, 0.1, false, false}};
  for (const Case c : cases) {
    Clear();
    plot.DrawCursorTexts(&dc, c.x, c.y, true, true);
    const int px = X(plot, c.x), py = Y(plot, c.y);
    EXPECT_EQ(AnyDrawn(RECT{r.left, r.top, px - 1, r.bottom + 1}), c.left) << c.x << "," << c.y;
    EXPECT_EQ(AnyDrawn(RECT{px + 2, r.top, r.right + 1, r.bottom + 1}), !c.left) << c.x << "," << c.y;
    EXPECT_EQ(AnyDrawn(RECT{r.left, py + 2, r.right + 1, kCanvasHeight}), c.below) << c.x << "," << c.y;
  }
  Clear();
  plot.DrawCursorCross(&dc, &theme().graphPens[0], 30, 5, true, true);
  EXPECT_TRUE(Drawn(X(plot, 30), r.bottom - 3));
  Save("cursor-cross");
}

TEST_P(PlotMarks, SampleFlagsMarkEachColumnOnceAndOnlyFlagOne) {
  SignalWindowProporcional plot;
  MakePlot(plot, 0, 10000);  // twenty indexes per pixel column
  std::vector<BYTE> flags(10000, 0);
  flags[100] = flags[101] = 1;
  EXPECT_EQ(Segments([&] { plot.DrawSampleFlags(&dc, &theme().graphPens[7], flags, 0, 9999); }), 1u);
  flags[100] = flags[101] = 2;
  EXPECT_EQ(Segments([&] { plot.DrawSampleFlags(&dc, &theme().graphPens[7], flags, 0, 9999); }), 0u);
  flags[100] = 1;
  flags[5000] = 1;
  EXPECT_EQ(Segments([&] { plot.DrawSampleFlags(&dc, &theme().graphPens[7], flags, 0, 99999); }), 2u);
}

TEST_P(PlotMarks, XorLevelLineDrawnTwiceLeavesThePixelsAsBefore) {
  SignalWindowProporcional plot;
  MakePlot(plot);
  plot.DrawXAxis(&dc, plot.GetPlotRect());
  plot.DrawYAxis(&dc, plot.GetPlotRect());
  const std::vector<COLORREF> before = Snapshot();
  plot.DrawXorLevelLine(&dc, 5, RGB(255, 0, 0));
  EXPECT_NE(Snapshot(), before);
  plot.DrawXorLevelLine(&dc, 5, RGB(255, 0, 0));
  EXPECT_EQ(Snapshot(), before);
}

// A decay index at or before the start (a window shorter than one pixel column when zoomed out) falls
// to 5 % in the first column, as the analysis window falls within its first samples, and the outline
// still runs along the zero line to the end; only a zero line at or above the plot top leaves the edge.
TEST_P(PlotMarks, ExponentialWindowDecaysToItsEndAndIsOnlyItsEdgeWithTheZeroLineAboveThePlot) {
  SignalWindowProporcional plot;
  MakePlot(plot);
  const auto columns = static_cast<std::size_t>(X(plot, 80) - X(plot, 20));
  for (const int decay : {20, 10, 40}) {
    Clear();
    EXPECT_EQ(Segments([&] { plot.DrawExponentialWindow(&dc, 20, decay, 80); }), 1u + columns) << decay;
    EXPECT_TRUE(Drawn(X(plot, 70), Y(plot, 0))) << decay;
  }
  plot.GetOrdinate()->SetFixedRange(-10, -1);
  EXPECT_EQ(Segments([&] { plot.DrawExponentialWindow(&dc, 20, 40, 80); }), 1u);
  MakePlot(plot);
  Clear();
  plot.DrawExponentialWindow(&dc, 20, 40, 80);
  plot.DrawRectangularWindow(&dc, 10, 30);
  plot.DrawXAxis(&dc, plot.GetPlotRect());
  plot.DrawYAxis(&dc, plot.GetPlotRect());
  Save("analysis-windows");
}

TEST_P(PlotMarks, MarkersTicksAndTriangles) {
  SignalWindowProporcional plot;
  MakePlot(plot);
  plot.DrawXAxis(&dc, plot.GetPlotRect());
  plot.DrawYAxis(&dc, plot.GetPlotRect());
  plot.DrawNamedMarker(&dc, 40, L"BPFO", true, false);
  plot.DrawNamedMarker(&dc, 70, L"1x", false, true);
  plot.DrawTopTick(&dc, 20);
  plot.DrawLevelTick(&dc, &theme().graphPens[0], 7);
  plot.DrawIndexLine(&dc, 85);
  plot.DrawLevelLineChecked(&dc, 2);
  plot.DrawLevelLineChecked(&dc, DBL_MAX);
  CBrush* brush = dc.SelectObject(&theme().colourSets[1].brush);
  plot.DrawTriangleMark(&dc, 55.4);
  dc.SelectObject(brush);
  EXPECT_EQ(At(X(plot, 20), plot.GetPlotRect().top + 10), PenColour(theme().graphPens[7]));
  EXPECT_TRUE(Drawn(X(plot, 55), plot.GetPlotRect().bottom + 5));
  Save("markers");
}

// A marker at either edge of the plot keeps its name and its value whole inside the plot, which clips: the
// value line, centred on the marker, would otherwise lose its first or last digits.
TEST_P(PlotMarks, ANamedMarkerAtTheEdgeKeepsItsTextsInsideThePlotAndOneOffThePlotShowsNothing) {
  for (const double at : {0.2, 99.8}) {
    Clear();
    SignalWindowProporcional plot;
    MakePlot(plot);
    plot.DrawNamedMarker(&dc, at, L"BPFO", true, false);
    const RECT& r = plot.GetPlotRect();
    const RECT above = {0, 0, kCanvasWidth, r.top};
    const RECT left = {0, r.top, r.left, r.bottom};
    const RECT right = {r.right + 1, r.top, kCanvasWidth, r.bottom};
    EXPECT_FALSE(AnyDrawn(left)) << at;
    EXPECT_FALSE(AnyDrawn(right)) << at;
    EXPECT_FALSE(AnyDrawn(above)) << at;
    // Both lines have ink, the value's below the name's.
    const int line = r.top + 2 * GetTextSizeInDC(&dc, L"0").cy;
    EXPECT_TRUE(AnyDrawn(RECT{r.left, r.top, r.right, line})) << at;
    Save(at < 50 ? "marker-left-edge" : "marker-right-edge");
  }
  // A marker off the plot (a sideband below 0 Hz, a line zoomed out of view) marks nothing:
  // no text stands at the edge as if it belonged there.
  for (const double at : {-1.2, 100.5, 250.0}) {
    Clear();
    SignalWindowProporcional plot;
    MakePlot(plot);
    plot.DrawNamedMarker(&dc, at, L"fL-fPP", true, false);
    EXPECT_FALSE(AnyDrawn(RECT{0, 0, kCanvasWidth, kCanvasHeight})) << at;
    const RECT box = plot.NamedMarkerLabelBox(&dc, at, L"fL-fPP", false);
    EXPECT_TRUE(box.right <= box.left) << at;
  }
}

TEST_P(PlotMarks, SensorMarksSitOnTheRingAndArrowsTurnTheShorterWay) {
  SensorMark x, y;
  CPen& pen = theme().colourSets[0].pen;
  x.Place(150, 320, 200);
  y.Place(150, 320, 200);
  x.SetLabel(0.0f, L"X", theme().Colour(13), &pen);
  y.SetLabel(90.0f, L"Y", theme().Colour(13), &pen);
  EXPECT_EQ(x.GetLabelCentre().x, 320);
  EXPECT_LT(x.GetLabelCentre().y, 200);
  EXPECT_GT(y.GetLabelCentre().x, 320);
  EXPECT_EQ(y.GetLabelCentre().y, 200);
  x.DrawLabel(&dc);
  y.DrawLabel(&dc);
  x.DrawArrow(&dc, y);
  // The arcs lie around 45 and 225 degrees (from the top, clockwise) on the inner ring.
  const int r = 150 - (x.GetLabelRect().right - x.GetLabelRect().left) / 2;
  auto near = [&](double degrees) {
    const double a = degrees * M_PI / 180.0;
    const int cx = 320 + static_cast<int>(r * std::sin(a)), cy = 200 - static_cast<int>(r * std::cos(a));
    return AnyDrawn(RECT{cx - 3, cy - 3, cx + 4, cy + 4});
  };
  EXPECT_TRUE(near(45));
  EXPECT_TRUE(near(225));
  EXPECT_FALSE(near(135));
  Save("sensor-marks");

  // From 0 to 270 the shorter turn runs against growing angles: arcs around 315 and 135.
  Clear();
  y.SetAngle(270.0f);
  x.DrawArrow(&dc, y);
  EXPECT_TRUE(near(315));
  EXPECT_TRUE(near(135));
  EXPECT_FALSE(near(45));
  EXPECT_FALSE(near(225));

  // Marks less than 5 degrees apart draw no arcs.
  Clear();
  y.SetAngle(3.0f);
  const std::vector<COLORREF> before = Snapshot();
  x.DrawArrow(&dc, y);
  EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Schemes, PlotMarks, ::testing::Values(1, 0), pm::test::SchemeName);

}  // namespace
