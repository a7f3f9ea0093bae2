// The calibration result window: the eight values of a results record and their deviations,
// the large place of the chosen quantity, the line of the last values, the graphs' buffers,
// and the window at the instrument's and a small screen's size.

#include "modules/calibration/KpWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "buffers/DataBuffer.h"
#include "calibration/KpConfig.h"
#include "calibration/KpResults.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "datamodel/measdef/MeasDef.h"
#include "graphs/base/CGraph.h"
#include "platform/base/TextCodec.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }

class KpWndTest : public pm::test::ScreenScene {
 protected:
  // Clear of the main window's key panels.
  static constexpr int kLeft = 300, kTop = 150;
  KpWndTest() : ScreenScene(2, 1225, 864) {}
  void TearDown() override {
    if (wnd_ != nullptr && wnd_->GetSafeHwnd() != nullptr) wnd_->DestroyWindow();
    wnd_.reset();
    ScreenScene::TearDown();
  }
  KpWnd& Make(int width, int height) {
    if (wnd_ != nullptr) wnd_->DestroyWindow();
    wnd_ = std::make_unique<KpWnd>(&config_);
    EXPECT_TRUE(wnd_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(kLeft, kTop, kLeft + width, kTop + height), &main,
                             static_cast<UINT>(-1)));
    ui.RunUntilIdle();
    return *wnd_;
  }
  std::string Value(int row) { return Utf8(wnd_->GetRow(row).Value().GetText()); }
  std::vector<std::string> Values() {
    std::vector<std::string> values;
    for (int r = 0; r < KpWnd::kRows; ++r) values.push_back(Value(r));
    return values;
  }
  int ValueHeight(int row) {
    CRect rect;
    wnd_->GetRow(row).Value().GetWindowRect(&rect);
    return rect.Height();
  }
  void Shot(const std::string& name) {
    ui.RunUntilIdle();
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "calibration";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(*wnd_, (dir / (name + ".png")).wstring())) << name;
  }
  // A graph's header shows its right-hand text (averages, frequency) only where it fits
  // beside the left one (title, item, block time) in the header font; `expectRight`: it
  // shows one.
  static void ExpectHeaderTextsApart(CGraph& graph, bool expectRight, const std::string& where) {
    const CString right = graph.GetHeaderRightText();
    EXPECT_EQ(!right.IsEmpty(), expectRight) << where << ": \"" << Utf8(right) << "\"";
    if (right.IsEmpty()) return;
    const CString left = graph.GetTitle() + graph.GetDescription() + graph.GetBlockTimeText().GetText();
    ScreenMeasureDc screen;
    CDC* dc = screen.Dc();
    CFont* old = dc->SelectObject(&GetTheme().Font(Theme::kStatusFont));
    const int width = dc->GetTextExtent(left).cx + dc->GetTextExtent(right).cx;
    dc->SelectObject(old);
    const RECT& header = graph.GetHeaderRect();
    EXPECT_LE(width, header.right - header.left) << where << ": \"" << Utf8(left) << "\" runs into \"" << Utf8(right) << "\"";
  }
  static KpResults Results(std::vector<double> amplitudes, std::vector<double> frequencies) {
    KpResults r;
    r.stamp = 1;
    r.amplitudes = std::move(amplitudes);
    r.frequencies = std::move(frequencies);
    for (int i = 0; i < 32768; ++i) r.viewSamples.push_back(9.81 * std::sqrt(2.0) * std::sin(2 * M_PI * 159.2 * i / 32768.0));
    return r;
  }

  KpConfig config_;
  std::unique_ptr<KpWnd> wnd_;
};

TEST_F(KpWndTest, ValuesAndDeviationsOfTheResults) {
  config_.meas.unit = L"m/s2";
  Make(800, 480);
  struct Case {
    const char* name;
    KpResults results;
    std::vector<std::string> values;
  } cases[] = {
      {"spread", Results({9.81, 9.80, 9.83}, {159.2, 159.2, 159.3}),
       {"3", "-", "159.200000", "0.100000", "0.062814", "9.810000", "0.020000", "0.203874"}},
      {"equal", Results({9.81, 9.81}, {50.0, 50.0}), {"2", "-", "50.000000", "-", "-", "9.810000", "-", "-"}},
      {"none", KpResults(), {"", "", "", "", "", "", "", ""}},
      // A value that is no number is shown as none; nothing else changes.
      {"nan", Results({9.81, std::nan(""), 9.83}, {159.2, 159.2, 159.3}),
       {"3", "-", "159.200000", "0.100000", "0.062814", "", "-", "-"}},
  };
  for (const Case& c : cases) {
    wnd_->ShowResults(c.results);
    EXPECT_EQ(Values(), c.values) << c.name;
    if (std::string(c.name) == "spread") {
      Shot("kpwnd-800x480");
      for (int g : {KpWnd::kTimeGraph, KpWnd::kSpectrumGraph})
        ExpectHeaderTextsApart(*wnd_->GetGraph(g), true, "800 x 480, graph " + std::to_string(g));
    }
  }
  // Made small while it shows a record: the headers drop their right-hand texts at once.
  wnd_->ShowResults(cases[0].results);
  wnd_->MoveWindow(kLeft, kTop, 320, 240, TRUE);
  ui.RunUntilIdle();
  ExpectHeaderTextsApart(*wnd_->GetGraph(KpWnd::kTimeGraph), false, "made 320 x 240");
  Shot("kpwnd-800x480-made-320x240");
}

TEST_F(KpWndTest, TheChosenQuantityTakesTheLargePlaceAndTheTextLine) {
  KpResults twelve;
  for (int i = 0; i < 12; ++i) {
    twelve.amplitudes.push_back(9.80 + 0.001 * i);
    twelve.frequencies.push_back(159.0 + 0.01 * i);
  }
  Make(800, 480);
  wnd_->ShowResults(twelve);
  EXPECT_EQ(wnd_->GetPrimaryRow(), KpWnd::kAmplRow);
  EXPECT_GT(ValueHeight(KpWnd::kAmplRow), ValueHeight(KpWnd::kFreqRow));
  std::string line = Utf8(wnd_->GetTextLine().GetText());
  EXPECT_EQ(line.rfind("9.802000; 9.803000; ", 0), 0u) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 10) << line;

  config_.output.view = 1;
  Make(800, 480);
  wnd_->ShowResults(twelve);
  EXPECT_EQ(wnd_->GetPrimaryRow(), KpWnd::kFreqRow);
  EXPECT_GT(ValueHeight(KpWnd::kFreqRow), ValueHeight(KpWnd::kAmplRow));
  line = Utf8(wnd_->GetTextLine().GetText());
  EXPECT_EQ(line.rfind("159.020000; 159.030000; ", 0), 0u) << line;
  Shot("kpwnd-frequency-800x480");
}

// The engine's records carry no spectrum and no orders: the spectrum graph shows the
// spectrum of the time signal (the tone's line at its frequency with its RMS value, lines
// one block length apart), the order graph no data; a record's own spectrum and orders are
// shown as they are; an empty record empties all three.
TEST_F(KpWndTest, GraphsHoldWhatTheRecordCarries) {
  Make(320, 240);
  wnd_->ShowResults(Results({9.81, 9.80, 9.83}, {159.2, 159.2, 159.3}));
  EXPECT_TRUE(wnd_->GetBuffer(KpWnd::kTimeGraph)->HasData());
  m7100::DataBuffer* spectrum = wnd_->GetBuffer(KpWnd::kSpectrumGraph);
  ASSERT_TRUE(spectrum->HasData());
  EXPECT_DOUBLE_EQ(spectrum->GetCurrentMeasDef().GetAbscissaStep(), 1.0);
  ASSERT_EQ(spectrum->GetValueCount(), 12800);
  const double* lines = spectrum->GetDataPointer();
  const auto peak = std::max_element(lines, lines + 12800) - lines;
  EXPECT_EQ(peak, 159);
  // Below the tone's RMS by at most the window's scalloping between lines.
  EXPECT_GT(lines[peak], 9.81 * std::pow(10.0, -1.43 / 20.0));
  EXPECT_LT(lines[peak], 9.81);
  EXPECT_FALSE(wnd_->GetBuffer(KpWnd::kOrderGraph)->HasData());
  Shot("kpwnd-320x240");
  KpResults withOrders = Results({1.0}, {50.0});
  withOrders.orders = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  withOrders.spectrum = std::vector<double>(400, 0.5);
  wnd_->ShowResults(withOrders);
  EXPECT_EQ(spectrum->GetValueCount(), 400);
  EXPECT_EQ(spectrum->GetDataPointer()[399], 0.5);
  EXPECT_TRUE(wnd_->GetBuffer(KpWnd::kOrderGraph)->HasData());
  wnd_->ShowResults(KpResults());
  for (int g = 0; g < KpWnd::kGraphs; ++g) EXPECT_FALSE(wnd_->GetBuffer(g)->HasData()) << g;
}

// The graphs carry the measured unit of the configuration, not a default of their kind; a
// text longer than a unit name is cut between characters.
TEST_F(KpWndTest, TheGraphsShowTheMeasuredUnit) {
  const struct {
    const wchar_t* unit;
    const wchar_t* shown;
  } cases[] = {{L"mV", L"mV"}, {L"m/s2", L"m/s2"}, {L"\u00b5m", L"\u00b5m"},
               // 19 bytes end inside the last "\u00b5" (two bytes): it is left out whole.
               {L"abcdefghijklmnopqr\u00b5z", L"abcdefghijklmnopqr"}};
  for (const auto& c : cases) {
    config_.meas.unit = c.unit;
    Make(800, 480);
    KpResults withOrders = Results({9.81, 9.80}, {159.2, 159.2});
    withOrders.orders = {1.0, 0.5};
    wnd_->ShowResults(withOrders);
    ui.RunUntilIdle();
    const std::string want = Utf8(c.shown);
    for (int g = 0; g < KpWnd::kGraphs; ++g) {
      const m7100::Unit* unit = wnd_->GetBuffer(g)->GetCurrentMeasDef().GetUnitConst();
      ASSERT_NE(unit, nullptr) << g;
      EXPECT_EQ(Utf8(unit->ToWString()), want) << g;
    }
    const std::string timeUnit = Utf8(wnd_->GetGraph(KpWnd::kTimeGraph)->GetOrdinateUnitText());
    EXPECT_NE(timeUnit.find(want), std::string::npos) << timeUnit;
    EXPECT_EQ(timeUnit.find("mm/s"), std::string::npos) << timeUnit;
  }
}

// Without orders the order graph says so as an empty spectrum graph does, rather than
// drawing a missing value at every order; nothing moves the cursors here, so no graph
// shows a cursor readout (it sat on the time graph's axis labels).
TEST_F(KpWndTest, GraphsWithoutValuesShowNoDataAndNoCursor) {
  Make(800, 480);
  wnd_->ShowResults(KpResults());
  ui.RunUntilIdle();
  const CString noData = wnd_->GetGraph(KpWnd::kSpectrumGraph)->GetStateText();
  EXPECT_FALSE(noData.IsEmpty());
  wnd_->ShowResults(Results({9.81, 9.80, 9.83}, {159.2, 159.2, 159.3}));
  ui.RunUntilIdle();
  EXPECT_EQ(Utf8(wnd_->GetGraph(KpWnd::kSpectrumGraph)->GetStateText()), "");
  EXPECT_EQ(Utf8(wnd_->GetGraph(KpWnd::kOrderGraph)->GetStateText()), Utf8(noData));
  for (int g = 0; g < KpWnd::kGraphs; ++g) EXPECT_EQ(Utf8(wnd_->GetGraph(g)->GetCursorText()), "") << g;

  KpResults withOrders = Results({1.0}, {50.0});
  withOrders.orders = {1.0, 0.5, 0.25};
  wnd_->ShowResults(withOrders);
  ui.RunUntilIdle();
  EXPECT_EQ(Utf8(wnd_->GetGraph(KpWnd::kOrderGraph)->GetStateText()), "");
  Shot("kpwnd-orders-800x480");
}

// On a small screen the three columns close up and every value is drawn as formatted
// (a tile too narrow for its text draws "-"), with no tile or graph outside the window or
// over another one.
TEST_F(KpWndTest, ASmallScreenShowsEveryValue) {
  const struct {
    int view;
    const wchar_t* unit;
    KpResults results;
  } cases[] = {
      {0, L"m/s2", Results({9.81, 9.80, 9.83}, {159.2, 159.2, 159.3})},
      {0, L"mV", Results({1163.260857, 1163.26}, {12799.123456, 12799.1})},
      {1, L"mV", Results({1163.260857, 1163.26}, {12799.123456, 12799.1})},
  };
  for (const auto& c : cases) {
    config_.output.view = c.view;
    config_.meas.unit = c.unit;
    Make(320, 240);
    wnd_->ShowResults(c.results);
    ui.RunUntilIdle();
    std::vector<CRect> tiles;
    for (int r = 0; r < KpWnd::kRows; ++r) {
      CGraphDisplayTriple& row = wnd_->GetRow(r);
      EXPECT_EQ(Utf8(row.Value().GetDrawnText()), Value(r)) << "view " << c.view << " row " << r;
      for (CGraphDisplay* tile : {&row.Label(), &row.Value(), &row.Unit()}) {
        CRect rect;
        tile->GetWindowRect(&rect);
        EXPECT_GE(rect.left, kLeft) << r;
        EXPECT_LE(rect.right, kLeft + 320) << r;
        for (const CRect& other : tiles) {
          CRect overlap;
          EXPECT_FALSE(overlap.IntersectRect(rect, other)) << "row " << r;
        }
        tiles.push_back(rect);
      }
    }
    // Graphs too low to read give way: those shown keep a readable height below the values.
    int shown = 0;
    for (int g = 0; g < KpWnd::kGraphs; ++g) {
      CGraph* graph = wnd_->GetGraph(g);
      if (!graph->IsWindowVisible()) continue;
      ++shown;
      CRect rect;
      graph->GetWindowRect(&rect);
      EXPECT_GE(rect.Height(), 80) << g;
      ExpectHeaderTextsApart(*graph, false, "320 x 240, graph " + std::to_string(g));
      EXPECT_LE(rect.bottom, kTop + 240) << g;
      for (const CRect& other : tiles) {
        CRect overlap;
        EXPECT_FALSE(overlap.IntersectRect(rect, other)) << "graph " << g;
      }
      tiles.push_back(rect);
    }
    EXPECT_GE(shown, 1);
  }
  Shot("kpwnd-320x240-view1");
}

}  // namespace
