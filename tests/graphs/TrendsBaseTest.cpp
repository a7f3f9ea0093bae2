// The time window of the static value graphs over stored records and live trends, the
// trend point at the cursor, and the axis-range operations, shown on the wideband graph
// (the kind with the plainest trend).

#include <gtest/gtest.h>

#include <cmath>

#include "TrendScene.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/values/ValueFunctions.h"
#include "graphs/trends/CGraphStaticWideband.h"

namespace pm::test {
namespace {

// Places a wideband graph over a value buffer and checks the time window, the drawn index range,
// the marker and the ordinate range that result. Data reaches the graph by two routes: stored
// records browsed with a range and a current time, or a live trend fed point by point. When a test
// moves the cursor or feeds more points after the graph is placed, it calls Rebuild before it
// reads the graph again. Times are written in seconds and turned into ticks, 1e7 to the second.
// DBL_MAX stands for a missing value.
constexpr double kNo = DBL_MAX;

class TrendsBase : public TrendScene {
 protected:
  void SetUp() override {
    TrendScene::SetUp();
    buffer = MakeBuffer(kMeasStat);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use buffer
    // without checking it themselves.
    ASSERT_NE(buffer, nullptr);
  }
  // The cast is unchecked. It holds because SetUp creates buffer as kMeasStat, and the test that
  // replaces buffer uses the same type.
  m7100::DataBufferStatic& Static() { return static_cast<m7100::DataBufferStatic&>(*buffer); }
  // Records at the seconds with the values.
  void StoreAll(const std::vector<double>& times, const std::vector<double>& values) {
    // The loop is bounded by times alone, so values must be at least as long. The lambda refers to
    // i and values by reference and must run before Store returns.
    for (std::size_t i = 0; i < times.size(); ++i) Store(*buffer, times[i], [&] { Static().SetValue(values[i]); });
  }
  // Eleven records, one a minute over ten minutes, browsed at the current time.
  void TenMinutes(double current) {
    std::vector<double> t, v;
    for (int i = 0; i <= 10; ++i) {
      // Record i lies at 60 * i seconds with the value 1.0 + 0.1 * i, so a cursor at 300 s stands
      // on record 5 with 1.5.
      t.push_back(60.0 * i);
      v.push_back(1.0 + 0.1 * i);
    }
    StoreAll(t, v);
    BrowseRecords(*buffer, 0, 600, current);
  }
  // Returned by reference, so a write changes the buffer's own settings. They are written before
  // PlaceGraph so that the first build finds them.
  MeasEvalSettings& Eval() { return buffer->GetItem().node.measurement.evalSettings; }
  // Subtracting the origin first keeps the number small, so whole seconds come out exact, which
  // the EXPECT_EQ comparisons rely on.
  double WindowSeconds(std::int64_t t) const { return static_cast<double>(t - TrendTicks(0)) / 1e7; }

  std::unique_ptr<m7100::DataBuffer> buffer;
};

TEST_P(TrendsBase, ATenMinuteWindowZoomsInAboutTheCursorAndThenPans) {
  TenMinutes(300);
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsTrendShown());
  ASSERT_TRUE(graph.IsPlotDrawn());
  // At first the window is the whole browsed range, 0 to 600 s. That leaves nothing to pan to or
  // zoom out to, and zooming in is the one move offered.
  EXPECT_EQ(graph.GetWindowStart(), TrendTicks(0));
  EXPECT_EQ(graph.GetWindowEnd(), TrendTicks(600));
  EXPECT_TRUE(graph.CanZoomInX());
  EXPECT_FALSE(graph.CanZoomOutX());
  EXPECT_FALSE(graph.CanPanXBack());
  EXPECT_FALSE(graph.CanPanXForward());
  Shot(graph, "wideband-record");

  // A zoom halves the width and keeps the cursor in the middle: 600 s becomes 300 s, and 300 - 150
  // = 150 up to 300 + 150 = 450.
  graph.DoZoomInX();
  EXPECT_EQ(WindowSeconds(graph.GetWindowStart()), 150.0);
  EXPECT_EQ(WindowSeconds(graph.GetWindowEnd()), 450.0);
  EXPECT_TRUE(graph.CanPanXBack());
  EXPECT_TRUE(graph.CanPanXForward());
  EXPECT_TRUE(graph.CanZoomOutX());
  // The drawn abscissa follows the window.
  EXPECT_DOUBLE_EQ(graph.GetPane().GetAbscissa()->GetShownMin(), 150.0);
  EXPECT_DOUBLE_EQ(graph.GetPane().GetAbscissa()->GetShownMax(), 450.0);
}

TEST_P(TrendsBase, ZoomingInStopsAtOneSecond) {
  TenMinutes(300);
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  // Nine halvings take 600 s to about 1.17 s and the tenth would give 0.59 s, so the limit is met
  // halfway through the loop and the remaining calls must leave the width at one second.
  for (int i = 0; i < 20; ++i) graph.DoZoomInX();
  EXPECT_EQ(graph.GetWindowEnd() - graph.GetWindowStart(), CGraphStatic::kOneSecond);
  EXPECT_FALSE(graph.CanZoomInX());
  // The cursor has to stay inside the smallest window; whether it is centred there is not checked.
  EXPECT_LE(graph.GetWindowStart(), TrendTicks(300));
  EXPECT_GE(graph.GetWindowEnd(), TrendTicks(300));
}

TEST_P(TrendsBase, TheWindowFollowsTheRecordTimeAndPansStayInTheRange) {
  std::vector<double> t, v;
  for (int i = 0; i <= 30; ++i) {
    t.push_back(60.0 * i);
    v.push_back(2.0);
  }
  StoreAll(t, v);
  BrowseRecords(*buffer, 0, 1800, 480);
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  // A cursor two minutes before a ten-minute window: it starts a third of its width
  // (200 s) before the cursor.
  graph.SetWindow(TrendTicks(600), TrendTicks(1200));
  graph.Rebuild();
  // The start is 480 - 600 / 3 = 280, and the unchanged width of 600 s puts the end at 880.
  EXPECT_EQ(WindowSeconds(graph.GetWindowStart()), 280.0);
  EXPECT_EQ(WindowSeconds(graph.GetWindowEnd()), 880.0);

  // A pan back from 30 s after the range start is cut at the start, the width kept.
  GetRecordBrowse().current = TrendTicks(300);
  graph.SetWindow(TrendTicks(30), TrendTicks(630));
  // The cursor at 300 s lies inside 30 to 630, so the rebuild has no reason to move the window
  // before the pan.
  graph.Rebuild();
  graph.DoPanXBack(0);
  EXPECT_EQ(WindowSeconds(graph.GetWindowStart()), 0.0);
  EXPECT_EQ(WindowSeconds(graph.GetWindowEnd()), 600.0);
}

TEST_P(TrendsBase, TheDrawnIndexesRunOutOfTheWindowOnBothSides) {
  struct Case {
    const char* name;
    std::vector<double> times;
    double from, to;  // the window
    int first, last;
  };
  // One record beyond each edge is drawn too, where there is one, so that the curve reaches the
  // edge. For 150 to 350 the records inside are 2 and 3, which gives 1 to 4. With no record
  // inside, the two nearest on that side remain.
  const Case cases[] = {
      {"one point", {100}, 0, 600, 0, 0},
      {"all before", {10, 20, 30, 40}, 100, 600, 2, 3},
      {"all after", {700, 710, 720, 730}, 0, 600, 0, 1},
      {"inside", {0, 100, 200, 300, 400, 500, 600}, 150, 350, 1, 4},
  };
  std::uint32_t id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new buffer with its own id, 11 to 14 through the pre-increment, lets a case start from its
    // own records.
    buffer = MakeBuffer(kMeasStat, nullptr, ++id);
    StoreAll(c.times, std::vector<double>(c.times.size(), 1.0));
    // The range up to 800 s covers the latest record at 730 s, and the cursor sits on the window's
    // start, so it does not pull the window elsewhere.
    BrowseRecords(*buffer, 0, 800, c.from);
    CGraphStaticWideband graph;
    PlaceGraph(graph, buffer.get());
    graph.SetWindow(TrendTicks(c.from), TrendTicks(c.to));
    buffer->Lock();
    ASSERT_TRUE(graph.ComputeTrendWindow(buffer->GetHistoryTrend()));
    buffer->Unlock();
    EXPECT_EQ(graph.GetFirstIndex(), c.first);
    EXPECT_EQ(graph.GetLastIndex(), c.last);
    // The graph holds the buffer by plain pointer and the next round replaces that buffer, so the
    // window is taken down first.
    graph.DestroyWindow();
  }
}

TEST_P(TrendsBase, ACursorHalfwayBetweenRecordsMarksTheLaterOneWithoutAReadout) {
  StoreAll({0, 60, 120}, {1.0, 2.0, 4.0});
  BrowseRecords(*buffer, 0, 120, 90);
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  // 90 s is equally far from 60 s and 120 s. The marker takes the later record, 4.0, while the
  // read-out wants a record at the cursor itself and shows a dash.
  EXPECT_EQ(graph.GetMarkerValue(), 4.0);
  EXPECT_TRUE(m7100::IsUndefined(graph.GetReadoutValue()));
  EXPECT_NE(graph.GetCursorText().Find(L"Y=-"), -1);

  // On a record: both are its value.
  GetRecordBrowse().current = TrendTicks(60);
  // The browse time and the buffer's selected record are separate states, so both are moved to 60
  // s before the rebuild.
  buffer->Select(TrendTime(60));
  graph.Rebuild();
  EXPECT_EQ(graph.GetMarkerValue(), 2.0);
  EXPECT_EQ(graph.GetReadoutValue(), 2.0);
}

TEST_P(TrendsBase, FixedTrendRangesTakeTheSignsOfTheData) {
  StoreAll({0, 60}, {1.0, 2.0});
  BrowseRecords(*buffer, 0, 60, 60);
  // These two settings together select the fixed range: 2 chooses it and 10.0 is its limit.
  Eval().words1to5[4] = 2;
  Eval().doubles1and2[0] = 10.0;
  CGraphStaticWideband graph;
  PlaceGraph(graph, buffer.get());
  Axe* y = graph.GetPane().GetOrdinate();
  struct Case {
    double minimum, maximum;
    double shownMin, shownMax;
  };
  // The data limits decide the signs, not the size: -2 to 5 needs both sides, 1 to 5 the positive
  // one and -5 to -1 the negative one, with 10 as the bound each time.
  for (const Case& c : {Case{-2, 5, -10, 10}, Case{1, 5, 0, 10}, Case{-5, -1, -10, 0}}) {
    graph.SetTrendYRange(graph.GetPane(), c.minimum, c.maximum, false, 0.0);
    EXPECT_DOUBLE_EQ(y->GetShownMin(), c.shownMin) << c.minimum << " " << c.maximum;
    EXPECT_DOUBLE_EQ(y->GetShownMax(), c.shownMax) << c.minimum << " " << c.maximum;
  }
  // Limits no float can hold change nothing: NaN as much as the huge ones.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, kNo, 1e300}) {
    // A bad value is tried as the minimum and then as the maximum. The expected -10 to 0 is what
    // the last case above left on the axis, so it shows that both calls were ignored.
    graph.SetTrendYRange(graph.GetPane(), bad, 5.0, false, 0.0);
    graph.SetTrendYRange(graph.GetPane(), -5.0, bad, false, 0.0);
    EXPECT_DOUBLE_EQ(y->GetShownMin(), -10.0) << bad;
    EXPECT_DOUBLE_EQ(y->GetShownMax(), 0.0) << bad;
  }
}

TEST(TrendsValueHelpers, FirstDefinedValueSkipsTheMissingAndGivesZeroForNone) {
  const double none[] = {kNo, std::nan(""), HUGE_VAL, static_cast<double>(FLT_MAX)};
  EXPECT_EQ(FirstDefinedValue(none, 3), 0.0);
  const double some[] = {kNo, 3.5, 7.0};
  // The search passes over DBL_MAX at index 0 and stops at 3.5, before it gets to 7.0.
  EXPECT_EQ(FirstDefinedValue(some, 2), 3.5);
  EXPECT_EQ(FirstDefinedValue(some, 0), 0.0);
  EXPECT_EQ(FirstDefinedValue(nullptr, 5), 0.0);
  // An index equal to the count, or below zero, gives the missing value instead of reading outside
  // the array; 2 is the last valid index of three.
  EXPECT_EQ(ValueAtIndex(3, some, 3), kNo);
  EXPECT_EQ(ValueAtIndex(-1, some, 3), kNo);
  EXPECT_EQ(ValueAtIndex(2, some, 3), 7.0);
}

TEST_P(TrendsBase, TheLiveWindowMovesByAThirdOfTheSpanAndIsSharedByThePage) {
  SetTrendSpanMinutes(1);
  auto other = MakeBuffer(kMeasStat, nullptr, 8);
  KeepLiveTrend(*buffer);
  KeepLiveTrend(*other);
  buffer->GetItem().node.measurement.evalSettings.words10to15[1] = 1;
  other->GetItem().node.measurement.evalSettings.words10to15[1] = 1;
  // Twelve points, at 0, 5 and so on to 55 s, fit into the one-minute span, hence the last index
  // of 11 below.
  for (int s = 0; s <= 55; s += 5) {
    Feed(*buffer, s, [&] { Static().SetValue(1.0 + s / 100.0); });
    Feed(*other, s, [&] { static_cast<m7100::DataBufferStatic&>(*other).SetValue(2.0); });
  }
  // Both graphs are declared after other and so are destroyed before the buffer that second points
  // to.
  CGraphStaticWideband graph;
  CGraphStaticWideband second;
  PlaceGraph(graph, buffer.get());
  PlaceGraph(second, other.get());
  ASSERT_TRUE(graph.IsTrendShown());
  EXPECT_EQ(WindowSeconds(graph.GetWindowStart()), 0.0);
  EXPECT_EQ(WindowSeconds(graph.GetWindowEnd()), 60.0);
  EXPECT_EQ(graph.GetLastIndex(), 11);
  EXPECT_FALSE(graph.CanZoomInX());  // live: the window is not the user's
  Shot(graph, "wideband-live");

  // 65 s lies past the window's end at 60 s, so the window moves on by a third of the span, 20 s,
  // to 20 to 80. Both buffers get their point before either graph is rebuilt.
  Feed(*buffer, 65, [&] { Static().SetValue(1.7); });
  Feed(*other, 65, [&] { static_cast<m7100::DataBufferStatic&>(*other).SetValue(2.0); });
  graph.Rebuild();
  second.Rebuild();
  EXPECT_EQ(WindowSeconds(graph.GetWindowStart()), 20.0);
  EXPECT_EQ(WindowSeconds(graph.GetWindowEnd()), 80.0);
  EXPECT_EQ(second.GetWindowStart(), graph.GetWindowStart());
  EXPECT_EQ(second.GetWindowEnd(), graph.GetWindowEnd());
  // The points before the window left the trend: 20 s .. 55 s and 65 s.
  EXPECT_EQ(buffer->GetLiveTrend()->GetCount(), 9u);
  // In live mode the marker stands at the newest point, here the 1.7 fed at 65 s.
  EXPECT_EQ(graph.GetMarkerValue(), 1.7);
}

INSTANTIATE_TEST_SUITE_P(Schemes, TrendsBase, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
