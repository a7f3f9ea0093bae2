// The filtered-orbit graph (orders, the orbit rebuilt from them, its cursor and its
// failure without a rotation frequency) and the gap graph (tile, trend views, overload
// and range modes).

#include <gtest/gtest.h>

#include <cmath>

#include "TrendScene.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/values/DataBufferGaps.h"
#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/RecordStatus.h"
#include "graphs/trends/CGraphStaticFOrbit.h"
#include "graphs/trends/CGraphStaticGaps.h"

namespace pm::test {
namespace {

// Feeds orbit orders or gap values into a buffer, places the matching graph on it and compares
// what the graph computed, and in places the pixels it drew, with numbers worked out in the test.
// The orbit tests give a value to order 1 alone, so the rebuilt curve has a simple formula to be
// checked against. The gap tests feed a live trend or store records and choose the view through
// the evaluation settings. Those settings must be written before the graph is placed, or be
// followed by Rebuild. DBL_MAX marks a missing value.
constexpr double kNo = DBL_MAX;

// There is no SetUp here: the order range and the sensor angles differ between tests, so a test
// must call Make before it uses the buffer or any helper that reaches into it.
class TrendsFOrbit : public TrendScene {
 protected:
  // A filtered orbit of the order range with sensors at the two angles.
  void Make(std::uint8_t half, std::uint8_t highest, float angleA = 45.0f, float angleB = 135.0f) {
    buffer = MakeBuffer(kMeasFilteredOrbit, [&](MeasDef& def) {
      OrderRange range;
      range.halfOrders = half;
      range.highestOrder = highest;
      def.SetOrderRange(&range);
    });
    ASSERT_NE(buffer, nullptr);
    auto& ac = buffer->GetLiveAcDescriptors();
    // The list is grown when it is too short and left alone otherwise, so that entries 0 and 1
    // exist before their angles are written.
    if (ac.size() < 2) ac.resize(2);
    ac[0].position = angleA;
    ac[1].position = angleB;
  }
  // The unchecked cast relies on Make having created the buffer as kMeasFilteredOrbit.
  m7100::DataBufferFOrbit& F() { return static_cast<m7100::DataBufferFOrbit&>(*buffer); }
  // Only order 1: amplitudes a and b, phases 0; the others without a value.
  void FeedOrderOne(double a, double b, double frequency) {
    Feed(
        *buffer, 0,
        [&] {
          // The clearing comes first because a test may feed the same buffer several times. Done
          // after the lines that set order 1, it would wipe out the values just written.
          for (int k = 0; k < m7100::DataBufferFOrbit::kOrders; ++k) {
            const auto i = static_cast<std::size_t>(k);
            F().GetAmplitudesA()[i] = F().GetAmplitudesB()[i] = F().GetPhasesA()[i] = F().GetPhasesB()[i] = kNo;
          }
          F().GetAmplitudesA()[1] = a;
          F().GetAmplitudesB()[1] = b;
          F().GetPhasesA()[1] = F().GetPhasesB()[1] = 0.0;
        },
        0, frequency);
  }
  MeasEvalSettings& Eval() { return buffer->GetItem().node.measurement.evalSettings; }

  std::unique_ptr<m7100::DataBuffer> buffer;
};

TEST_P(TrendsFOrbit, TheHalfOrderOpensTheOrderWindowAndNamesTheCursor) {
  Make(1, 3);
  FeedOrderOne(1.0, 2.0, 25.0);
  Eval().words10to15[5] = 1;  // orders
  CGraphStaticFOrbit graph;
  PlaceGraph(graph, buffer.get());
  // Index 0 stands for the half order and index k for order k, so with half orders on and a
  // highest order of 3 the available range is 0 to 3.
  EXPECT_EQ(buffer->GetView().GetFirstAvailable(), 0);
  EXPECT_EQ(buffer->GetView().GetLastAvailable(), 3);
  EXPECT_EQ(graph.GetValuePrefix(), CString(L"ord=1/2;"));
  EXPECT_FALSE(graph.CanCursorLeft());
  EXPECT_TRUE(graph.CanCursorRight());
  // Three steps from the half order at index 0 pass orders 1 and 2 and end at order 3, the last
  // one, where a further step to the right is refused.
  for (int i = 0; i < 3; ++i) graph.DoCursorRight(0);
  EXPECT_EQ(buffer->GetView().GetCursor(), 3);
  EXPECT_FALSE(graph.CanCursorRight());
  EXPECT_TRUE(graph.CanCursorLeft());
  EXPECT_EQ(graph.GetValuePrefix(), CString(L"ord=3;"));
  // Order 3 has no value: its read-out says so.
  EXPECT_NE(graph.GetCursorText().Find(L"=-"), -1);
  Shot(graph, "forbit-orders");
}

TEST_P(TrendsFOrbit, OrderOneRebuildsTheOrbitOverTwoRevolutions) {
  Make(0, 10);
  const double a = 1.0, b = 2.0;
  FeedOrderOne(a / std::sqrt(2.0), b / std::sqrt(2.0), 25.0);  // RMS: the peaks are a and b
  CGraphStaticFOrbit graph;
  PlaceGraph(graph, buffer.get());
  const std::vector<double>& x = graph.GetOrbitX();
  const std::vector<double>& y = graph.GetOrbitY();
  // 1024 points cover two revolutions of 512 points, so the angle at point n is 2 pi n / 512.
  ASSERT_EQ(x.size(), 1024u);
  // With the sensors at 45 and 135 degrees, sA = a cos(wt), sB = b cos(wt):
  // x = -(sA + sB) / sqrt(2), y = (sB - sA) / sqrt(2).
  const double r = 1.0 / std::sqrt(2.0);
  // At n = 0 the cosine is 1, which gives x = -3 / sqrt(2) = -2.121 and y = 0.707. At n = 128 it
  // is 0 and the orbit passes through the origin. Point 700 tests the second revolution.
  for (int n : {0, 64, 128, 200, 256, 511, 700}) {
    const double c = std::cos(2.0 * M_PI * n / 512.0);
    EXPECT_NEAR(x[static_cast<std::size_t>(n)], -(a + b) * c * r, 1e-9) << n;
    EXPECT_NEAR(y[static_cast<std::size_t>(n)], (b - a) * c * r, 1e-9) << n;
  }
  const std::vector<BYTE>& marks = graph.GetKeyMarks();
  // One key mark is expected at the start of each revolution, at points 0 and 512, and none
  // elsewhere.
  for (std::size_t n = 0; n < marks.size(); ++n) EXPECT_EQ(marks[n], n == 0 || n == 512 ? 1 : 0) << n;
  // The curve is drawn through its points (one away from the cursor vector).
  POINT p;
  // Point 192 is at 135 degrees, where the cosine is -0.7071, so x = 1.5 and y = -0.5. MapPoint
  // turns these values into the pixel whose colour is read next.
  ASSERT_TRUE(graph.GetOrbitPane().MapPoint(x[192], y[192], p));
  EXPECT_EQ(PixelOf(graph, p.x, p.y), GetTheme().colourSets[0].colour);
  Shot(graph, "forbit-orbit");

  // Twelve key repeats move the orbit cursor by three points.
  TrendView& window = *graph.OrbitWindow();
  // Twelve repeats count as three points, from 10 to 13 and back. Starting at 10 leaves room on
  // both sides, so neither move is cut at an end.
  window.SetCursor(10);
  graph.CursorRight(12);
  EXPECT_EQ(window.GetCursor(), 13);
  graph.CursorLeft(12);
  EXPECT_EQ(window.GetCursor(), 10);
}

TEST_P(TrendsFOrbit, WithoutARotationFrequencyNoCurveIsDrawnAndTheAxesStay) {
  Make(0, 10);
  FeedOrderOne(1.0, 2.0, 25.0);
  CGraphStaticFOrbit graph;
  PlaceGraph(graph, buffer.get());
  // Copies and not references: the rebuilds in the loop fill the graph's points with missing
  // values, and the old positions are still needed to find the pixels.
  const std::vector<double> before = graph.GetOrbitX();
  const std::vector<double> beforeY = graph.GetOrbitY();
  const double fullMin = graph.GetOrbitPane().GetAbscissa()->GetFullMin();
  const double fullMax = graph.GetOrbitPane().GetAbscissa()->GetFullMax();
  // Zero, negative, NaN and infinite frequencies must end alike: the points are missing, the axis
  // step is 0 and the axes keep the range of the valid build.
  for (const double f : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
    FeedOrderOne(1.0, 2.0, f);
    graph.Rebuild();
    for (double v : graph.GetOrbitX()) ASSERT_TRUE(m7100::IsUndefined(v)) << f;
    EXPECT_EQ(graph.OrbitWindow()->GetAxisStep(), 0.0) << f;
    EXPECT_EQ(graph.GetOrbitPane().GetAbscissa()->GetFullMin(), fullMin) << f;
    EXPECT_EQ(graph.GetOrbitPane().GetAbscissa()->GetFullMax(), fullMax) << f;
    const COLORREF curve = GetTheme().colourSets[0].colour;
    // These points lay on the curve of the valid build. The axes have not changed, so they map to
    // the same pixels, and a curve left on the screen would still show its colour there.
    for (int n : {150, 192, 300, 700}) {
      POINT p;
      ASSERT_TRUE(graph.GetOrbitPane().MapPoint(before[static_cast<std::size_t>(n)],
                                                beforeY[static_cast<std::size_t>(n)], p));
      EXPECT_NE(PixelOf(graph, p.x, p.y), curve) << f << " " << n;
    }
  }
}

TEST_P(TrendsFOrbit, SensorsCloseToCollinearGiveNoOrbit) {
  // Sensors 10 degrees apart measure almost the same direction, so the movement across it cannot
  // be recovered from them. The 1024 points remain, but without values.
  Make(0, 10, 40.0f, 50.0f);
  FeedOrderOne(1.0, 2.0, 25.0);
  CGraphStaticFOrbit graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_EQ(graph.GetOrbitX().size(), 1024u);
  for (double v : graph.GetOrbitY()) ASSERT_TRUE(m7100::IsUndefined(v));
}

INSTANTIATE_TEST_SUITE_P(Schemes, TrendsFOrbit, ::testing::Values(0, 1));

class TrendsGaps : public TrendScene {
 protected:
  // The two sensors get the angles 45 and 135 degrees, at right angles to each other; the list is
  // grown first if it holds fewer than two entries.
  void SetUp() override {
    TrendScene::SetUp();
    buffer = MakeBuffer(kMeasCenterLine);
    ASSERT_NE(buffer, nullptr);
    auto& dc = buffer->GetLiveDcDescriptors();
    if (dc.size() < 2) dc.resize(2);
    dc[0].position = 45.0f;
    dc[1].position = 135.0f;
  }
  m7100::DataBufferGaps& G() { return static_cast<m7100::DataBufferGaps&>(*buffer); }
  MeasEvalSettings& Eval() { return buffer->GetItem().node.measurement.evalSettings; }
  // X and Y are set directly as a - b and a + b, not worked out from the sensor angles: 1.25 and
  // 2.5 give X = -1.25 and Y = 3.75. A status of 0 sets no overload bit.
  void FeedGaps(double t, double a, double b, std::uint32_t status = 0) {
    Feed(
        *buffer, t,
        [&] {
          G().SetGaps(a, b);
          G().SetXY(a - b, a + b);
        },
        status);
  }

  std::unique_ptr<m7100::DataBuffer> buffer;
};

TEST_P(TrendsGaps, AnEmptyTrendShowsTheFourValuesAsATile) {
  KeepLiveTrend(*buffer);
  Eval().words10to15[1] = 1;  // trend
  // Overload bits count from 0, so bit 1 belongs to B.
  FeedGaps(0, 1.25, 2.5, m7100::OverloadBit(1));
  // Clearing must follow the feed. The buffer then still has its current values while the trend
  // has no points, which is the state that brings up the tile instead of a plot.
  buffer->ClearLiveTrend();
  CGraphStaticGaps graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsTrendShown());
  EXPECT_FALSE(graph.IsPlotDrawn());
  const CString text = graph.GetValueText();
  EXPECT_EQ(text.Find(L"A: "), 0);
  EXPECT_NE(text.Find(L"; B: "), -1);
  EXPECT_NE(text.Find(L"; X: "), -1);
  EXPECT_NE(text.Find(L"; Y: "), -1);
  // B is overloaded: its value is a dash with the unit.
  EXPECT_NE(text.Find(L"B: - " + graph.GetOrdinateUnitText()), -1);
  Shot(graph, "gaps-tile");
}

TEST_P(TrendsGaps, TheGapTrendsLiveAnswerOnlyForTheirOrdinates) {
  KeepLiveTrend(*buffer);
  Eval().words10to15[1] = 1;
  Eval().words1to5[1] = 1;  // A and B
  // A rises from 1.00 to 1.09 while B falls from 2.00 to 1.91, so the two curves can be told apart
  // and the newest A is 1.09.
  for (int s = 0; s < 10; ++s) FeedGaps(s, 1.0 + 0.01 * s, 2.0 - 0.01 * s);
  CGraphStaticGaps graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  // A live window follows the newest point, so the time axis takes no zoom or pan, while the
  // ordinates still do.
  EXPECT_FALSE(graph.CanZoomInX());
  EXPECT_FALSE(graph.CanPanXBack());
  EXPECT_FALSE(graph.CanPanXForward());
  EXPECT_TRUE(graph.CanZoomInY());
  EXPECT_EQ(graph.GetMarker(CGraphStaticGaps::kGapA), 1.09);
  EXPECT_NE(graph.GetCursorText().Find(L"B="), -1);
  Shot(graph, "gaps-ab-live");
}

TEST_P(TrendsGaps, TheRangeModeReachesEveryValueAxis) {
  for (int s = 0; s < 4; ++s) Store(*buffer, 60.0 * s, [&] {
    // Gap A differs in every record, 1 to 4, so a marker value tells which record it came from; B
    // stays at 2.
    G().SetGaps(1.0 + s, 2.0);
    G().SetXY(0.1 * s, -0.1 * s);
  });
  BrowseRecords(*buffer, 0, 180, 120);
  struct Case {
    std::uint32_t setting;
    int mode;
  };
  // Setting 0 ends in the same mode as setting 1, while 2 has a mode of its own.
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{0, 1}}) {
    Eval().words1to5[4] = c.setting;
    CGraphStaticGaps graph;
    PlaceGraph(graph, buffer.get());
    for (int row = 0; row < CGraphStaticGaps::kRowCount; ++row)
      EXPECT_EQ(graph.GetTrendPane(row).GetOrdinate()->GetRangeMode(), c.mode) << c.setting << " " << row;
    // In the centre-line pane X is drawn against Y, so both axes carry values and both must take
    // the mode, unlike the trend panes, where the ordinate is checked.
    EXPECT_EQ(graph.GetCentreLinePane().GetAbscissa()->GetRangeMode(), c.mode);
    EXPECT_EQ(graph.GetCentreLinePane().GetOrdinate()->GetRangeMode(), c.mode);
    graph.DestroyWindow();
  }
  CGraphStaticGaps graph;
  Eval().words1to5[4] = 1;
  PlaceGraph(graph, buffer.get());
  // The centre line in record mode: the marker values are the record's X and Y.
  ASSERT_TRUE(graph.IsPlotDrawn());
  const TrendRing* trend = buffer->GetHistoryTrend();
  ASSERT_NE(trend, nullptr);
  // The cursor at 120 s is record 2 of those at 0, 60, 120 and 180 s, so the markers must equal
  // element 2 of the trend rows, and gap A is 1.0 + 2 = 3.0.
  EXPECT_EQ(graph.GetMarker(CGraphStaticGaps::kX), trend->GetRow(CGraphStaticGaps::kX)[2]);
  EXPECT_EQ(graph.GetMarker(CGraphStaticGaps::kY), trend->GetRow(CGraphStaticGaps::kY)[2]);
  EXPECT_EQ(graph.GetMarker(CGraphStaticGaps::kGapA), 3.0);
  EXPECT_NE(graph.GetCursorText().Find(L"X="), -1) << graph.GetCursorText().GetString();
  Shot(graph, "gaps-centre-record");
  // The graph is already placed, so the changed view setting takes effect through the Rebuild that
  // follows.
  Eval().words1to5[1] = 2;
  graph.Rebuild();
  Shot(graph, "gaps-xy-record");
}

INSTANTIATE_TEST_SUITE_P(Schemes, TrendsGaps, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
