// Plot panes: where the plot lies in its pane for each kind, the wheel zoom rule, and the
// key steps of the cursor.

#include <cfloat>
#include <cmath>
#include <limits>

#include "PlotScene.h"
#include "controls/ThemeFonts.h"
#include "graphs/plot/SignalWindow3D.h"
#include "graphs/plot/SignalWindow3DPolar.h"
#include "graphs/plot/SignalWindowCircular.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "graphs/plot/SignalWindowStatic.h"

namespace {

using pm::test::ApplyingFeedback;
using pm::test::PlotScene;

// Places windows of each kind in panes of known size and compares rectangles, axis pixel spans and
// layer offsets with values worked out by hand. A pane is often the wanted plot size plus the
// GraphMetrics margins, so the plot comes out at, say, 600 by 300 whatever the metrics are. The
// wheel tests compare the shown spans before and after a zoom at a given pointer position. The key
// tests need no pane: they set the abscissa's pixel span directly and ask which index a step
// reaches.
class PlotLayout : public PlotScene {};

TEST_P(PlotLayout, TextPaneMovesThePlotDownByItsLinesAndAxesTakeTheMargins) {
  SignalWindowStatic text;
  const RECT rect{10, 20, 410, 220};
  // Without axes only the top edge moves, by three line heights; left, right and bottom stay those
  // of the pane.
  text.Place(rect, 3, false);
  const int line = GetFontHeight(&theme().Font(Theme::kLargeStatusFont));
  EXPECT_EQ(text.GetLineHeight(), line);
  EXPECT_EQ(text.GetPlotRect().top, 20 + 3 * line);
  EXPECT_EQ(text.GetPlotRect().left, 10);
  EXPECT_EQ(text.GetPlotRect().right, 410);
  EXPECT_EQ(text.GetPlotRect().bottom, 220);

  SignalWindowProporcional plot;
  // With axes the margins come off the left, right and bottom. The top stays at 20 although the
  // same line count is passed, unlike in the text pane above.
  plot.SetPlotRect(rect, 3, true);
  EXPECT_EQ(plot.GetPlotRect().left, 10 + GraphMetrics[3]);
  EXPECT_EQ(plot.GetPlotRect().right, 410 - GraphMetrics[4]);
  EXPECT_EQ(plot.GetPlotRect().bottom, 220 - GraphMetrics[5]);
  EXPECT_EQ(plot.GetPlotRect().top, 20);
  EXPECT_EQ(plot.GetAbscissa()->GetPixelStart(), plot.GetPlotRect().left);
  // The ordinate starts at the bottom and ends at the top, so its pixels fall while its values
  // rise.
  EXPECT_EQ(plot.GetOrdinate()->GetPixelStart(), plot.GetPlotRect().bottom);
  EXPECT_EQ(plot.GetOrdinate()->GetPixelEnd(), plot.GetPlotRect().top);
  // The plot region reaches one pixel beyond the plot's right and bottom edge.
  EXPECT_TRUE(plot.GetPlotRegion().PtInRegion(plot.GetPlotRect().right, plot.GetPlotRect().bottom));
  EXPECT_FALSE(plot.GetPlotRegion().PtInRegion(plot.GetPlotRect().right + 1, plot.GetPlotRect().bottom));

  // Without ordinate labels the left margin is GraphMetrics[4], the one used on the right, instead
  // of GraphMetrics[3]. The plot has to be placed again for this to show.
  plot.SetOrdinateLabels(false);
  plot.SetPlotRect(rect, 0, true);
  EXPECT_EQ(plot.GetPlotRect().left, 10 + GraphMetrics[4]);
}

TEST_P(PlotLayout, CascadeOf600By300SplitsIntoPlanesAndDepthSteps) {
  SignalWindow3D cascade;
  // The margins are added to the pane so that exactly 600 by 300 remains for the plot.
  cascade.SetPlotRect(RECT{0, 0, 600 + GraphMetrics[3] + GraphMetrics[4], 300 + GraphMetrics[5]}, 0, true);
  const RECT& plot = cascade.GetPlotRect();
  ASSERT_EQ(plot.right - plot.left, 600);
  ASSERT_EQ(plot.bottom - plot.top, 300);
  // The planes are offset by a third of the plot: 600 / 3 = 200 px across and 300 / 3 = 100 px up.
  // The front plane keeps the lower left, the back plane the upper right.
  EXPECT_EQ(cascade.GetFrontPlane().right, plot.right - 200);
  EXPECT_EQ(cascade.GetFrontPlane().top, plot.top + 100);
  EXPECT_EQ(cascade.GetBackPlane().left, plot.left + 200);
  EXPECT_EQ(cascade.GetBackPlane().bottom, plot.bottom - 100);
  // The depth axis is as long as the diagonal between the planes: sqrt(200 * 200 + 100 * 100) =
  // 223.6, truncated to 223. One depth pixel is therefore 200 / 223 px to the right and 100 / 223
  // px up, negative because screen y grows downwards.
  EXPECT_EQ(cascade.GetDepthAxis().GetPixelEnd(), 223);
  EXPECT_DOUBLE_EQ(cascade.GetDepthStepX(), 200.0 / 223);
  EXPECT_DOUBLE_EQ(cascade.GetDepthStepY(), -100.0 / 223);

  // The far end of the depth axis moves a layer 200 px right and 100 up (truncated).
  cascade.GetDepthAxis().SetFixedRange(0, 10);
  cascade.SetDepth(10);
  EXPECT_EQ(cascade.GetAbscissa()->GetPixelOrigin(), 200);
  EXPECT_EQ(cascade.GetOrdinate()->GetPixelOrigin(), -100);
}

TEST_P(PlotLayout, CascadeTooSmallForDepthKeepsEveryLayerInFront) {
  SignalWindow3D cascade;
  // A plot of 2 by 2 px: a third of 2 truncates to 0, so the planes coincide and the depth axis
  // has no length to divide by. The steps must then be exactly 0, not infinite or NaN, or the
  // layer origins below would be useless.
  cascade.SetPlotRect(RECT{0, 0, 2 + GraphMetrics[3] + GraphMetrics[4], 2 + GraphMetrics[5]}, 0, true);
  EXPECT_EQ(cascade.GetDepthStepX(), 0.0);
  EXPECT_EQ(cascade.GetDepthStepY(), 0.0);
  cascade.GetDepthAxis().SetFixedRange(0, 10);
  cascade.SetDepth(10);
  EXPECT_EQ(cascade.GetAbscissa()->GetPixelOrigin(), 0);
  EXPECT_EQ(cascade.GetOrdinate()->GetPixelOrigin(), 0);
}

TEST_P(PlotLayout, CircularPlotOf300By240HasItsRingAndAnglesRunCounterClockwise) {
  SignalWindowCircular ring;
  const int m7 = GraphMetrics[7];
  // This kind takes GraphMetrics[7] once more in each direction, on top of the usual margins.
  ring.SetPlotRect(RECT{0, 0, 300 + GraphMetrics[3] + GraphMetrics[4] + m7, 240 + GraphMetrics[5] + m7}, 0, true);
  const RECT& plot = ring.GetPlotRect();
  ASSERT_EQ(plot.right - plot.left, 300);
  ASSERT_EQ(plot.bottom - plot.top, 240);
  // The outer radius is half the shorter side, 240 / 2 = 120, the inner one a third of that, 40,
  // and the zero radius lies midway: (40 + 120) / 2 = 80.
  EXPECT_EQ(ring.GetInnerRadius(), 40);
  EXPECT_EQ(ring.GetOuterRadius(), 120);
  EXPECT_EQ(ring.GetZeroRadius(), 80);
  EXPECT_EQ(ring.GetOrdinate()->GetPixelStart(), 40);
  EXPECT_EQ(ring.GetOrdinate()->GetPixelEnd(), 120);
  EXPECT_TRUE(ring.GetZoomBoth());

  // Values 0 .. 10 now run over the radii 40 .. 120, so 10 lies on the outer circle and 0 on the
  // inner one, not at the centre.
  ring.GetOrdinate()->SetRangeMode(2);
  ring.GetOrdinate()->SetRoundRange(false);
  ring.GetOrdinate()->SetFixedRange(0, 10);
  const POINT c = ring.GetCentre();
  POINT p;
  ASSERT_TRUE(ring.MapPoint(10, 0.0, p));
  EXPECT_EQ(p.x, c.x + 120);
  EXPECT_EQ(p.y, c.y);
  // A quarter turn points straight up, which is a smaller y on the screen; this fixes the
  // counter-clockwise sense.
  ASSERT_TRUE(ring.MapPoint(0, M_PI / 2, p));
  EXPECT_EQ(p.x, c.x);
  EXPECT_EQ(p.y, c.y - 40);
  // A missing value or an undefined angle has no place on the ring, and the caller learns this
  // only from the result, so it must not use the point after false.
  EXPECT_FALSE(ring.MapPoint(DBL_MAX, 0.0, p));
  EXPECT_FALSE(ring.MapPoint(5, std::numeric_limits<double>::quiet_NaN(), p));
}

TEST_P(PlotLayout, EqualScaleMakesOneUnitEquallyLongAndKeepsFactorsWithoutASpan) {
  SignalWindow2D orbit;
  for (Axe* axis : {orbit.GetAbscissa(), orbit.GetOrdinate()}) {
    axis->SetRangeMode(2);
    axis->SetRoundRange(false);
    axis->SetFixedRange(-1, 1);
  }
  // With -1 .. 1 on both axes, a plot of 400 by 200 px would normally give 200 px per unit across
  // but only 100 px upwards. Equal scale has to make the two the same.
  orbit.SetPlotRectEqualScale(RECT{0, 0, 400 + GraphMetrics[3] + GraphMetrics[4], 200 + GraphMetrics[5]}, 0, true);
  EXPECT_TRUE(orbit.GetZoomBoth());
  const Transform& x = *orbit.GetAbscissa()->GetDataToPixel();
  const Transform& y = *orbit.GetOrdinate()->GetDataToPixel();
  // Lengths are compared without sign, since the ordinate's pixels run the other way.
  EXPECT_NEAR(std::fabs(x.Apply(1) - x.Apply(0)), std::fabs(y.Apply(1) - y.Apply(0)), 1e-9);

  // Without a height there is no scale to match: both axes map their range as usual.
  SignalWindow2D flat, plain;
  for (SignalWindow2D* w : {&flat, &plain}) {
    w->GetAbscissa()->SetRangeMode(2);
    w->GetAbscissa()->SetFixedRange(-1, 1);
  }
  // The pane is just as high as the bottom margin, so no height is left for the plot.
  const RECT noHeight{0, 0, 400, GraphMetrics[5]};
  flat.SetPlotRectEqualScale(noHeight, 0, true);
  plain.SetPlotRect(noHeight, 0, true);
  // The window placed by the ordinary SetPlotRect supplies the expected pixel, so the test does
  // not depend on the metrics.
  EXPECT_DOUBLE_EQ(flat.GetAbscissa()->GetDataToPixel()->Apply(0.5),
                   plain.GetAbscissa()->GetDataToPixel()->Apply(0.5));
}

TEST_P(PlotLayout, TextLinesCornerLabelAndFrameLandWhereTheyBelong) {
  SignalWindowStatic text;
  text.Place(RECT{20, 20, 620, 380}, 2, false);
  const int line = text.GetLineHeight();
  CFont* font = dc.SelectObject(&theme().Font(Theme::kLargeStatusFont));
  dc.SetTextColor(theme().Colour(13));
  // Opaque text would also paint a box behind the glyphs, and such pixels could count as drawn.
  dc.SetBkMode(TRANSPARENT);
  text.DrawTextLineLeft(&dc, L"Spectrum 1", 0);
  text.DrawTextLineRight(&dc, L"Ch 2", 2);
  EXPECT_TRUE(AnyDrawn(RECT{20, 20, 120, 20 + line}));
  // The right half of the first two rows stays empty: the left text is too short to reach it, and
  // the right text sits in row 2, the third one.
  EXPECT_FALSE(AnyDrawn(RECT{320, 20, 620, 20 + 2 * line}));
  EXPECT_TRUE(AnyDrawn(RECT{520, 20 + 2 * line, 620, 20 + 3 * line}));
  // Both keep off the pane's sides: a long readout never touches the frame.
  EXPECT_FALSE(AnyDrawn(RECT{20, 20, 23, 20 + line}));
  EXPECT_FALSE(AnyDrawn(RECT{617, 20 + 2 * line, 620, 20 + 3 * line}));
  Clear();
  text.DrawTextCentredInPlot(&dc, L"No data");
  const RECT& p = text.GetPlotRect();
  // A box of 40 by 10 px around the plot's middle must be hit, while the left 100 px must stay
  // free; together they show that the text is centred.
  EXPECT_TRUE(AnyDrawn(RECT{(p.left + p.right) / 2 - 20, (p.top + p.bottom) / 2 - 5, (p.left + p.right) / 2 + 20,
                            (p.top + p.bottom) / 2 + 5}));
  EXPECT_FALSE(AnyDrawn(RECT{p.left, p.top, p.left + 100, p.bottom}));
  dc.SelectObject(font);
  Clear();
  text.DrawCornerLabel(&dc, CString(), L"ignored");
  EXPECT_FALSE(AnyDrawn(RECT{0, 0, pm::test::kCanvasWidth, pm::test::kCanvasHeight}));
  text.DrawPlotFrame(&dc);
  // The expected colour comes from the theme's own pen, so the check holds for both schemes. The
  // frame lies on p.right and p.bottom themselves, not one pixel inside.
  LOGPEN frame{};
  theme().graphPens[0].GetLogPen(&frame);
  EXPECT_EQ(At(p.left, (p.top + p.bottom) / 2), frame.lopnColor);
  EXPECT_EQ(At(p.right, (p.top + p.bottom) / 2), frame.lopnColor);
  EXPECT_EQ(At((p.left + p.right) / 2, p.bottom), frame.lopnColor);
}

TEST_P(PlotLayout, WindowWithoutLocatorsAnswersFalse) {
  SignalWindowProporcional plot;
  plot.SetPlotRect(RECT{0, 0, 300, 200}, 0, true);
  // A value no search would give here: a search that fails must leave the caller's index as it
  // was.
  int index = 42;
  double trace = 7.0;
  EXPECT_FALSE(plot.FindCursorAt(POINT{100, 100}, index));
  EXPECT_FALSE(plot.FindCursor2At(POINT{100, 100}, index, trace));
  EXPECT_EQ(index, 42);
  SignalWindowStatic text;
  EXPECT_FALSE(text.FindCursorAt(POINT{1, 1}, index));
}

// ---- Wheel zoom

struct WheelCase {
  bool zoomBoth;
  const char* where;  // "texts": over the ordinate's texts, "bottom": lowest tenth, "plot"
  // The axes the wheel call asks for. The pointer's position can still rule one out, but it never
  // adds one.
  bool zx, zy;
  // Whether the shown span of each axis must become smaller.
  bool xChanges, yChanges;
};

// Over the ordinate's texts only the ordinate may zoom, in the lowest tenth only the abscissa, and
// in the plot both. A request for the other axis alone then does nothing. With zoomBoth set the
// position no longer matters, yet an axis that was not asked for still stays as it is.
TEST_P(PlotLayout, WheelZoomActsOnTheAxesTheRuleNames) {
  const WheelCase cases[] = {
      {false, "texts", true, true, false, true},   {false, "texts", true, false, false, false},
      {false, "texts", false, true, false, true},  {false, "bottom", true, true, true, false},
      {false, "bottom", false, true, false, false}, {false, "bottom", true, false, true, false},
      {false, "plot", true, true, true, true},     {false, "plot", true, false, true, false},
      {false, "plot", false, true, false, true},   {true, "texts", true, true, true, true},
      {true, "bottom", true, true, true, true},    {true, "bottom", false, true, false, true},
      {true, "plot", true, false, true, false},
  };
  for (const WheelCase& c : cases) {
    SignalWindowProporcional plot;
    ApplyingFeedback feedback;
    plot.GetAbscissa()->SetFeedback(&feedback);
    plot.GetOrdinate()->SetFeedback(&feedback);
    plot.GetAbscissa()->SetFixedRange(0, 100);
    plot.GetOrdinate()->SetRangeMode(2);
    plot.GetOrdinate()->SetFixedRange(0, 10);
    const RECT pane{0, 0, 500, 300};
    plot.SetPlotRect(pane, 0, true);
    plot.SetZoomBoth(c.zoomBoth);
    const RECT& r = plot.GetPlotRect();
    const std::string where = c.where;
    // The three positions in a pane of 500 by 300: 10 px left of the plot at half height, 5 px
    // above the pane's lower edge (y = 295, where the lowest tenth begins at 270), and the plot's
    // middle.
    const POINT at = where == "texts" ? POINT{r.left - 10, (r.top + r.bottom) / 2}
                     : where == "bottom" ? POINT{(r.left + r.right) / 2, pane.bottom - 5}
                                         : POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const double x0 = plot.GetAbscissa()->GetShownMax() - plot.GetAbscissa()->GetShownMin();
    const double y0 = plot.GetOrdinate()->GetShownMax() - plot.GetOrdinate()->GetShownMin();
    plot.ZoomAt(at.x, at.y, 1.2, c.zx, c.zy);
    const double x1 = plot.GetAbscissa()->GetShownMax() - plot.GetAbscissa()->GetShownMin();
    const double y1 = plot.GetOrdinate()->GetShownMax() - plot.GetOrdinate()->GetShownMin();
    // Names the case in a failure message, as all 13 run in one test.
    const std::string label = std::string(c.zoomBoth ? "both " : "") + c.where + (c.zx ? " zx" : "") + (c.zy ? " zy" : "");
    // A factor of 1.2 zooms in, so a span that changes gets smaller; the comparison must be true
    // for just the axes the case marks.
    EXPECT_EQ(x1 < x0, c.xChanges) << label;
    EXPECT_EQ(y1 < y0, c.yChanges) << label;
  }
}

TEST_P(PlotLayout, CascadeZoomWithOnlyALineLocatorChangesNothing) {
  SignalWindow3D cascade;
  ApplyingFeedback feedback;
  cascade.GetAbscissa()->SetFeedback(&feedback);
  cascade.GetOrdinate()->SetFeedback(&feedback);
  cascade.SetPlotRect(RECT{0, 0, 600, 300}, 0, true);
  const std::vector<double> values(50, 1.0);
  // Leaves a locator for a single line, which says nothing about traces in depth. The zoom must
  // then give up before either axis reports a change, as both share this feedback.
  cascade.DrawLine(&dc, &theme().colourSets[0].pen, values, 0, 49);
  cascade.ZoomAt(200, 150, 1.2, true, true);
  EXPECT_EQ(feedback.calls, 0);
}

// ---- Key steps

TEST_P(PlotLayout, PointStepIsFineFirstThenAPixelsWorthGrowingEveryFiveRepeats) {
  SignalWindowProporcional plot;
  plot.GetAbscissa()->SetPixelSpan(0, 500);
  for (int steps = 0; steps < 10; ++steps) EXPECT_EQ(plot.GetPointStep(1000, steps, true), 1) << steps;
  // 1000 points on 500 px are 2 per pixel. The expected values fit a factor of steps / 5 - 1 in
  // whole numbers: 12 repeats give 1 * 2, 15 give 2 * 2 and 20 give 3 * 2.
  EXPECT_EQ(plot.GetPointStep(1000, 12, true), 2);
  EXPECT_EQ(plot.GetPointStep(1000, 15, true), 4);
  EXPECT_EQ(plot.GetPointStep(1000, 20, true), 6);
  // Without the fine phase even an early repeat moves by a whole pixel's worth, 2 points.
  EXPECT_EQ(plot.GetPointStep(1000, 3, false), 2);
  // A plot without width counts as one pixel wide.
  plot.GetAbscissa()->SetPixelSpan(7, 7);
  // 1000 points on 1 px, times the factor 1 for 12 repeats. Taking the width as 0 would divide by
  // zero.
  EXPECT_EQ(plot.GetPointStep(1000, 12, true), 1000);
}

TEST_P(PlotLayout, PeakStepLandsOnTheLargestDefinedValueOfTheNextColumn) {
  SignalWindowProporcional plot;
  plot.GetAbscissa()->SetFixedRange(0, 99);
  plot.GetAbscissa()->SetPixelSpan(0, 24);  // about four indexes per pixel column
  std::vector<double> values(100, 1.0);
  const Axe& x = *plot.GetAbscissa();
  const int cursor = 40;
  // The indexes of the column right of the cursor's.
  std::vector<int> next;
  // The column is found with the axis's own rounding to pixels, so the test does not assume where
  // one column ends and the next begins.
  const int cursorPixel = x.GetDataToPixel()->ApplyToPixel(cursor);
  for (int i = cursor + 1; i < 100; ++i) {
    const int p = x.GetDataToPixel()->ApplyToPixel(i);
    // Indexes that still share the cursor's column are passed over, and the loop ends at the first
    // index of the column after the next one.
    if (p == cursorPixel) continue;
    if (!next.empty() && p != x.GetDataToPixel()->ApplyToPixel(next.front())) break;
    next.push_back(i);
  }
  // Three indexes are needed for the gap, the peak and its equal; the fourth, a NaN, is used only
  // if the column has one.
  ASSERT_GE(next.size(), 3u);
  values[next[0]] = DBL_MAX;  // no value: never a peak
  values[next[1]] = 5.0;
  values[next[2]] = 5.0;  // equal: the leftmost stays
  if (next.size() > 3) values[next[3]] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(plot.StepCursorRight(values.data(), 0, 99, cursor, 0, 99, 0, false, true), next[1]);

  // Pixel mode on a linear axis steps one index per press.
  EXPECT_EQ(plot.StepCursorRight(values.data(), 0, 99, cursor, 0, 99, 0, true, true), cursor + 1);
  // A cursor beyond the maximum index gives 0.
  EXPECT_EQ(plot.StepCursorRight(values.data(), 0, 30, cursor, 0, 99, 0, false, true), 0);
}

TEST_P(PlotLayout, LeftStepsReachIndexZeroAndStayThere) {
  SignalWindowProporcional plot;
  plot.GetAbscissa()->SetFixedRange(0, 99);
  plot.GetAbscissa()->SetPixelSpan(0, 400);
  std::vector<double> values(100, 1.0);
  int cursor = 5;
  // Ten presses from index 5 are more than are needed to reach 0, so the surplus ones show that
  // the cursor neither goes negative nor wraps round.
  for (int press = 0; press < 10; ++press) {
    cursor = plot.StepCursorLeft(values.data(), 0, 99, cursor, 0, 99, 0, false, true);
  }
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(plot.StepCursorLeft(values.data(), 0, 99, 0, 0, 99, 0, true, true), 0);
  // The cursor 3 lies beyond the maximum index 0, and stepping left gives 0 here as stepping right
  // does above.
  EXPECT_EQ(plot.StepCursorLeft(values.data(), 0, 0, 3, 0, 99, 0, true, true), 0);
}

TEST_P(PlotLayout, StepsByPixelsOverStoredAbscissaValues) {
  SignalWindowProporcional plot;
  plot.GetAbscissa()->SetFixedRange(0, 100);
  // One unit is one pixel here, so the differences between the stored times can be read as pixels.
  plot.GetAbscissa()->SetPixelSpan(0, 100);
  const double times[] = {0, 1, 2, 5, 9, 20, 21, 60};
  int index = -1;
  // From index 2, at 2, index 3 is only 5 - 2 = 3 px away, so the step goes on to index 4.
  EXPECT_TRUE(plot.StepRightByPixels(times, 2, 0, 8, 5, index));
  EXPECT_EQ(index, 4);  // 9 - 2 >= 5 px
  EXPECT_TRUE(plot.StepLeftByPixels(times, 5, 0, 8, 12, index));
  EXPECT_EQ(index, 3);  // 20 - 5 >= 12 px, 20 - 9 is not
  // Index 7 is the last of the eight and index 0 the first, so no value lies further on in that
  // direction and the step reports false.
  EXPECT_FALSE(plot.StepRightByPixels(times, 7, 0, 8, 5, index));
  EXPECT_FALSE(plot.StepLeftByPixels(times, 0, 0, 8, 5, index));
  EXPECT_FALSE(plot.StepRightByPixels(nullptr, 2, 0, 8, 5, index));
  // Cursor and lower bound both lie before the array. The step must start at index 0 and not read
  // times[-1].
  EXPECT_TRUE(plot.StepRightByPixels(times, -1, -3, 8, 5, index));
  EXPECT_EQ(index, 0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, PlotLayout, ::testing::Values(1, 0), pm::test::SchemeName);

}  // namespace
