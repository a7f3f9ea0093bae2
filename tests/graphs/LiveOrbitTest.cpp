// The orbit graph: equal scales and a round orbit, sensors too close for a position, the
// cursor kinds of the waveform views and the totals kept between redraws.

#include <cfloat>
#include <cmath>
#include <limits>

#include "LiveScene.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "core/values/ValueFunctions.h"
#include "files/MeasurementSetup.h"
#include "graphs/live/CGraphOrbit.h"

namespace {

using pm::test::LiveScene;

struct OrbitSetup {
  float angleA = 45.0f;
  float angleB = 135.0f;
  std::uint32_t view = 0;
  std::uint32_t cursorKind = 0;
  std::uint8_t primary = 0;
};

std::unique_ptr<m7100::DataBufferOrbit> MakeOrbit(const OrbitSetup& s) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 12;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(kMeasOrbit);
  MeasEvalSettings& eval = item.node.measurement.evalSettings;
  eval.SetOrbitView(s.view);
  eval.SetTimeCursorKind(s.cursorKind);
  eval.SetPrimaryCursor(s.primary);
  auto buffer = std::make_unique<m7100::DataBufferOrbit>();
  buffer->AttachItem(item, nullptr);
  for (int i = 0; i < 2; ++i) {
    AcSensor sensor;
    sensor.position = i == 0 ? s.angleA : s.angleB;
    buffer->SetAcChannelDescriptor(i, sensor);
  }
  return buffer;
}

// One revolution of a unit circle: X = cos, Y = sin; A and B as two sensors would see it.
void FeedCircle(m7100::DataBufferOrbit& buffer, double radius = 1.0, float dcA = 0.0f, float dcB = 0.0f) {
  buffer.Lock();
  const int n = buffer.GetMeasDef().GetValueCount();
  buffer.Allocate(n);
  for (int i = 0; i < n; ++i) {
    const double phi = 2 * M_PI * i / (n - 1);
    buffer.GetX()[i] = radius * std::cos(phi);
    buffer.GetY()[i] = radius * std::sin(phi);
    buffer.GetChannelA()[i] = radius * std::cos(phi - M_PI / 4);
    buffer.GetChannelB()[i] = radius * std::sin(phi - M_PI / 4) * 0.5;
    buffer.GetStatusBytes()[i] = i == n / 4 ? 1 : 0;
  }
  buffer.SetRange(-radius, radius);
  MeasHeader header;
  header.valueCount = static_cast<std::uint32_t>(n);
  header.averages = 1;
  header.aux1 = dcA;
  header.aux2 = dcB;
  buffer.NewData(header, true, false);
  buffer.Unlock();
}

class LiveOrbit : public LiveScene {
 protected:
  // Pixels of the orbit's colour inside the polar plot.
  std::vector<POINT> CurvePixels(CGraphOrbit& graph) {
    std::vector<POINT> out;
    const RECT& plot = graph.GetPolarPane().GetPlotRect();
    const COLORREF curve = GetTheme().colourSets[0].colour;
    auto shot = ui.Capture(graph);
    for (int y = plot.top + 1; y < plot.bottom; ++y)
      for (int x = plot.left + 1; x < plot.right; ++x)
        if (shot.ColorAt(x, y) == curve) out.push_back(POINT{x, y});
    return out;
  }
};

TEST_P(LiveOrbit, UnitCircleIsRoundWithSymmetricRanges) {
  auto buffer = MakeOrbit({});
  ASSERT_GT(buffer->GetMeasDef().GetValueCount(), 100);
  FeedCircle(*buffer);
  CGraphOrbit graph;
  PlaceGraph(graph, buffer.get());
  SignalWindowPolar& polar = graph.GetPolarPane();
  for (Axe* axis : {polar.GetAbscissa(), polar.GetOrdinate()}) {
    EXPECT_GT(axis->GetShownMax(), 0.99);
    EXPECT_DOUBLE_EQ(axis->GetShownMin(), -axis->GetShownMax());
  }
  POINT centre, right, top;
  ASSERT_TRUE(polar.MapPoint(0, 0, centre));
  ASSERT_TRUE(polar.MapPoint(1, 0, right));
  ASSERT_TRUE(polar.MapPoint(0, 1, top));
  const int r = right.x - centre.x;
  EXPECT_NEAR(centre.y - top.y, r, 1);
  const std::vector<POINT> pixels = CurvePixels(graph);
  ASSERT_GT(static_cast<int>(pixels.size()), 4 * r);
  int onRing = 0;
  for (POINT p : pixels) {
    if (std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - r) <= 1.5) ++onRing;
  }
  // All but the start dot and arrow (drawn over the path in their own pen) lie on the ring.
  EXPECT_GE(onRing, static_cast<int>(pixels.size()) * 95 / 100);
  Shot(graph, "orbit-circle");
}

// The orbit is drawn about the shaft's DC position; a cursor sample without a value
// zooms about the middle of what is shown, not about a point shifted by that offset.
TEST_P(LiveOrbit, ACursorWithoutAValueZoomsAboutTheMiddleOfTheShiftedOrbit) {
  auto buffer = MakeOrbit({});
  FeedCircle(*buffer, 1.0, -8.0f, -5.0f);
  buffer->GetX()[0] = DBL_MAX;
  buffer->GetY()[0] = DBL_MAX;
  CGraphOrbit graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_EQ(buffer->GetView().GetCursor(), 0);
  SignalWindowPolar& polar = graph.GetPolarPane();
  ASSERT_NE(polar.GetAbscissa()->GetOffset(), 0.0);
  ASSERT_NE(polar.GetOrdinate()->GetOffset(), 0.0);
  for (Axe* axis : {polar.GetAbscissa(), polar.GetOrdinate()}) {
    const double middle = (axis->GetShownMin() + axis->GetShownMax()) / 2;
    const double width = axis->GetShownMax() - axis->GetShownMin();
    if (axis == polar.GetAbscissa()) {
      graph.DoZoomInX();
    } else {
      graph.DoZoomInY();
    }
    EXPECT_NEAR((axis->GetShownMin() + axis->GetShownMax()) / 2, middle, 1e-9 * width);
    EXPECT_NEAR(axis->GetShownMax() - axis->GetShownMin(), width / 2, 1e-9 * width);
  }
  Shot(graph, "orbit-dc-zoomed");
}

TEST_P(LiveOrbit, SensorsTooCloseDrawMarksButNoCurve) {
  auto buffer = MakeOrbit({40.0f, 50.0f});
  FeedCircle(*buffer);
  CGraphOrbit graph;
  PlaceGraph(graph, buffer.get());
  EXPECT_TRUE(CurvePixels(graph).empty());
  EXPECT_TRUE(m7100::IsUndefined(graph.GetOffsetX()));
  const RECT label = graph.GetSensorMark(0).GetLabelRect();
  bool marked = false;
  auto shot = ui.Capture(graph);
  const COLORREF background = CGraph::BackgroundColour();
  for (int y = label.top; y < label.bottom && !marked; ++y)
    for (int x = label.left; x < label.right && !marked; ++x) marked = shot.ColorAt(x, y) != background;
  EXPECT_TRUE(marked);
  // The axes are still drawn: their tick texts lie left of the plot.
  EXPECT_EQ(graph.GetCursorText().Left(2), CString(L"t="));
  Shot(graph, "orbit-sensors-too-close");
}

TEST_P(LiveOrbit, PeriodicAndDeltaCursorsDrawWithoutGrid) {
  int drawn[3] = {};
  for (std::uint32_t kind : {0u, 1u, 2u}) {
    auto buffer = MakeOrbit({45, 135, 1, kind});
    FeedCircle(*buffer);
    CGraphOrbit graph;
    PlaceGraph(graph, buffer.get());
    const RECT plot = graph.GetTimePane(0).GetPlotRect();
    auto shot = ui.Capture(graph);
    const COLORREF background = CGraph::BackgroundColour();
    // A column away from the curve's peaks: the grid lines are what crosses it.
    for (int y = plot.top + 1; y < plot.bottom; ++y)
      if (shot.ColorAt(plot.left + 3, y) != background) ++drawn[kind];
    if (kind == 1) Shot(graph, "orbit-ab-periodic");
  }
  EXPECT_GT(drawn[0], drawn[1]);
  EXPECT_GT(drawn[0], drawn[2]);
}

// The grid option stands for the dotted minor lines: on, every ordinate tick of the orbit and
// of the waveforms has its line across the plot; off, the panes draw no grid.
TEST_P(LiveOrbit, GridOptionDrawsTheMinorLinesWithTheMajorOnes) {
  const bool saved = GetInstrumentGlobals().graphGrid;
  for (std::uint32_t view : {0u, 1u, 2u}) {
    SCOPED_TRACE(view);
    auto buffer = MakeOrbit({45, 135, view});
    FeedCircle(*buffer);
    GetInstrumentGlobals().graphGrid = true;
    CGraphOrbit graph;
    PlaceGraph(graph, buffer.get());
    // The cursor's level line off the ordinate ticks (0.92 in every view).
    buffer->GetView().SetCursor(buffer->GetMeasDef().GetValueCount() / 16);
    graph.Rebuild();
    ui.RunUntilIdle();
    SignalWindow& pane = view == 0 ? static_cast<SignalWindow&>(graph.GetPolarPane()) : graph.GetTimePane(0);
    ExpectGridLines(graph, pane, true);
    Shot(graph, view == 0 ? "orbit-grid" : view == 1 ? "orbit-ab-grid" : "orbit-xy-grid");
    GetInstrumentGlobals().graphGrid = false;
    graph.Rebuild();
    ui.RunUntilIdle();
    ExpectGridLines(graph, pane, false);
    graph.DestroyWindow();
  }
  GetInstrumentGlobals().graphGrid = saved;
}

TEST_P(LiveOrbit, PrimaryCursorPicksTheSeriesOfTheView) {
  struct Case {
    std::uint32_t view;
    std::uint8_t primary;
    int series;  // 0 A, 1 B, 2 X, 3 Y
  } cases[] = {{1, 1, 1}, {1, 0, 0}, {1, 2, 0}, {2, 1, 3}, {2, 0, 2}, {0, 1, 3}, {0, 0, 2}};
  for (const Case& c : cases) {
    auto buffer = MakeOrbit({45, 135, c.view, 0, c.primary});
    FeedCircle(*buffer);
    CGraphOrbit graph;
    PlaceGraph(graph, buffer.get());
    const double* arrays[4] = {buffer->GetChannelA(), buffer->GetChannelB(), buffer->GetX(), buffer->GetY()};
    EXPECT_EQ(graph.GetCursorValues(), arrays[c.series]) << c.view << "/" << int(c.primary);
  }
}

TEST_P(LiveOrbit, TotalsAreComputedOncePerRecompute) {
  auto buffer = MakeOrbit({45, 135, 1});
  FeedCircle(*buffer, 2.0);
  CGraphOrbit graph;
  PlaceGraph(graph, buffer.get());
  const int afterFirst = graph.GetTotalComputations();
  EXPECT_EQ(afterFirst % 2, 0);
  EXPECT_GE(afterFirst, 2);
  for (int i = 0; i < 3; ++i) graph.DoCursorRight(0);
  EXPECT_EQ(graph.GetTotalComputations(), afterFirst);
  EXPECT_NEAR(graph.GetTotal(CGraphOrbit::kPeakA), 2.0, 0.01);
  EXPECT_NEAR(graph.GetTotal(CGraphOrbit::kRmsA), 2.0 / std::sqrt(2.0), 0.02);
  graph.Rebuild();
  EXPECT_EQ(graph.GetTotalComputations(), afterFirst + 2);
}

TEST_P(LiveOrbit, BadSamplesAndEmptyRecordsDrawNoCurve) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), DBL_MAX, FLT_MAX};
  auto buffer = MakeOrbit({});
  FeedCircle(*buffer);
  buffer->Lock();
  const int n = buffer->GetMeasDef().GetValueCount();
  for (int i = 0; i < n; ++i) buffer->GetX()[i] = bad[i % 5];
  buffer->SetRange(std::numeric_limits<double>::quiet_NaN(), DBL_MAX);
  buffer->Unlock();
  CGraphOrbit graph;
  PlaceGraph(graph, buffer.get());
  EXPECT_TRUE(CurvePixels(graph).empty());
  buffer->Lock();
  buffer->Reset();
  buffer->Unlock();
  graph.Rebuild();
  EXPECT_TRUE(CurvePixels(graph).empty());
}

INSTANTIATE_TEST_SUITE_P(Schemes, LiveOrbit, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
