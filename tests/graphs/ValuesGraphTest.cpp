// The meter grid of the stethoscope and bump-test pages: the layout of the cells, the
// readings kept by meters beyond the given count, the bar numbers, the delay warning and
// the panel without meters.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PlotScene.h"
#include "boards/Instrument.h"
#include "controls/Theme.h"
#include "graphs/meters/CGraphValues.h"
#include "platform/ui/UiHarness.h"
#include "settings/TextCatalogue.h"

namespace pm::test {
namespace {

class ValuesGraph : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }
  void SetUp() override {
    theme_ = std::make_unique<ThemeScope>(GetParam());
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 460), nullptr, 0));
    Instrument& instrument = GetInstrument();
    savedBoards_ = instrument.boards;
    savedTotal_ = instrument.totalBoards;
  }
  void TearDown() override {
    Instrument& instrument = GetInstrument();
    instrument.boards = savedBoards_;
    instrument.totalBoards = savedTotal_;
    host.DestroyWindow();
    theme_.reset();
  }
  void Place(CGraphValues& graph, int width, int height) {
    ASSERT_TRUE(graph.Create(&host, CRect(0, 0, width, height), 1));
    ui.RunUntilIdle();
  }
  void Shot(CGraphValues& graph, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "spectrum-graphs";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(graph, (dir / (name + "-scheme" + std::to_string(GetParam()) + ".png")).wstring()));
  }
  static ValueWithText Reading(double volts) {
    ValueWithText v;
    v.value = volts;
    return v;
  }
  void HardwareBoard(bool present) {
    Instrument& instrument = GetInstrument();
    if (instrument.boards.empty()) instrument.boards.resize(1);
    instrument.totalBoards = 1;
    instrument.boards[0].sourceKind = present ? 0 : kSourceDemo;
  }

  pm::UiHarness ui{1024, 768};
  CWnd host;

 private:
  std::unique_ptr<ThemeScope> theme_;
  std::vector<BoardConfig> savedBoards_;
  std::uint32_t savedTotal_ = 0;
};

TEST_P(ValuesGraph, FiveMetersFillTwoRowsOfThreeCells) {
  CGraphValues graph;
  graph.SetBarCount(5);
  Place(graph, 600, 400);
  // No face picture here: each meter sits at its cell's centre.
  const std::vector<POINT> expected = {{100, 100}, {300, 100}, {500, 100}, {100, 300}, {300, 300}};
  ASSERT_EQ(graph.GetPositions().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(graph.GetPositions()[i].x, expected[i].x) << i;
    EXPECT_EQ(graph.GetPositions()[i].y, expected[i].y) << i;
  }
  graph.caption = L"Left";
  graph.Redraw();
  Shot(graph, "meters");
}

TEST_P(ValuesGraph, GridShapesByCount) {
  struct Case {
    unsigned bars;
    int columns;
    int rows;
  };
  for (const Case c : {Case{1, 1, 1}, Case{2, 2, 1}, Case{3, 2, 2}, Case{4, 2, 2}, Case{6, 3, 2}, Case{7, 3, 3},
                       Case{9, 3, 3}, Case{10, 4, 3}, Case{12, 4, 3}}) {
    CGraphValues graph;
    graph.SetBarCount(c.bars);
    Place(graph, 480, 360);
    const int cellW = 480 / c.columns;
    const int cellH = 360 / c.rows;
    const POINT last = graph.GetPositions().back();
    const int j = static_cast<int>(c.bars) - 1;
    EXPECT_EQ(last.x, cellW / 2 + (j % c.columns) * cellW) << c.bars;
    EXPECT_EQ(last.y, cellH / 2 + (j / c.columns) * cellH) << c.bars;
    graph.DestroyWindow();
  }
}

TEST_P(ValuesGraph, ReadingsNumbersAndBadInput) {
  CGraphValues graph;
  graph.SetBarCount(3);
  Place(graph, 600, 400);
  const ValueWithText first[3] = {Reading(0.1), Reading(0.2), Reading(0.3)};
  graph.SetValues(first, 3);
  const ValueWithText fewer[1] = {Reading(0.5)};
  graph.SetValues(fewer, 1);
  EXPECT_DOUBLE_EQ(graph.GetBar(0).GetValue().value, 0.5);
  EXPECT_DOUBLE_EQ(graph.GetBar(1).GetValue().value, 0.2);
  EXPECT_DOUBLE_EQ(graph.GetBar(2).GetValue().value, 0.3);
  graph.SetValues(nullptr, 3);
  EXPECT_DOUBLE_EQ(graph.GetBar(2).GetValue().value, 0.3);

  graph.SetBarNumber(1, 6);
  EXPECT_EQ(graph.GetBar(1).GetNumber(), 6);
  graph.SetBarNumber(3, 7);
  graph.SetBarNumber(99, 7);
  for (unsigned i = 0; i < 3; ++i) EXPECT_NE(graph.GetBar(i).GetNumber(), 7) << i;

  graph.ClearValues();
  EXPECT_DOUBLE_EQ(graph.GetBar(0).GetNeedle(), ValueBar::kMinLevel);
}

TEST_P(ValuesGraph, DelayWarningOnlyWithAHardwareBoard) {
  CGraphValues graph;
  graph.SetBarCount(2);
  graph.showDelayWarning = true;
  HardwareBoard(false);
  Place(graph, 600, 400);
  EXPECT_FALSE(graph.WarningShown());
  HardwareBoard(true);
  graph.Redraw();
  EXPECT_TRUE(graph.WarningShown());
  Shot(graph, "meters-warning");
  graph.showDelayWarning = false;
  graph.Redraw();
  EXPECT_FALSE(graph.WarningShown());
}

TEST_P(ValuesGraph, WithoutMetersOnlyThePanelAndTinyWindowsDraw) {
  CGraphValues none;
  Place(none, 300, 200);
  const COLORREF panel = GetTheme().InterfaceColourOf(29);
  EXPECT_EQ(ui.Capture(none).ColorAt(150, 100), panel);
  CGraphValues tiny;
  tiny.SetBarCount(4);
  Place(tiny, 1, 1);
  EXPECT_EQ(tiny.GetPositions().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ValuesGraph, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
