// The spectrum graph: the peak search, the amplitude view with its axes, curve, readout
// and caches, the four cursor modes, the tables, the phase and time views, and bad input.

#include <cfloat>
#include <cmath>
#include <limits>

#include "SpectrumScene.h"
#include "graphs/spectrum/SpectrumPeaks.h"
#include "settings/InstrumentGlobals.h"

namespace pm::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- The peak search

struct PeakCase {
  const char* name;
  std::vector<double> values;
  std::vector<SpectrumPeak> expected;  // five pairs, largest first
};

class PeakSearch : public ::testing::TestWithParam<PeakCase> {};

TEST_P(PeakSearch, FindsTheFiveHighestLocalMaxima) {
  const PeakCase& c = GetParam();
  SpectrumPeak out[5];
  // The slots start with a value that no case expects, so a slot the search leaves untouched
  // fails. Unused slots must be overwritten with zeros.
  for (SpectrumPeak& p : out) p = SpectrumPeak{99, 99.0};
  FindSpectrumPeaks(c.values.data(), static_cast<int>(c.values.size()), out, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(out[k].index, c.expected[static_cast<std::size_t>(k)].index) << "pair " << k;
    EXPECT_EQ(out[k].value, c.expected[static_cast<std::size_t>(k)].value) << "pair " << k;
  }
}

// In the first case the maxima are 5, 3, 9, 1, 7, 2 and 8, so 2 and 1 drop out. A line beside an
// undefined value has to beat only its defined neighbour: the 3 next to DBL_MAX is a peak because
// 0 follows. A rising run such as 0, 1, 2, 3, 5 has no inner peak, so its last line is not taken;
// in 3, 0, 1, 0, 5 the last line reaches the smallest kept peak, 1, and joins.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeakSearch,
    ::testing::Values(
        PeakCase{"SevenPeaksKeepTheFiveLargest",
                 {0, 5, 0, 3, 0, 9, 0, 1, 0, 7, 0, 2, 0, 8, 0},
                 {{5, 9}, {13, 8}, {9, 7}, {1, 5}, {3, 3}}},
        PeakCase{"FewerPeaksLeaveZeroPairs", {1, 4, 1, 2, 1}, {{1, 4}, {3, 2}, {0, 0}, {0, 0}, {0, 0}}},
        PeakCase{"NoValueAndNaNAreNeverPeaksNorBlockANeighbour",
                 {0, DBL_MAX, 3, 0, kNaN, 2, 0, kInf, 1, -kInf, 4, 0},
                 {{10, 4}, {2, 3}, {5, 2}, {8, 1}, {0, 0}}},
        PeakCase{"LargestFloatCountsAsNoValue", {0, FLT_MAX, 0, 2, 0}, {{3, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        PeakCase{"LastLineNeedsAKeptPeak", {0, 1, 2, 3, 5}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        PeakCase{"LastLineJoinsWhenItReachesTheSmallest", {3, 0, 1, 0, 5}, {{4, 5}, {0, 3}, {2, 1}, {0, 0}, {0, 0}}},
        PeakCase{"OneLineHasNoPeak", {7}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}),
    [](const ::testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.name); });

// ---- The graph

class SpectrumGraph : public SpectrumScene, public ::testing::WithParamInterface<int> {
 protected:
  int Scheme() const override { return GetParam(); }
  void SetUp() override {
    SpectrumScene::SetUp();
    // The globals are shared by the whole process, so a copy is kept and put back in TearDown. The
    // grid is switched off because its lines could cross the pixels that the tests probe.
    savedGlobals_ = GetInstrumentGlobals();
    GetInstrumentGlobals().graphGrid = false;
  }
  void TearDown() override {
    GetInstrumentGlobals() = savedGlobals_;
    SpectrumScene::TearDown();
  }
  // 400 lines of 0.5 Hz with the cosine on line 60; the cursor where asked.
  void Build(CGraphSpectrum& graph, int cursor) {
    buffer = MakeBand(400, 200.0f);
    Block block;
    block.amplitude = CosineOnLine(401, 60);
    FeedBlock(*buffer, block);
    Put(graph, buffer.get());
    Set(graph, cursor);
  }
  void Set(CGraphSpectrum& graph, int cursor) {
    // Setting the cursor changes only the buffer's view; the graph's picture and readout are
    // brought up to date by the Rebuild.
    buffer->GetView().SetCursor(cursor);
    graph.Rebuild();
  }

  // Belongs to the fixture and not to the graph. It is freed when a test assigns another one or
  // after the test body has ended.
  std::unique_ptr<TestBuffer> buffer;

 private:
  InstrumentGlobals savedGlobals_;
};

TEST_P(SpectrumGraph, AmplitudeViewShowsAxesCurveAndReadout) {
  CGraphSpectrum graph;
  Build(graph, 10);
  const Axe& y = *graph.GetAmplitudePane().GetOrdinate();
  // The axis keeps a tenth of headroom above the largest line before rounding up.
  EXPECT_DOUBLE_EQ(y.GetShownMin(), 0.0);
  // The chain turns the stored 1.0 into the shown unit before the tenth is added, so the expected
  // value holds whatever unit the axis uses.
  EXPECT_DOUBLE_EQ(y.GetShownMax(), CeilToNiceNumber(1.1 * y.GetValueChain()->Apply(1.0)));
  // Abscissa tick texts: increasing multiples of one step.
  std::vector<AxeLabel> labels = graph.GetAmplitudePane().GetAbscissa()->GetLabels().GetLabels();
  // With fewer than three labels there would be no second gap to compare with the first, and the
  // even spacing would be proved by itself. The labels are sorted by pixel because the test does
  // not rely on the order in which the axis lists them.
  ASSERT_GE(labels.size(), 3u);
  std::sort(labels.begin(), labels.end(), [](const AxeLabel& a, const AxeLabel& b) { return a.pixel < b.pixel; });
  std::vector<double> ticks;
  for (const AxeLabel& l : labels) ticks.push_back(std::wcstod(l.text.GetString(), nullptr));
  const double step = ticks[1] - ticks[0];
  EXPECT_GT(step, 0.0);
  for (std::size_t k = 1; k < ticks.size(); ++k) {
    EXPECT_NEAR(ticks[k] - ticks[k - 1], step, 1e-9) << k;
    // remainder gives the signed distance to the nearest multiple. For a step of 20 a tick of
    // 59.9999999999 gives about -1e-10, where fmod would give almost 20 and fail the check.
    EXPECT_NEAR(std::remainder(ticks[k], step), 0.0, 1e-9) << ticks[k];
  }
  // The curve at 30 Hz reaches the peak's height.
  const COLORREF curve = graph.GetCurveStyles().front()->colour;
  const int px = X(graph, 60);
  const int py = Y(graph, 1.0);
  bool found = false;
  // The peak may be rounded to the pixel row above or below the computed one, so three rows are
  // tried.
  for (int dy = -1; dy <= 1; ++dy) found = found || Pixel(graph, px, py + dy) == curve;
  EXPECT_TRUE(found) << px << "," << py;
  // The line curve does not fill the column below the peak.
  EXPECT_NE(Pixel(graph, px, Y(graph, 0.25)), curve);

  Set(graph, 60);
  const CString text = graph.GetCursorText();
  EXPECT_TRUE(Contains(text, L"f=30; ")) << Ascii(text);
  EXPECT_FALSE(Contains(text, L"ord=")) << Ascii(text);
  EXPECT_NEAR(NumberAfter(text, L"Y"), 1.0, 0.01) << Ascii(text);
  EXPECT_NEAR(NumberAfter(text, L"tot"), 1.0, 0.01) << Ascii(text);
  Shot(graph, "amplitude");
}

TEST_P(SpectrumGraph, DiscreteLinesDrawStemsUnlessExtraCurvesExist) {
  CGraphSpectrum graph;
  Build(graph, 10);
  Settings(*buffer).SetGraphLines(1);
  graph.Rebuild();
  const COLORREF curve = graph.GetCurveStyles().front()->colour;
  // At a quarter of the peak's height a line curve leaves this column blank, while a stem passes
  // through it. The second probe sits one pixel above zero to keep off the base line itself.
  EXPECT_EQ(Pixel(graph, X(graph, 60), Y(graph, 0.25)), curve);
  EXPECT_EQ(Pixel(graph, X(graph, 60), Y(graph, 0.0) - 1), curve);
  Shot(graph, "stems");
  buffer->Lock();
  // The extra curve lies at 0.2, below the probed height of 0.25, so it cannot colour that pixel
  // itself. The array is filled and the array list updated under one lock. After the Rebuild the
  // stem must be gone.
  buffer->GetArrayD().assign(401, 0.2);
  buffer->UpdateArrayList();
  buffer->Unlock();
  graph.Rebuild();
  EXPECT_NE(Pixel(graph, X(graph, 60), Y(graph, 0.25)), curve);
}

TEST_P(SpectrumGraph, ADisplayUnitChangeConvertsOnceAndAnUnchangedRedrawNever) {
  CGraphSpectrum graph;
  Build(graph, 60);
  const double before = NumberAfter(graph.GetCursorText(), L"Y");
  Settings(*buffer).SetGraphUnit(m7100::Unit(5, 5));  // mm/s
  // The counter is read after the unit was set but before the Rebuild, so the difference shows
  // what the Rebuild itself converts: exactly one array.
  const int conversions = graph.GetAmplitudeCache().GetConversions();
  graph.Rebuild();
  EXPECT_EQ(graph.GetAmplitudeCache().GetConversions(), conversions + 1);
  // 1 m/s² at 30 Hz is 1000 / (2 pi 30) mm/s.
  EXPECT_NEAR(NumberAfter(graph.GetCursorText(), L"Y"), 1000.0 / (2.0 * M_PI * 30.0), 0.02) << Ascii(graph.GetCursorText());
  EXPECT_NE(before, NumberAfter(graph.GetCursorText(), L"Y"));
  // Redraw runs here with the buffer locked by the caller, unlike Rebuild. Two redraws of
  // unchanged data must leave the counter where it was.
  buffer->Lock();
  graph.Redraw();
  graph.Redraw();
  buffer->Unlock();
  EXPECT_EQ(graph.GetAmplitudeCache().GetConversions(), conversions + 1);
}

TEST_P(SpectrumGraph, PhaseViewHasNoOrdinateKeysAndTheTimeViewMovesItsOwnCursor) {
  CGraphSpectrum graph;
  buffer = MakeBand(400, 200.0f);
  Block block;
  block.amplitude = CosineOnLine(401, 60);
  block.phase.assign(401, 45.0);
  for (int i = 0; i < 1024; ++i) block.time.push_back(std::sin(i * 0.3));
  block.trigger = 100;
  FeedBlock(*buffer, block);
  // In this setting 2 selects the phase view, and 1, used further down, the time view.
  Settings(*buffer).SetLiveSpectrumView(2);
  Put(graph, buffer.get());
  buffer->Lock();
  EXPECT_FALSE(graph.CanZoomInY());
  EXPECT_FALSE(graph.CanZoomOutY());
  EXPECT_FALSE(graph.CanPanYUp());
  EXPECT_FALSE(graph.CanPanYDown());
  buffer->Unlock();
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"P=")) << Ascii(graph.GetCursorText());
  Shot(graph, "phase");

  Settings(*buffer).SetLiveSpectrumView(1);
  graph.Rebuild();
  TrendView& time = buffer->GetTimeView();
  EXPECT_EQ(time.GetCursor(), 100) << "the pre-trigger sets the cursor";
  buffer->Lock();
  EXPECT_FALSE(graph.CanCursorUp());
  EXPECT_FALSE(graph.CanCursorDown());
  // A narrow window: the cursor leaves it on the right and the window jumps by half a span.
  time.SetShown(90, 110);
  time.SetCursor(110);
  const int mainCursor = buffer->GetView().GetCursor();
  graph.CursorRight(0);
  // The window of 90 to 110 spans 20 samples and the cursor stands on its right edge. A step to
  // 111, say, moves the window to 101 to 121: the same span, with the cursor in its middle. The
  // spectrum's own cursor must not move along.
  EXPECT_GT(time.GetCursor(), 110);
  EXPECT_EQ(time.GetLastShown() - time.GetFirstShown(), 20);
  EXPECT_EQ(time.GetLastShown(), time.GetCursor() + 10);
  EXPECT_EQ(buffer->GetView().GetCursor(), mainCursor);
  // A window of 3 samples cannot shrink.
  time.SetShown(200, 202);
  time.SetCursor(201);
  // 200 to 202 are three samples, the smallest window. Zooming in must leave both ends alone and
  // not shrink the window onto the cursor.
  graph.ZoomInX();
  EXPECT_EQ(time.GetFirstShown(), 200);
  EXPECT_EQ(time.GetLastShown(), 202);
  buffer->Unlock();
  graph.Rebuild();
  EXPECT_EQ(time.GetCursor(), 201) << "the pre-trigger sets the cursor once";
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"t=")) << Ascii(graph.GetCursorText());
  Shot(graph, "time");
  // The time texts count from the trigger: the tick "0" stands at sample 100.
  buffer->Lock();
  // The whole record of 1024 samples is shown, so sample 100 is in sight and its tick can be
  // looked for.
  time.SetShown(0, 1023);
  buffer->Unlock();
  graph.Rebuild();
  const Axe& t = *graph.GetTimePane().GetAbscissa();
  bool zeroFound = false;
  for (const AxeLabel& label : t.GetLabels().GetLabels()) {
    if (label.text != CString(L"0")) continue;
    zeroFound = true;
    EXPECT_NEAR(label.pixel, SignalWindow::PixelOn(t, 100), 1);
  }
  EXPECT_TRUE(zeroFound);
  // So does the readout: the cursor at sample 201 stands 101 sample periods after the trigger.
  buffer->Lock();
  time.SetCursor(201);
  buffer->Unlock();
  graph.Rebuild();
  const double period = buffer->GetCurrentMeasDef().GetSamplePeriod();
  // The readout is in milliseconds: 201 - 100 = 101 sample periods, in seconds, times 1000.
  EXPECT_NEAR(NumberAfter(graph.GetCursorText(), L"t"), 101 * period * 1000.0, 0.01) << Ascii(graph.GetCursorText());
}

// The time view marks the trigger by its own shown samples, whatever lines the spectrum
// view shows: beyond the last line, and before a zoomed line range.
TEST_P(SpectrumGraph, TimeViewMarksTheTriggerWhenItsSampleIsShown) {
  struct Case {
    int trigger;
    int linesFirst, linesLast;
  } cases[] = {{600, 0, 400}, {50, 100, 200}};
  LOGPEN tick{};
  // The mark is recognised by the colour of this theme pen, so the test follows the theme and not
  // a fixed colour.
  GetTheme().graphPens[7].GetLogPen(&tick);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    CGraphSpectrum graph;
    buffer = MakeBand(400, 200.0f);
    Block block;
    block.amplitude = CosineOnLine(401, 60);
    for (int i = 0; i < 1024; ++i) block.time.push_back(std::sin(i * 0.3));
    block.trigger = c.trigger;
    FeedBlock(*buffer, block);
    Settings(*buffer).SetLiveSpectrumView(1);
    Put(graph, buffer.get());
    buffer->Lock();
    buffer->GetView().SetShown(c.linesFirst, c.linesLast);
    buffer->GetTimeView().SetShown(0, 1023);
    buffer->Unlock();
    graph.Rebuild();
    ui.RunUntilIdle();
    const RECT& plot = graph.GetTimePane().GetPlotRect();
    const int x = SignalWindow::PixelOn(*graph.GetTimePane().GetAbscissa(), c.trigger);
    const auto shot = ui.Capture(graph);
    int yellow = 0;
    // Searches 23 rows below the plot's top, in the trigger's column and its two neighbours. A
    // mark one pixel wide fills 23 of these pixels, so asking for 20 lets three be covered by
    // something else.
    for (int y = plot.top + 1; y < plot.top + 24; ++y)
      for (int dx = -1; dx <= 1; ++dx) yellow += shot.ColorAt(x + dx, y) == tick.lopnColor ? 1 : 0;
    EXPECT_GE(yellow, 20);
    // The window is closed before the next pass replaces the buffer it shows.
    graph.DestroyWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, SpectrumGraph, ::testing::Values(0, 1));

// ---- Readouts on a decibel ordinate

// 1 m/s² RMS at 30 Hz in each display unit and density mode. level: the line's level in dB
// against the unit's reference (20 log for amplitudes, 10 log for powers, so the same for
// both); the total of the whole spectrum is the level of the same 1 m/s² in every mode.
struct DecibelCase {
  const char* name;
  m7100::Unit unit;
  std::uint32_t density;  // 0 amplitude, 1 power, 2 amplitude density, 3 power density
  double level;           // of the line, amplitude and power modes only (NaN: density)
  double total;
};

class SpectrumDecibelReadout : public SpectrumScene, public ::testing::WithParamInterface<DecibelCase> {
 protected:
  // The readout of line 60 (the cosine) or line 10 (a zero) on an ordinate of the kind.
  CString Readout(std::uint32_t kind, int cursor) {
    // Kind 0 gives a linear ordinate and kind 2 a decibel one. The Rebuild must come before the
    // text is fetched, or the readout would still be that of the earlier kind and cursor.
    Settings(*buffer).SetAxisKindY(kind);
    buffer->GetView().SetCursor(cursor);
    graph.Rebuild();
    return graph.GetCursorText();
  }
  void SetUp() override {
    SpectrumScene::SetUp();
    savedGlobals_ = GetInstrumentGlobals();
    GetInstrumentGlobals().precisionStatus = 6;  // readouts to a hundredth of a dB
    buffer = MakeBand(400, 200.0f);
    Block block;
    block.amplitude = CosineOnLine(401, 60);
    FeedBlock(*buffer, block);
    Settings(*buffer).SetGraphUnit(GetParam().unit);
    Settings(*buffer).SetFftOutput(GetParam().density);
    Settings(*buffer).SetDbRange(200.0);
    Put(graph, buffer.get());
  }
  void TearDown() override {
    // Here the graph is a member and outlives the test body, so its window is destroyed by hand
    // before the base class takes the scene down.
    graph.DestroyWindow();
    GetInstrumentGlobals() = savedGlobals_;
    SpectrumScene::TearDown();
  }

  std::unique_ptr<TestBuffer> buffer;
  // Declared after the buffer, hence destroyed before it: the graph does not outlast the data it
  // shows.
  CGraphSpectrum graph;

 private:
  InstrumentGlobals savedGlobals_;
};

TEST_P(SpectrumDecibelReadout, ReadsTheLevelsThePlotShows) {
  const DecibelCase& c = GetParam();
  const bool power = c.density == 1 || c.density == 3;
  // Power values are squares, so they are held against the squared reference with a factor of 10.
  // With a reference of 1e-6 an amplitude of 1 gives 20 * 6 = 120 dB, and a power of 1 gives 10 *
  // 12 = 120 dB as well.
  const double reference = c.unit.GetDbReference();
  // The linear readout: what the levels below are levels of.
  const CString linear = Readout(0, 60);
  const double y = NumberAfter(linear, L"Y");
  const double tot = NumberAfter(linear, L"tot");
  ASSERT_GT(y, 0.0) << Ascii(linear);
  ASSERT_GT(tot, 0.0) << Ascii(linear);
  EXPECT_EQ(NumberAfter(Readout(0, 10), L"Y"), 0.0) << Ascii(graph.GetCursorText());

  const CString text = Readout(2, 60);
  const double levelOf = power ? 10.0 * std::log10(y / (reference * reference)) : 20.0 * std::log10(y / reference);
  const double totalOf = power ? 10.0 * std::log10(tot / (reference * reference)) : 20.0 * std::log10(tot / reference);
  EXPECT_NEAR(NumberAfter(text, L"Y"), levelOf, 0.01) << Ascii(text);
  EXPECT_NEAR(NumberAfter(text, L"tot"), totalOf, 0.01) << Ascii(text);
  // In the density modes the line's value depends on the bandwidth it is divided by, so the table
  // holds NaN there and only the level computed from the linear readout is compared. The total has
  // a fixed level in all four modes.
  if (!std::isnan(c.level)) EXPECT_NEAR(NumberAfter(text, L"Y"), c.level, 0.01) << Ascii(text);
  EXPECT_NEAR(NumberAfter(text, L"tot"), c.total, 0.01) << Ascii(text);
  // The line is drawn where the readout says.
  const Axe& ordinate = *graph.GetAmplitudePane().GetOrdinate();
  EXPECT_NEAR(ordinate.GetDisplayChain()->Apply(graph.GetAmplitudeCache().GetOutput()[60]), NumberAfter(text, L"Y"),
              0.01);
  // A zero has no level.
  const CString zero = Readout(2, 10);
  // The logarithm of zero is minus infinity, so a dash must stand in its place. The total covers
  // all lines and does not depend on the cursor.
  EXPECT_TRUE(Contains(zero, L"Y=-; ")) << Ascii(zero);
  EXPECT_NEAR(NumberAfter(zero, L"tot"), c.total, 0.01) << Ascii(zero);
}

// 1 m/s² at 30 Hz: 5.3052 mm/s (1000 / 2 pi 30), 28.145 um (1e6 / (2 pi 30)²), 0.10197 g; the
// references 1e-6 m/s², 1e-6 mm/s, 1e-6 um and 1e-7 g.
constexpr double kNoLevel = std::numeric_limits<double>::quiet_NaN();
// For velocity 20 * log10(5.3052 / 1e-6) = 20 * 6.7247 = 134.49, and for displacement 20 *
// log10(28.145 / 1e-6) = 20 * 7.4494 = 148.99. Power modes repeat the level of their amplitude
// mode.
INSTANTIATE_TEST_SUITE_P(
    UnitsAndModes, SpectrumDecibelReadout,
    ::testing::Values(DecibelCase{"acceleration", kAcceleration, 0, 120.0, 120.0},
                      DecibelCase{"accelerationPower", kAcceleration, 1, 120.0, 120.0},
                      DecibelCase{"accelerationDensity", kAcceleration, 2, kNoLevel, 120.0},
                      DecibelCase{"accelerationPowerDensity", kAcceleration, 3, kNoLevel, 120.0},
                      DecibelCase{"g", m7100::Unit(8, m7100::kNoPrefix), 0, 120.17, 120.17},
                      DecibelCase{"velocity", m7100::Unit(5, 5), 0, 134.49, 134.49},
                      DecibelCase{"velocityPower", m7100::Unit(5, 5), 1, 134.49, 134.49},
                      DecibelCase{"displacement", m7100::Unit(2, 6), 0, 148.99, 148.99},
                      DecibelCase{"displacementPowerDensity", m7100::Unit(2, 6), 3, kNoLevel, 148.99}),
    [](const ::testing::TestParamInfo<DecibelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// ---- Cursor modes, bearing marks and tables

class SpectrumCursorModes : public SpectrumScene {
 protected:
  void SetUp() override {
    SpectrumScene::SetUp();
    savedGlobals_ = GetInstrumentGlobals();
    GetInstrumentGlobals().graphGrid = false;
  }
  void TearDown() override {
    GetInstrumentGlobals() = savedGlobals_;
    SpectrumScene::TearDown();
  }
  // lines + 1 values of a gentle ramp over the band; the cursor and mode as asked.
  void Build(CGraphSpectrum& graph, int lines, float high, int mode, int cursor, int width = 0, double speed = 0.0,
             double start = 0.0, MeasType type = kMeasSpectrum) {
    // The ramp runs from 1.0 to 1.4 over 400 lines, so the lines are all defined and no two are
    // equal. A speed of 0 stands for no speed. Cursor and width are set after the graph is put on
    // the buffer, and the closing Rebuild brings marks and readout up to date.
    buffer = MakeBand(lines, high, type);
    Block block;
    for (int i = 0; i <= lines; ++i) block.amplitude.push_back(1.0 + 0.001 * i);
    block.speed = speed;
    block.abscissaStart = start;
    FeedBlock(*buffer, block);
    Settings(*buffer).SetSpectrumCursorMode(static_cast<std::uint32_t>(mode));
    Put(graph, buffer.get());
    buffer->GetView().SetCursor(cursor);
    buffer->GetView().SetWidth(width);
    graph.Rebuild();
  }

  std::unique_ptr<TestBuffer> buffer;

 private:
  InstrumentGlobals savedGlobals_;
};

TEST_F(SpectrumCursorModes, FullSpectrumMirrorsTheCursor) {
  CGraphSpectrum graph;
  // 400 values, the cursor 5 lines above the middle.
  Build(graph, 399, 200.0f, CGraphSpectrum::kSingleCursor, 205, 0, 0.0, -100.0);
  // The middle of 400 values is index 200. The mirror lies as far below it as the cursor above: 2
  // * 200 - 205 = 195.
  EXPECT_EQ(graph.GetZeroIndex(), 200);
  EXPECT_EQ(graph.GetMirrorIndex(), 195);
  const CString text = graph.GetCursorText();
  EXPECT_EQ(std::count(text.GetString(), text.GetString() + text.GetLength(), L'/'), 2) << Ascii(text);
  EXPECT_TRUE(Contains(text, L"f=")) << Ascii(text);
  // The mirrored cross in its own colour: the column of line 195 differs from a one-sided
  // spectrum's, the column of line 150 does not.
  const Surface mirrored = ui.Capture(graph);
  Block oneSided;
  for (int i = 0; i < 400; ++i) oneSided.amplitude.push_back(1.0 + 0.001 * i);
  oneSided.timeWord = 2;
  FeedBlock(*buffer, oneSided);
  buffer->GetView().SetCursor(205);
  graph.Rebuild();
  EXPECT_EQ(graph.GetMirrorIndex(), 205);
  const Surface single = ui.Capture(graph);
  const int x195 = X(graph, 195);
  const int x150 = X(graph, 150);
  const int midY = (graph.GetAmplitudePane().GetPlotRect().top + graph.GetAmplitudePane().GetPlotRect().bottom) / 2;
  EXPECT_NE(mirrored.ColorAt(x195, midY), single.ColorAt(x195, midY));
  EXPECT_EQ(mirrored.ColorAt(x150, midY), single.ColorAt(x150, midY));
}

TEST_F(SpectrumCursorModes, HarmonicMarksStopAtTheLastShownLine) {
  CGraphSpectrum graph;
  // 0 to 100 Hz in 200 lines; the cursor on 12 Hz.
  Build(graph, 200, 100.0f, CGraphSpectrum::kHarmonicCursor, 24);
  EXPECT_EQ(graph.GetDottedMarks(), (std::vector<int>{48, 72, 96, 120, 144, 168, 192}));
  const Surface harmonic = ui.Capture(graph);
  Settings(*buffer).SetSpectrumCursorMode(CGraphSpectrum::kSingleCursor);
  graph.Rebuild();
  const Surface single = ui.Capture(graph);
  const RECT plot = graph.GetAmplitudePane().GetPlotRect();
  auto differs = [&](int x) {
    for (int y = plot.top; y < plot.bottom; ++y)
      if (harmonic.ColorAt(x, y) != single.ColorAt(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(differs(X(graph, 48)));
  EXPECT_TRUE(differs(X(graph, 192)));
  EXPECT_FALSE(differs(X(graph, 60)));
  Settings(*buffer).SetSpectrumCursorMode(CGraphSpectrum::kHarmonicCursor);
  graph.Rebuild();
  Shot(graph, "harmonic");
}

// A touch on a spectrum in cursor mode puts the cursor on the line under the finger, wherever
// in the column it lands: a tall peak elsewhere never draws it away, and a zoomed window maps
// by its own shown range. Taps near the top, in the middle and on the frequency labels.
TEST_F(SpectrumCursorModes, ATapPutsTheCursorOnTheLineUnderTheFinger) {
  CGraphSpectrum graph;
  Build(graph, 400, 1000.0f, CGraphSpectrum::kSingleCursor, 0);
  Block block;
  for (int i = 0; i <= 400; ++i) block.amplitude.push_back(i == 10 ? 50.0 : 0.1 + 0.0001 * i);
  FeedBlock(*buffer, block);
  graph.cursorMode = true;
  graph.Rebuild();
  ui.RunUntilIdle();
  struct Window {
    double from;
    double to;
    std::vector<int> lines;
  };
  // The whole band, then a window from 0 to 375 Hz, then one that starts above 0.
  for (const Window& window : {Window{0.0, 1000.0, {60, 150, 250, 380}}, Window{0.0, 375.0, {40, 80, 120, 140}},
                               Window{250.0, 750.0, {120, 200, 280}}}) {
    graph.SetXRange(window.from, window.to);
    graph.Rebuild();
    ui.RunUntilIdle();
    const RECT plot = graph.GetAmplitudePane().GetPlotRect();
    for (const int line : window.lines) {
      for (const int y : {static_cast<int>(plot.top) + 3, (plot.top + plot.bottom) / 2, static_cast<int>(plot.bottom) + 8}) {
        buffer->GetView().SetCursor(0);
        ui.AdvanceClock(1000);  // no double click
        ui.Tap(POINT{X(graph, line), y});
        ui.RunUntilIdle();
        EXPECT_NEAR(buffer->GetView().GetCursor(), line, 1)
            << "window " << window.from << "-" << window.to << " Hz, tap at y " << y;
      }
    }
  }
}

struct BandCase {
  const char* name;
  int cursor;
  int width;
  std::vector<int> marks;
};

class SpectrumSidebands : public SpectrumCursorModes, public ::testing::WithParamInterface<BandCase> {};

TEST_P(SpectrumSidebands, AtMostFiveBandsEachSideInsideTheShownLines) {
  const BandCase& c = GetParam();
  CGraphSpectrum graph;
  buffer.reset();
  Build(graph, 400, 200.0f, CGraphSpectrum::kSidebandCursor, c.cursor, c.width);
  // The marks are sorted because the cases list them from left to right, and the test does not
  // depend on the order in which they were made. The cursor's own line is not among them.
  std::vector<int> marks = graph.GetDottedMarks();
  std::sort(marks.begin(), marks.end());
  EXPECT_EQ(marks, c.marks);
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"d=")) << Ascii(graph.GetCursorText());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumSidebands,
    ::testing::Values(BandCase{"FiveEachSide", 200, 10, {150, 160, 170, 180, 190, 210, 220, 230, 240, 250}},
                      BandCase{"CutAtLineZero", 25, 10, {5, 15, 35, 45, 55, 65, 75}},
                      BandCase{"CutAtTheLastLine", 390, 4, {370, 374, 378, 382, 386, 394, 398}}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

TEST_F(SpectrumCursorModes, SidebandWidthZeroTakesThePointsPerRevolution) {
  CGraphSpectrum graph;
  Build(graph, 400, 200.0f, CGraphSpectrum::kSidebandCursor, 200, 0, 25.0);
  buffer->Lock();
  const int perRevolution = buffer->GetPointsPerRevolution();
  buffer->Unlock();
  // The width in the view itself is replaced, not just the one used for drawing. It is at least 1,
  // since a width of 0 would put all bands on the cursor.
  EXPECT_EQ(buffer->GetView().GetWidth(), std::max(perRevolution, 1));
  Shot(graph, "sideband");
}

TEST_F(SpectrumCursorModes, DeltaBandReportsTheRmsOfItsLinesAndLimitsTheKeys) {
  CGraphSpectrum graph;
  Build(graph, 400, 200.0f, CGraphSpectrum::kDeltaCursor, 100, 1);
  buffer->Lock();
  const double a = buffer->GetArrayA()[100];
  const double b = buffer->GetArrayA()[101];
  const double factor = buffer->GetCurrentMeasDef().GetWindowBandwidthFactor();
  // Up narrows the band and Down widens it. A band of width 1 can therefore only grow.
  EXPECT_FALSE(graph.CanCursorUp()) << "width 1";
  EXPECT_TRUE(graph.CanCursorDown());
  buffer->Unlock();
  const CString text = graph.GetCursorText();
  EXPECT_TRUE(Contains(text, L"f=50; d=0.5; b=")) << Ascii(text);
  // A band of width 1 covers both its end lines, 100 and 101. The ramp gives them 1.1 and 1.101,
  // whose squares add up to 2.4222. The sum is divided by the window's bandwidth factor before the
  // root.
  EXPECT_NEAR(NumberAfter(text, L"b"), std::sqrt((a * a + b * b) / factor), 0.01) << Ascii(text);
  EXPECT_EQ(graph.GetDottedMarks(), (std::vector<int>{101}));
  Shot(graph, "delta");

  buffer->GetView().SetCursor(390);
  buffer->GetView().SetWidth(10);
  graph.Rebuild();
  buffer->Lock();
  EXPECT_TRUE(graph.CanCursorUp());
  EXPECT_FALSE(graph.CanCursorDown()) << "cursor + width reaches the last line";
  graph.CursorDown(0);
  EXPECT_EQ(buffer->GetView().GetWidth(), 10);
  graph.CursorUp(0);
  EXPECT_EQ(buffer->GetView().GetWidth(), 9);
  buffer->Unlock();
}

TEST_F(SpectrumCursorModes, OrdersOnlyWithASpeedAndNotInOrderMode) {
  CGraphSpectrum graph;
  Build(graph, 400, 200.0f, CGraphSpectrum::kSingleCursor, 100, 0, 25.0);
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"f=50; ord=2; ")) << Ascii(graph.GetCursorText());
  Settings(*buffer).SetSpectrumCursorMode(CGraphSpectrum::kDeltaCursor);
  buffer->GetView().SetWidth(2);
  graph.Rebuild();
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"f=50; ord=2; d=1; b=")) << Ascii(graph.GetCursorText());

  CGraphSpectrum still;
  Build(still, 400, 200.0f, CGraphSpectrum::kDeltaCursor, 100, 2, 0.0);
  EXPECT_TRUE(Contains(still.GetCursorText(), L"f=50; d=1; b=")) << Ascii(still.GetCursorText());
  EXPECT_FALSE(Contains(still.GetCursorText(), L"ord=")) << Ascii(still.GetCursorText());
}

TEST_F(SpectrumCursorModes, ACursorOutsideTheDataHasNoMarksAndNoReadout) {
  CGraphSpectrum graph;
  Build(graph, 400, 200.0f, CGraphSpectrum::kHarmonicCursor, 20);
  EXPECT_FALSE(graph.GetCursorText().IsEmpty());
  // 5000 lies far beyond the 401 values, so the redraw must not use it as an index. Even the first
  // multiple lies outside the shown lines, and the mark list must come out empty instead of
  // keeping the earlier marks.
  buffer->GetView().SetCursor(5000);
  buffer->Lock();
  graph.Redraw();
  buffer->Unlock();
  EXPECT_TRUE(graph.GetDottedMarks().empty());
}

TEST_F(SpectrumCursorModes, PeakTableListsTheFiveLargestAndTheSynchTableHidesWhereItMeansNothing) {
  CGraphSpectrum graph;
  buffer = MakeBand(400, 200.0f);
  Block block;
  block.amplitude.assign(401, 0.01);
  const double heights[] = {0.3, 0.9, 0.5, 0.7, 0.2, 0.8};
  const int lines[] = {40, 100, 160, 220, 280, 340};
  for (int k = 0; k < 6; ++k) block.amplitude[static_cast<std::size_t>(lines[k])] = heights[k];
  block.amplitude[250] = DBL_MAX;
  block.amplitude[260] = kNaN;
  block.speed = 25.0;
  FeedBlock(*buffer, block);
  Settings(*buffer).SetPeaksList(1);
  Settings(*buffer).SetSynchTable(1);
  Put(graph, buffer.get());
  const std::vector<SpectrumPeak>& peaks = graph.GetPeaks();
  ASSERT_EQ(peaks.size(), 5u);
  // Ordered by height and not by line: 0.9, 0.8, 0.7, 0.5, 0.3. The first row of values then reads
  // 100 * 0.5 = 50 Hz with a height of 0.9.
  const int expected[] = {100, 340, 220, 160, 40};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(peaks[static_cast<std::size_t>(k)].index, expected[k]) << k;
  EXPECT_DOUBLE_EQ(std::wcstod(graph.GetPeakTable().GetCell(1, 0).GetString(), nullptr), 50.0)
      << Ascii(graph.GetPeakTable().GetCell(1, 0));
  EXPECT_DOUBLE_EQ(std::wcstod(graph.GetPeakTable().GetCell(1, 1).GetString(), nullptr), 0.9)
      << Ascii(graph.GetPeakTable().GetCell(1, 1));
  EXPECT_EQ(graph.GetSynchTable().GetCell(2, 0), CString(L"Synch"));
  EXPECT_FALSE(graph.GetSynchTable().GetCell(2, 1).IsEmpty());
  // Both tables shown: the synch table stands below the peak table, not over it.
  const CRect peakBox(graph.GetPeakTable().GetBoxRect());
  const CRect synchBox(graph.GetSynchTable().GetBoxRect());
  EXPECT_FALSE(peakBox.IsRectEmpty());
  EXPECT_FALSE(synchBox.IsRectEmpty());
  EXPECT_GE(synchBox.top, peakBox.bottom);
  Shot(graph, "tables");
  // Speed at most four line spacings: no percentages.
  CGraphSpectrum slow;
  // The first buffer is taken out of the pointer, because the assignment below would otherwise
  // free it while the first graph still shows it. From here on it has to be deleted by hand.
  TestBuffer* first = buffer.release();
  buffer = MakeBand(400, 200.0f);
  // With lines of 0.5 Hz the limit of four spacings is 2 Hz. A speed of 1.5 Hz is only three
  // spacings, so the cell shows a dash.
  block.speed = 1.5;
  FeedBlock(*buffer, block);
  Settings(*buffer).SetSynchTable(1);
  Put(slow, buffer.get());
  EXPECT_EQ(slow.GetSynchTable().GetCell(2, 2), CString(L"-"));
  delete first;
}

TEST_F(SpectrumCursorModes, GapsLeaveBlankColumnsAndBadArraysDrawNoValue) {
  CGraphSpectrum graph;
  buffer = MakeBand(400, 200.0f);
  Block block;
  block.amplitude.assign(401, 0.5);
  for (int i = 180; i <= 220; ++i) block.amplitude[static_cast<std::size_t>(i)] = i % 2 ? DBL_MAX : kNaN;
  FeedBlock(*buffer, block);
  Put(graph, buffer.get());
  // The cursor on a gap line: no level line over the curve and no value in the readout.
  buffer->GetView().SetCursor(181);
  graph.Rebuild();
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"Y=-")) << Ascii(graph.GetCursorText());
  const COLORREF curve = graph.GetCurveStyles().front()->colour;
  const int y = Y(graph, 0.5);
  // The curve runs level at 0.5, so the same pixel row shows it on both sides of the gap and must
  // be free of it in the middle.
  EXPECT_EQ(Pixel(graph, X(graph, 100), y), curve);
  EXPECT_NE(Pixel(graph, X(graph, 200), y), curve);
  EXPECT_EQ(Pixel(graph, X(graph, 300), y), curve);
  Shot(graph, "gaps");
  // The total leaves the gaps out: 361 defined lines of 0.5.
  buffer->GetView().SetCursor(100);
  graph.Rebuild();
  const double factor = buffer->GetCurrentMeasDef().GetWindowBandwidthFactor();
  // Of the 401 values the 41 in the gap are left out. The other 360 add 0.25 each, which makes 90
  // before the division by the bandwidth factor.
  EXPECT_NEAR(NumberAfter(graph.GetCursorText(), L"tot"), std::sqrt(360 * 0.25 / factor), 0.01)
      << Ascii(graph.GetCursorText());
}

TEST_F(SpectrumCursorModes, EmptyAndOddSpectraDrawWithoutFailing) {
  struct Case {
    int lines;
    std::vector<double> values;
    double start;
  };
  // First a block without values, then five values on an abscissa that starts below zero, then
  // five of which none is usable. The cursor on index 4 is the last value of the short arrays and
  // lies outside the empty one.
  const Case cases[] = {{400, {}, 0.0},
                        {4, {1, 2, 3, 4, 5}, -1.0},
                        {4, {kNaN, kInf, -kInf, DBL_MAX, FLT_MAX}, 0.0}};
  for (const Case& c : cases) {
    CGraphSpectrum graph;
    buffer = MakeBand(c.lines, 200.0f);
    Block block;
    block.amplitude = c.values;
    block.abscissaStart = c.start;
    FeedBlock(*buffer, block);
    Settings(*buffer).SetPeaksList(1);
    Put(graph, buffer.get());
    buffer->GetView().SetCursor(4);
    graph.Rebuild();
    // Neither phase nor time values were fed, so views 2 and 1 have to draw without data. The
    // amplitude view comes last, which makes the readout checked below its own.
    for (int view : {2, 1, 0}) {
      Settings(*buffer).SetLiveSpectrumView(static_cast<std::uint32_t>(view));
      graph.Rebuild();
    }
    // DBL_MAX printed as a number would end in e+308, which would show that a missing value was
    // taken for a real one.
    EXPECT_FALSE(Contains(graph.GetCursorText(), L"e+308")) << Ascii(graph.GetCursorText());
    graph.DestroyWindow();
  }
}

}  // namespace
}  // namespace pm::test

#include "graphs/spectrum/CGraphCepstrum.h"
#include "graphs/spectrum/CGraphTime.h"
#include "graphs/spectrum/CGraphSpectrumViews.h"
#include "graphs/spectrum/SpectrumGraphMakers.h"
#include "graphs/window/GraphFactory.h"

namespace pm::test {
namespace {

TEST(SpectrumGraphMakers, TheFactoryMakesTheKindOfEachType) {
  RegisterSpectrumGraphMakers();
  struct Case {
    int type;
    int inner;
    bool views;
    int kind;  // 0 spectrum, 1 cepstrum, 2 time, 3 spectrum with the record views
  };
  // The flag matters only for some types: type 35 with inner type 4 becomes kind 3 with views and
  // kind 0 without, whereas type 5 stays a plain spectrum either way.
  for (const Case c : {Case{4, 0, false, 0}, Case{13, 0, false, 0}, Case{29, 0, false, 0}, Case{43, 0, false, 0},
                       Case{4, 0, true, 3}, Case{13, 0, true, 3}, Case{29, 0, true, 3}, Case{43, 0, true, 3},
                       Case{35, 4, true, 3}, Case{35, 4, false, 0}, Case{5, 0, true, 0}, Case{5, 0, false, 0},
                       Case{22, 0, false, 1}, Case{2, 0, false, 2}, Case{7, 0, false, 2}, Case{14, 0, false, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.type << "/" << c.inner << (c.views ? " with views" : ""));
    std::unique_ptr<CGraph> graph = GraphFactory::Create(c.type, c.inner, c.views);
    ASSERT_NE(graph, nullptr);
    const bool views = dynamic_cast<CGraphSpectrumViews*>(graph.get()) != nullptr;
    // Excluding the views keeps kind 0 apart from kind 3 even when a graph with views also passes
    // the cast to CGraphSpectrum. All four checks run in each case, so a graph that fits two kinds
    // fails.
    EXPECT_EQ(dynamic_cast<CGraphSpectrum*>(graph.get()) != nullptr && !views, c.kind == 0);
    EXPECT_EQ(views, c.kind == 3);
    EXPECT_EQ(dynamic_cast<CGraphCepstrum*>(graph.get()) != nullptr, c.kind == 1);
    EXPECT_EQ(dynamic_cast<CGraphTime*>(graph.get()) != nullptr, c.kind == 2);
  }
  // The factory's makers are shared by the whole process, so they are removed again for the tests
  // that follow.
  GraphFactory::ClearMakers();
}

}  // namespace
}  // namespace pm::test
