// The order-analysis graph: the view of each measurement type, the order table, the
// distances of view 3, the depth and cursor vector of the 3-D view, and a cursor order
// without trend rows.

#include <gtest/gtest.h>

#include <cmath>

#include "TrendScene.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferOrda.h"
#include "core/values/ValueFunctions.h"
#include "graphs/trends/CGraphStaticOrda.h"

namespace pm::test {
namespace {

// An order analysis whose trends keep fewer rows than its orders need.
class ShortTrendOrda : public m7100::DataBufferOrda {
 public:
  // The trend keeps four rows per order, so eight rows hold the indexes 0 and 1 in rows 0 to 7,
  // and index 2 would start at row 8, past the end.
  int GetTrendRowCount() const override { return 8; }
};

// The fixture holds no buffer. The tests need different measurement types, so each one owns its
// buffer and hands it to the helpers.
class TrendsOrda : public TrendScene {
 protected:
  // With half set to 1 the half order joins the range at index 0; with 0 the range starts at order
  // 1, which is index 1.
  static void OrderRangeOf(MeasDef& def, std::uint8_t half, std::uint8_t highest) {
    OrderRange range;
    range.halfOrders = half;
    range.highestOrder = highest;
    def.SetOrderRange(&range);
  }
  std::unique_ptr<m7100::DataBuffer> MakeOrda(std::uint8_t half, std::uint8_t highest, std::uint32_t id = 7) {
    return MakeBuffer(kMeasOrda, [&](MeasDef& def) { OrderRangeOf(def, half, highest); }, id);
  }
  // Amplitude k * scale and phase 10 k degrees per order k.
  static void FeedOrders(m7100::DataBuffer& buffer, double t, double scale, double speed = 25.0) {
    // The cast is unchecked, so the buffer must be an order analysis; a complex Smax buffer has to
    // be fed through its own class.
    auto& orda = static_cast<m7100::DataBufferOrda&>(buffer);
    Feed(
        buffer, t,
        [&] {
          for (int k = 0; k < m7100::DataBufferOrda::kOrders; ++k) {
            // The factor is k + 1, so index 0 is not zero: a scale of 2.0 gives it 2.0 and gives
            // order 1 the amplitude 4.0 at 10 degrees. The phase does not depend on the scale, so
            // one order keeps its direction from record to record.
            orda.GetAmplitudes()[static_cast<std::size_t>(k)] = (k + 1) * scale;
            orda.GetPhases()[static_cast<std::size_t>(k)] = 10.0 * k;
          }
        },
        0, speed);
  }
  void StoreOrders(m7100::DataBuffer& buffer, double t, double scale, double speed) {
    // The values have to be in the buffer before AppendToFile writes the record, and both calls
    // take the same time t.
    FeedOrders(buffer, t, scale, speed);
    ASSERT_TRUE(buffer.AppendToFile(Folder(), TrendTime(t), L"data"));
  }
  static MeasEvalSettings& Eval(m7100::DataBuffer& buffer) { return buffer.GetItem().node.measurement.evalSettings; }
};

TEST_P(TrendsOrda, AComplexSmaxShowsItsTrendsWithXAndY) {
  auto buffer = MakeBuffer(kMeasComplexSmax);
  ASSERT_NE(buffer, nullptr);
  KeepLiveTrend(*buffer);
  Eval(*buffer).words10to15[1] = 1;
  auto& smax = static_cast<m7100::DataBufferAps&>(*buffer);
  // Amplitude, phase and speed all change with s, so the marker shows which point it stands on:
  // the last, s = 7, has 1.7, 140 degrees and a speed of 27.
  for (int s = 0; s < 8; ++s) Feed(*buffer, s, [&] { smax.SetAmplitudePhase(1.0 + 0.1 * s, 20.0 * s); }, 0, 20.0 + s);
  CGraphStaticOrda graph;
  PlaceGraph(graph, buffer.get());
  // No view was chosen in the settings; this measurement type leads to view 1 by itself.
  EXPECT_EQ(graph.GetViewNumber(), 1);
  EXPECT_EQ(graph.GetRealLabel(), CString(L"X"));
  EXPECT_EQ(graph.GetImaginaryLabel(), CString(L"Y"));
  ASSERT_TRUE(graph.IsPlotDrawn());
  EXPECT_TRUE(graph.AreTrendAxesSet());
  EXPECT_NEAR(graph.GetMarker(CGraphStaticOrda::kAmplitude), 1.7, 1e-12);
  EXPECT_EQ(graph.GetMarker(CGraphStaticOrda::kSpeed), 27.0);
  EXPECT_FALSE(graph.CanCursorRight());
  Shot(graph, "orda-smax-time-live");
}

TEST_P(TrendsOrda, TheOrderTableListsTheHalfOrderAndEveryOrder) {
  auto buffer = MakeOrda(1, 5);
  Eval(*buffer).bytes3and4[0] = 1;
  FeedOrders(*buffer, 0, 0.5);
  CGraphStaticOrda graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.AreOrderBarsShown());
  const GraphLabelBox& table = graph.GetOrderTable();
  // Seven rows are the heading, the half order and the orders 1 to 5. Index k is in row k + 1, so
  // row 1 reads 1/2 and row 6 reads 5.
  EXPECT_EQ(table.GetUsedRows(), 7);
  EXPECT_EQ(table.GetCell(1, 0), CString(L"1/2"));
  EXPECT_EQ(table.GetCell(6, 0), CString(L"5"));
  EXPECT_EQ(table.GetCell(0, 1).Find(L"A ["), 0);
  EXPECT_EQ(table.GetCell(0, 2).Find(L"P ["), 0);
  EXPECT_EQ(graph.GetValuePrefix(), CString(L"ord=1/2;"));
  // The cursor starts on the half order, the first one available, so it can only go right, and one
  // step names order 1.
  EXPECT_FALSE(graph.CanCursorLeft());
  graph.DoCursorRight(0);
  EXPECT_EQ(graph.GetValuePrefix(), CString(L"ord=1;"));
  Shot(graph, "orda-bars");
}

TEST_P(TrendsOrda, DistancesRunFromTheCursorRecordAndAreZeroWithoutOne) {
  auto buffer = MakeOrda(0, 3);
  Eval(*buffer).words1to5[2] = 3;
  // Order 1 gets the amplitudes 2, 4 and 8, all at 10 degrees. On one common direction the
  // distances from the record at 60 s are the plain differences 2, 0 and 4.
  StoreOrders(*buffer, 0, 1.0, 10.0);
  StoreOrders(*buffer, 60, 2.0, 20.0);
  StoreOrders(*buffer, 120, 4.0, 30.0);
  BrowseRecords(*buffer, 0, 240, 60);
  CGraphStaticOrda graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  // Order 1 (the cursor) is rows 4..7: amplitude, phase, real part, imaginary part.
  const TrendRing* trend = buffer->GetHistoryTrend();
  ASSERT_NE(trend, nullptr);
  const double* re = trend->GetRow(6);
  const double* im = trend->GetRow(7);
  ASSERT_EQ(graph.GetDistances().size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(graph.GetDistances()[static_cast<std::size_t>(i)], std::hypot(re[i] - re[1], im[i] - im[1]), 1e-12) << i;
  // The marker stands on the very record the distances are measured from, so its own distance is
  // exactly 0.
  EXPECT_EQ(graph.GetMarker(CGraphStaticOrda::kDistance), 0.0);
  Shot(graph, "orda-distance-record");

  // A record the trend does not hold yet is a cursor outside its points.
  StoreOrders(*buffer, 180, 8.0, 40.0);
  // The file is opened again so that the record just appended can be selected.
  ASSERT_TRUE(buffer->OpenFile(Folder(), L"data"));
  GetRecordBrowse().current = TrendTicks(180);
  buffer->Select(TrendTime(180));
  graph.Rebuild();
  // With the cursor outside the trend there is no point to measure from, so the distances become 0
  // and are not taken from an index past the end.
  for (double d : graph.GetDistances()) EXPECT_EQ(d, 0.0);
}

TEST_P(TrendsOrda, TheThreeDimensionalViewDrawsItsGridAtTheNewestPointLive) {
  auto buffer = MakeOrda(0, 3);
  KeepLiveTrend(*buffer);
  Eval(*buffer).words1to5[2] = 5;
  for (int s = 0; s < 6; ++s) FeedOrders(*buffer, 2.0 * s, 1.0 + 0.2 * s, 20.0 + s);
  CGraphStaticOrda graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  const TrendRing* trend = buffer->GetLiveTrend();
  // In live mode the grid stands at the time of the newest point, compared with the trend's own
  // seconds and not with a fixed number.
  EXPECT_EQ(graph.GetDrawnDepth(), trend->GetSeconds()[trend->GetCount() - 1]);
  // The cursor vector, the depth axis and the depth zoom belong to record mode, where the user
  // places the cursor; none of them is there live.
  EXPECT_FALSE(graph.WasVectorDrawn());
  EXPECT_FALSE(graph.HasDepthAxis());
  EXPECT_FALSE(graph.CanZoomInZ());
  Shot(graph, "orda-3d-live");
}

TEST_P(TrendsOrda, TheThreeDimensionalViewInRecordModeDrawsTheCursorVector) {
  auto buffer = MakeOrda(0, 3);
  Eval(*buffer).words1to5[2] = 5;
  for (int s = 0; s < 5; ++s) StoreOrders(*buffer, 60.0 * s, 1.0 + 0.3 * s, 20.0 + 5 * s);
  BrowseRecords(*buffer, 0, 240, 120);
  CGraphStaticOrda graph;
  PlaceGraph(graph, buffer.get());
  // The depth is the cursor record's time in seconds from the start of the range, so browsing at
  // 120 s gives 120.0.
  EXPECT_EQ(graph.GetDrawnDepth(), 120.0);
  EXPECT_TRUE(graph.WasVectorDrawn());
  EXPECT_TRUE(graph.HasDepthAxis());
  EXPECT_TRUE(graph.CanZoomInZ());
  Shot(graph, "orda-3d-record");
  // The views 7 and 99 lie past the last one and must still draw a plot. Since 99 comes last, the
  // view number checked after the loop is the one it fell back to.
  for (std::uint32_t view : {1u, 2u, 4u, 7u, 99u}) {
    Eval(*buffer).words1to5[2] = view;
    graph.Rebuild();
    EXPECT_TRUE(graph.IsPlotDrawn()) << view;
    if (view == 1 || view == 2 || view == 4) Shot(graph, "orda-view" + std::to_string(view) + "-record");
  }
  EXPECT_EQ(graph.GetViewNumber(), 1);  // views beyond the six show the time trends
}

// The polar axes scale the stored RMS values to peak-to-peak: the zoom keys and the view
// that follows a newly chosen record must anchor at the cursor point as it is drawn, not
// at a value scaled twice.
TEST_P(TrendsOrda, ThePolarViewZoomsAndFollowsTheCursorPointAsDrawn) {
  auto buffer = MakeOrda(0, 3);
  Eval(*buffer).words1to5[2] = 4;
  // This detection makes the axes show peak-to-peak values. For a sine that is the RMS value times
  // 2 * sqrt(2), about 2.828, the scale checked below.
  Eval(*buffer).SetDetection(2);
  // The shift gives the scales 1, 2 and 4, so order 1 has the amplitudes 2, 4 and 8. The cursor
  // record has 4 at 10 degrees: a real part of 3.94, drawn at 11.14. Scaled twice it would be near
  // 31.5, far from the point on the screen.
  for (int s = 0; s < 3; ++s) StoreOrders(*buffer, 60.0 * s, 1 << s, 20.0 + 5 * s);
  BrowseRecords(*buffer, 0, 240, 60);
  CGraphStaticOrda graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  // These are references to the graph's own axes, so later reads give the range after the latest
  // zoom. The widths below are copied as numbers to keep the state before it.
  const Axe& x = *graph.GetPolarPane().GetAbscissa();
  const Axe& y = *graph.GetPolarPane().GetOrdinate();
  ASSERT_NEAR(x.GetScale(), 2.0 * std::sqrt(2.0), 1e-12);
  // The markers hold stored values while the shown limits are in drawn units, so a marker goes
  // through the axis's value chain before the two are compared.
  const auto drawn = [](const Axe& axis, double v) { return axis.GetValueChain()->Apply(v); };
  const auto shows = [](const Axe& axis, double v) { return axis.GetShownMin() <= v && v <= axis.GetShownMax(); };

  const double widthX = x.GetShownMax() - x.GetShownMin();
  const double widthY = y.GetShownMax() - y.GetShownMin();
  graph.DoZoomInX();
  graph.DoZoomInY();
  const double re = drawn(x, graph.GetMarker(CGraphStaticOrda::kReal));
  const double im = drawn(y, graph.GetMarker(CGraphStaticOrda::kImaginary));
  EXPECT_NEAR(x.GetShownMax() - x.GetShownMin(), widthX / 2, 1e-9 * widthX);
  EXPECT_NEAR(y.GetShownMax() - y.GetShownMin(), widthY / 2, 1e-9 * widthY);
  EXPECT_TRUE(shows(x, re)) << re << " in " << x.GetShownMin() << ".." << x.GetShownMax();
  EXPECT_TRUE(shows(y, im)) << im << " in " << y.GetShownMin() << ".." << y.GetShownMax();
  // Two more zooms bring the width to an eighth of the first one, narrow enough to push the first
  // record out of the view.
  for (int i = 0; i < 2; ++i) {
    graph.DoZoomInX();
    graph.DoZoomInY();
  }
  // The first record has half the cursor's amplitude at the same phase, so half the marker is its
  // real part. It must be out of view here, or the step below would prove nothing.
  ASSERT_FALSE(shows(x, drawn(x, 0.5 * graph.GetMarker(CGraphStaticOrda::kReal))));
  Shot(graph, "orda-polar-zoomed-pp");

  // The first record, chosen outside the zoomed view, is brought into it.
  GetRecordBrowse().current = TrendTicks(0);
  graph.Refresh(true);
  // The marker is read anew because it now belongs to the first record: a real part of 1.97, drawn
  // at about 5.57.
  const double re0 = drawn(x, graph.GetMarker(CGraphStaticOrda::kReal));
  const double im0 = drawn(y, graph.GetMarker(CGraphStaticOrda::kImaginary));
  EXPECT_TRUE(shows(x, re0)) << re0 << " in " << x.GetShownMin() << ".." << x.GetShownMax();
  EXPECT_TRUE(shows(y, im0)) << im0 << " in " << y.GetShownMin() << ".." << y.GetShownMax();
  Shot(graph, "orda-polar-followed-pp");
}

TEST_P(TrendsOrda, ACursorOrderPastTheTrendRowsShowsTheCurrentValues) {
  // The buffer is set up by hand because it is the test's own subclass. The item is declared
  // before the buffer attached to it and so outlives it.
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 7;
  item.node.measurement.definition.SetType(kMeasOrda);
  OrderRangeOf(item.node.measurement.definition, 0, 5);
  ShortTrendOrda buffer;
  buffer.AttachItem(item, nullptr);
  KeepLiveTrend(buffer);
  Eval(buffer).words1to5[2] = 1;
  for (int s = 0; s < 4; ++s) FeedOrders(buffer, s, 1.0);
  CGraphStaticOrda graph;
  PlaceGraph(graph, &buffer);
  buffer.GetView().SetCursor(1);  // rows 4..7: present
  graph.Rebuild();
  EXPECT_TRUE(graph.AreTrendAxesSet());
  buffer.GetView().SetCursor(3);  // rows 12..15: missing
  graph.Rebuild();
  // The trend has its four points, but no rows for the order at the cursor, so the graph gives up
  // the trend axes and shows the current values as order bars.
  EXPECT_FALSE(graph.AreTrendAxesSet());
  EXPECT_TRUE(graph.AreOrderBarsShown());
}

INSTANTIATE_TEST_SUITE_P(Schemes, TrendsOrda, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
