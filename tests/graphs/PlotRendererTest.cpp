// Curve renderers: long series folded per pixel column without losing a peak, gaps at
// every value without a pixel, bars, octave bars with their texts, orbit arrows.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "PlotScene.h"
#include "graphs/plot/SignalWindowCircular.h"
#include "graphs/plot/SignalWindowProporcional.h"

namespace {

using pm::test::kCanvasHeight;
using pm::test::kCanvasWidth;
using pm::test::PlotScene;
using pm::test::SegmentLog;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Expected positions come from the plot's own transforms and expected colours from the theme, so
// the tests hold in both colour schemes. Renderers are judged in two ways: by reading pixels back
// from the canvas, or by logging the strokes with a SegmentLog when their number or direction
// matters.
class PlotRenderer : public PlotScene {
 protected:
  // A plot of the given width at (50, 20), indexes 0 .. count - 1, values -1 .. 1.
  void MakePlot(SignalWindowProporcional& plot, int width, int count, double lo = -1, double hi = 1) {
    // The outer rectangle is widened by the margins, so the plot left inside them has exactly the
    // width asked for. The tests rely on this when they reckon samples per pixel column.
    plot.SetPlotRect(RECT{50 - GraphMetrics[3], 20, 50 + width + GraphMetrics[4], 320 + GraphMetrics[5]}, 0, true);
    plot.GetAbscissa()->SetRoundRange(false);
    // The last index lies on the right edge, so a plot of 500 pixels spans 501 columns, both edges
    // counted.
    plot.GetAbscissa()->SetFixedRange(0, count - 1);
    plot.GetOrdinate()->SetRangeMode(2);
    plot.GetOrdinate()->SetRoundRange(false);
    plot.GetOrdinate()->SetFixedRange(lo, hi);
  }
  // Axes, grid and frame make the saved pictures readable. They leave ink of their own, so a test
  // that checks for blank areas must clear the canvas first or probe where no furniture runs.
  void Furniture(SignalWindow& plot) {
    plot.DrawXAxis(&dc, plot.GetPlotRect());
    plot.DrawYAxis(&dc, plot.GetPlotRect());
    plot.DrawXGridLines(&dc, plot.GetPlotRect(), true);
    plot.DrawYGridLines(&dc, plot.GetPlotRect(), true);
    plot.DrawPlotFrame(&dc);
  }
  int X(SignalWindow& w, double v) { return w.GetAbscissa()->GetDataToPixel()->ApplyToPixel(v); }
  int Y(SignalWindow& w, double v) { return w.GetOrdinate()->GetDataToPixel()->ApplyToPixel(v); }
  COLORREF PenColour(CPen& pen) {
    LOGPEN lp{};
    pen.GetLogPen(&lp);
    return lp.lopnColor;
  }
};

// About 85 lines share each of the 300 columns, and index 17777 falls some 208 pixels from the
// left edge. Its neighbours are all 0.05, so a renderer that kept one sample per column, or their
// mean, would leave the pixel at 0.9 empty.
TEST_P(PlotRenderer, SingleLinePeakAmong25600LinesShowsInItsColumn) {
  SignalWindowProporcional plot;
  MakePlot(plot, 300, 25600, 0, 1);
  std::vector<double> lines(25600, 0.05);
  const int peak = 17777;
  lines[peak] = 0.9;
  plot.ClipTo(&dc);
  plot.DrawLine(&dc, &theme().colourSets[0].pen, lines, 0, 25599);
  // The clip is lifted before the furniture is drawn, because axis texts stand outside the plot.
  plot.Unclip(&dc);
  const COLORREF line = theme().colourSets[0].colour;
  EXPECT_EQ(At(X(plot, peak), Y(plot, 0.9)), line);
  Furniture(plot);
  Save("line-25600");
}

TEST_P(PlotRenderer, TenThousandPointsOn500ColumnsDrawAtMostFourSegmentsPerColumn) {
  SignalWindowProporcional plot;
  MakePlot(plot, 500, 10000);
  std::vector<double> values(10000);
  // The sine repeats about every 17 samples and a column holds about 20, so each column sees a
  // full swing and needs both its lowest and highest value.
  for (int i = 0; i < 10000; ++i) values[i] = std::sin(i * 0.37) * 0.8;
  SegmentLog log;
  // The DC keeps a pointer to the log, so the sink is detached again before the log goes out of
  // scope.
  pm::SetDcSegmentSink(dc, &log);
  plot.DrawLine(&dc, &theme().colourSets[0].pen, values, 0, 9999);
  pm::SetDcSegmentSink(dc, nullptr);
  std::map<int, int> perColumn;
  // A segment counts for the column it ends in, so a stroke joining two columns is charged to the
  // second.
  for (const auto& [from, to] : log.segments) ++perColumn[to.x];
  ASSERT_FALSE(perColumn.empty());
  for (const auto& [column, count] : perColumn) EXPECT_LE(count, 4) << "column " << column;
  // Unfolded, the curve would take 9999 segments; the limit here is 2004.
  EXPECT_LE(log.segments.size(), 4u * 501u);
}

struct GapCase {
  const char* name;
  double value;
};

TEST_P(PlotRenderer, ValuesWithoutAPixelLeaveABlankColumnSpan) {
  // The largest float widened to double is a different number from DBL_MAX, and NaN equals
  // nothing, itself included. One comparison with DBL_MAX would therefore let the other four cases
  // through.
  const GapCase gaps[] = {{"no value", DBL_MAX}, {"NaN", kNaN}, {"infinity", kInf}, {"minus infinity", -kInf},
                          {"largest float", static_cast<double>(FLT_MAX)}};
  for (const GapCase& gap : gaps) {
    Clear();
    SignalWindowProporcional plot;
    MakePlot(plot, 500, 100);
    std::vector<double> values(100, 0.5);
    values[50] = gap.value;
    plot.DrawLine(&dc, &theme().colourSets[0].pen, values, 0, 99);
    const RECT& r = plot.GetPlotRect();
    // Indexes lie about five pixels apart, so the lost point owns a visible span. The rectangle
    // starts just right of index 49 and stops before index 51, since AnyDrawn excludes the right
    // edge. The checks at 48 and 52 make sure that the gap spreads no further.
    EXPECT_FALSE(AnyDrawn(RECT{X(plot, 49) + 1, r.top, X(plot, 51), r.bottom + 1})) << gap.name;
    EXPECT_TRUE(Drawn(X(plot, 48), Y(plot, 0.5))) << gap.name;
    EXPECT_TRUE(Drawn(X(plot, 52), Y(plot, 0.5))) << gap.name;
  }
}

TEST_P(PlotRenderer, OrbitPolylineBreaksAtPointsWithoutAPixel) {
  SignalWindow2D orbit;
  orbit.SetPlotRect(RECT{0, 0, 400, 400}, 0, true);
  for (Axe* axis : {orbit.GetAbscissa(), orbit.GetOrdinate()}) {
    axis->SetRangeMode(2);
    axis->SetRoundRange(false);
    axis->SetFixedRange(-1, 1);
  }
  // Either coordinate alone can spoil a point: index 2 lacks its abscissa, index 4 its ordinate.
  // Index 3 is valid but stands between the two, so it has no partner to join.
  const std::vector<double> x = {-0.5, -0.5, DBL_MAX, 0.5, 0.5};
  const std::vector<double> y = {-0.5, 0.5, 0.5, 0.5, kNaN};
  SegmentLog log;
  pm::SetDcSegmentSink(dc, &log);
  orbit.DrawPolyline(&dc, &theme().colourSets[0].pen, x, y, 0, 4);
  pm::SetDcSegmentSink(dc, nullptr);
  // Only the segment of the first two points: nothing toward pixel 0 or 10 000.
  ASSERT_EQ(log.segments.size(), 1u);
  for (const auto& [from, to] : log.segments) {
    EXPECT_GT(std::min(from.x, to.x), 0);
    EXPECT_LT(std::max(from.x, to.x), 400);
  }
}

// The cross needs a place even when the zero line is out of view, so one plot has 0 inside its
// range and the other starts at 0.5.
TEST_P(PlotRenderer, BarWithoutAValueIsARedCrossOnTheZeroLineOrAboveTheBottom) {
  const COLORREF red = PenColour(theme().graphPens[14]);
  {
    SignalWindowProporcional plot;
    MakePlot(plot, 400, 3, -1, 3);
    const std::vector<double> values = {1, DBL_MAX, 2};
    plot.DrawBars(&dc, theme().colourSets[1], values, 0, 2, {}, {});
    EXPECT_EQ(At(X(plot, 1), Y(plot, 0)), red);
    Save("bars");
  }
  Clear();
  SignalWindowProporcional plot;
  MakePlot(plot, 400, 3, 0.5, 3);  // the zero line lies below the plot
  const std::vector<double> values = {1, DBL_MAX, 2};
  plot.DrawBars(&dc, theme().colourSets[1], values, 0, 2, {}, {});
  // The cross is scaled to the plot width: 400 / 80 gives 5 pixels, and its centre is expected
  // that far above the bottom edge.
  const int w = 400 / 80;
  EXPECT_EQ(At(X(plot, 1), plot.GetPlotRect().bottom - w), red);
}

TEST_P(PlotRenderer, OctaveBarsOf20PixelsKeepAGapAndOf9PixelsNone) {
  struct Case {
    int width;
    bool gap;
  };
  for (const Case c : {Case{20, true}, Case{9, false}}) {
    Clear();
    SignalWindowProporcional bars;
    // Ten bars share 10 * width pixels, which gives each bar the width named in the case.
    MakePlot(bars, 10 * c.width, 10, 0, 2);
    // This pass runs before the abscissa is set for bars. Its ink is wiped below, so only the
    // second pass is judged.
    bars.DrawOctaveBars(&dc, std::vector<double>(10, 1.0), 0, 9);
    bars.SetAbscissaRange(0, 9, false);
    dc.FillSolidRect(0, 0, kCanvasWidth, kCanvasHeight, Background());
    CBrush* brush = dc.SelectObject(&theme().colourSets[2].brush);
    CPen* pen = dc.SelectObject(&theme().colourSets[2].pen);
    bars.DrawOctaveBars(&dc, std::vector<double>(10, 1.0), 0, 9);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    EXPECT_EQ(bars.GetBarFlag(), 1);
    const int y = Y(bars, 0.5);
    const int edge = X(bars, 4) - 1;  // the last column before bar 4
    EXPECT_EQ(Drawn(edge, y), !c.gap) << c.width << " px";
    // The column before that one must be filled at both widths, so the gap is exactly one pixel
    // and not a bar drawn too narrow.
    EXPECT_TRUE(Drawn(edge - 1, y)) << c.width << " px";
    if (c.width == 20) Save("octave-bars");
  }
}

// With the range -10 .. 10 the threshold is 2. Indexes 1 and 2 lie about 0.6 and 1.1 from the
// start and are passed over; index 3, at (0, 5), is the first beyond it and sets the direction
// straight up.
TEST_P(PlotRenderer, StartArrowPointsToTheFirstPointBeyondATenthOfTheRange) {
  SignalWindow2D orbit;
  orbit.SetPlotRect(RECT{0, 0, 300, 300}, 0, true);
  for (Axe* axis : {orbit.GetAbscissa(), orbit.GetOrdinate()}) {
    axis->SetRangeMode(2);
    axis->SetRoundRange(false);
    axis->SetFixedRange(-10, 10);
  }
  // The first points wander within a tenth of the range (2) to the right; then up.
  const std::vector<double> x = {0, 0.5, 1.0, 0.0, 0.0};
  const std::vector<double> y = {0, 0.3, -0.5, 5.0, 9.0};
  SegmentLog log;
  pm::SetDcSegmentSink(dc, &log);
  orbit.DrawStartArrow(&dc, x, y, 5, -10, 10, 30, &theme().colourSets[0].pen);
  pm::SetDcSegmentSink(dc, nullptr);
  ASSERT_FALSE(log.segments.empty());
  const POINT p = {X(orbit, 0), Y(orbit, 0)};
  EXPECT_EQ(log.segments.front().first.x, p.x);
  EXPECT_EQ(log.segments.front().second.x, p.x);
  // Pixel rows grow downward, so an arrow of 30 pixels pointing up ends at a smaller y.
  EXPECT_EQ(log.segments.front().second.y, p.y - 30);
  // All points on the start: no direction, no arrow.
  log.segments.clear();
  pm::SetDcSegmentSink(dc, &log);
  orbit.DrawStartArrow(&dc, std::vector<double>(3, 1.0), std::vector<double>(3, 1.0), 3, -10, 10, 30,
                       &theme().colourSets[0].pen);
  pm::SetDcSegmentSink(dc, nullptr);
  EXPECT_TRUE(log.segments.empty());
}

TEST_P(PlotRenderer, BandLabelStepsGrowThroughTheSeriesAsThePlotNarrows) {
  for (int style : {3, 1}) {
    // Twelve bands: octaves from 16 Hz, or thirds from 100 Hz.
    std::vector<double> centres;
    // Three third-octave steps double the frequency, hence the exponent i / 3.
    for (int i = 0; i < 12; ++i) centres.push_back(style == 1 ? 16.0 * std::pow(2.0, i) : 100.0 * std::pow(2.0, i / 3.0));
    const int count = static_cast<int>(centres.size());
    std::vector<int> seen;
    // Narrowing by 10 pixels at a time makes the labels run out of room bit by bit, so each change
    // of step can be seen.
    for (int width = 620; width >= 40; width -= 10) {
      SignalWindowProporcional bars;
      MakePlot(bars, width, count);
      bars.DrawOctaveBars(&dc, std::vector<double>(centres.size(), 0.0), 0, count - 1);
      bars.SetAbscissaRange(0, count - 1, false);
      std::vector<AxeLabel> labels;
      bars.BuildOctaveLabels(labels, &dc, centres, count, 0, count - 1, style);
      // The step is the distance between two labels, so a plot that fits fewer tells nothing.
      if (labels.size() < 2) continue;
      // Labels sit half a bar right of their band's left edge.
      const int half = static_cast<int>(bars.GetBarWidth() / 2);
      const Transform& x = *bars.GetAbscissa()->GetDataToPixel();
      // Taking off the half bar and inverting the transform leads from a label's pixel back to its
      // band; rounding absorbs the whole-pixel position.
      const auto bandOf = [&](const AxeLabel& l) { return std::lround(x.ApplyInverse(l.pixel - half)); };
      const int step = static_cast<int>(bandOf(labels[1]) - bandOf(labels[0]));
      // Only changes are recorded. A step that shrank again would be added too and would fail the
      // growth check below.
      if (seen.empty() || seen.back() != step) seen.push_back(step);
    }
    // Thirds go from 1 straight to 3, a whole octave; octaves may also take every second band.
    const std::vector<int> series = style == 1 ? std::vector<int>{1, 2, 3, 6, 12} : std::vector<int>{1, 3, 6, 12};
    ASSERT_GE(seen.size(), 2u) << "style " << style;
    EXPECT_EQ(seen.front(), 1) << "style " << style;
    for (std::size_t k = 0; k < seen.size(); ++k) {
      EXPECT_NE(std::find(series.begin(), series.end(), seen[k]), series.end()) << "style " << style;
      if (k > 0) {
        EXPECT_GT(seen[k], seen[k - 1]) << "style " << style;
      }
    }
    EXPECT_EQ(seen[1], style == 1 ? 2 : 3);
  }
  // A plot without width fits no label.
  const std::vector<double> centres(12, 1000.0);
  const int count = 12;
  SignalWindowProporcional none;
  MakePlot(none, 0, count);
  // The vector starts with three entries, so finding it empty proves that old labels are cleared
  // and not just that none are added.
  std::vector<AxeLabel> labels(3);
  none.BuildOctaveLabels(labels, &dc, centres, count, 0, count - 1, 3);
  EXPECT_TRUE(labels.empty());
}

TEST_P(PlotRenderer, OctavePlotWithItsAxisTexts) {
  std::vector<double> centres, levels;
  for (int i = 0; i < 31; ++i) {
    // Thirty-one bands from 20 Hz span ten octaves, up to 20480 Hz.
    centres.push_back(20.0 * std::pow(2.0, i / 3.0));
    levels.push_back(0.4 + 0.5 * std::fabs(std::sin(i * 0.4)));
  }
  SignalWindowProporcional bars;
  MakePlot(bars, 560, 31, 0, 1);
  bars.DrawOctaveBars(&dc, levels, 0, 30);
  bars.SetAbscissaRange(0, 30, false);
  Clear();
  // The grid goes first so that the bars cover it.
  bars.DrawYGridLines(&dc, bars.GetPlotRect(), true);
  CBrush* brush = dc.SelectObject(&theme().colourSets[0].brush);
  CPen* pen = dc.SelectObject(&theme().colourSets[0].pen);
  bars.DrawOctaveBars(&dc, levels, 0, 30);
  // Band 12 is four octaves above the first, at 320 Hz.
  bars.DrawSelectedBand(&dc, 12, levels[12], bars.GetPlotRect().right);
  dc.SelectObject(pen);
  dc.SelectObject(brush);
  std::vector<AxeLabel> labels;
  bars.BuildOctaveLabels(labels, &dc, centres, 31, 0, 30, 3);
  ASSERT_FALSE(labels.empty());
  bars.DrawOctaveAxis(&dc, labels, bars.GetPlotRect().right, 0, L"", 0, L"");
  bars.DrawYAxis(&dc, bars.GetPlotRect());
  Save("octave-axis");
}

TEST_P(PlotRenderer, EnvelopeStemsBandsAndSteps) {
  SignalWindowProporcional plot;
  MakePlot(plot, 560, 4000);
  std::vector<double> lo(4000), hi(4000), v(4000);
  for (int i = 0; i < 4000; ++i) {
    v[i] = 0.6 * std::sin(i * 0.01) * std::cos(i * 0.13);
    lo[i] = v[i] - 0.2;
    hi[i] = v[i] + 0.2;
  }
  // The value is removed after lo and hi were filled, so the band stays whole at index 2000 and
  // only the envelope curve has a gap.
  v[2000] = DBL_MAX;
  Furniture(plot);
  plot.ClipTo(&dc);
  plot.DrawProportionalPlot(&dc, &theme().graphPens[2], lo, hi, 0, 3999);
  plot.DrawMaxEnvelope(&dc, &theme().colourSets[0].pen, v, 0, 3999);
  plot.Unclip(&dc);
  EXPECT_TRUE(AnyDrawn(plot.GetPlotRect()));
  Save("band-envelope");

  // A missing array: the band draws nothing but still locates by the pointer's x.
  Clear();
  plot.DrawProportionalPlot(&dc, &theme().graphPens[2], {}, hi, 0, 3999);
  EXPECT_FALSE(AnyDrawn(RECT{0, 0, kCanvasWidth, kCanvasHeight}));
  int index = -1;
  EXPECT_TRUE(plot.FindCursorAt(POINT{X(plot, 1234), 100}, index));
  // One pixel column covers about 7 indexes, so the cursor can't be placed more finely than that;
  // 8 leaves room for the column's width.
  EXPECT_NEAR(index, 1234, 8);

  Clear();
  SignalWindowProporcional stems;
  MakePlot(stems, 560, 40, 0, 1);
  std::vector<double> s(40);
  // The values run from 0.1 to about 0.96, so every stem with a value crosses the level 0.05. That
  // level is probed below to show that index 10, which is NaN, has no stem.
  for (int i = 0; i < 40; ++i) s[i] = (i % 7) / 7.0 + 0.1;
  s[10] = kNaN;
  Furniture(stems);
  stems.ClipTo(&dc);
  stems.DrawStems(&dc, &theme().colourSets[0].pen, s, 0, 39);
  CPen* old = dc.SelectObject(&theme().graphPens[3]);
  stems.DrawStepCurve(&dc, s, 0, 39);
  dc.SelectObject(old);
  stems.Unclip(&dc);
  // Three pixels below the tip is on the stem itself, clear of the horizontal step drawn at the
  // value.
  EXPECT_TRUE(Drawn(X(stems, 3), Y(stems, s[3]) + 3));
  EXPECT_FALSE(Drawn(X(stems, 10), Y(stems, 0.05)));
  Save("stems-steps");
}

TEST_P(PlotRenderer, CircularTimePlotOnItsRing) {
  SignalWindowCircular ring;
  ring.SetPlotRect(RECT{0, 0, 420, 400}, 0, true);
  ring.GetOrdinate()->SetRangeMode(2);
  ring.GetOrdinate()->SetFixedRange(-1, 1);
  std::vector<double> r(720), a(720);
  std::vector<BYTE> flags(720, 0);
  for (int i = 0; i < 720; ++i) {
    // Half a degree per sample makes 720 samples one full turn.
    a[i] = i * M_PI / 360.0;
    r[i] = 0.7 * std::sin(i * 0.05);
  }
  r[100] = DBL_MAX;
  // The flags at 0 and 360 lie half a turn apart, on opposite sides of the ring.
  flags[0] = flags[360] = 1;
  ring.DrawGrid(&dc);
  ring.DrawPolyline(&dc, &theme().colourSets[0].pen, r, a, 0, 719);
  ring.DrawRadius(&dc, &theme().graphPens[9], 1.0, M_PI / 4);
  ring.DrawFlagTicks(&dc, &theme().graphPens[7], flags, a, 0, 719);
  const POINT c = ring.GetCentre();
  // Angle 0 points right, so the outermost circle is met one outer radius right of the centre.
  EXPECT_TRUE(Drawn(c.x + ring.GetOuterRadius(), c.y));
  Save("circular");
}

// The calls that must draw nothing come first and share one check of the whole canvas. The valid
// call follows, since its ink would spoil that check.
TEST_P(PlotRenderer, BadRangesAndNullArraysDrawNothing) {
  SignalWindowProporcional plot;
  MakePlot(plot, 300, 100);
  const std::vector<double> values(10, 0.5);
  plot.DrawLine(&dc, &theme().colourSets[0].pen, values, 5, 2);       // first > last
  plot.DrawLine(&dc, &theme().colourSets[0].pen, {}, 0, 100);          // no array
  plot.DrawStems(&dc, &theme().colourSets[0].pen, values, 20, 30);     // past the end
  plot.DrawBars(&dc, theme().colourSets[0], {}, 0, 10, {}, {});
  EXPECT_FALSE(AnyDrawn(RECT{0, 0, kCanvasWidth, kCanvasHeight}));
  // A range past the end is cut to the array.
  plot.DrawLine(&dc, &theme().colourSets[0].pen, values, 0, 5000);
  // The array ends at index 9, so index 5 is reached only if the range is shortened and not
  // refused.
  EXPECT_TRUE(Drawn(X(plot, 5), Y(plot, 0.5)));
  // Panes of no size.
  SignalWindowProporcional empty;
  empty.SetPlotRect(RECT{0, 0, 0, 0}, 0, true);
  empty.DrawLine(&dc, &theme().colourSets[0].pen, values, 0, 9);
  SignalWindowProporcional one;
  one.SetPlotRect(RECT{5, 5, 6, 6}, 2, false);
  // No pixel is checked for the last two plots; the test asks only that drawing into them returns.
  one.DrawLine(&dc, &theme().colourSets[0].pen, values, 0, 9);
}

INSTANTIATE_TEST_SUITE_P(Schemes, PlotRenderer, ::testing::Values(1, 0), pm::test::SchemeName);

}  // namespace
