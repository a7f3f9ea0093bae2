// The time waveform graph: angles of the ring view, both views, the degree unit, the Y
// zoom about the cursor value, the totals, gaps and an empty record.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <numbers>

#include "SpectrumScene.h"
#include "buffers/signals/DataBufferTime.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "graphs/spectrum/CGraphTime.h"
#include "settings/InstrumentGlobals.h"

namespace pm::test {
namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;

class TimeGraph : public SpectrumScene, public ::testing::WithParamInterface<int> {
 protected:
  int Scheme() const override { return GetParam(); }
  // A 1000 Hz band; the pulses as flag bytes.
  void Build(CGraphTime& graph, const std::vector<double>& samples, const std::vector<int>& pulses,
             double speed = 0.0) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 13;
    MeasDef& def = item.node.measurement.definition;
    def.SetType(kMeasTime);
    const float high = 1000.0f;
    def.SetHighFrequency(&high);
    const int lines = 400;
    def.SetLines(&lines);
    def.SetUnit(&kAcceleration);
    buffer = std::make_unique<m7100::DataBufferTime>();
    buffer->AttachItem(item, nullptr);
    Fill(samples, pulses, speed);
    ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
    graph.PlaceAndShow(CRect(0, 0, kCanvasWidth, kCanvasHeight), 0);
    ui.RunUntilIdle();
  }
  void Fill(const std::vector<double>& samples, const std::vector<int>& pulses, double speed, int trigger = -1) {
    buffer->Lock();
    buffer->Allocate(static_cast<int>(samples.size()));
    std::copy(samples.begin(), samples.end(), buffer->GetSamples());
    std::fill(buffer->GetStatusBytes(), buffer->GetStatusBytes() + samples.size(), BYTE{0});
    for (int p : pulses) buffer->GetStatusBytes()[p] = 1;
    MeasHeader header;
    header.valueCount = static_cast<std::uint32_t>(samples.size());
    header.averages = 1;
    header.speed = speed;
    header.time.dwLowDateTime = ++records_;
    if (trigger >= 0) {
      header.proc20 = 1;
      header.proc25 = static_cast<std::uint32_t>(trigger);
    }
    buffer->NewData(header, true, false);
    buffer->Unlock();
  }
  MeasEvalSettings& Eval() { return buffer->GetItem().node.measurement.evalSettings; }
  static std::vector<double> Sine(int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = std::sin(i * kTurn / 100.0);
    return v;
  }

  std::unique_ptr<m7100::DataBufferTime> buffer;

 private:
  std::uint32_t records_ = 0;
};

TEST_P(TimeGraph, TimesCountFromThePretrigger) {
  CGraphTime graph;
  Build(graph, Sine(1000), {});
  Fill(Sine(1000), {}, 0.0, 200);
  graph.Rebuild();
  EXPECT_EQ(buffer->GetView().GetCursor(), 200) << "the pre-trigger sets the cursor";
  const Axe& t = *graph.GetMainSignalWindow()->GetAbscissa();
  bool zeroFound = false;
  for (const AxeLabel& label : t.GetLabels().GetLabels()) {
    if (label.text != CString(L"0")) continue;
    zeroFound = true;
    EXPECT_NEAR(label.pixel, SignalWindow::PixelOn(t, 200), 1);
  }
  EXPECT_TRUE(zeroFound);
  buffer->GetView().SetCursor(456);
  graph.Rebuild();
  const double period = buffer->GetCurrentMeasDef().GetSamplePeriod();
  EXPECT_NEAR(NumberAfter(graph.GetCursorText(), L"t"), (456 - 200) * period * 1000.0, 0.01)
      << Ascii(graph.GetCursorText());
  Shot(graph, "time-pretrigger");
}

TEST_P(TimeGraph, EveryPulseIntervalIsOneTurnClockwiseFromTheTop) {
  CGraphTime graph;
  Build(graph, Sine(1000), {100, 300, 600});
  buffer->Lock();
  graph.ComputeAngles();
  buffer->Unlock();
  const std::vector<double>& a = graph.GetAngles();
  ASSERT_GE(a.size(), 1000u);
  EXPECT_DOUBLE_EQ(a[0], std::numbers::pi / 2.0);
  struct Step {
    int from;
    int to;
    double step;
  };
  for (const Step& s : {Step{0, 299, kTurn / 200}, Step{300, 599, kTurn / 300}, Step{600, 998, kTurn / 300}}) {
    for (int i = s.from; i <= s.to; ++i)
      ASSERT_NEAR(a[static_cast<std::size_t>(i)] - a[static_cast<std::size_t>(i + 1)], s.step, 1e-12) << i;
  }
  // Without pulses the speed sets the step; with neither, one turn over the record.
  Fill(Sine(1000), {}, 25.0);
  buffer->Lock();
  graph.ComputeAngles();
  const double period = buffer->GetCurrentMeasDef().GetSamplePeriod();
  ASSERT_GT(period, 0.0);
  EXPECT_NEAR(graph.GetAngles()[0] - graph.GetAngles()[1], kTurn * 25.0 * period, 1e-12);
  buffer->Unlock();
  Fill(Sine(1000), {500}, 0.0);
  buffer->Lock();
  graph.ComputeAngles();
  EXPECT_NEAR(graph.GetAngles()[998] - graph.GetAngles()[999], kTurn / 1000.0, 1e-12);
  buffer->Unlock();
}

TEST_P(TimeGraph, RingViewHasNoOrdinateKeysAndStartsAtTheTop) {
  CGraphTime graph;
  Build(graph, Sine(1000), {100, 300, 600});
  Eval().SetTimeView(1);
  graph.Rebuild();
  buffer->Lock();
  EXPECT_FALSE(graph.CanZoomInY());
  EXPECT_FALSE(graph.CanZoomOutY());
  EXPECT_FALSE(graph.CanPanYUp());
  EXPECT_FALSE(graph.CanPanYDown());
  buffer->Unlock();
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"totRMS=")) << Ascii(graph.GetCursorText());
  // Sample 0 on the top of the ring: its point lies straight above the centre.
  POINT p{};
  ASSERT_TRUE(graph.GetCircularPane().MapPoint(0.5, graph.GetAngles()[0], p));
  EXPECT_EQ(p.x, graph.GetCircularPane().GetCentre().x);
  EXPECT_LT(p.y, graph.GetCircularPane().GetCentre().y);
  // Clockwise: a quarter turn later the point is right of the centre.
  ASSERT_TRUE(graph.GetCircularPane().MapPoint(0.5, graph.GetAngles()[50], p));
  EXPECT_GT(p.x, graph.GetCircularPane().GetCentre().x);
  Shot(graph, "time-circular");
}

TEST_P(TimeGraph, DegreeUnitZoomAboutTheCursorAndTotalsOncePerRecompute) {
  CGraphTime graph;
  Build(graph, Sine(1000), {100, 300, 600});
  Eval().SetTimeAxisUnit(1);
  graph.Rebuild();
  Shot(graph, "time-linear-degrees");
  const int computed = graph.GetTotalsComputed();
  buffer->Lock();
  graph.Redraw();
  graph.Redraw();
  buffer->Unlock();
  EXPECT_EQ(graph.GetTotalsComputed(), computed);
  EXPECT_NEAR(graph.GetTotalRms(), std::sqrt(0.5), 0.01);
  graph.RefreshDisplay(true, false);
  buffer->SetDisplayChanged(true);
  graph.RefreshDisplay(true, false);
  EXPECT_EQ(graph.GetTotalsComputed(), computed + 1);

  // Zoom about the value at the cursor (sample 25: the top of the sine).
  buffer->GetView().SetCursor(25);
  const Axe& y = *graph.GetLinearPane().GetOrdinate();
  buffer->Lock();
  graph.ZoomInY();
  buffer->Unlock();
  EXPECT_LE(y.GetShownMin(), 1.0);
  EXPECT_GE(y.GetShownMax(), 1.0);
  EXPECT_GT(y.GetShownMin(), 0.0) << "halved about 1, not about the centre 0";
}

// In degrees the readout's t= is the angle since the last tacho mark, for every cursor kind, as
// the axis labels it: before the first mark it counts back from it; after the last there is none.
// The text beside the cursor cross gives the same angle.
TEST_P(TimeGraph, InDegreesTheReadoutGivesTheAngleSinceTheLastMark) {
  CGraphTime graph;
  Build(graph, Sine(1000), {100, 300, 600});
  Eval().SetTimeAxisUnit(1);
  struct Case {
    int cursor;
    double angle;  // NaN: no angle
  };
  const Case cases[] = {{150, 90.0}, {450, 180.0}, {300, 0.0}, {50, -90.0}, {700, std::nan("")}};
  for (const std::uint32_t kind : {0u, 1u, 2u}) {
    Eval().SetTimeCursorKind(kind);
    for (const Case& c : cases) {
      buffer->GetView().SetCursor(c.cursor);
      graph.Rebuild();
      const CString text = graph.GetCursorText();
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", cursor " << c.cursor << ": " << Ascii(text));
      // The x text beside the cursor cross reads the same angle.
      const CString beside = graph.GetLinearPane().CursorXText(c.cursor);
      if (std::isnan(c.angle)) {
        EXPECT_TRUE(Contains(text, L"t=-;"));
        EXPECT_EQ(beside, CString(L"-"));
      } else {
        EXPECT_NEAR(NumberAfter(text, L"t"), c.angle, 1e-3);
        EXPECT_NEAR(std::wcstod(beside.GetString(), nullptr), c.angle, 1e-3) << Ascii(beside);
      }
    }
  }
  buffer->GetView().SetCursor(150);
  graph.Rebuild();
  Shot(graph, "time-linear-degrees-delta");
}

TEST_P(TimeGraph, GapsAndAnEmptyRecord) {
  CGraphTime graph;
  std::vector<double> v(1000, 0.5);
  for (int i = 400; i <= 600; ++i) v[static_cast<std::size_t>(i)] = i % 2 ? DBL_MAX : std::nan("");
  Build(graph, v, {});
  buffer->GetView().SetCursor(401);
  graph.Rebuild();
  const COLORREF curve = graph.GetCurveStyles().front()->colour;
  const Axe& x = *graph.GetLinearPane().GetAbscissa();
  const int y = SignalWindow::PixelOn(*graph.GetLinearPane().GetOrdinate(), 0.5);
  const Surface s = ui.Capture(graph);
  EXPECT_EQ(s.ColorAt(SignalWindow::PixelOn(x, 200), y), curve);
  EXPECT_NE(s.ColorAt(SignalWindow::PixelOn(x, 500), y), curve);
  EXPECT_EQ(s.ColorAt(SignalWindow::PixelOn(x, 800), y), curve);
  Shot(graph, "time-gaps");

  CGraphTime empty;
  Build(empty, {}, {});
  Eval().SetTimeView(1);
  empty.Rebuild();
  buffer->Lock();
  empty.ComputeAngles();
  buffer->Unlock();
  EXPECT_TRUE(empty.GetAngles().empty());
}

// Tacho pulses all along the record and the cursor on the first sample, the record's top value:
// the readout stays readable over the pulse marks whatever background mode earlier drawing left
// in the picture's device context, and the cursor's value texts at the left edge go below the
// unit instead of over it and stand clear of the ordinate's labels.
TEST_P(TimeGraph, ReadoutAndCursorTextsStayClearOfTheMarksAndTheUnit) {
  struct Probe : CGraphTime {
    CDC& Picture() { return m_memDC; }
  } graph;
  std::vector<double> v = Sine(4096);  // the whole block of the definition
  std::rotate(v.begin(), v.begin() + 25, v.end());  // starts at the top of the sine
  std::vector<int> pulses;
  for (int i = 5; i < 4096; i += 40) pulses.push_back(i);
  Build(graph, v, pulses);
  buffer->GetView().SetCursor(0);
  graph.Rebuild();
  graph.Picture().SetBkMode(TRANSPARENT);
  buffer->Lock();
  graph.Redraw();
  buffer->Unlock();
  ui.RunUntilIdle();
  const SignalWindow& pane = graph.GetLinearPane();
  const RECT plot = pane.GetPlotRect();
  LOGPEN tacho{};
  GetTheme().graphPens[8].GetLogPen(&tacho);
  const Surface s = ui.Capture(graph);
  auto tachoPixels = [&](int left, int right, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += s.ColorAt(x, y) == tacho.lopnColor;
    return n;
  };
  ASSERT_GT(tachoPixels(plot.left + 40, plot.left + 200, plot.top + 1, plot.top + 6), 0) << "no marks drawn";
  EXPECT_EQ(tachoPixels(plot.right - 150, plot.right - 5, plot.top + 1, plot.top + 6), 0) << "marks under the readout";

  const CSize unit = GetTextSizeInFont(&GetTheme().Font(8), graph.GetOrdinateUnitText());
  ASSERT_GT(unit.cx, 0);
  EXPECT_EQ(tachoPixels(plot.left + 2, plot.left + 2 + unit.cx, plot.top, plot.top + unit.cy), 0)
      << "marks across the unit";
  const RECT texts = pane.GetCursorTextsBox();
  ASSERT_GT(texts.bottom, texts.top) << "no cursor texts drawn";
  EXPECT_LT(texts.left, plot.left + 2 + unit.cx) << "the case needs the texts under the unit's columns";
  EXPECT_GE(texts.top, plot.top + unit.cy) << "the cursor's value box covers the unit";
  // The ordinate's labels end at the axis: the cursor's texts keep a gap after it.
  EXPECT_GE(texts.left, plot.left + 3) << "the cursor's texts run on from the ordinate's labels";
  Shot(graph, "time-pulses-cursor-at-top");
}

INSTANTIATE_TEST_SUITE_P(Schemes, TimeGraph, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
