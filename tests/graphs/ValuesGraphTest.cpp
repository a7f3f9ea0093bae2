// The meter grid of the stethoscope and bump-test pages: the layout of the cells, the
// readings kept by meters beyond the given count, the bar numbers, the delay warning and
// the panel without meters.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PlotScene.h"
#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "controls/BitmapBuffer.h"
#include "controls/Theme.h"
#include "graphs/meters/CGraphValues.h"
#include "platform/ui/UiHarness.h"
#include "settings/TextCatalogue.h"

namespace pm::test {
namespace {

// The test parameter is the scheme number handed to ThemeScope, so each test below runs once per
// scheme. The instrument reached through GetInstrument is shared by the whole process, so SetUp
// copies its boards and their total and TearDown puts them back. Without that, a board set by
// HardwareBoard would leak into later tests.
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
    // The boards go back first, then the host window is destroyed, and the theme scope ends last,
    // so the window never outlives the theme it was created under.
    Instrument& instrument = GetInstrument();
    instrument.boards = savedBoards_;
    instrument.totalBoards = savedTotal_;
    host.DestroyWindow();
    theme_.reset();
  }
  // The graph becomes a child of the host window with id 1, and the pending messages are worked
  // off before the test looks at positions or pixels. The tests that want meters set the bar count
  // before this call.
  void Place(CGraphValues& graph, int width, int height) {
    ASSERT_TRUE(graph.Create(&host, CRect(0, 0, width, height), 1));
    ui.RunUntilIdle();
  }
  void Shot(CGraphValues& graph, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "spectrum-graphs";
    std::filesystem::create_directories(dir);
    // The scheme number is part of the file name, so the runs for schemes 0 and 1 keep separate
    // pictures instead of overwriting each other.
    EXPECT_TRUE(ui.SaveWindowPng(graph, (dir / (name + "-scheme" + std::to_string(GetParam()) + ".png")).wstring()));
  }
  static std::wstring SkinFolder() {
    // lexically_normal resolves the three ".." in the text of the path alone, without asking the
    // disk.
    return (std::filesystem::path(PM_TEST_DATA_DIR) / ".." / ".." / ".." / "data" / "skins").lexically_normal().wstring();
  }
  static ValueWithText Reading(double volts) {
    ValueWithText v;
    v.value = volts;
    return v;
  }
  void HardwareBoard(bool present) {
    Instrument& instrument = GetInstrument();
    // An empty list gets one board because boards[0] is written below; a longer list keeps its
    // other entries, though the total is set to 1.
    if (instrument.boards.empty()) instrument.boards.resize(1);
    instrument.totalBoards = 1;
    instrument.boards[0].sourceKind = present ? 0 : kSourceDemo;
  }

  // Members are destroyed in reverse order of declaration, so the harness declared here outlives
  // the host window.
  pm::UiHarness ui{1024, 768};
  CWnd host;

 private:
  std::unique_ptr<ThemeScope> theme_;
  std::vector<BoardConfig> savedBoards_;
  std::uint32_t savedTotal_ = 0;
};

// Five meters take three columns and two rows, so 600 x 400 gives cells of 200 x 200. The centres
// are x = 100, 300, 500 and y = 100, 300, and the fourth meter starts the second row at (100,
// 300).
TEST_P(ValuesGraph, FiveMetersFillTwoRowsOfThreeCells) {
  CGraphValues graph;
  graph.SetBarCount(5);
  Place(graph, 600, 400);
  // No face picture here: each meter sits at its cell's centre.
  const std::vector<POINT> expected = {{100, 100}, {300, 100}, {500, 100}, {100, 300}, {300, 300}};
  // A wrong size must end the test here, since the loop below indexes the positions by the
  // expected count.
  ASSERT_EQ(graph.GetPositions().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(graph.GetPositions()[i].x, expected[i].x) << i;
    EXPECT_EQ(graph.GetPositions()[i].y, expected[i].y) << i;
  }
  graph.caption = L"Left";
  graph.Redraw();
  Shot(graph, "meters");
}

TEST_P(ValuesGraph, TheProgramsFaceIsCentredInEachCellAndTheNeedleStaysOnIt) {
  CGraphValues graph;
  graph.pictureFolder = SkinFolder();
  graph.SetBarCount(4);
  Place(graph, 600, 400);
  BitmapBuffer face;
  // The test loads the same bitmap to learn its size, so the expected corners follow the picture
  // and need no change when it is redrawn at another size.
  ASSERT_TRUE(face.LoadFromFile(SkinFolder() + L"/stethoscope/stethoscope.bmp"));
  const CSize size = face.GetSize();
  ASSERT_GT(size.cx, 100);
  ASSERT_GT(size.cy, 80);
  // Two rows of two cells of 300 x 200, each face in the middle of its cell.
  const std::vector<POINT> expected = {{150 - size.cx / 2, 100 - size.cy / 2}, {450 - size.cx / 2, 100 - size.cy / 2},
                                       {150 - size.cx / 2, 300 - size.cy / 2}, {450 - size.cx / 2, 300 - size.cy / 2}};
  ASSERT_EQ(graph.GetPositions().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(graph.GetPositions()[i].x, expected[i].x) << i;
    EXPECT_EQ(graph.GetPositions()[i].y, expected[i].y) << i;
  }
  // Full and no deflection: the needle's tip stays inside the face's scale, below its top.
  for (double level : {ValueBar::kMinLevel, 0.0, ValueBar::kMaxLevel}) {
    // The tip is compared with 0 and the face's width and height, so it is taken relative to the
    // face's top left corner. The lowest, middle and highest levels cover both ends of the swing.
    const POINT tip = ValueBar::NeedleEnd(level, size.cx / 2, size.cy, size.cy);
    EXPECT_GT(tip.x, 0) << level;
    EXPECT_LT(tip.x, size.cx) << level;
    EXPECT_GT(tip.y, 0) << level;
    EXPECT_LT(tip.y, size.cy) << level;
  }
  const ValueWithText readings[4] = {Reading(12e-6), Reading(0.012), Reading(1.2), Reading(100.0)};
  // The same readings are given and drawn twenty times before the needle is compared exactly;
  // meter 1, with 0.012, must then stand at level 0.
  for (int step = 0; step < 20; ++step) {
    graph.SetValues(readings, 4);
    graph.Redraw();
  }
  EXPECT_DOUBLE_EQ(graph.GetBar(1).GetNeedle(), 0.0);
  // The face's light dial shows in the middle of each face, the panel around it.
  const pm::Surface shot = ui.Capture(graph);
  for (const POINT& at : expected) {
    // A position is the face's top left corner here, so this point lies a quarter of the width in
    // and halfway down. The three colour parts add up to at most 765, and a sum above 600 means a
    // light pixel.
    const COLORREF dial = shot.ColorAt(at.x + size.cx / 4, at.y + size.cy / 2);
    EXPECT_GT(GetRValue(dial) + GetGValue(dial) + GetBValue(dial), 600) << at.x << "," << at.y;
  }
  EXPECT_EQ(shot.ColorAt(2, 2), GetTheme().InterfaceColourOf(29));
  graph.caption = L"Left";
  graph.Redraw();
  Shot(graph, "meters-face");
}

TEST_P(ValuesGraph, AMissingOrDamagedFaceLeavesTheMetersAtTheCellCentres) {
  TempDir folder;
  std::filesystem::create_directories(folder.path() + "/stethoscope");
  // The missing case has to come first: the folder is shared by both rounds, and the file written
  // for the damaged case stays in it.
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "missing");
    if (damaged) WriteFileBytes(folder.path() + "/stethoscope/stethoscope.bmp", "BM not a picture");
    CGraphValues graph;
    graph.pictureFolder = folder.wpath();
    graph.SetBarCount(1);
    Place(graph, 300, 200);
    ASSERT_EQ(graph.GetPositions().size(), 1u);
    EXPECT_EQ(graph.GetPositions()[0].x, 150);
    EXPECT_EQ(graph.GetPositions()[0].y, 100);
    // The window is destroyed within the round, so the next graph is created under the same host
    // with id 1 free again.
    graph.DestroyWindow();
  }
}

TEST_P(ValuesGraph, GridShapesByCount) {
  struct Case {
    unsigned bars;
    int columns;
    int rows;
  };
  // In these cases the columns are the square root of the count rounded up, and the rows are the
  // count divided by the columns, rounded up. Ten meters give 4 columns and 10 / 4, so 3 rows.
  for (const Case c : {Case{1, 1, 1}, Case{2, 2, 1}, Case{3, 2, 2}, Case{4, 2, 2}, Case{6, 3, 2}, Case{7, 3, 3},
                       Case{9, 3, 3}, Case{10, 4, 3}, Case{12, 4, 3}}) {
    CGraphValues graph;
    graph.SetBarCount(c.bars);
    Place(graph, 480, 360);
    const int cellW = 480 / c.columns;
    const int cellH = 360 / c.rows;
    const POINT last = graph.GetPositions().back();
    // The last meter depends on both the columns and the row it falls in. With 7 meters the cells
    // are 160 x 120 and j is 6, so column 0 and row 2 give x = 80 and y = 60 + 240 = 300.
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
  // A shorter list changes only the meters it covers: meter 0 goes to 0.5 while meters 1 and 2
  // keep 0.2 and 0.3.
  const ValueWithText fewer[1] = {Reading(0.5)};
  graph.SetValues(fewer, 1);
  EXPECT_DOUBLE_EQ(graph.GetBar(0).GetValue().value, 0.5);
  EXPECT_DOUBLE_EQ(graph.GetBar(1).GetValue().value, 0.2);
  EXPECT_DOUBLE_EQ(graph.GetBar(2).GetValue().value, 0.3);
  // A null list leaves the readings as they are, even with a count of 3.
  graph.SetValues(nullptr, 3);
  EXPECT_DOUBLE_EQ(graph.GetBar(2).GetValue().value, 0.3);

  graph.SetBarNumber(1, 6);
  EXPECT_EQ(graph.GetBar(1).GetNumber(), 6);
  // Index 3 is the first one past the three meters and 99 is far beyond; neither may change a
  // number, which the loop checks on the valid meters.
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
  // The graph gets no notice of the changed board, so the warning is asked for only after a
  // redraw. The same holds for switching the flag off below.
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
  // The point (150, 100) is the centre of the window, where a single meter would sit; it must show
  // the plain panel colour.
  EXPECT_EQ(ui.Capture(none).ColorAt(150, 100), panel);
  CGraphValues tiny;
  tiny.SetBarCount(4);
  // Four meters make two columns and two rows, and 1 / 2 is 0 in whole pixels, so this covers
  // cells without any size. The positions must still number four.
  Place(tiny, 1, 1);
  EXPECT_EQ(tiny.GetPositions().size(), 4u);
}

// The values are the scheme numbers that GetParam returns; another number here adds a full run of
// the tests and another set of pictures.
INSTANTIATE_TEST_SUITE_P(Schemes, ValuesGraph, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
