// The octave graph: bands and totals under the cursor, the step rule, the band kept when
// the fraction changes, the peak holds, and no zoom or pan at all.

#include <cfloat>
#include <cmath>
#include <limits>

#include "LiveScene.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "analysis/transforms/Transform.h"
#include "buffers/signals/DataBufferOctave.h"
#include "graphs/live/CGraphOctave.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "platform/base/TextCodec.h"
#include "texts/NumberTexts.h"

namespace {

using pm::test::LiveScene;

struct OctaveSetup {
  std::uint32_t fraction = 1;  // 1/3
  std::uint32_t weighting = 1;  // A
  std::uint32_t range = 0;
};

std::unique_ptr<m7100::DataBufferOctave> MakeOctave(const OctaveSetup& s) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 11;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(kMeasOctave);
  def.SetOctaveFraction(&s.fraction);
  def.SetWeighting(&s.weighting);
  def.SetOctaveRange(&s.range);
  auto buffer = std::make_unique<m7100::DataBufferOctave>();
  buffer->AttachItem(item, nullptr);
  return buffer;
}

// Band i gets value(i); the totals and the largest value follow the bands.
template <class F>
void FeedOctave(m7100::DataBufferOctave& buffer, F value) {
  buffer.Lock();
  const int n = buffer.GetMeasDef().GetValueCount();
  buffer.Allocate(n);
  double sum = 0, largest = 0;
  for (int i = 0; i < n; ++i) {
    const double v = value(i);
    buffer.GetBands()[i] = v;
    if (std::isfinite(v) && v < 1e30) {
      sum += v * v;
      largest = std::max(largest, v);
    }
  }
  buffer.GetOverallValues()[0] = std::sqrt(sum);
  buffer.GetOverallValues()[1] = 0.8 * std::sqrt(sum);
  buffer.GetOverallValues()[2] = std::max(largest, std::sqrt(sum));
  MeasHeader header;
  header.valueCount = static_cast<std::uint32_t>(n);
  header.averages = 1;
  buffer.NewData(header, true, false);
  buffer.Unlock();
}

std::string Text(const CString& text) {
  std::string out;
  for (const wchar_t c : std::wstring(text.GetString())) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}
std::string Text(const CGraph& graph) { return Text(graph.GetCursorText()); }

double Hump(int i) { return 0.2 + std::exp(-0.5 * (i - 14) * (i - 14) / 9.0); }

class LiveOctave : public LiveScene {
 protected:
  void TearDown() override {
    CGraphOctave::SetMeasurementRunning(false);
    LiveScene::TearDown();
  }
  void Refresh(CGraphOctave& graph) {
    graph.Rebuild();
    ui.RunUntilIdle();
  }
  // Placed with the cursor moved by keys from band 0 to the band; the cursor keeps its band
  // through a rebuild.
  void PlaceOnBand(CGraphOctave& graph, m7100::DataBufferOctave& buffer, int band) {
    PlaceGraph(graph, &buffer);
    for (int i = 0; i < band; ++i) graph.DoCursorRight(0);
    Refresh(graph);
    ASSERT_EQ(buffer.GetView().GetCursor(), band);
  }
};

TEST_P(LiveOctave, CursorReachesTheWeightedTotalOnlyWithAWeightingOverTheFullRange) {
  struct Case {
    OctaveSetup setup;
    bool secondTotal;
    const wchar_t* lastPrefix;
  } cases[] = {
      {{1, 1, 0}, true, L"A="},
      {{1, 0, 0}, false, L"L="},
      {{1, 3, 0}, true, L"C="},
      {{1, 1, 2}, false, L"L="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastPrefix);
    auto buffer = MakeOctave(c.setup);
    FeedOctave(*buffer, Hump);
    CGraphOctave graph;
    PlaceGraph(graph, buffer.get());
    const int count = graph.GetBandCount();
    ASSERT_GT(count, 10);
    EXPECT_EQ(graph.HasSecondTotal(), c.secondTotal);
    EXPECT_EQ(graph.GetCursorMaxIndex(), count + (c.secondTotal ? 1 : 0));
    for (int i = 0; i < count + 5; ++i) graph.DoCursorRight(0);
    EXPECT_EQ(graph.GetBuffer()->GetView().GetCursor(), graph.GetCursorMaxIndex());
    EXPECT_EQ(graph.GetCursorText().Left(2), CString(c.lastPrefix));
    EXPECT_EQ(buffer->GetViewWord(), c.secondTotal ? 2 : 1);
    if (c.secondTotal) Shot(graph, "octave-weighted-total");
    graph.DestroyWindow();
  }
}

TEST_P(LiveOctave, KeyStepsMoveOneBandBelowFiveAndTwoFromFive) {
  auto buffer = MakeOctave({});
  FeedOctave(*buffer, Hump);
  CGraphOctave graph;
  PlaceGraph(graph, buffer.get());
  struct Case {
    int steps;
    int from;
    int to;
  } cases[] = {{0, 5, 6}, {4, 5, 6}, {5, 5, 7}, {9, 5, 7}, {10, 5, 8}};
  for (const Case& c : cases) {
    buffer->GetView().SetCursor(c.from);
    graph.CursorRight(c.steps);
    EXPECT_EQ(buffer->GetView().GetCursor(), c.to) << c.steps;
    graph.CursorLeft(c.steps);
    EXPECT_EQ(buffer->GetView().GetCursor(), c.from) << c.steps;
  }
  buffer->GetView().SetCursor(0);
  graph.CursorLeft(9);
  EXPECT_EQ(buffer->GetView().GetCursor(), 0);
}

TEST_P(LiveOctave, ReadoutShowsTheBandLabelAndItsValue) {
  auto buffer = MakeOctave({});
  FeedOctave(*buffer, [](int i) { return i == 3 ? std::numeric_limits<double>::quiet_NaN() : 0.5; });
  CGraphOctave graph;
  PlaceOnBand(graph, *buffer, 2);
  const CString label = (*graph.GetBandSelection())[2];
  EXPECT_EQ(graph.GetCursorText(), L"f=" + label + L";Y=" + FormatGraphValue(0.5));
  EXPECT_DOUBLE_EQ(buffer->GetViewValue(), (*graph.GetBandFrequencies())[2]);
  graph.DoCursorRight(0);
  EXPECT_EQ(graph.GetCursorText(), L"f=" + (*graph.GetBandSelection())[3] + L";Y=-");
}

// On a decibel ordinate the readouts give levels as the bars stand, against the reference of
// the unit (1e-6 m/s²: 0.5 m/s² is 113.98 dB); a zero band has no level; the totals read their
// levels as well.
TEST_P(LiveOctave, ADecibelOrdinateReadsLevels) {
  auto buffer = MakeOctave({});
  FeedOctave(*buffer, [](int i) { return i == 3 ? 0.0 : 0.5; });
  MeasEvalSettings& eval = buffer->GetItem().node.measurement.evalSettings;
  eval.SetAxisKindY(2);
  eval.SetDbRange(100.0);
  CGraphOctave graph;
  PlaceOnBand(graph, *buffer, 2);
  ASSERT_DOUBLE_EQ(buffer->GetMeasDef().GetValueUnit()->GetDbReference(), 1e-6);
  EXPECT_EQ(Text(graph), Text(L"f=" + (*graph.GetBandSelection())[2] + L";Y=" + FormatGraphValue(113.9794)));
  EXPECT_NEAR(graph.GetBandPane().GetOrdinate()->GetDisplayChain()->Apply(0.5), 113.9794, 1e-4);
  graph.DoCursorRight(0);
  EXPECT_EQ(Text(graph), Text(L"f=" + (*graph.GetBandSelection())[3] + L";Y=-"));
  for (int i = buffer->GetView().GetCursor(); i < graph.GetBandCount(); ++i) graph.DoCursorRight(0);
  const double total = buffer->GetOverallValues()[0];
  EXPECT_EQ(Text(graph), Text(L"L=" + FormatGraphValue(20.0 * std::log10(total / 1e-6))));
}

// The readout names the band under the cursor by the text its axis label has: band 0 of a 1/3-octave graph is the
// 12.5 Hz band, and the labels, one every third band counted from 1 kHz where the width allows no more, start at
// band 1 (16 Hz). With the cursor under any drawn label the readout shows that label's text.
TEST_P(LiveOctave, TheReadoutAgreesWithTheBandLabelAboveTheCursor) {
  auto buffer = MakeOctave({});
  FeedOctave(*buffer, Hump);
  CGraphOctave graph;
  PlaceGraph(graph, buffer.get());
  Refresh(graph);
  EXPECT_EQ(graph.GetCursorText().Left(7), CString(L"f=12.5;"));
  const auto& labels = graph.GetBandLabels();
  ASSERT_GT(labels.size(), 2u);
  EXPECT_EQ(labels.front().text, CString(L"16"));
  auto* pane = dynamic_cast<SignalWindowProporcional*>(graph.GetMainSignalWindow());
  ASSERT_NE(pane, nullptr);
  const Axe& x = *pane->GetAbscissa();
  const int half = static_cast<int>(pane->GetBarWidth() / 2);
  const std::vector<CString>& texts = *graph.GetBandSelection();
  const auto distance = [&](int band, const AxeLabel& label) {
    return std::abs(SignalWindow::PixelOn(x, band) + half - label.pixel);
  };
  for (const AxeLabel& label : labels) {
    // The band whose bar the label stands over.
    int band = 0;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
      if (distance(i, label) < distance(band, label)) band = i;
    }
    while (buffer->GetView().GetCursor() < band) graph.DoCursorRight(0);
    Refresh(graph);
    ASSERT_EQ(buffer->GetView().GetCursor(), band);
    EXPECT_EQ(graph.GetCursorText(), L"f=" + label.text + L";Y=" + FormatGraphValue(Hump(band)))
        << pm::WideToUtf8(label.text.str());
  }
}

TEST_P(LiveOctave, FrequencyUnitLeavesEveryBandTextWhole) {
  // Full 1/3-octave range: the last band text "16000" reaches the band area's right end.
  auto buffer = MakeOctave({});
  FeedOctave(*buffer, Hump);
  CGraphOctave graph;
  PlaceGraph(graph, buffer.get());
  const std::vector<AxeLabel>& labels = graph.GetBandLabels();
  ASSERT_GE(labels.size(), 2u);
  EXPECT_EQ(labels.back().text, CString(L"16000"));
  CFont* font = &GetTheme().Font(Theme::kAxisFont);
  const RECT plot = graph.GetBandPane().GetPlotRect();
  const int top = plot.bottom + 2 + GraphMetrics[2];
  const int bottom = top + GetFontHeight(font) - 2;
  const pm::Surface shot = ui.Capture(graph);
  const COLORREF background = shot.ColorAt(plot.left + 1, plot.top + 1);
  auto inked = [&](int x0, int x1) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = x0; x < x1; ++x) n += shot.ColorAt(x, y) != background ? 1 : 0;
    }
    return n;
  };
  const int lastRight = labels.back().pos + GetTextSizeInFont(font, labels.back().text).cx / 2 + 2;
  const int firstLeft = labels.front().pos - GetTextSizeInFont(font, labels.front().text).cx / 2 - 2;
  // Nothing but the last text on its row up to the total bars; the unit stands before the
  // first band text.
  EXPECT_EQ(inked(lastRight, graph.GetBandAreaRight()), 0);
  EXPECT_GT(inked(graph.GetBandPane().GetPaneRect().left, firstLeft), 0);
}

// Every fraction and range, on the full width and on a narrow graph: the band texts keep the
// free space between them that every horizontal axis keeps (1/24 octave once printed "11200"
// and "15800" as one "1120015800"), stay inside the band area and still label the axis.
TEST_P(LiveOctave, BandTextsKeepApartAtEveryFractionAndRange) {
  constexpr int kAxisGap = 5;  // as every horizontal axis keeps
  CFont* font = &GetTheme().Font(Theme::kAxisFont);
  for (const int width : {pm::test::kCanvasWidth, 300}) {
    for (std::uint32_t fraction = 0; fraction < 4; ++fraction) {
      for (std::uint32_t range = 0; range < 9; ++range) {
        SCOPED_TRACE(testing::Message() << "width " << width << " fraction " << fraction << " range " << range);
        auto buffer = MakeOctave({fraction, 0, range});
        FeedOctave(*buffer, Hump);
        CGraphOctave graph;
        ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
        graph.PlaceAndShow(CRect(0, 0, width, pm::test::kCanvasHeight), 0);
        ui.RunUntilIdle();
        const std::vector<AxeLabel>& labels = graph.GetBandLabels();
        ASSERT_GE(labels.size(), 2u);
        const RECT pane = graph.GetBandPane().GetPaneRect();
        int previousRight = pane.left - kAxisGap;
        for (const AxeLabel& label : labels) {
          const int textWidth = GetTextSizeInFont(font, label.text).cx;
          const int left = label.pos - textWidth / 2;
          EXPECT_GE(left, previousRight + kAxisGap) << Text(label.text);
          previousRight = left + textWidth;
        }
        EXPECT_LE(previousRight, pane.right + 1) << Text(labels.back().text);
        if (fraction == 3 && range == 0 && width == pm::test::kCanvasWidth) Shot(graph, "octave-24th-band-texts");
        graph.DestroyWindow();
      }
    }
  }
}

TEST_P(LiveOctave, ChangingTheFractionKeepsTheNearestCentre) {
  auto buffer = MakeOctave({0, 1, 0});
  FeedOctave(*buffer, Hump);
  CGraphOctave graph;
  PlaceGraph(graph, buffer.get());
  for (int i = 0; i < 4; ++i) graph.DoCursorRight(0);
  ASSERT_EQ(buffer->GetView().GetCursor(), 4);
  const double centre = (*graph.GetBandFrequencies())[4];
  const std::uint32_t third = 1;
  buffer->GetMeasDef().SetOctaveFraction(&third);
  FeedOctave(*buffer, Hump);
  Refresh(graph);
  const std::vector<double>& centres = *graph.GetBandFrequencies();
  const int cursor = buffer->GetView().GetCursor();
  ASSERT_GE(cursor, 0);
  ASSERT_LT(cursor, static_cast<int>(centres.size()));
  for (double c : centres) EXPECT_LE(std::fabs(centres[cursor] - centre), std::fabs(c - centre) + 1e-9);
  EXPECT_NEAR(centres[cursor], centre, centre * 0.01);
}

TEST_P(LiveOctave, PeakHoldsGrowOnlyWithNumbersAndRestartAfterInvalidData) {
  auto buffer = MakeOctave({});
  FeedOctave(*buffer, [](int) { return 1.0; });
  CGraphOctave graph;
  PlaceGraph(graph, buffer.get());
  EXPECT_DOUBLE_EQ(graph.GetPeakHolds()[3], 1.0);
  FeedOctave(*buffer, [](int i) { return i == 3 ? std::numeric_limits<double>::quiet_NaN() : 0.5; });
  Refresh(graph);
  EXPECT_DOUBLE_EQ(graph.GetPeakHolds()[3], 1.0);
  EXPECT_DOUBLE_EQ(graph.GetPeakHolds()[4], 1.0);
  FeedOctave(*buffer, [](int i) { return i == 3 ? 2.0 : 0.5; });
  Refresh(graph);
  EXPECT_DOUBLE_EQ(graph.GetPeakHolds()[3], 2.0);
  // Invalid data once: the holds start again from what comes next.
  buffer->Lock();
  buffer->Reset();
  buffer->Unlock();
  Refresh(graph);
  FeedOctave(*buffer, [](int) { return 0.25; });
  Refresh(graph);
  EXPECT_DOUBLE_EQ(graph.GetPeakHolds()[3], 0.25);
  EXPECT_DOUBLE_EQ(graph.GetTotalHold(0), buffer->GetOverallValues()[0]);
}

TEST_P(LiveOctave, PeakHoldsAreDrawnOnlyWhileNothingMeasures) {
  auto buffer = MakeOctave({});
  FeedOctave(*buffer, [](int) { return 1.0; });
  CGraphOctave graph;
  PlaceGraph(graph, buffer.get());
  FeedOctave(*buffer, [](int) { return 0.3; });
  CGraphOctave::SetMeasurementRunning(true);
  Refresh(graph);
  SignalWindow& pane = graph.GetBandPane();
  int y = 0;
  ASSERT_TRUE(pane.GetOrdinate()->GetDataToPixel()->MapToPixel(1.0, y));
  int x = 0;
  ASSERT_TRUE(pane.GetAbscissa()->GetDataToPixel()->MapToPixel(5.5, x));
  const COLORREF background = PixelOf(graph, x, y - 6);
  const COLORREF whileRunning = PixelOf(graph, x, y);
  CGraphOctave::SetMeasurementRunning(false);
  Refresh(graph);
  const COLORREF stopped = PixelOf(graph, x, y);
  EXPECT_EQ(whileRunning, background);
  EXPECT_NE(stopped, background);
  Shot(graph, "octave-peak-holds");
}

// The grid option stands for the dotted minor lines: on, above the bars every ordinate tick
// has its line across the band area; off, only an emphasised tick (the zero line, here on
// the plot's bottom edge) would have one.
TEST_P(LiveOctave, GridOptionDrawsTheLinesAcrossTheBandArea) {
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid);
    GetInstrumentGlobals().graphGrid = grid;
    auto buffer = MakeOctave({});
    MeasEvalSettings& eval = buffer->GetItem().node.measurement.evalSettings;
    eval.SetScaleMode(2);
    eval.SetUserScale(10.0);
    FeedOctave(*buffer, Hump);
    CGraphOctave graph;
    PlaceGraph(graph, buffer.get());
    SignalWindowProporcional& pane = graph.GetBandPane();
    const int left = pane.GetPlotRect().left + 1;
    const int right = graph.GetBandAreaRight() - 1;
    const int aboveBars = SignalWindow::PixelOn(*pane.GetOrdinate(), 2.0);
    int rows = 0;
    for (const GridRow& row : GridRows(graph, pane, left, right)) {
      if (row.y >= aboveBars) continue;
      ++rows;
      if (row.major || grid) {
        EXPECT_GT(row.pixels, (right - left) / 4) << row.y;
      } else {
        EXPECT_EQ(row.pixels, 0) << row.y;
      }
    }
    EXPECT_GE(rows, 4);
    if (grid) Shot(graph, "octave-grid");
    graph.DestroyWindow();
  }
}

TEST_P(LiveOctave, NeverZoomsOrPans) {
  auto buffer = MakeOctave({});
  FeedOctave(*buffer, Hump);
  CGraphOctave graph;
  PlaceGraph(graph, buffer.get());
  EXPECT_FALSE(graph.CanZoom());
  EXPECT_FALSE(graph.CanPan());
  const double top = graph.GetBandPane().GetOrdinate()->GetShownMax();
  graph.DoZoomInY();
  graph.DoPanYUp(3);
  graph.DoZoomInX();
  EXPECT_DOUBLE_EQ(graph.GetBandPane().GetOrdinate()->GetShownMax(), top);
}

TEST_P(LiveOctave, BadValuesDrawNothingAndNoBandsDrawNoBars) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), DBL_MAX, FLT_MAX};
  auto buffer = MakeOctave({});
  FeedOctave(*buffer, [&](int i) { return bad[i % 5]; });
  buffer->GetOverallValues()[0] = std::numeric_limits<double>::quiet_NaN();
  buffer->GetOverallValues()[2] = DBL_MAX;
  CGraphOctave graph;
  PlaceGraph(graph, buffer.get());
  for (int i = 0; i <= graph.GetCursorMaxIndex(); ++i) graph.DoCursorRight(0);
  EXPECT_EQ(graph.GetCursorText(), L"A=" + FormatGraphValue(buffer->GetOverallValues()[1]));
  graph.DoCursorLeft(0);
  EXPECT_EQ(graph.GetCursorText(), L"L=-");
}

INSTANTIATE_TEST_SUITE_P(Schemes, LiveOctave, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
