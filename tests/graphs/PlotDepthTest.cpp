// Cascades and colour maps: gradient traces in their depth layers, slices along the
// depth axis, the colour map's rows, cells and scale, and the 256 colours.

#include <cfloat>
#include <cmath>
#include <vector>

#include "PlotScene.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "graphs/base/ColourMap.h"
#include "graphs/plot/SignalWindow3DPolar.h"
#include "graphs/plot/SignalWindowFlat.h"

namespace {

using pm::test::kCanvasHeight;
using pm::test::kCanvasWidth;
using pm::test::PlotScene;

// Draws cascades, polar layers and colour maps on the fixture's canvas and reads the pixels back.
// Equal snapshots before and after a call prove that it drew nothing, single pixels prove a
// colour, and the larger scenes are also saved under a name. The helpers pin the axis ranges, so a
// data value lands at a pixel the test can work out. Cascades are unclipped and their offsets
// reset before anything is read or drawn on the front plane. The colour table is checked at the
// end without a canvas.
class PlotDepth : public PlotScene {
 protected:
  // Rounding is off on all three axes so that the limits stay exactly as set: index 199 is the
  // last of a 200-value trace, values 0 .. 1 span the front plane's height, and a depth of 11 is
  // already off the axis.
  void MakeCascade(SignalWindow3D& cascade) {
    cascade.SetPlotRect(RECT{0, 0, kCanvasWidth, kCanvasHeight}, 0, true);
    cascade.GetAbscissa()->SetRoundRange(false);
    cascade.GetAbscissa()->SetFixedRange(0, 199);
    cascade.GetOrdinate()->SetRangeMode(2);
    cascade.GetOrdinate()->SetRoundRange(false);
    cascade.GetOrdinate()->SetFixedRange(0, 1);
    cascade.GetDepthAxis().SetRoundRange(false);
    cascade.GetDepthAxis().SetFixedRange(0, 10);
  }
  // The range ends at the last index, not at the count: 100 values give 0 .. 99. The limits lo and
  // hi are in trace values, the rows' positions on the ordinate.
  void MakeMap(SignalWindowFlat& map, int count, double lo, double hi) {
    map.SetPlotRect(RECT{0, 0, kCanvasWidth, kCanvasHeight}, 0, true);
    map.GetAbscissa()->SetRoundRange(false);
    map.GetAbscissa()->SetFixedRange(0, count - 1);
    map.GetOrdinate()->SetRoundRange(false);
    map.GetOrdinate()->SetFixedRange(lo, hi);
  }
  static std::vector<double> Spectrum(int n, double shift) {
    std::vector<double> v(static_cast<std::size_t>(n));
    // A peak at index 60 + shift on a floor of 0.1, with a ripple of at most 0.05 * 4 / 5 = 0.04.
    // The sum stays below 0.1 + 0.8 + 0.04 = 0.94, so a trace never leaves the ordinate's 0 .. 1.
    for (int i = 0; i < n; ++i) v[i] = 0.1 + 0.8 * std::exp(-std::pow((i - 60 - shift) / 6.0, 2)) + 0.05 * (i % 5) / 5.0;
    return v;
  }
};

TEST_P(PlotDepth, GradientTraceOutsideTheDepthAxisDrawsNothing) {
  SignalWindow3D cascade;
  MakeCascade(cascade);
  const std::vector<double> v = Spectrum(200, 0);
  const std::vector<COLORREF> before = Snapshot();
  cascade.DrawGradientTrace(&dc, 0, v, 0, 199, 11.0);
  // DBL_MAX marks a missing value in these tests; as a depth it must be refused just like 11.0,
  // which lies past the axis end of 10.
  cascade.DrawGradientTrace(&dc, 0, v, 0, 199, DBL_MAX);
  cascade.UnclipAndResetOffsets(&dc);
  EXPECT_EQ(Snapshot(), before);
}

TEST_P(PlotDepth, GradientOfColourZeroRunsThroughTheThemeColoursAnyOtherIsUniform) {
  SignalWindow3D cascade;
  MakeCascade(cascade);
  std::vector<double> v(200, 1.0);  // the whole height filled
  cascade.ClipTo(&dc);
  cascade.DrawGradientTrace(&dc, 0, v, 0, 199, 0.0);
  cascade.UnclipAndResetOffsets(&dc);
  const RECT& f = cascade.GetFrontPlane();
  // Both ends of the gradient can be read in one column, because a value of 1.0 is the top of the
  // ordinate and depth 0 is the front plane itself.
  const int x = (f.left + f.right) / 2;
  EXPECT_EQ(At(x, f.top), theme().Colour(27));
  EXPECT_EQ(At(x, f.bottom), theme().Colour(33));
  Clear();
  const COLORREF uniform = RGB(200, 40, 90);
  cascade.ClipTo(&dc);
  cascade.DrawGradientTrace(&dc, uniform, v, 0, 199, 0.0);
  cascade.UnclipAndResetOffsets(&dc);
  EXPECT_EQ(At(x, f.top), uniform);
  // The middle is read as well as the ends, so a blend that merely starts and ends in the given
  // colour would be noticed.
  EXPECT_EQ(At(x, (f.top + f.bottom) / 2), uniform);
  EXPECT_EQ(At(x, f.bottom), uniform);
}

TEST_P(PlotDepth, CascadeWithSlicesAndFrame) {
  SignalWindow3D cascade;
  MakeCascade(cascade);
  // The axes measure their label texts through this dc, so the axis font has to be selected before
  // they are laid out. The previous font goes back afterwards.
  CFont* font = dc.SelectObject(&theme().Font(Theme::kAxisFont));
  cascade.GetAbscissa()->Draw(DcTextMeasure(&dc));
  cascade.GetOrdinate()->Draw(DcTextMeasure(&dc));
  dc.SelectObject(font);
  cascade.DrawFrameAndGrid(&dc, true);
  std::vector<std::vector<double>> traces;
  for (int k = 0; k < 8; ++k) traces.push_back(Spectrum(200, k * 4.0));
  // A gap inside one trace, so that the saved picture shows how a missing value is drawn.
  traces[3][100] = DBL_MAX;
  cascade.ClipTo(&dc);
  // From back to front: k = 7 lies at depth 10, the far end of the axis, and k = 0 at depth 0.
  // Nearer traces then cover the farther ones; the other way round, the back layers would paint
  // over the front.
  for (int k = 7; k >= 0; --k) cascade.DrawGradientTrace(&dc, 0, traces[k], 0, 199, k * 10.0 / 7);
  cascade.UnclipAndResetOffsets(&dc);
  cascade.DrawXAxis(&dc, cascade.GetFrontPlane());
  cascade.DrawYAxis(&dc, cascade.GetFrontPlane());
  std::vector<double> values, depths;
  for (int k = 0; k < 8; ++k) {
    // Index 70 of each trace, the same index the slice is drawn at. Values and depths are parallel
    // arrays, so both must be filled in the same order.
    values.push_back(traces[k][70]);
    depths.push_back(k * 10.0 / 7);
  }
  cascade.DrawDepthSlice(&dc, 70, 0.5, 5.0, values, depths, 8);
  cascade.UnclipAndResetOffsets(&dc);
  EXPECT_TRUE(AnyDrawn(cascade.GetPlotRect()));
  Save("cascade");
}

TEST_P(PlotDepth, SliceWithoutADepthOnTheAxisDrawsNothing) {
  SignalWindow3D cascade;
  MakeCascade(cascade);
  const std::vector<double> values = {0.5, 0.7, 0.6};
  const std::vector<double> outside = {20, 30, 40};
  const std::vector<COLORREF> before = Snapshot();
  cascade.DrawDepthSliceSimple(&dc, 50, values, outside, 3);
  cascade.DrawDepthSlice(&dc, 50, 0.5, 50.0, values, outside, 3);
  // Here the depths are valid, and index 500 lies beyond the abscissa's 0 .. 199.
  cascade.DrawDepthSliceSimple(&dc, 500, values, std::vector<double>{1, 2, 3}, 3);  // index off the axis
  cascade.UnclipAndResetOffsets(&dc);
  EXPECT_EQ(Snapshot(), before);
  // The counter-check: the same values at depths on the axis do change the canvas, so the equal
  // snapshots above come from the refusal and not from a call that can never draw.
  cascade.DrawDepthSliceSimple(&dc, 50, values, std::vector<double>{1, 2, 3}, 3);
  cascade.UnclipAndResetOffsets(&dc);
  EXPECT_NE(Snapshot(), before);
}

TEST_P(PlotDepth, PolygonTakesNoMorePointsThanItsUsedSize) {
  SignalWindow3D cascade;
  MakeCascade(cascade);
  // Room for two points: the third one added is dropped and the count stays at 2.
  cascade.StartPolygon(2);
  cascade.AddPolyPoint(10, 0.5, 0);
  cascade.AddPolyPointAtDepth(20, 0.5, 5.0);
  cascade.AddPolyPoint(30, 0.5, 0);
  EXPECT_EQ(cascade.GetPolyPointCount(), 2);
  cascade.StartPolygon(4);
  cascade.AddPolyPointAtDepth(20, 0.5, 50.0);  // off the depth axis
  cascade.AddPolyPoint(20, 5.0, 0);             // above the ordinate: held at its top
  // Starting again empties the polygon. Of the two points added since, the one at depth 50 is
  // refused and the clamped one is kept, which leaves 1.
  ASSERT_EQ(cascade.GetPolyPointCount(), 1);
  EXPECT_EQ(cascade.GetPolyPoints()[0].y, cascade.GetOrdinate()->GetPixelEnd());
  cascade.UnclipAndResetOffsets(&dc);
}

TEST_P(PlotDepth, PolarLayersWithVectorsAndGrids) {
  SignalWindow3DPolar polar;
  polar.SetPlotRect(RECT{0, 0, kCanvasWidth, kCanvasHeight}, 0, true);
  // Both axes get the same range of -2 .. 2, which leaves room around the vectors below: cos and
  // sin of one angle give a length of 1.
  for (Axe* axis : {polar.GetAbscissa(), polar.GetOrdinate()}) {
    axis->SetRangeMode(2);
    axis->SetFixedRange(-2, 2);
  }
  polar.GetDepthAxis().SetFixedRange(0, 4);
  for (int k = 0; k < 4; ++k) {
    polar.DrawPolarGrid(&dc, k);
    polar.DrawVector(&dc, &theme().colourSets[k].pen, std::cos(k * 0.7), std::sin(k * 0.7), k);
  }
  polar.DrawVector(&dc, &theme().colourSets[0].pen, DBL_MAX, 1, 1);
  polar.UnclipAndResetOffsets(&dc);
  EXPECT_TRUE(polar.GetZoomBoth());
  EXPECT_TRUE(AnyDrawn(polar.GetPlotRect()));
  Save("polar-layers");
}

TEST_P(PlotDepth, ColourIndexOfTheReferenceIs256AndFortyDecibelsBelowIsZero) {
  SignalWindowFlat map;
  MakeMap(map, 100, 0, 1);
  // 0.02 / 2.0 = 0.01, and 20 * log10(0.01) = -40 dB, the lower end of the 40 dB range, hence
  // index 0. A value equal to the reference is at 0 dB and gets the highest index, 255.
  const std::vector<double> reference(100, 2.0), low(100, 0.02);
  struct Case {
    const std::vector<double>* values;
    int colour;
  };
  for (const Case c : {Case{&reference, 255}, Case{&low, 0}}) {
    Clear();
    const PlotTraceList traces = {{0.0, *c.values}};
    const std::vector<double> traceValues = {0.0};
    map.ClipTo(&dc);
    map.DrawColourMap(&dc, traces, traceValues, 2.0, 40.0, 1, 99);
    map.Unclip(&dc);
    const RECT& r = map.GetPlotRect();
    // One trace fills the plot's whole height.
    EXPECT_EQ(At((r.left + r.right) / 2, r.top), ColourMapColour(c.colour));
    EXPECT_EQ(At((r.left + r.right) / 2, r.bottom), ColourMapColour(c.colour));
  }
}

TEST_P(PlotDepth, ColourMapWithoutReferenceRangeOrScaleHeightDrawsNeitherCellsNorScale) {
  SignalWindowFlat map;
  MakeMap(map, 100, 0, 1);
  const std::vector<double> row(100, 0.1);  // 20 dB below the reference: mid colours
  const PlotTraceList traces = {{0.0, row}};
  const std::vector<double> traceValues = {0.0};
  const std::vector<COLORREF> before = Snapshot();
  for (double reference : {0.0, -1.0, DBL_MAX}) map.DrawColourMap(&dc, traces, traceValues, reference, 40, 1, 99);
  for (double range : {0.0, -10.0}) map.DrawColourMap(&dc, traces, traceValues, 1.0, range, 1, 99);
  // One snapshot covers all five calls: a reference that is zero, negative or missing and a range
  // that is zero or negative must each leave the canvas as it was.
  EXPECT_EQ(Snapshot(), before);

  // A screen with no room below the header: cells, but no scale.
  GetMainLayout().height = 0;
  map.DrawColourMap(&dc, traces, traceValues, 1.0, 40, 1, 99);
  // The middle of the column the scale would take. The strip around it spans the whole canvas
  // height, so a scale drawn at any height would be found.
  const int scaleX = GraphMetrics[6] + map.GetColourScaleWidth() / 2;
  EXPECT_FALSE(AnyDrawn(RECT{scaleX - 1, 0, scaleX + 2, kCanvasHeight}));
  EXPECT_TRUE(AnyDrawn(map.GetPlotRect()));
}

TEST_P(PlotDepth, ColourMapOfManyTracesWithItsScale) {
  SignalWindowFlat map;
  MakeMap(map, 3000, 0, 40);
  std::vector<std::vector<double>> rows;
  std::vector<double> times;
  for (int k = 0; k < 40; ++k) {
    std::vector<double> row(3000);
    // The ridge moves 30 indexes per trace, from 800 in the first to 1970 in the last. The floor
    // of 1e-3 is -60 dB against the reference 1.0, the lower end of the 60 dB range, and ridge
    // plus ripple can exceed the reference, so both ends of the colours are met.
    for (int i = 0; i < 3000; ++i) row[i] = 1e-3 + std::exp(-std::pow((i - 800 - 30.0 * k) / 60.0, 2)) + 0.02 * ((i * 7 + k) % 13);
    // The same index is missing in each row, which makes the gap a whole column of the map.
    row[1500] = DBL_MAX;
    rows.push_back(std::move(row));
    times.push_back(k + 1.0);
  }
  PlotTraceList traces;
  for (int k = 0; k < 40; ++k) traces.push_back({times[k], rows[k]});
  map.ClipTo(&dc);
  map.DrawColourMap(&dc, traces, times, 1.0, 60.0, 1, 2999);
  map.Unclip(&dc);
  map.DrawXAxis(&dc, map.GetPlotRect());
  map.DrawYAxis(&dc, map.GetPlotRect());
  // The search below needs a locator, and a map is given its one here, over the same index range
  // as the drawing.
  map.SetTraceLocator(&traces, 1, 2999);
  int index = 0;
  double trace = 0;
  EXPECT_TRUE(map.FindCursor2At(POINT{300, 200}, index, trace));
  Save("colour-map");
}

TEST_P(PlotDepth, CellsClampTheirColourAndShrinkToLinesAndPixels) {
  SignalWindowFlat map;
  // The arguments run left, right, top, bottom, and the far corner (20, 20) still belongs to the
  // cell.
  map.FillCell(&dc, 10, 20, 10, 20, -5);
  EXPECT_EQ(At(15, 15), ColourMapColour(0));
  EXPECT_EQ(At(20, 20), ColourMapColour(0));
  map.FillCell(&dc, 30, 40, 30, 40, 300);
  EXPECT_EQ(At(35, 35), ColourMapColour(255));
  // Equal top and bottom make a horizontal line that includes both ends. GDI's LineTo leaves out
  // its end point, so the right end is checked too, and the row below must stay free.
  map.FillCell(&dc, 50, 60, 50, 50, 128);
  EXPECT_EQ(At(50, 50), ColourMapColour(128));
  EXPECT_EQ(At(60, 50), ColourMapColour(128));
  EXPECT_NE(At(55, 51), ColourMapColour(128));
  map.FillCell(&dc, 70, 70, 70, 80, 64);
  EXPECT_EQ(At(70, 80), ColourMapColour(64));
  // With no width and no height one pixel remains, so a cell never vanishes.
  map.FillCell(&dc, 90, 90, 90, 90, 200);
  EXPECT_EQ(At(90, 90), ColourMapColour(200));
}

TEST(ColourMap, ListedRowsAndInterpolationBetweenThem) {
  EXPECT_EQ(ColourMapColour(0), RGB(0, 0, 0));
  EXPECT_EQ(ColourMapColour(16), RGB(0, 0, 56));
  EXPECT_EQ(ColourMapColour(128), RGB(170, 1, 148));
  EXPECT_EQ(ColourMapColour(144), RGB(198, 46, 91));
  EXPECT_EQ(ColourMapColour(240), RGB(255, 235, 164));
  EXPECT_EQ(ColourMapColour(255), RGB(255, 255, 255));
  EXPECT_EQ(ColourMapColour(8), RGB(0, 0, 28));
  // Between rows 128 and 144 green is (1 + 46) / 2 = 23.5 and blue (148 + 91) / 2 = 119.5; both
  // round up, to 24 and 120.
  EXPECT_EQ(ColourMapColour(136), RGB(184, 24, 120));  // halfway, rounded per channel
  EXPECT_EQ(ColourMapColour(-5), ColourMapColour(0));
  EXPECT_EQ(ColourMapColour(300), ColourMapColour(255));
}

TEST(ColourMap, InitialisedTwiceMakesItsObjectsOnce) {
  InitColourMapGdi();
  const HGDIOBJ pen = ColourMapPen(7).GetSafeHandle();
  const HGDIOBJ brush = ColourMapBrush(250).GetSafeHandle();
  InitColourMapGdi();
  // GetSafeHandle gives null when no object is attached, so this check keeps the pen comparison
  // below from passing on two nulls.
  EXPECT_NE(pen, nullptr);
  EXPECT_EQ(ColourMapPen(7).GetSafeHandle(), pen);
  EXPECT_EQ(ColourMapBrush(250).GetSafeHandle(), brush);
  LOGPEN lp{};
  ColourMapPen(7).GetLogPen(&lp);
  EXPECT_EQ(lp.lopnColor, ColourMapColour(7));
}

INSTANTIATE_TEST_SUITE_P(Schemes, PlotDepth, ::testing::Values(1, 0), pm::test::SchemeName);

}  // namespace
