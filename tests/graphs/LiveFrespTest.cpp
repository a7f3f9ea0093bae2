// The frequency-response graph: the panes and height of each view, the fixed coherence
// scale, the user maximum, the cursor's series, the time view's window and the Nyquist
// plot's equal scales.

#include <cfloat>
#include <cmath>
#include <limits>

#include "LiveScene.h"
#include "analysis/transforms/Transform.h"
#include "buffers/signals/DataBufferFresp.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/TrendView.h"
#include "files/MeasurementSetup.h"
#include "graphs/base/View.h"
#include "graphs/live/CGraphFresp.h"

namespace {

using pm::test::LiveScene;
using m7100::DataBufferFresp;

struct FrespSetup {
  std::uint32_t view = 0;
  std::uint8_t primary = 0;
  double userMaximum = 2.0;
  std::uint32_t scale = 0;
};

std::unique_ptr<m7100::DataBuffer> MakeFresp(const FrespSetup& s) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 21;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(kMeasFrf);
  def.settings.frf.lines = 400;
  def.settings.frf.highFrequency = 800.0f;
  MeasEvalSettings& eval = item.node.measurement.evalSettings;
  eval.SetFrfView(s.view);
  eval.SetPrimaryCursor(s.primary);
  eval.SetUserScale(s.userMaximum);
  eval.SetScaleMode(s.scale);
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

// A single resonance: H = 1 / (1 - r^2 + 2 i z r), r = line / 200; coherence falls off
// away from it; the inputs are a sine and its echo.
void FeedResonance(DataBufferFresp& f, double speed = 0.0, double bad = 0.0) {
  f.Lock();
  const int n = 401;
  double* re = f.GetInputAValues(n);
  double* im = f.GetInputBValues(n);
  double* coh = f.GetInputCValues(n);
  for (int i = 0; i < n; ++i) {
    const double r = i / 200.0;
    const double a = 1 - r * r;
    const double b = 2 * 0.1 * r;
    re[i] = a / (a * a + b * b);
    im[i] = -b / (a * a + b * b);
    coh[i] = 0.5 + 0.5 * std::exp(-std::fabs(r - 1) * 3);
    if (bad != 0.0 && i % 7 == 3) re[i] = im[i] = coh[i] = bad;
  }
  f.ResizeSignalSets();
  const int length = static_cast<int>(f.GetResultSetA()->GetValueVector(0).size());
  double* tin = f.GetResultAValues(length);
  double* tout = f.GetResultBValues(length);
  for (int i = 0; i < length; ++i) {
    tin[i] = std::sin(i * 0.05);
    tout[i] = 0.6 * std::sin(i * 0.05 - 0.7);
  }
  double* ain = f.GetResultCValues(n);
  double* aout = f.GetResultDValues(n);
  for (int i = 0; i < n; ++i) {
    ain[i] = 1.0 + 0.1 * std::sin(i * 0.1);
    aout[i] = std::hypot(re[i], im[i]);
  }
  MeasHeader header;
  header.valueCount = n;
  header.averages = 1;
  header.speed = speed;
  f.NewData(header, true, false);
  f.Unlock();
}

class LiveFresp : public LiveScene {
 protected:
  DataBufferFresp& Fresp(m7100::DataBuffer& b) { return dynamic_cast<DataBufferFresp&>(b); }
  MeasEvalSettings& Eval(m7100::DataBuffer& b) { return b.GetItem().node.measurement.evalSettings; }
  bool AnyNonBackground(CGraph& graph, const RECT& r) {
    auto shot = ui.Capture(graph);
    const COLORREF background = CGraph::BackgroundColour();
    for (int y = r.top + 1; y < r.bottom; ++y)
      for (int x = r.left + 1; x < r.right; ++x)
        if (shot.ColorAt(x, y) != background) return true;
    return false;
  }
};

TEST_P(LiveFresp, EachViewShowsItsPanesAtItsHeight) {
  struct Case {
    std::uint32_t view;
    int panes;
    int heightClass;
    const char* name;
  } cases[] = {{0, 3, 2, "ampl-phase"}, {1, 4, 2, "real-imag"}, {2, 1, 2, "nyquist"}, {3, 2, 1, "amplitude"},
               {4, 1, 1, "phase"},      {5, 1, 1, "coherence"}, {6, 2, 2, "time"},    {7, 2, 2, "amplitudes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = MakeFresp({c.view});
    ASSERT_NE(buffer, nullptr);
    FeedResonance(Fresp(*buffer), 25.0);
    CGraphFresp graph;
    PlaceGraph(graph, buffer.get());
    EXPECT_EQ(graph.GetHeightClass(), c.heightClass);
    const std::vector<SignalWindow*> panes = graph.GetShownPanes();
    ASSERT_EQ(static_cast<int>(panes.size()), c.panes);
    EXPECT_EQ(graph.GetView()->GetWindows(), panes);
    for (SignalWindow* pane : panes) EXPECT_TRUE(AnyNonBackground(graph, pane->GetPlotRect()));
    EXPECT_FALSE(graph.GetCursorText().IsEmpty());
    Shot(graph, std::string("fresp-") + c.name);
    graph.DestroyWindow();
  }
}

TEST_P(LiveFresp, AnUnknownViewKeepsTheOldViewObjectAtHeightThree) {
  auto buffer = MakeFresp({0});
  FeedResonance(Fresp(*buffer));
  CGraphFresp graph;
  PlaceGraph(graph, buffer.get());
  const std::vector<SignalWindow*> before = graph.GetView()->GetWindows();
  Eval(*buffer).SetFrfView(9);
  graph.Rebuild();
  EXPECT_EQ(graph.GetHeightClass(), 3);
  EXPECT_EQ(graph.GetView()->GetWindows(), before);
  Eval(*buffer).SetFrfView(99);
  graph.Rebuild();
  ui.RunUntilIdle();
  EXPECT_TRUE(graph.GetShownPanes().empty());
}

TEST_P(LiveFresp, CoherenceReadsZeroToOnePointTwoAndNeverZooms) {
  auto buffer = MakeFresp({5});
  FeedResonance(Fresp(*buffer));
  CGraphFresp graph;
  PlaceGraph(graph, buffer.get());
  for (CGraphFresp::Pane p : {CGraphFresp::kCoherence, CGraphFresp::kCoherenceOverA, CGraphFresp::kCoherenceOverB,
                              CGraphFresp::kCoherenceOverC}) {
    const Axe* y = graph.GetPane(p).GetOrdinate();
    EXPECT_DOUBLE_EQ(y->GetShownMin(), 0.0);
    EXPECT_DOUBLE_EQ(y->GetShownMax(), 1.2);
    EXPECT_FALSE(y->IsZoomable());
  }
  EXPECT_FALSE(graph.CanZoomInY());
  EXPECT_FALSE(graph.CanZoomOutY());
  graph.DoZoomInY();
  EXPECT_DOUBLE_EQ(graph.GetPane(CGraphFresp::kCoherence).GetOrdinate()->GetShownMax(), 1.2);
}

TEST_P(LiveFresp, UserMaximumIsConvertedOnAmplitudeAxesOnly) {
  auto buffer = MakeFresp({0, 0, 3.0, 2});
  FeedResonance(Fresp(*buffer));
  CGraphFresp graph;
  PlaceGraph(graph, buffer.get());
  const double converted = Fresp(*buffer).ToDisplayAmplitude(3.0);
  EXPECT_DOUBLE_EQ(graph.GetPane(CGraphFresp::kAmplitudeA).GetOrdinate()->GetFixedMax(), converted);
  EXPECT_DOUBLE_EQ(graph.GetPane(CGraphFresp::kInputSpectrum).GetOrdinate()->GetFixedMax(), converted);
  EXPECT_DOUBLE_EQ(graph.GetPane(CGraphFresp::kReal).GetOrdinate()->GetFixedMax(), 3.0);
  EXPECT_DOUBLE_EQ(graph.GetNyquistPane().GetAbscissa()->GetFixedMin(), -3.0);
  EXPECT_TRUE(m7100::IsUndefined(Fresp(*buffer).ToDisplayAmplitude(m7100::UndefinedValue())));
}

TEST_P(LiveFresp, InTheRealImagViewThePrimaryCursorPicksTheSeries) {
  struct Case {
    std::uint8_t primary;
    CGraphFresp::Series series;
  } cases[] = {{2, CGraphFresp::kCoh}, {1, CGraphFresp::kRe}, {0, CGraphFresp::kIm}, {5, CGraphFresp::kIm}};
  for (const Case& c : cases) {
    auto buffer = MakeFresp({1, c.primary});
    FeedResonance(Fresp(*buffer));
    CGraphFresp graph;
    PlaceGraph(graph, buffer.get());
    ASSERT_FALSE(graph.Values(c.series).empty());
    EXPECT_EQ(graph.GetCursorValues(), graph.Values(c.series).data()) << int(c.primary);
    graph.DestroyWindow();
  }
}

TEST_P(LiveFresp, TimeViewStopsAtItsFirstIndexAndKeepsATwoSampleWindow) {
  auto buffer = MakeFresp({6});
  FeedResonance(Fresp(*buffer));
  CGraphFresp graph;
  PlaceGraph(graph, buffer.get());
  TrendView& time = Fresp(*buffer).GetTimeView();
  ASSERT_GT(time.GetLastAvailable(), 10);
  time.SetCursor(time.GetFirstAvailable());
  EXPECT_FALSE(graph.CanCursorLeft());
  EXPECT_TRUE(graph.CanCursorRight());
  graph.DoCursorRight(0);
  EXPECT_GT(time.GetCursor(), time.GetFirstAvailable());
  time.SetShown(5, 6);
  time.SetCursor(5);
  graph.ZoomInX();
  EXPECT_EQ(time.GetFirstShown(), 5);
  EXPECT_EQ(time.GetLastShown(), 6);
}

TEST_P(LiveFresp, OrderAppearsOnlyWithASpeed) {
  for (double speed : {0.0, 25.0}) {
    auto buffer = MakeFresp({3});
    FeedResonance(Fresp(*buffer), speed);
    CGraphFresp graph;
    PlaceGraph(graph, buffer.get());
    EXPECT_EQ(graph.GetCursorText().Find(L"ord=") >= 0, speed > 0) << speed;
    graph.DestroyWindow();
  }
}

TEST_P(LiveFresp, NyquistUnitIsEquallyLongOnBothAxes) {
  auto buffer = MakeFresp({2});
  FeedResonance(Fresp(*buffer));
  CGraphFresp graph;
  PlaceGraph(graph, buffer.get());
  SignalWindowPolar& n = graph.GetNyquistPane();
  POINT o, x, y;
  ASSERT_TRUE(n.MapPoint(0, 0, o));
  ASSERT_TRUE(n.MapPoint(1, 0, x));
  ASSERT_TRUE(n.MapPoint(0, 1, y));
  EXPECT_GT(x.x - o.x, 5);
  EXPECT_NEAR(x.x - o.x, o.y - y.y, 1);
}

TEST_P(LiveFresp, BadValuesInEverySetDrawWithoutCurvesAtThem) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), DBL_MAX, static_cast<double>(FLT_MAX)}) {
    for (std::uint32_t view = 0; view < 8; ++view) {
      auto buffer = MakeFresp({view});
      FeedResonance(Fresp(*buffer), 0.0, bad);
      CGraphFresp graph;
      PlaceGraph(graph, buffer.get());
      for (int i = 0; i < 4; ++i) graph.DoCursorRight(0);
      EXPECT_FALSE(graph.GetCursorText().IsEmpty()) << view;
      graph.DestroyWindow();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, LiveFresp, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
