// The density graph: which panes show for which signs, the mirrored layout, the range
// settings, the label precision and the cursor readout, clicks and bad input; and a
// distribution measured by the density processor.

#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <limits>

#include "../engine/SpecialRig.h"
#include "LiveScene.h"
#include "analysis/transforms/Transform.h"
#include "buffers/values/DataBufferDensity.h"
#include "common/TempDir.h"
#include "engine/DataProcessorDensity.h"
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

// The readout gives the class's share with one decimal, small, large or whole.
TEST_P(LiveDensity, TheReadoutGivesTheShareWithOneDecimal) {
  struct Case {
    int inClass, elsewhere;
    const wchar_t* share;
  } cases[] = {
      {1, 18, L"; Y=5.3%; n=1;"},  // 5.26 %
      {2, 1, L"; Y=66.7%; n=2;"},
      {3, 0, L"; Y=100.0%; n=3;"},
  };
  for (const Case& c : cases) {
    // 1.1 falls into class 0, 3.0 into class 7.
    std::vector<double> values(c.inClass, 1.1);
    values.insert(values.end(), c.elsewhere, 3.0);
    auto buffer = MakeDensity();
    FeedValues(*buffer, values);
    CGraphDensity graph;
    PlaceGraph(graph, buffer.get());
    graph.GetDensityView().SetCursorClass(0);
    graph.Rebuild();
    ui.RunUntilIdle();
    EXPECT_GE(graph.GetCursorText().Find(c.share), 0) << graph.GetCursorText().GetString();
    graph.DestroyWindow();
  }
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

// ---- A distribution measured by the density processor

// The density of DC input 0, one value per board block, in classes of a fifth of a factor 2:
// 1.1 falls into class 0 ([1, 1.149)), 1.5 into class 2 ([1.320, 1.516)), 3.0 into class 7
// ([2.639, 3.031)), and their negatives into the same classes of the negative pane.
class MeasuredDensity : public LiveScene {
 protected:
  void SetUp() override {
    LiveScene::SetUp();
    buffer = specialtest::MakeBuffer(kMeasDensity, [](MeasDef& def) {
      def.innerType = kMeasDc;
      const std::uint32_t interval = 2;
      const std::uint32_t bands = 5;
      const std::uint32_t seconds = 0;
      def.SetDensityInterval(&interval);
      def.SetDensityBandsPerInterval(&bands);
      def.SetDensityDuration(&seconds);
    }, 34);
    ASSERT_NE(buffer, nullptr);
    processor.dcChannels = {0};
    processor.dcFactors = {1.0};
    processor.dcOffsets = {0.0};
    processor.SetDataFolder(dir.wpath());
    ASSERT_TRUE(processor.BindInner(buffer.get()));
    processor.BindOutput(buffer.get(), 1, 0.0);
    rig.feed.Setup(0, 0);
    ASSERT_TRUE(processor.PrepareAll(&rig.feed.streams, 0));
  }

  void Measure(double value, int blocks) {
    rig.feed.view.dc[0] = value;
    for (int i = 0; i < blocks; ++i) rig.Block(processor);
  }

  // The first row of the pane's plot with a bar pixel at the middle of class k; the plot's
  // bottom when the class has no bar.
  int BarTop(CGraphDensity& graph, WindowForDensity& pane, int k) {
    const Transform* toPixel = pane.GetAbscissa()->GetDataToPixel();
    const int x = (toPixel->ApplyToPixel(k) + toPixel->ApplyToPixel(k + 1)) / 2;
    const ThemeColourSet& style = *graph.GetCurveStyles().front();
    const pm::Surface shot = ui.Capture(graph);
    const RECT plot = pane.GetPlotRect();
    for (int y = plot.top + 1; y < plot.bottom; ++y) {
      const COLORREF c = shot.ColorAt(x, y);
      if (c == style.colour || c == style.contrastColour) return y;
    }
    return plot.bottom;
  }

  // The numbers of a readout "A=(low, high); Y=p%; n=count; tot=total".
  struct Readout {
    double low, high, percent, count, total;
  };
  static Readout Parse(const CString& text) {
    const std::wstring s(text.GetString());
    const auto after = [&](const wchar_t* key) {
      const std::size_t at = s.find(key);
      return at == std::wstring::npos ? std::numeric_limits<double>::quiet_NaN()
                                      : std::wcstod(s.c_str() + at + std::wcslen(key), nullptr);
    };
    return {after(L"A=("), after(L", "), after(L"Y="), after(L"n="), after(L"tot=")};
  }

  pm::test::TempDir dir;
  specialtest::Rig rig{256, 65536};
  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorDensity processor;
};

TEST_P(MeasuredDensity, PositiveValuesFillOnePaneThenNegativesTakeTheUpperHalf) {
  Measure(1.1, 6);
  Measure(1.5, 3);
  Measure(3.0, 1);
  CGraphDensity graph;
  PlaceGraph(graph, buffer.get());
  WindowForDensity& pos = graph.GetPositivePane();
  WindowForDensity& neg = graph.GetNegativePane();

  // One pane over the whole plot, with the three classes at their shares of ten values.
  ASSERT_FALSE(pos.IsEmpty());
  EXPECT_TRUE(neg.IsEmpty());
  EXPECT_EQ(pos.GetOuterRect().top, graph.GetPlotRect().top);
  EXPECT_EQ(pos.GetOuterRect().bottom, graph.GetPlotRect().bottom);
  EXPECT_LE(pos.GetFirstClass(), 0);
  EXPECT_GE(pos.GetLastClass(), 7);
  EXPECT_DOUBLE_EQ(pos.GetPercentage(0), 60.0);
  EXPECT_DOUBLE_EQ(pos.GetPercentage(2), 30.0);
  EXPECT_DOUBLE_EQ(pos.GetPercentage(7), 10.0);
  EXPECT_GE(pos.GetOrdinate()->GetShownMax(), 60.0);
  EXPECT_LE(pos.GetOrdinate()->GetShownMax(), 100.0);

  // The bars: the highest at 60 %, lower ones for 30 % and 10 %, none where nothing fell.
  const int top0 = BarTop(graph, pos, 0);
  EXPECT_NEAR(top0, pos.GetOrdinate()->GetDataToPixel()->ApplyToPixel(60.0), 2);
  EXPECT_LT(top0, BarTop(graph, pos, 2));
  EXPECT_LT(BarTop(graph, pos, 2), BarTop(graph, pos, 7));
  EXPECT_LT(BarTop(graph, pos, 7), pos.GetPlotRect().bottom);
  EXPECT_EQ(BarTop(graph, pos, 1), pos.GetPlotRect().bottom);

  // The cursor stops at the first class: there is no negative pane to enter.
  for (int i = 0; i < 40; ++i) graph.DoCursorLeft(0);
  EXPECT_EQ(graph.GetDensityView().GetCurrentPane(), &pos);
  EXPECT_FALSE(graph.CanCursorLeft());
  graph.GetDensityView().SetCursorClass(0);
  graph.Rebuild();
  ui.RunUntilIdle();
  // The class bounds with the labels' two significant digits.
  Readout r = Parse(graph.GetCursorText());
  EXPECT_NEAR(r.low, 1.0, 0.01) << graph.GetCursorText().GetString();
  EXPECT_NEAR(r.high, std::pow(2.0, 0.2), 0.05) << graph.GetCursorText().GetString();
  EXPECT_DOUBLE_EQ(r.percent, 60.0);
  EXPECT_EQ(r.count, 6);
  EXPECT_EQ(r.total, 10);
  Shot(graph, "density-measured-positive");

  // Ten negative values: the negative pane on top, the positive from the middle + 1; a click
  // on the negative bar of class 7 picks it.
  Measure(-1.5, 5);
  Measure(-3.0, 5);
  graph.Rebuild();
  ui.RunUntilIdle();
  ASSERT_FALSE(neg.IsEmpty());
  const RECT& plot = graph.GetPlotRect();
  const int middle = plot.top + (plot.bottom - plot.top) / 2;
  EXPECT_EQ(neg.GetOuterRect().top, plot.top);
  EXPECT_EQ(neg.GetOuterRect().bottom, middle);
  EXPECT_EQ(pos.GetOuterRect().top, middle + 1);
  EXPECT_DOUBLE_EQ(pos.GetPercentage(0), 30.0);
  EXPECT_DOUBLE_EQ(neg.GetPercentage(2), 25.0);
  EXPECT_DOUBLE_EQ(neg.GetPercentage(7), 25.0);
  // Mirrored: -3.0 lies left of -1.5.
  const Transform* toPixel = neg.GetAbscissa()->GetDataToPixel();
  EXPECT_LT(toPixel->ApplyToPixel(7.5), toPixel->ApplyToPixel(2.5));
  EXPECT_LT(BarTop(graph, neg, 7), neg.GetPlotRect().bottom);
  const POINT click{toPixel->ApplyToPixel(7.5), neg.GetPlotRect().bottom - 2};
  ASSERT_TRUE(graph.GetDensityView().OnClick(click));
  EXPECT_EQ(graph.GetDensityView().GetCurrentPane(), &neg);
  EXPECT_EQ(graph.GetDensityView().GetCursorClass(), 7);
  graph.Rebuild();
  ui.RunUntilIdle();
  r = Parse(graph.GetCursorText());
  EXPECT_NEAR(std::min(r.low, r.high), -std::pow(2.0, 1.6), 0.05) << graph.GetCursorText().GetString();
  EXPECT_NEAR(std::max(r.low, r.high), -std::pow(2.0, 1.4), 0.05) << graph.GetCursorText().GetString();
  EXPECT_DOUBLE_EQ(r.percent, 25.0);
  EXPECT_EQ(r.count, 5);
  EXPECT_EQ(r.total, 20);
  Shot(graph, "density-measured-both-signs");
  graph.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Schemes, MeasuredDensity, ::testing::Values(0, 1), pm::test::SchemeName);

INSTANTIATE_TEST_SUITE_P(Schemes, LiveDensity, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
