// The frequency-response graph: the panes and height of each view, the fixed coherence
// scale, the user maximum, the cursor's series, the time view's window and the Nyquist
// plot's equal scales; and a resonance measured by the frequency-response processor.

#include <cfloat>
#include <cmath>
#include <complex>
#include <cwchar>
#include <limits>

#include "../engine/SpecialRig.h"
#include "LabelChecks.h"
#include "LiveScene.h"
#include "analysis/transforms/Transform.h"
#include "buffers/signals/DataBufferFresp.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/TrendView.h"
#include "engine/DataProcessorFresp.h"
#include "files/MeasurementSetup.h"
#include "graphs/base/View.h"
#include "graphs/live/CGraphFresp.h"
#include "settings/InstrumentGlobals.h"
#include "texts/NumberTexts.h"

namespace {

using pm::test::LiveScene;
using pm::test::kCanvasWidth;
using m7100::DataBufferFresp;

struct FrespSetup {
  std::uint32_t view = 0;
  std::uint8_t primary = 0;
  double userMaximum = 2.0;
  std::uint32_t scale = 0;
  std::uint32_t windowKind = m7100::WindowSetting::kHanning;  // of both channels; hanning: as defined
};

std::unique_ptr<m7100::DataBuffer> MakeFresp(const FrespSetup& s) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 21;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(kMeasFrf);
  def.settings.frf.lines = 400;
  def.settings.frf.highFrequency = 800.0f;
  if (s.windowKind != m7100::WindowSetting::kHanning) {
    m7100::WindowSetting window;
    window.kind = s.windowKind;
    def.SetWindow(&window);
    def.SetSecondWindow(&window);
  }
  MeasEvalSettings& eval = item.node.measurement.evalSettings;
  eval.SetFrfView(s.view);
  eval.SetPrimaryCursor(s.primary);
  eval.SetUserScale(s.userMaximum);
  eval.SetScaleMode(s.scale);
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

// A single resonance: H = 1 / (1 - r^2 + 2 i z r), r = line / 200; coherence falls off
// away from it; the inputs are a sine and its echo, recorded with `pretrigger` samples
// before the trigger when that is not 0.
void FeedResonance(DataBufferFresp& f, double speed = 0.0, double bad = 0.0, std::uint32_t pretrigger = 0) {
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
  header.proc20 = pretrigger != 0 ? 1 : 0;
  header.proc25 = pretrigger;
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

// Zooming out doubles the time window around the cursor; near an end it is shifted in
// rather than cut.
TEST_P(LiveFresp, TimeViewZoomsOutToTwiceTheWindowShiftedIn) {
  auto buffer = MakeFresp({6});
  FeedResonance(Fresp(*buffer));
  CGraphFresp graph;
  PlaceGraph(graph, buffer.get());
  TrendView& time = Fresp(*buffer).GetTimeView();
  const int end = time.GetLastAvailable();
  ASSERT_GT(end, 500);
  struct Case {
    int first, last, cursor, wantFirst, wantLast;
  } cases[] = {
      {0, 99, 10, 0, 198},                              // at the start
      {end - 99, end, end - 10, end - 198, end},        // at the end
      {300, 399, 350, 251, 449},                        // inside: centred on the cursor
      {100, 199, 500, 50, 248},                         // cursor outside: from the middle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    time.SetShown(c.first, c.last);
    time.SetCursor(c.cursor);
    graph.ZoomOutX();
    EXPECT_EQ(time.GetFirstShown(), c.wantFirst);
    EXPECT_EQ(time.GetLastShown(), c.wantLast);
  }
}

// Zoomed into the record, an exponential window's outline stays inside the time plots: at
// the start its decay ends with the shown samples, further on its start lies left of them.
TEST_P(LiveFresp, TimeViewExponentialWindowStaysInsideThePlots) {
  struct Case {
    int first, last;
    bool atStart;
  } cases[] = {{0, 99, true}, {150, 249, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // The same time view drawn without a window mark (hanning) and with the exponential one.
    std::vector<pm::Surface> shots;
    RECT plots[2] = {};
    for (std::uint32_t kind : {m7100::WindowSetting::kHanning, m7100::WindowSetting::kExponential}) {
      auto buffer = MakeFresp({.view = 6, .windowKind = kind});
      FeedResonance(Fresp(*buffer));
      CGraphFresp graph;
      PlaceGraph(graph, buffer.get());
      TrendView& time = Fresp(*buffer).GetTimeView();
      ASSERT_GT(time.GetLastAvailable(), 400);
      time.SetShown(c.first, c.last);
      time.SetCursor(c.first);
      graph.Rebuild();
      ui.RunUntilIdle();
      shots.push_back(ui.Capture(graph));
      plots[0] = graph.GetPane(CGraphFresp::kInputTime).GetPlotRect();
      plots[1] = graph.GetPane(CGraphFresp::kOutputTime).GetPlotRect();
      if (kind == m7100::WindowSetting::kExponential && c.atStart) Shot(graph, "fresp-time-exponential-zoomed");
      graph.DestroyWindow();
    }
    for (const RECT& plot : plots) {
      SCOPED_TRACE(plot.top);
      auto differ = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) n += shots[0].ColorAt(x, y) != shots[1].ColorAt(x, y) ? 1 : 0;
        return n;
      };
      // The outline is there, and nothing of it left or right of the plot.
      EXPECT_GT(differ(plot.left + 1, plot.right, plot.top + 1, plot.bottom), 0);
      EXPECT_EQ(differ(0, plot.left, plot.top, plot.bottom + 1), 0);
      EXPECT_EQ(differ(plot.right + 2, kCanvasWidth, plot.top, plot.bottom + 1), 0);
    }
  }
}

// A pre-trigger offset puts the time cursor on the trigger when it appears; a cursor moved
// afterwards stays where the user put it.
TEST_P(LiveFresp, TimeViewPutsTheCursorOnTheTriggerOnce) {
  auto buffer = MakeFresp({6});
  FeedResonance(Fresp(*buffer), 0.0, 0.0, 40);
  CGraphFresp graph;
  PlaceGraph(graph, buffer.get());
  TrendView& time = Fresp(*buffer).GetTimeView();
  EXPECT_EQ(time.GetCursor(), 40);
  time.SetCursor(60);
  graph.Rebuild();
  ui.RunUntilIdle();
  EXPECT_EQ(time.GetCursor(), 60);
  Shot(graph, "fresp-time-pretrigger");
}

// The trigger mark follows the time panes' own shown samples, whatever lines the frequency
// view shows: a trigger beyond the last line or before a zoomed frequency range is marked,
// a trigger left of the shown samples is not.
TEST_P(LiveFresp, TimeViewMarksTheTriggerWhenItsSampleIsShown) {
  struct Case {
    std::uint32_t trigger;
    int frequencyFirst, frequencyLast;  // the frequency view's shown lines
    int timeFirst;                      // the time view shows from here to its end
    bool marked;
  } cases[] = {{500, 0, 400, 0, true}, {50, 100, 200, 0, true}, {50, 0, 400, 100, false}};
  LOGPEN tick{};
  GetTheme().graphPens[7].GetLogPen(&tick);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    auto buffer = MakeFresp({6});
    FeedResonance(Fresp(*buffer), 0.0, 0.0, c.trigger);
    CGraphFresp graph;
    PlaceGraph(graph, buffer.get());
    TrendView& time = Fresp(*buffer).GetTimeView();
    ASSERT_GT(time.GetLastAvailable(), 600);
    buffer->GetView().SetShown(c.frequencyFirst, c.frequencyLast);
    time.SetShown(c.timeFirst, time.GetLastAvailable());
    graph.Rebuild();
    ui.RunUntilIdle();
    const auto shot = ui.Capture(graph);
    for (CGraphFresp::Pane p : {CGraphFresp::kInputTime, CGraphFresp::kOutputTime}) {
      SignalWindow& pane = graph.GetPane(p);
      const RECT& plot = pane.GetPlotRect();
      const int x = SignalWindow::PixelOn(*pane.GetAbscissa(), c.trigger);
      int yellow = 0;
      for (int y = plot.top + 1; y < plot.top + 24; ++y)
        for (int dx = -1; dx <= 1; ++dx) yellow += shot.ColorAt(x + dx, y) == tick.lopnColor ? 1 : 0;
      if (c.marked) {
        EXPECT_GE(yellow, 20) << p;
      } else {
        EXPECT_EQ(yellow, 0) << p;
      }
    }
    if (c.trigger == 500) Shot(graph, "fresp-time-trigger-late");
    graph.DestroyWindow();
  }
}

// The cursor cross carries its value texts only with the global option.
TEST_P(LiveFresp, CursorValueTextsFollowTheGlobalOption) {
  const std::pair<std::uint32_t, CGraphFresp::Pane> cases[] = {
      {0, CGraphFresp::kAmplitudeA}, {6, CGraphFresp::kInputTime}, {7, CGraphFresp::kInputSpectrum}};
  for (const auto& [view, pane] : cases) {
    SCOPED_TRACE(view);
    auto buffer = MakeFresp({view});
    FeedResonance(Fresp(*buffer));
    // Off first: a box once drawn stays as the window's record.
    GetInstrumentGlobals().showCursorValues = false;
    CGraphFresp graph;
    PlaceGraph(graph, buffer.get());
    const RECT off = graph.GetPane(pane).GetCursorTextsBox();
    EXPECT_EQ(off.bottom - off.top, 0);
    GetInstrumentGlobals().showCursorValues = true;
    graph.Rebuild();
    ui.RunUntilIdle();
    const RECT on = graph.GetPane(pane).GetCursorTextsBox();
    EXPECT_GT(on.bottom - on.top, 0);
    if (view == 6) Shot(graph, "fresp-time-cursor-values");
    graph.DestroyWindow();
  }
}

// The grid option stands for the dotted minor lines: on, every tick of the ordinate has its
// line across the plot; off, the panes draw no grid.
TEST_P(LiveFresp, GridOptionDrawsTheMinorLinesWithTheMajorOnes) {
  struct Case {
    std::uint32_t view;
    CGraphFresp::Pane pane;  // kPaneCount: the Nyquist pane
  } cases[] = {{0, CGraphFresp::kAmplitudeA}, {2, CGraphFresp::kPaneCount}, {6, CGraphFresp::kInputTime}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    auto buffer = MakeFresp({c.view});
    FeedResonance(Fresp(*buffer));
    GetInstrumentGlobals().graphGrid = true;
    CGraphFresp graph;
    PlaceGraph(graph, buffer.get());
    // The cursor's level line off the time pane's ticks (sin 0.25).
    Fresp(*buffer).GetTimeView().SetCursor(5);
    graph.Rebuild();
    ui.RunUntilIdle();
    SignalWindow& pane = c.pane == CGraphFresp::kPaneCount ? static_cast<SignalWindow&>(graph.GetNyquistPane())
                                                            : graph.GetPane(c.pane);
    ExpectGridLines(graph, pane, true);
    if (c.view == 0) Shot(graph, "fresp-grid");
    GetInstrumentGlobals().graphGrid = false;
    graph.Rebuild();
    ui.RunUntilIdle();
    ExpectGridLines(graph, pane, false);
    graph.DestroyWindow();
  }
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

// The Nyquist plot's abscissa holds real parts, yet its marked-points table lists the marked
// lines by frequency, as the amplitude view's table does (800 Hz over 400 lines: 2 Hz a line).
TEST_P(LiveFresp, NyquistMarkedPointsReadAsFrequencies) {
  const std::vector<std::int32_t> marked = {0, 1, 150, 399};
  std::vector<CString> column[2];
  for (std::uint32_t view : {0u, 2u}) {
    auto buffer = MakeFresp({view});
    FeedResonance(Fresp(*buffer));
    buffer->GetMarkedPoints() = marked;
    CGraphFresp graph;
    PlaceGraph(graph, buffer.get());
    const GraphLabelBox& table = graph.GetPointTable();
    ASSERT_EQ(table.GetUsedRows(), static_cast<int>(marked.size()) + 1) << view;
    for (std::size_t row = 1; row <= marked.size(); ++row)
      column[view == 0 ? 0 : 1].push_back(table.GetCell(static_cast<int>(row), 0));
    if (view == 2) Shot(graph, "fresp-nyquist-marked");
    graph.DestroyWindow();
  }
  for (std::size_t i = 0; i < marked.size(); ++i) {
    SCOPED_TRACE(marked[i]);
    EXPECT_EQ(column[1][i], FormatGraphValue(2.0 * marked[i]));
    EXPECT_EQ(column[1][i], column[0][i]);
  }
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

// ---- A resonance measured by the frequency-response processor

// AC input 0 carries a flat multi-sine: every line 1 to 400 of a 1024-sample block (2 Hz
// apart at 2048 samples per second) at amplitude 1, phases spread so that the crest stays
// low. Input 1 carries the steady response of one mode at 200 Hz (line 100) with 5 %
// damping, H = 1 / (1 - r^2 + 2 i z r) with r = f / 200 Hz: 10 at the peak, where it is a
// quarter turn behind the excitation.
constexpr int kMeasuredLines = 400;
constexpr int kMeasuredBlock = 1024;
constexpr int kPeakLine = 100;
constexpr double kDamping = 0.05;

std::complex<double> Mode(int line) {
  const double r = static_cast<double>(line) / kPeakLine;
  return 1.0 / std::complex<double>(1.0 - r * r, 2.0 * kDamping * r);
}

// The number after "key=" in a readout; NaN when the key is missing.
double ReadoutNumber(const CString& text, const wchar_t* key) {
  const std::wstring s(text.GetString());
  const std::size_t at = s.find(std::wstring(key) + L"=");
  if (at == std::wstring::npos) return std::numeric_limits<double>::quiet_NaN();
  return std::wcstod(s.c_str() + at + std::wcslen(key) + 1, nullptr);
}

class MeasuredFresp : public LiveFresp {
 protected:
  // Four averages of the two inputs through the processor; speed is what the board reports.
  void Measure(double speed = 0.0) {
    buffer = specialtest::MakeBuffer(kMeasFrf, [](MeasDef& def) {
      def.settings.frf.lines = kMeasuredLines;
      def.settings.frf.highFrequency = 800.0f;
      const float low = 0.0f;
      def.SetLowFrequency(&low);
      const std::uint32_t averages = 4;
      def.SetAverageCount(&averages);
      m7100::WindowSetting rectangular;
      rectangular.kind = m7100::WindowSetting::kRectangular;
      def.SetWindow(&rectangular);
      def.SetSecondWindow(&rectangular);
    }, 21);
    ASSERT_NE(buffer, nullptr);
    buffer->Allocate(kMeasuredLines);
    const int rate = buffer->GetMeasDef().GetSampleRate();
    ASSERT_EQ(rate, 2 * kMeasuredBlock);

    excitation.assign(kMeasuredBlock, 0.0);
    response.assign(kMeasuredBlock, 0.0);
    for (int k = 1; k <= kMeasuredLines; ++k) {
      const double spread = specialtest::kPi * k * k / kMeasuredLines;
      const std::complex<double> h = Mode(k);
      for (int n = 0; n < kMeasuredBlock; ++n) {
        const double w = 2.0 * specialtest::kPi * k * n / kMeasuredBlock + spread;
        excitation[static_cast<std::size_t>(n)] += std::cos(w);
        response[static_cast<std::size_t>(n)] += std::abs(h) * std::cos(w + std::arg(h));
      }
    }
    specialtest::Rig rig{kMeasuredBlock, rate};
    rig.signal = [&](int c, long n) {
      const std::size_t i = static_cast<std::size_t>(n % kMeasuredBlock);
      return c == 0 ? excitation[i] : c == 1 ? response[i] : 0.0;
    };
    rig.modul.speed = speed;
    DataProcessorFresp processor;
    processor.acChannels = {0, 1};
    processor.acFactors = {1.0, 1.0};
    processor.acOrders = {0, 0};
    processor.SetPlaceSpeedFlag(true);
    std::uint32_t status = 0;
    std::vector<CString> errors;
    ASSERT_TRUE(processor.AttachOutputBuffer(buffer.get(), status, errors, nullptr));
    processor.BindOutput(buffer.get(), kMeasuredLines, 0.0);
    rig.feed.Setup(0, 0);
    ASSERT_TRUE(processor.PrepareAll(&rig.feed.streams, 0));
    rig.Run(processor, 4);
    ASSERT_TRUE(buffer->IsFinal());
    ASSERT_EQ(buffer->GetHeader().averages, 4u);
  }

  void Show(CGraphFresp& graph, std::uint32_t view, std::uint8_t primary = 0) {
    Eval(*buffer).SetFrfView(view);
    Eval(*buffer).SetPrimaryCursor(primary);
    PlaceGraph(graph, buffer.get());
    buffer->GetView().SetCursor(kPeakLine);
    graph.Redraw();
    ui.RunUntilIdle();
  }

  // Whether a pixel of one of the colours lies within one pixel of (x, y).
  bool ColourNear(CGraph& graph, int x, int y, std::initializer_list<COLORREF> colours) {
    const pm::Surface shot = ui.Capture(graph);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        for (COLORREF c : colours)
          if (shot.ColorAt(x + dx, y + dy) == c) return true;
    return false;
  }

  std::unique_ptr<m7100::DataBuffer> buffer;
  std::vector<double> excitation;
  std::vector<double> response;
};

// View 0 of the measured mode: the amplitude and coherence of every line, the peak on the
// amplitude axis and as a curve pixel, and the quarter turn in the phase readout.
TEST_P(MeasuredFresp, TheResonanceReadsBackInValuesReadoutAxesAndPixels) {
  ASSERT_NO_FATAL_FAILURE(Measure());
  CGraphFresp graph;
  Show(graph, 0);
  const std::span<const double> amplitude = graph.Values(CGraphFresp::kAmplitude);
  const std::span<const double> coherence = graph.Values(CGraphFresp::kCoh);
  const std::span<const double> phase = graph.Values(CGraphFresp::kPhase);
  ASSERT_GT(amplitude.size(), static_cast<std::size_t>(kMeasuredLines));
  ASSERT_GT(coherence.size(), static_cast<std::size_t>(kMeasuredLines));
  for (int k = 1; k <= kMeasuredLines; ++k) {
    ASSERT_NEAR(amplitude[static_cast<std::size_t>(k)], std::abs(Mode(k)), 1e-6 * std::abs(Mode(k))) << k;
    ASSERT_NEAR(coherence[static_cast<std::size_t>(k)], 1.0, 1e-9) << k;
  }
  // The response lags: a quarter turn behind at the peak.
  EXPECT_NEAR(phase[kPeakLine], -90.0, 0.01);

  // The readout of view 0 is the phase pane's.
  const CString readout = graph.GetCursorText();
  EXPECT_NEAR(ReadoutNumber(readout, L"f"), 200.0, 1e-9) << readout.GetString();
  EXPECT_NEAR(ReadoutNumber(readout, L"P"), -90.0, 0.05) << readout.GetString();

  SignalWindowProporcional& pane = graph.GetPane(CGraphFresp::kAmplitudeA);
  const Axe* y = pane.GetOrdinate();
  EXPECT_GE(y->GetShownMax(), 10.0);
  EXPECT_LE(y->GetShownMax(), 20.0);
  EXPECT_DOUBLE_EQ(graph.GetPane(CGraphFresp::kCoherenceOverA).GetOrdinate()->GetShownMax(), 1.2);
  const int px = pane.GetAbscissa()->GetDataToPixel()->ApplyToPixel(kPeakLine);
  const int py = y->GetDataToPixel()->ApplyToPixel(amplitude[kPeakLine]);
  const RECT plot = pane.GetPlotRect();
  ASSERT_GT(px, plot.left);
  ASSERT_LT(px, plot.right);
  ASSERT_GT(py, plot.top);
  Theme& theme = GetTheme();
  EXPECT_TRUE(ColourNear(graph, px, py, {theme.colourSets[0].colour, theme.colourSets[1].colour}));
  Shot(graph, "fresp-measured-ampl-phase");
  graph.DestroyWindow();
}

// The other views of the same measurement: each draws its panes; the cursor series of the
// real/imaginary view, the circle of the Nyquist plot, the time signals and the two input
// spectra are those of the mode.
TEST_P(MeasuredFresp, EveryViewShowsTheMeasuredMode) {
  ASSERT_NO_FATAL_FAILURE(Measure());
  const std::complex<double> peak = Mode(kPeakLine);
  struct Case {
    std::uint32_t view;
    std::uint8_t primary;
    const char* name;
  } cases[] = {{1, 0, "real-imag"}, {1, 1, ""}, {1, 2, ""}, {2, 0, "nyquist"}, {3, 0, "amplitude"},
               {4, 0, "phase"},     {5, 0, "coherence"},     {6, 0, "time"},    {7, 0, "amplitudes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << "/" << int(c.primary));
    CGraphFresp graph;
    Show(graph, c.view, c.primary);
    const std::vector<SignalWindow*> panes = graph.GetShownPanes();
    ASSERT_FALSE(panes.empty());
    for (SignalWindow* pane : panes) EXPECT_TRUE(AnyNonBackground(graph, pane->GetPlotRect()));
    switch (c.view) {
      case 1: {
        // Im for primary 0, Re for 1, coherence for 2.
        const double expected[3] = {std::fabs(peak.imag()), peak.real(), 1.0};
        const double value = graph.GetCursorValues()[kPeakLine];
        EXPECT_NEAR(c.primary == 0 ? std::fabs(value) : value, expected[c.primary], 1e-6);
        break;
      }
      case 2: {
        // Equal scales, and the peak point (0, -10 or 10) lies on the drawn circle.
        SignalWindowPolar& n = graph.GetNyquistPane();
        const std::span<const double> re = graph.Values(CGraphFresp::kRe);
        const std::span<const double> im = graph.Values(CGraphFresp::kIm);
        POINT o, x, y, p;
        ASSERT_TRUE(n.MapPoint(0, 0, o));
        ASSERT_TRUE(n.MapPoint(10, 0, x));
        ASSERT_TRUE(n.MapPoint(0, 10, y));
        ASSERT_TRUE(n.MapPoint(re[kPeakLine], im[kPeakLine], p));
        EXPECT_NEAR(x.x - o.x, o.y - y.y, 1);
        EXPECT_NEAR(std::hypot(p.x - o.x, p.y - o.y), x.x - o.x, 2.0);
        EXPECT_TRUE(ColourNear(graph, p.x, p.y, {GetTheme().colourSets[0].colour, GetTheme().colourSets[2].colour,
                                                 GetTheme().colourSets[1].colour}));
        break;
      }
      case 3: {
        // The amplitude readout with the coherence; the board reported no speed, so no order.
        const CString readout = graph.GetCursorText();
        EXPECT_NEAR(ReadoutNumber(readout, L"f"), 200.0, 1e-9) << readout.GetString();
        EXPECT_NEAR(ReadoutNumber(readout, L"A"), 10.0, 0.05) << readout.GetString();
        EXPECT_NEAR(ReadoutNumber(readout, L"Coh"), 1.0, 1e-9) << readout.GetString();
        EXPECT_EQ(readout.Find(L"ord="), -1) << readout.GetString();
        break;
      }
      case 6: {
        // The last block of each input: the excitation and its response, from the first index.
        const std::span<const double> tin = graph.Values(CGraphFresp::kTin);
        ASSERT_EQ(tin.size(), static_cast<std::size_t>(kMeasuredBlock));
        for (int i = 0; i < kMeasuredBlock; i += 97) EXPECT_NEAR(tin[static_cast<std::size_t>(i)], excitation[static_cast<std::size_t>(i)], 1e-9) << i;
        TrendView& time = Fresp(*buffer).GetTimeView();
        EXPECT_EQ(time.GetLastAvailable(), kMeasuredBlock - 1);
        time.SetCursor(time.GetFirstAvailable());
        EXPECT_FALSE(graph.CanCursorLeft());
        // The readout (of the output pane, drawn last) names the time cursor's time in ms and
        // its value, not the frequency cursor's line.
        graph.DoCursorRight(0);
        const int steps = time.GetCursor();
        ASSERT_GT(steps, 0);
        const CString readout = graph.GetCursorText();
        EXPECT_NEAR(ReadoutNumber(readout, L"t"), steps * 1000.0 / (2 * kMeasuredBlock), 1e-3) << readout.GetString();
        const double sample = response[static_cast<std::size_t>(steps)];
        EXPECT_NEAR(ReadoutNumber(readout, L"Tout"), sample, 0.01 * std::fabs(sample) + 0.01) << readout.GetString();
        break;
      }
      case 7: {
        // A flat input spectrum, and the output spectrum is it times |H|.
        const std::span<const double> in = graph.Values(CGraphFresp::kAin);
        const std::span<const double> out = graph.Values(CGraphFresp::kAout);
        ASSERT_GT(out.size(), static_cast<std::size_t>(kMeasuredLines));
        for (int k = 1; k <= kMeasuredLines; ++k) {
          ASSERT_NEAR(in[static_cast<std::size_t>(k)], in[1], 1e-6 * in[1]) << k;
          ASSERT_NEAR(out[static_cast<std::size_t>(k)] / in[static_cast<std::size_t>(k)], std::abs(Mode(k)), 1e-6 * std::abs(Mode(k))) << k;
        }
        // The readout of the last pane drawn: the output spectrum at the peak, by its name.
        const CString readout = graph.GetCursorText();
        EXPECT_NEAR(ReadoutNumber(readout, L"Aout"), 10.0 * in[1], 0.01) << readout.GetString();
        break;
      }
      default: break;
    }
    if (*c.name != '\0') Shot(graph, std::string("fresp-measured-") + c.name);
    graph.DestroyWindow();
  }
}

// Logarithmic frequency and amplitude axes over the measured mode: the amplitude reaches
// down into the ten-thousandths, and every label of both axes is written as the other axes
// write a value of its size ("1e-04", "0.001", never "100e-06").
TEST_P(MeasuredFresp, LogarithmicAxesWriteTheirDecadesAsTheOtherAxes) {
  ASSERT_NO_FATAL_FAILURE(Measure());
  Eval(*buffer).SetAxisKindX(1);
  Eval(*buffer).SetAxisKindY(1);
  CGraphFresp graph;
  Show(graph, 3);
  SignalWindowProporcional& pane = graph.GetPane(CGraphFresp::kAmplitudeB);  // the amplitude view's pane
  const Axe* x = pane.GetAbscissa();
  const Axe* y = pane.GetOrdinate();
  ASSERT_EQ(x->GetScaleKind(), 1);
  ASSERT_EQ(y->GetScaleKind(), 1);
  EXPECT_LT(y->GetShownMin(), 0.001);
  for (const Axe* axis : {x, y}) {
    const auto& labels = axis->GetLabels().GetLabels();
    EXPECT_GE(labels.size(), 3u);
    for (const auto& l : labels) {
      double value = 0.0;
      const std::wstring problem = pm::test::LogTextProblem(l.text.GetString(), value);
      EXPECT_TRUE(problem.empty()) << "\"" << std::wstring(l.text.GetString()) << "\" "
                                   << std::string(problem.begin(), problem.end());
    }
  }
  Shot(graph, "fresp-measured-log-axes");
  graph.DestroyWindow();
}

// With a speed from the board the readout adds the order of the cursor line.
TEST_P(MeasuredFresp, ASpeedAddsTheOrderToTheReadout) {
  ASSERT_NO_FATAL_FAILURE(Measure(25.0));
  CGraphFresp graph;
  Show(graph, 3);
  EXPECT_NEAR(ReadoutNumber(graph.GetCursorText(), L"ord"), 8.0, 1e-9) << graph.GetCursorText().GetString();
  graph.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Schemes, LiveFresp, ::testing::Values(0, 1), pm::test::SchemeName);

INSTANTIATE_TEST_SUITE_P(Schemes, MeasuredFresp, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
