// Two-array renderers of the static and orbit graphs (markers, flags, alarm zones, key
// marks), the band bars of maps and the anti-aliased reduced curves.

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "PlotScene.h"
#include "controls/LimitsChecker.h"
#include "controls/PenBrush.h"
#include "controls/draw/PolylineReducer.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "platform/ui/Gdiplus.h"

namespace {

using pm::test::kCanvasHeight;
using pm::test::kCanvasWidth;
using pm::test::PlotScene;
using pm::test::SegmentLog;

// Two zones: above 6 the alarm, else the good zone.
class TwoZones : public LimitsChecker {
 public:
  TwoZones() : good_(RGB(40, 200, 60)), alarm_(RGB(230, 30, 30)) {}
  // The value 6 itself is still good, since only larger values raise the alarm. The second
  // argument plays no part. The zone returned points at a brush inside this checker, so the
  // checker must outlive its use.
  LimitZone Evaluate(double value, double) const override {
    return value > 6 ? LimitZone(&alarm_, 6, DBL_MAX, L"Alarm", L'D') : LimitZone(&good_, -DBL_MAX, 6, L"Good", L'A');
  }
  // The single line marks the border between the zones and takes the alarm's brush, so it is told
  // from the good zone by its colour.
  std::vector<LimitLine> GetZones() const override { return {LimitLine{6.0, &alarm_}}; }
  COLORREF Alarm() const { return alarm_.GetColour(); }
  COLORREF Good() const { return good_.GetColour(); }

 private:
  // Evaluate and GetZones are const yet hand out plain pointers to these brushes, which mutable
  // allows.
  mutable PenBrush good_;
  mutable PenBrush alarm_;
};

// Both axes run 0 .. 10 on a plot of 500 by 300 pixels, so one unit is 50 pixels across and 30
// down.
class PlotStatic : public PlotScene {
 protected:
  // Plot (60, 20) .. (560, 320), both axes 0 .. 10.
  void MakePlot(SignalWindowProporcional& plot) {
    plot.SetPlotRect(RECT{60 - GraphMetrics[3], 20, 560 + GraphMetrics[4], 320 + GraphMetrics[5]}, 0, true);
    for (Axe* axis : {plot.GetAbscissa(), plot.GetOrdinate()}) {
      axis->SetRangeMode(2);
      axis->SetRoundRange(false);
      axis->SetFixedRange(0, 10);
    }
  }
  int X(SignalWindow& w, double v) { return w.GetAbscissa()->GetDataToPixel()->ApplyToPixel(v); }
  int Y(SignalWindow& w, double v) { return w.GetOrdinate()->GetDataToPixel()->ApplyToPixel(v); }
  template <class Draw>
  std::size_t Segments(Draw draw) {
    // The log lives only for this call, so the sink is taken off the DC before returning.
    SegmentLog log;
    pm::SetDcSegmentSink(dc, &log);
    draw();
    pm::SetDcSegmentSink(dc, nullptr);
    return log.segments.size();
  }
};

TEST_P(PlotStatic, MarkedPolylineBreaksAtNoValueAndMarksOnlyWhenAsked) {
  SignalWindowProporcional plot;
  MakePlot(plot);
  const std::vector<double> x = {1, 2, 3, 4, 5, 6};
  const std::vector<double> y = {2, 3, DBL_MAX, 5, 4, 6};
  // The missing ordinate at index 2 splits the curve into 0-1 and 3-4-5, which gives one and two
  // segments.
  EXPECT_EQ(Segments([&] { plot.DrawPolylineWithMarkers(&dc, theme().colourSets[0], x, y, 0, 5, false); }), 3u);
  // Without markers only each run's first point has a circle: none three pixels above (5, 4).
  EXPECT_FALSE(Drawn(X(plot, 5), Y(plot, 4) - 3));
  EXPECT_TRUE(Drawn(X(plot, 4), Y(plot, 5) - 3));
  Clear();
  plot.DrawPolylineWithMarkers(&dc, theme().colourSets[0], x, y, 0, 5, true);
  EXPECT_TRUE(Drawn(X(plot, 5), Y(plot, 4) - 3));
  int index = -1;
  // The pointer stands exactly at the abscissa of the point without a value. The cursor must still
  // settle on an index, but on a neighbour that was drawn.
  ASSERT_TRUE(plot.FindCursorAt(POINT{X(plot, 3), Y(plot, 5)}, index));
  EXPECT_NE(index, 2);
}

TEST_P(PlotStatic, FlaggedPolylineJoinsOnlyFlaggedPoints) {
  SignalWindowProporcional plot;
  MakePlot(plot);
  const std::vector<double> x = {1, 2, 3, 4, 5, 6};
  const std::vector<double> y = {2, 3, 4, 5, DBL_MAX, 6};
  // Indexes 1, 3, 4 and 5 are flagged. Index 2 has a good value but no flag, so the first segment
  // runs past it from abscissa 2 to 4.
  const std::vector<BYTE> flags = {0, 1, 0, 1, 1, 1};
  SegmentLog log;
  pm::SetDcSegmentSink(dc, &log);
  plot.DrawFlaggedPolyline(&dc, &theme().colourSets[1].brush, &theme().colourSets[0].pen, x, y, flags, 0, 5);
  pm::SetDcSegmentSink(dc, nullptr);
  ASSERT_EQ(log.segments.size(), 3u);  // 1 -> 3 -> 4 -> 5
  EXPECT_EQ(log.segments[0].first.x, X(plot, 2));
  EXPECT_EQ(log.segments[0].second.x, X(plot, 4));
  // Index 4 has no ordinate: it keeps the previous one instead of leaving the plot.
  EXPECT_EQ(log.segments[1].second.y, Y(plot, 5));
}

TEST_P(PlotStatic, StaticValuesDrawZoneLinesAndMarkersInTheirZonesBrush) {
  SignalWindowProporcional plot;
  MakePlot(plot);
  const TwoZones zones;
  const std::vector<double> x = {1, 3, 5, 7, 9};
  const std::vector<double> y = {2, 8, 3, DBL_MAX, 9};
  plot.DrawStaticValues(&dc, theme().colourSets[0], x, y, 0, 4, true, &zones, {});
  const RECT& r = plot.GetPlotRect();
  // The probe lies near abscissa 5.3, where index 3 has no value and the curve is broken. The
  // curve crosses level 6 well to the left, near 2.3 and 3.8, so only the zone line can colour
  // this pixel.
  EXPECT_EQ(At((r.left + r.right) / 2 + 13, Y(plot, 6)), zones.Alarm());  // the zone line
  EXPECT_EQ(At(X(plot, 1), Y(plot, 2)), zones.Good());
  EXPECT_EQ(At(X(plot, 3), Y(plot, 8)), zones.Alarm());
  Save("static-values");

  Clear();
  plot.DrawStaticValues(&dc, theme().colourSets[0], x, y, 0, 4, false, &zones, {});
  // Even with markers off, the first point of a run keeps its own, so index 0 still shows the good
  // colour while index 1 shows no alarm marker.
  EXPECT_EQ(At(X(plot, 1), Y(plot, 2)), zones.Good());
  EXPECT_NE(At(X(plot, 3), Y(plot, 8)), zones.Alarm());
}

TEST_P(PlotStatic, KeyMarksPointOutwardUnlessThatLeavesThePlot) {
  SignalWindow2D orbit;
  orbit.SetPlotRect(RECT{0, 0, 300 + GraphMetrics[3] + GraphMetrics[4], 300 + GraphMetrics[5]}, 0, true);
  for (Axe* axis : {orbit.GetAbscissa(), orbit.GetOrdinate()}) {
    axis->SetRangeMode(2);
    axis->SetRoundRange(false);
    axis->SetFixedRange(-1, 1);
  }
  // One unit is about 150 pixels, so 0.999 lies a fraction of a pixel from the right edge and a
  // mark drawn outward would leave the plot. The point at 0.5 has ample room.
  const std::vector<double> x = {0.5, 0.999};
  const std::vector<double> y = {0.0, 0.0};
  const std::vector<BYTE> flags = {1, 1};
  SegmentLog log;
  pm::SetDcSegmentSink(dc, &log);
  orbit.DrawKeyMarks(&dc, &theme().graphPens[0], x, y, flags, 0, 1);
  pm::SetDcSegmentSink(dc, nullptr);
  ASSERT_EQ(log.segments.size(), 2u);
  EXPECT_EQ(log.segments[0].second.x, log.segments[0].first.x + GraphMetrics[7]);  // outward
  EXPECT_EQ(log.segments[1].second.x, log.segments[1].first.x - GraphMetrics[7]);  // inward at the edge
  orbit.DrawVector(&dc, &theme().graphPens[0], 0.5, DBL_MAX);
  orbit.DrawDot(&dc, std::numeric_limits<double>::quiet_NaN(), 0, 3, &theme().graphPens[0], &theme().colourSets[0].brush);
  EXPECT_EQ(log.segments.size(), 2u);
}

TEST_P(PlotStatic, MappedBandsAreAtLeastOnePixelWideAndThreeHigh) {
  SignalWindowProporcional bars;
  MakePlot(bars);
  // An empty pass comes before the range is set, in the same order of calls as for the plain
  // octave bars.
  bars.DrawOctaveBarsFromMap(&dc, {}, 0, 0, true);
  bars.SetAbscissaRange(0, 9, false);
  // Band 2 has the value at the foot of the axis and so no height of its own, band 5 is an
  // ordinary bar, and key 20 lies beyond the last index drawn, 9.
  const std::map<int, double> bands = {{2, 0.0}, {5, 7.0}, {20, 3.0}};
  CBrush* brush = dc.SelectObject(&theme().colourSets[0].brush);
  bars.DrawOctaveBarsFromMap(&dc, bands, 0, 9, true);
  dc.SelectObject(brush);
  const int bottom = bars.GetOrdinate()->GetPixelOrigin() + bars.GetOrdinate()->GetPixelStart();
  const int left = X(bars, 2);
  EXPECT_TRUE(Drawn(left + 2, bottom - 1));  // a zero band still shows three pixels
  // Rows bottom - 1 to bottom - 3 make up the least height, so the fourth must be blank.
  EXPECT_FALSE(Drawn(left + 2, bottom - 4));
  EXPECT_TRUE(Drawn(X(bars, 5) + 2, Y(bars, 6.0)));
  EXPECT_FALSE(Drawn(X(bars, 6) - 1, Y(bars, 6.0)));  // one pixel before the next band
  CPen* pen = dc.SelectObject(&theme().graphPens[0]);
  // Both ends are column 100, so the segment has no length of its own. It must still reach column
  // 101 and stop before 102.
  bars.DrawLevelSegment(&dc, 100, 100, 9.0);
  dc.SelectObject(pen);
  EXPECT_TRUE(Drawn(101, Y(bars, 9.0)));
  EXPECT_FALSE(Drawn(102, Y(bars, 9.0)));
}

TEST_P(PlotStatic, ReducedCurvesBreakAtValuesWithoutAPixel) {
  SignalWindowProporcional plot;
  MakePlot(plot);
  plot.GetAbscissa()->SetFixedRange(0, 999);
  std::vector<double> values(1000, 5.0);
  // Twenty missing values at two per pixel column open a gap of about ten pixels, with the probe
  // at index 500 in its middle.
  for (int i = 490; i < 510; ++i) values[static_cast<std::size_t>(i)] = DBL_MAX;
  // GDI+ draws on the same DC, so the pixel checks see its output.
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  GdiplusTarget target{&graphics};
  Gdiplus::Pen pen(Gdiplus::Color(255, 200, 30, 30), 1.0f);
  plot.DrawReducedLine(target, &pen, values, 0, 999);
  EXPECT_TRUE(Drawn(X(plot, 200), Y(plot, 5.0)));
  EXPECT_FALSE(Drawn(X(plot, 500), Y(plot, 5.0)));
  Clear();
  std::vector<DWORD> mask(32, 0);
  // The mask holds one bit per index, 32 to a word, so 32 words cover the 1000 stems. Index 100 is
  // bit 4 of word 3.
  mask[100 / 32] |= 1u << (100 % 32);
  std::vector<double> stems(1000, 1.0);
  stems[100] = 9.0;
  plot.DrawReducedStems(target, &pen, stems, mask, 0, 999);
  // A set bit leaves its stem out. Level 8 tells this apart from the neighbours, because only stem
  // 100, at 9, would reach that high; the others end at 1.
  EXPECT_FALSE(Drawn(X(plot, 100), Y(plot, 8.0)));
  EXPECT_TRUE(Drawn(X(plot, 300), Y(plot, 0.5)));
}

INSTANTIATE_TEST_SUITE_P(Schemes, PlotStatic, ::testing::Values(1, 0), pm::test::SchemeName);

}  // namespace
