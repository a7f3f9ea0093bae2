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
  for (SpectrumPeak& p : out) p = SpectrumPeak{99, 99.0};
  FindSpectrumPeaks(c.values.data(), static_cast<int>(c.values.size()), out, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(out[k].index, c.expected[static_cast<std::size_t>(k)].index) << "pair " << k;
    EXPECT_EQ(out[k].value, c.expected[static_cast<std::size_t>(k)].value) << "pair " << k;
  }
}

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
    buffer->GetView().SetCursor(cursor);
    graph.Rebuild();
  }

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
  EXPECT_DOUBLE_EQ(y.GetShownMax(), CeilToNiceNumber(1.1 * y.GetValueChain()->Apply(1.0)));
  // Abscissa tick texts: increasing multiples of one step.
  std::vector<AxeLabel> labels = graph.GetAmplitudePane().GetAbscissa()->GetLabels().GetLabels();
  ASSERT_GE(labels.size(), 3u);
  std::sort(labels.begin(), labels.end(), [](const AxeLabel& a, const AxeLabel& b) { return a.pixel < b.pixel; });
  std::vector<double> ticks;
  for (const AxeLabel& l : labels) ticks.push_back(std::wcstod(l.text.GetString(), nullptr));
  const double step = ticks[1] - ticks[0];
  EXPECT_GT(step, 0.0);
  for (std::size_t k = 1; k < ticks.size(); ++k) {
    EXPECT_NEAR(ticks[k] - ticks[k - 1], step, 1e-9) << k;
    EXPECT_NEAR(std::remainder(ticks[k], step), 0.0, 1e-9) << ticks[k];
  }
  // The curve at 30 Hz reaches the peak's height.
  const COLORREF curve = graph.GetCurveStyles().front()->colour;
  const int px = X(graph, 60);
  const int py = Y(graph, 1.0);
  bool found = false;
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
  EXPECT_EQ(Pixel(graph, X(graph, 60), Y(graph, 0.25)), curve);
  EXPECT_EQ(Pixel(graph, X(graph, 60), Y(graph, 0.0) - 1), curve);
  Shot(graph, "stems");
  buffer->Lock();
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
  const int conversions = graph.GetAmplitudeCache().GetConversions();
  graph.Rebuild();
  EXPECT_EQ(graph.GetAmplitudeCache().GetConversions(), conversions + 1);
  // 1 m/s² at 30 Hz is 1000 / (2 pi 30) mm/s.
  EXPECT_NEAR(NumberAfter(graph.GetCursorText(), L"Y"), 1000.0 / (2.0 * M_PI * 30.0), 0.02) << Ascii(graph.GetCursorText());
  EXPECT_NE(before, NumberAfter(graph.GetCursorText(), L"Y"));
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
  EXPECT_GT(time.GetCursor(), 110);
  EXPECT_EQ(time.GetLastShown() - time.GetFirstShown(), 20);
  EXPECT_EQ(time.GetLastShown(), time.GetCursor() + 10);
  EXPECT_EQ(buffer->GetView().GetCursor(), mainCursor);
  // A window of 3 samples cannot shrink.
  time.SetShown(200, 202);
  time.SetCursor(201);
  graph.ZoomInX();
  EXPECT_EQ(time.GetFirstShown(), 200);
  EXPECT_EQ(time.GetLastShown(), 202);
  buffer->Unlock();
  graph.Rebuild();
  EXPECT_EQ(time.GetCursor(), 201) << "the pre-trigger sets the cursor once";
  EXPECT_TRUE(Contains(graph.GetCursorText(), L"t=")) << Ascii(graph.GetCursorText());
  Shot(graph, "time");
}

INSTANTIATE_TEST_SUITE_P(Schemes, SpectrumGraph, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
