// The density graph: which panes show for which signs, the mirrored layout, the range
// settings, the label precision and the cursor readout, clicks and bad input.

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "LiveScene.h"
#include "analysis/transforms/Transform.h"
#include "buffers/values/DataBufferDensity.h"
#include "files/MeasurementSetup.h"
#include "graphs/live/AxeValuesCreatorForDensity.h"
#include "graphs/live/CGraphDensity.h"
#include "graphs/live/ViewForDensity.h"

namespace {

using pm::test::LiveScene;

std::unique_ptr<m7100::DataBuffer> MakeDensity() {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 31;
  item.node.measurement.definition.SetType(kMeasDensity);
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

m7100::DataBufferDensity& Density(m7100::DataBuffer& b) { return dynamic_cast<m7100::DataBufferDensity&>(b); }

void FeedValues(m7100::DataBuffer& buffer, const std::vector<double>& values, std::uint32_t base = 2,
                std::uint32_t bands = 5) {
  auto& d = Density(buffer);
  d.Lock();
  DensityValues& h = d.GetHistogram();
  h.Clear();
  h.intervalBase = base;
  h.bandsPerInterval = bands;
  for (double v : values) h.Add(v);
  MeasHeader header;
  header.valueCount = 1;
  header.secondsDone = 1;
  d.NewData(header, true, false);
  d.Unlock();
}

std::vector<double> Spread(double sign, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(sign * std::pow(10.0, -1.0 + 2.0 * i / n));
  return v;
}

class LiveDensity : public LiveScene {};

TEST_P(LiveDensity, PositiveValuesOnlyTakeTheWholePlotAndTheCursorStaysThere) {
  auto buffer = MakeDensity();
  ASSERT_NE(buffer, nullptr);
  FeedValues(*buffer, Spread(1, 200));
  CGraphDensity graph;
  PlaceGraph(graph, buffer.get());
  WindowForDensity& pos = graph.GetPositivePane();
  ASSERT_FALSE(pos.IsEmpty());
  EXPECT_TRUE(graph.GetNegativePane().IsEmpty());
  EXPECT_EQ(pos.GetOuterRect().top, graph.GetPlotRect().top);
  EXPECT_EQ(pos.GetOuterRect().bottom, graph.GetPlotRect().bottom);
  for (int i = 0; i < 60; ++i) graph.DoCursorLeft(0);
  EXPECT_EQ(graph.GetDensityView().GetCurrentPane(), &pos);
  EXPECT_EQ(graph.GetDensityView().GetCursorClass(), pos.GetFirstClass());
  EXPECT_FALSE(graph.CanCursorLeft());
  Shot(graph, "density-positive");
}

TEST_P(LiveDensity, BothSignsPutTheMirroredNegativePaneOnTop) {
  auto buffer = MakeDensity();
  std::vector<double> values = Spread(1, 200);
  for (double v : Spread(-1, 80)) values.push_back(v);
  FeedValues(*buffer, values);
  CGraphDensity graph;
  PlaceGraph(graph, buffer.get());
  WindowForDensity& pos = graph.GetPositivePane();
  WindowForDensity& neg = graph.GetNegativePane();
  ASSERT_FALSE(neg.IsEmpty());
  ASSERT_FALSE(pos.IsEmpty());
  const RECT& plot = graph.GetPlotRect();
  const int m = plot.top + (plot.bottom - plot.top) / 2;
  EXPECT_EQ(neg.GetOuterRect().top, plot.top);
  EXPECT_EQ(neg.GetOuterRect().bottom, m);
  EXPECT_EQ(pos.GetOuterRect().top, m + 1);
  // Mirrored: the larger magnitude lies further left.
  const Axe* x = neg.GetAbscissa();
  EXPECT_GT(x->GetDataToPixel()->ApplyToPixel(neg.GetFirstClass()), x->GetDataToPixel()->ApplyToPixel(neg.GetLastClass()));
  // A click on a bar of the negative pane makes it current.
  graph.GetDensityView().SetCurrentPane(&pos);
  const int k = neg.GetPercentages().begin()->first;
  const int px = x->GetDataToPixel()->ApplyToPixel(k + 0.5);
  const int py = neg.GetPlotRect().bottom - 2;
  EXPECT_TRUE(graph.GetDensityView().OnClick(POINT{px, py}));
  EXPECT_EQ(graph.GetDensityView().GetCurrentPane(), &neg);
  graph.Rebuild();
  EXPECT_EQ(graph.GetCursorText().Left(3), CString(L"A=("));
  EXPECT_GE(graph.GetCursorText().Find(L"; tot=280"), 0);
  Shot(graph, "density-both-signs");
}

TEST_P(LiveDensity, FixedLowEndAbovezeroEmptiesTheNegativePane) {
  auto buffer = MakeDensity();
  std::vector<double> values = Spread(1, 100);
  for (double v : Spread(-1, 100)) values.push_back(v);
  MeasEvalSettings& eval = buffer->GetItem().node.measurement.evalSettings;
  eval.words16and17[0] = 2;
  eval.doubles5and6[0] = 0.5;
  FeedValues(*buffer, values);
  CGraphDensity graph;
  PlaceGraph(graph, buffer.get());
  EXPECT_TRUE(graph.GetNegativePane().IsEmpty());
  EXPECT_FALSE(graph.GetPositivePane().IsEmpty());
  EXPECT_GE(graph.GetPositivePane().GetFirstClass(), DensityScale::BandIndex(0.5, graph.GetPositivePane().GetLogStep()));
}

TEST_P(LiveDensity, LabelsGetMoreDigitsUntilNeighboursDifferAndStopAtFive) {
  struct Case {
    std::uint32_t bands;
    int minPrecision;
  } cases[] = {{5, 2}, {200, 3}, {20000, 5}};
  for (const Case& c : cases) {
    auto buffer = MakeDensity();
    std::vector<double> values;
    for (int i = 0; i < 40; ++i) values.push_back(1.0 + i * 1e-4 * (5.0 / c.bands) * 50);
    FeedValues(*buffer, values, 2, c.bands);
    CGraphDensity graph;
    PlaceGraph(graph, buffer.get());
    const int precision = graph.GetPositivePane().GetLabelPrecision();
    EXPECT_GE(precision, c.minPrecision) << c.bands;
    EXPECT_LE(precision, AxeValuesCreatorForDensity::kLastPrecision) << c.bands;
    graph.DestroyWindow();
  }
}

TEST_P(LiveDensity, BadInputLeavesPanesEmptyOrCountsNothing) {
  auto buffer = MakeDensity();
  FeedValues(*buffer, {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()});
  CGraphDensity graph;
  PlaceGraph(graph, buffer.get());
  EXPECT_TRUE(graph.GetPositivePane().IsEmpty());
  EXPECT_TRUE(graph.GetNegativePane().IsEmpty());
  EXPECT_TRUE(graph.GetCursorText().IsEmpty());
  // A base of 1 has no step: nothing has a class.
  FeedValues(*buffer, Spread(1, 50), 1, 5);
  graph.Rebuild();
  EXPECT_TRUE(graph.GetPositivePane().IsEmpty());
  // Extreme values land at the ends of the class range without overflowing it.
  FeedValues(*buffer, {DBL_MAX, static_cast<double>(FLT_MAX), 1e-30, -DBL_MAX});
  graph.Rebuild();
  EXPECT_LE(graph.GetPositivePane().GetFirstClass(), graph.GetPositivePane().GetLastClass());
}

INSTANTIATE_TEST_SUITE_P(Schemes, LiveDensity, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
