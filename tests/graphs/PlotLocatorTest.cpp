// Point locators: a click turns back into the data index drawn nearest to it, from the
// pixels the renderer drew (never from the data arrays, which may be gone by then).

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "PlotScene.h"
#include "graphs/plot/SignalWindow3D.h"
#include "graphs/plot/SignalWindowFlat.h"
#include "graphs/plot/SignalWindowProporcional.h"

namespace {

using pm::test::PlotScene;

// Draws small plots of known scale and turns pixels back into data: FindCursorAt gives an index,
// FindCursor2At also the value of the trace it belongs to. A drawing call leaves its locator
// behind in the window, while cascades and maps are given theirs through SetCascadeLocator and
// SetTraceLocator. Click positions come from the axes' own transforms, so the expected index
// follows from the data alone. Missing values must never be found, and ties have a fixed winner.
class PlotLocator : public PlotScene {
 protected:
  // Indexes 0 .. 10 on 100 pixels (10 px each), values 0 .. 10 on 100 pixels.
  void MakeLine(SignalWindowProporcional& plot) {
    plot.SetPlotRect(RECT{0, 0, 100 + GraphMetrics[3] + GraphMetrics[4], 100 + GraphMetrics[5]}, 0, true);
    plot.GetAbscissa()->SetRoundRange(false);
    plot.GetAbscissa()->SetFixedRange(0, 10);
    plot.GetOrdinate()->SetRangeMode(2);
    plot.GetOrdinate()->SetRoundRange(false);
    plot.GetOrdinate()->SetFixedRange(0, 10);
  }
  // Uses the transforms as they are at the call, so the plot must be placed and its ranges set
  // before.
  POINT PixelOf(SignalWindow& w, double x, double y) {
    return POINT{w.GetAbscissa()->GetDataToPixel()->ApplyToPixel(x), w.GetOrdinate()->GetDataToPixel()->ApplyToPixel(y)};
  }
};

TEST_P(PlotLocator, ClickAboveOrBelowALineGivesTheIndexUnderThePointerBeyondTheDrawnRange) {
  SignalWindowProporcional plot;
  MakeLine(plot);
  const std::vector<double> values(11, 5.0);
  plot.DrawLine(&dc, &theme().colourSets[0].pen, values, 2, 4);
  int index = -1;
  // Outside the plot's height the index comes from the x position alone, so 8 is found although
  // only 2 .. 4 were drawn.
  const POINT below{PixelOf(plot, 8, 0).x, plot.GetPlotRect().bottom + 3};
  ASSERT_TRUE(plot.FindCursorAt(below, index));
  EXPECT_EQ(index, 8);
  ASSERT_TRUE(plot.FindCursorAt(POINT{PixelOf(plot, 9, 0).x, plot.GetPlotRect().top - 1}, index));
  EXPECT_EQ(index, 9);
  // Inside the plot only drawn points count: the nearest of 2 .. 4.
  ASSERT_TRUE(plot.FindCursorAt(PixelOf(plot, 8, 5), index));
  EXPECT_EQ(index, 4);
}

TEST_P(PlotLocator, EqualDistancesChooseTheLowerIndexAndNoValuesAreAbsent) {
  SignalWindowProporcional plot;
  MakeLine(plot);
  std::vector<double> values(11, 5.0);
  // Either kind of missing value leaves a hole with neighbours 10 px away on both sides: a click
  // on 5 is a tie of 4 and 6, a click on 3 a tie of 2 and 4, and the lower one wins.
  values[5] = DBL_MAX;
  values[3] = std::numeric_limits<double>::quiet_NaN();
  plot.DrawLine(&dc, &theme().colourSets[0].pen, values, 0, 10);
  int index = -1;
  ASSERT_TRUE(plot.FindCursorAt(PixelOf(plot, 5, 5), index));
  EXPECT_EQ(index, 4);
  ASSERT_TRUE(plot.FindCursorAt(PixelOf(plot, 3, 5), index));
  EXPECT_EQ(index, 2);
  // Only gaps drawn: nothing to find inside the plot.
  const std::vector<double> none(11, DBL_MAX);
  // Drawing again replaces the points of the first line; if they were kept, index 4 would still be
  // found here.
  plot.DrawLine(&dc, &theme().colourSets[0].pen, none, 0, 10);
  // Back to -1, so that the last check can tell whether the failed search wrote to it.
  index = -1;
  EXPECT_FALSE(plot.FindCursorAt(PixelOf(plot, 5, 5), index));
  EXPECT_EQ(index, -1);
}

TEST_P(PlotLocator, LocatorSurvivesTheBufferBeingFreedAndRefilled) {
  SignalWindowProporcional plot;
  MakeLine(plot);
  auto buffer = std::make_unique<std::vector<double>>(11, 1.0);
  (*buffer)[7] = 9.0;
  plot.DrawLine(&dc, &theme().colourSets[0].pen, *buffer, 0, 10);
  buffer.reset();  // the engine reallocates between the redraw and the click
  // Another length and other values, possibly in the memory just freed: a locator that still read
  // the old array would no longer find the 9.0 at index 7.
  auto refilled = std::make_unique<std::vector<double>>(3, 4.0);
  int index = -1;
  ASSERT_TRUE(plot.FindCursorAt(PixelOf(plot, 7, 9), index));
  EXPECT_EQ(index, 7);
  // A redraw reuses the locator and its storage.
  const Pt2Cursor* locator = plot.GetPointLocator();
  plot.DrawLine(&dc, &theme().colourSets[0].pen, *refilled, 0, 2);
  EXPECT_EQ(plot.GetPointLocator(), locator);
  ASSERT_TRUE(plot.FindCursorAt(PixelOf(plot, 7, 9), index));
  // The line now ends at index 2, the drawn point nearest to a click at index 7. An answer of 7
  // would mean that old points were left over.
  EXPECT_EQ(index, 2);
}

TEST_P(PlotLocator, TwoArrayLocatorFindsTheNearestDefinedPair) {
  SignalWindow2D orbit;
  orbit.SetPlotRect(RECT{0, 0, 200, 200}, 0, true);
  for (Axe* axis : {orbit.GetAbscissa(), orbit.GetOrdinate()}) {
    axis->SetRangeMode(2);
    axis->SetFixedRange(-1, 1);
  }
  // Index 2 lacks only its x value, yet the whole pair counts as absent, even for a click at its y
  // of 0.9.
  const std::vector<double> x = {0.0, 0.5, DBL_MAX, -0.5};
  const std::vector<double> y = {0.0, 0.5, 0.9, -0.5};
  orbit.DrawPolyline(&dc, &theme().colourSets[0].pen, x, y, 0, 3);
  int index = -1;
  ASSERT_TRUE(orbit.FindCursorAt(PixelOf(orbit, 0.45, 0.55), index));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(orbit.FindCursorAt(PixelOf(orbit, 0.0, 0.9), index));
  EXPECT_NE(index, 2);
}

TEST_P(PlotLocator, OctaveBarEdgeAndInsideGiveTheBar) {
  SignalWindowProporcional bars;
  bars.SetPlotRect(RECT{0, 0, 200 + GraphMetrics[3] + GraphMetrics[4], 100 + GraphMetrics[5]}, 0, true);
  const std::vector<double> values(10, 1.0);
  bars.DrawOctaveBars(&dc, values, 0, 9);
  bars.SetAbscissaRange(0, 9, false);
  const Transform& x = *bars.GetAbscissa()->GetDataToPixel();
  for (int i : {0, 3, 9}) {
    // Bar i covers the pixels from its own left edge up to, but not including, that of bar i + 1.
    // The last pixel tried is therefore right - 1, as right already belongs to the next bar.
    const int left = x.ApplyToPixel(i);
    const int right = x.ApplyToPixel(i + 1);
    for (int px : {left, (left + right) / 2, right - 1}) {
      int index = -1;
      ASSERT_TRUE(bars.FindCursorAt(POINT{px, 50}, index));
      EXPECT_EQ(index, i) << "pixel " << px;
    }
  }
}

TEST_P(PlotLocator, ThreeDimensionalSearchesLeaveBothAxesInLayerZero) {
  SignalWindow3D cascade;
  cascade.SetPlotRect(RECT{0, 0, 600, 300}, 0, true);
  cascade.GetDepthAxis().SetFixedRange(0, 10);
  cascade.GetOrdinate()->SetRangeMode(2);
  cascade.GetOrdinate()->SetFixedRange(0, 10);
  cascade.GetAbscissa()->SetFixedRange(0, 10);
  const std::vector<double> x = {1, 2, 3}, y = {1, 5, 2}, depth = {0, 5, 10};
  cascade.DrawPolyline3D(&dc, theme().colourSets[0], x, y, depth, 0, 2, true);
  cascade.UnclipAndResetOffsets(&dc);
  // Point 1 lies at depth 5, so its pixel is found in that layer. The depth goes back to 0 before
  // the search, the state in which a click arrives.
  cascade.SetDepth(5);
  POINT middle;
  ASSERT_TRUE(cascade.MapPointInLayer(2, 5, middle));
  cascade.SetDepth(0);
  int index = -1;
  ASSERT_TRUE(cascade.FindCursorAt(middle, index));
  EXPECT_EQ(index, 1);
  // Comparing points at several depths means shifting the axes, and the search has to undo this.
  // An origin left behind would displace whatever is drawn or searched next.
  EXPECT_EQ(cascade.GetAbscissa()->GetPixelOrigin(), 0);
  EXPECT_EQ(cascade.GetOrdinate()->GetPixelOrigin(), 0);

  // The cascade locator: the earlier trace wins a tie and the layers are reset too.
  const std::vector<double> a(11, 4.0), b(11, 4.0);
  const PlotTraceList traces = {{2.0, a}, {2.0, b}};
  cascade.SetCascadeLocator(&traces, {}, 0.0, 10, 0);
  cascade.SetDepth(2.0);
  POINT p;
  // Index 6 at value 4 in the layer of depth 2.0, where both traces lie point on point.
  ASSERT_TRUE(cascade.MapPointInLayer(6, 4, p));
  cascade.SetDepth(0);
  double trace = 0;
  ASSERT_TRUE(cascade.FindCursor2At(p, index, trace));
  EXPECT_EQ(index, 6);
  EXPECT_EQ(trace, 2.0);
  EXPECT_EQ(cascade.GetAbscissa()->GetPixelOrigin(), 0);
  EXPECT_EQ(cascade.GetOrdinate()->GetPixelOrigin(), 0);
}

TEST_P(PlotLocator, ColourMapTieGoesToTheEarlierTrace) {
  SignalWindowFlat map;
  map.SetPlotRect(RECT{0, 0, 400, 300}, 0, true);
  map.GetAbscissa()->SetFixedRange(0, 10);
  map.GetOrdinate()->SetRoundRange(false);
  map.GetOrdinate()->SetFixedRange(0, 4);
  const std::vector<double> row(11, 1.0);
  const PlotTraceList traces = {{1.0, row}, {3.0, row}};
  map.SetTraceLocator(&traces, 0, 10);
  int index = -1;
  double trace = 0.0;
  // The click at 2 is midway between the rows at 1.0 and 3.0, so only the order in the list
  // decides.
  ASSERT_TRUE(map.FindCursor2At(PixelOf(map, 4, 2), index, trace));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(trace, 1.0);
  const PlotTraceList empty;
  // An empty list replaces the previous locator, so the same click that succeeded above now finds
  // nothing.
  map.SetTraceLocator(&empty, 0, 10);
  EXPECT_FALSE(map.FindCursor2At(PixelOf(map, 4, 2), index, trace));
}

INSTANTIATE_TEST_SUITE_P(Schemes, PlotLocator, ::testing::Values(1, 0), pm::test::SchemeName);

}  // namespace
