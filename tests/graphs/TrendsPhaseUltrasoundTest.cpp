// The phase-shift graph (tile, coherence axis, polar view, read-out option) and the
// ultrasound graph (value text, overload, reference level).

#include <gtest/gtest.h>

#include <cmath>

#include "TrendScene.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "datamodel/records/RecordStatus.h"
#include "graphs/trends/CGraphStaticPhaseShift.h"
#include "graphs/trends/CGraphStaticUltrasound.h"

namespace pm::test {
namespace {

// Feeds hand-filled phase-shift and ultrasound buffers to their graphs and compares texts, axes,
// zoom answers and a few pixels with fixed expectations. Each test puts its settings and any
// reference into the buffer, feeds live values or stores records, and then places the graph. When
// settings or values change afterwards, Rebuild is called before the graph is queried again. The
// fixtures own the buffers, while each graph is a local of its test and so is destroyed before the
// buffer it shows.
class TrendsPhaseShift : public TrendScene {
 protected:
  void SetUp() override {
    TrendScene::SetUp();
    buffer = MakeBuffer(kMeasPhaseShift);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can dereference
    // the buffer without checking it again.
    ASSERT_NE(buffer, nullptr);
  }
  // The cast is unchecked and holds because SetUp makes a phase-shift buffer. Returning a
  // reference lets a whole triple be assigned at once.
  std::array<double, 3>& V() { return static_cast<m7100::DataBufferPhaseShift&>(*buffer).GetValues3(); }
  MeasEvalSettings& Eval() { return buffer->GetItem().node.measurement.evalSettings; }
  // Ratio, phase difference and coherence.
  void FeedShift(double t, double ratio, double phase, double coherence) {
    Feed(*buffer, t, [&] { V() = {ratio, phase, coherence}; });
  }

  std::unique_ptr<m7100::DataBuffer> buffer;
};

TEST_P(TrendsPhaseShift, AnEmptyTrendShowsTheValuesAsATile) {
  KeepLiveTrend(*buffer);
  // This word asks for the trend, which is why IsTrendShown still holds below although the trend
  // has been emptied.
  Eval().words10to15[1] = 1;
  FeedShift(0, 0.5, 30.0, 0.95);
  // Only the trend points go; the values fed last stay in the buffer and give the tile its text.
  buffer->ClearLiveTrend();
  CGraphStaticPhaseShift graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsTrendShown());
  EXPECT_FALSE(graph.IsPlotDrawn());
  const CString text = graph.GetValueText();
  // Index 0 requires the phase difference to stand first, with its plus sign, although it is the
  // second value fed. The two checks after it accept their parts at any position.
  EXPECT_EQ(text.Find(L"\u03A6B-\u03A6A: +30.0"), 0);
  EXPECT_NE(text.Find(L"; B/A: "), -1);
  EXPECT_NE(text.Find(L"; coh: 0.95"), -1);
  Shot(graph, "phaseshift-tile");
}

TEST_P(TrendsPhaseShift, CoherenceOneStaysBelowThePaneTopWithoutALabelAboveOne) {
  KeepLiveTrend(*buffer);
  Eval().words10to15[1] = 1;
  for (int s = 0; s < 8; ++s) FeedShift(s, 0.5 + 0.05 * s, -20.0 + 5 * s, 1.0);
  CGraphStaticPhaseShift graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  Axe* coherence = graph.GetCoherencePane().GetOrdinate();
  EXPECT_EQ(coherence->GetShownMin(), 0.0);
  // The axis ends above the largest coherence, so a flat curve at 1.0 does not run along the
  // pane's edge.
  EXPECT_DOUBLE_EQ(coherence->GetShownMax(), 1.2);
  // Pixel rows grow downwards, so a larger number than the top means below it.
  EXPECT_GT(SignalWindow::PixelOn(*coherence, 1.0), graph.GetCoherencePane().GetPlotRect().top);
  for (const AxeLabel& label : coherence->GetLabels().GetLabels())
    EXPECT_LE(std::wcstod(label.text.GetString(), nullptr), 1.0) << label.text.GetString();
  // Live: the time axis is not the user's, the ratio ordinate is.
  EXPECT_FALSE(graph.CanZoomInX());
  EXPECT_FALSE(graph.CanZoomOutX());
  EXPECT_FALSE(graph.CanPanXBack());
  EXPECT_TRUE(graph.CanZoomInY());
  Shot(graph, "phaseshift-trends-live");

  // The polar view answers for its abscissa without record mode.
  Eval().words10to15[3] = 1;
  // The view word is written straight into the buffer's settings, so the graph is rebuilt before
  // it is asked again.
  graph.Rebuild();
  EXPECT_TRUE(graph.CanZoomInX());
  EXPECT_NE(graph.GetCursorText().Find(L"Re="), -1);
  EXPECT_NE(graph.GetCursorText().Find(L";Coh=1.00"), -1);
  Shot(graph, "phaseshift-polar-live");

  // A view the queries do not know answers nothing (the drawing shows the trends).
  Eval().words10to15[3] = 7;
  graph.Rebuild();
  EXPECT_FALSE(graph.CanZoomInX());
  EXPECT_FALSE(graph.CanZoomInY());
  EXPECT_TRUE(graph.IsPlotDrawn());
}

TEST_P(TrendsPhaseShift, WithoutCursorTextThePolarViewDrawsOnlyTheMessage) {
  for (int s = 0; s < 3; ++s) {
    Store(*buffer, 60.0 * s, [&] { V() = {0.5, 10.0 * s, 0.9}; });
  }
  // The last record has an overloaded channel: a buffer message.
  Feed(*buffer, 180, [&] { V() = {0.6, 40.0, 0.9}; }, m7100::OverloadBit(0));
  // The overloaded reading goes through Feed, which takes the status bits, and is then appended at
  // the same time, 180, as the fourth record after those at 0, 60 and 120.
  ASSERT_TRUE(buffer->AppendToFile(Folder(), TrendTime(180), L"data"));
  BrowseRecords(*buffer, 0, 180, 180);
  Eval().words10to15[3] = 1;
  CGraphStaticPhaseShift graph;
  // Set before the graph is placed, so that its first drawing already leaves the cursor text out.
  graph.cursorTextOn = false;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  EXPECT_TRUE(graph.GetCursorText().IsEmpty());
  ASSERT_FALSE(graph.GetBufferMessage().IsEmpty());
  // Its text is in the message colour at the right of the pane's second line.
  const RECT& pane = graph.GetPolarPane().GetPaneRect();
  const int line = graph.GetPolarPane().GetLineHeight();
  const Surface picture = ui.Capture(graph);
  int count = 0;
  // The second text line covers the rows from one to two line heights below the pane's top; only
  // the 200 rightmost columns are searched.
  for (int y = pane.top + line; y < pane.top + 2 * line; ++y)
    for (int x = pane.right - 200; x < pane.right; ++x) count += picture.ColorAt(x, y) == graph.GetMessageColour();
  EXPECT_GT(count, 10);
  Shot(graph, "phaseshift-polar-record");
}

INSTANTIATE_TEST_SUITE_P(Schemes, TrendsPhaseShift, ::testing::Values(0, 1));

class TrendsUltrasound : public TrendScene {
 protected:
  void SetUp() override {
    TrendScene::SetUp();
    buffer = MakeBuffer(kMeasUltrasound);
    ASSERT_NE(buffer, nullptr);
  }
  void FeedLevels(double t, double level, double shock, std::uint32_t status = 0) {
    Feed(*buffer, t, [&] { static_cast<m7100::DataBufferUltrasound&>(*buffer).GetValues2() = {level, shock}; }, status);
  }
  std::unique_ptr<m7100::DataBuffer> buffer;
};

TEST_P(TrendsUltrasound, TheValueTextRoundsTheShockFactorByItsSize) {
  struct Case {
    double level, shock;
    const wchar_t* text;
  };
  // With one decimal 9.95 would become 10.0, so from there on the factor is shown without
  // decimals, while 9.94 stays 9.9. The level is rounded to whole decibels, -3.6 to -4, and NaN
  // and DBL_MAX both give a dash.
  const Case cases[] = {
      {62.3, 9.94, L"Level: 62 dB, Shock Factor: 9.9"},
      {62.3, 9.95, L"Level: 62 dB, Shock Factor: 10"},
      {-3.6, 0.04, L"Level: -4 dB, Shock Factor: 0.0"},
      {std::nan(""), DBL_MAX, L"Level: - dB, Shock Factor: -"},
  };
  CGraphStaticUltrasound graph;
  FeedLevels(0, 0, 0);
  PlaceGraph(graph, buffer.get());
  for (const Case& c : cases) {
    FeedLevels(1, c.level, c.shock);
    graph.Rebuild();
    EXPECT_EQ(graph.GetValueText(), CString(c.text)) << c.shock;
  }
  Shot(graph, "ultrasound-tile");
  FeedLevels(2, 62.3, 9.94, m7100::OverloadBit(0));
  graph.Rebuild();
  // The overload replaces the whole text by one dash and the unit, even though both numbers fed
  // are valid.
  EXPECT_EQ(graph.GetValueText(), L"- " + graph.GetOrdinateUnitText());
}

TEST_P(TrendsUltrasound, AReferenceFarAboveStaysInTheLevelRange) {
  KeepLiveTrend(*buffer);
  buffer->GetItem().node.measurement.evalSettings.words10to15[1] = 1;
  WriteReference(*buffer, 95.0, 1);
  for (int s = 0; s < 6; ++s) FeedLevels(s, 30.0 + s, 3.0 + 0.1 * s);
  CGraphStaticUltrasound graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  EXPECT_EQ(graph.GetReferenceLevel(), 95.0);
  // The levels fed only reach 35, so the reference has to widen this ordinate to 95. The shock
  // factors, up to 3.5, have their own pane, which the reference must not stretch.
  EXPECT_GE(graph.GetLevelPane().GetOrdinate()->GetFullMax(), 95.0);
  EXPECT_LT(graph.GetShockPane().GetOrdinate()->GetFullMax(), 95.0);
  ASSERT_EQ(graph.GetValueTable().GetRowCount(), 1);
  EXPECT_FALSE(graph.CanZoomInX());
  EXPECT_TRUE(graph.CanZoomInY());
  Shot(graph, "ultrasound-trend-live");
}

TEST_P(TrendsUltrasound, StoredRecordsShowBothTrends) {
  for (int s = 0; s < 6; ++s)
    Store(*buffer, 60.0 * s, [&] { static_cast<m7100::DataBufferUltrasound&>(*buffer).GetValues2() = {40.0 + s, 2.0 + s}; });
  BrowseRecords(*buffer, 0, 300, 120);
  CGraphStaticUltrasound graph;
  PlaceGraph(graph, buffer.get());
  ASSERT_TRUE(graph.IsPlotDrawn());
  // Stored records let the user zoom in time, which the live trend above refuses.
  EXPECT_TRUE(graph.CanZoomInX());
  EXPECT_NE(graph.GetCursorText().Find(L"Shock Factor="), -1);
  Shot(graph, "ultrasound-trend-record");
}

INSTANTIATE_TEST_SUITE_P(Schemes, TrendsUltrasound, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
