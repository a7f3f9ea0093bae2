// The information tile: value lines with and without a title, the smaller theme font for a
// line too long for the tile, and moving by the bottom right corner.

#include "controls/widgets/InfoWnd.h"

#include <gtest/gtest.h>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/WidgetScene.h"
#include "controls/draw/WindowHelpers.h"

namespace {

using pm::test::WidgetStyleFixture;

// Counts the OnMove calls that reach the tile. The call is passed on to InfoWnd, so the tile's own
// handling of a move still runs.
class CountingInfoWnd : public InfoWnd {
 public:
  int moves = 0;

 protected:
  void OnMove(int x, int y) override {
    ++moves;
    InfoWnd::OnMove(x, y);
  }
};

class InfoWndTest : public ::testing::TestWithParam<int> {
 protected:
  // The style comes from the test parameter. The world is built before each test body and outlives
  // the tiles declared there, which need its main window and theme.
  InfoWndTest() : world(GetParam()) {}
  WidgetStyleFixture world;
};

TEST_P(InfoWndTest, ValueLinesTakeTheTitleOnlyWhenThereIsOne) {
  InfoWnd tile;
  struct Case {
    const wchar_t* title;
    const wchar_t* value;
    // The text both getters must give back: title "A" with "12%" reads "A: 12%", while an empty or
    // null value gives an empty line, title or not.
    const wchar_t* line;
  } const cases[] = {{L"", L"12%", L"12%"}, {L"A", L"12%", L"A: 12%"}, {nullptr, L"7", L"7"},
                     {L"A", L"", L""},      {L"A", nullptr, L""}};
  for (const Case& c : cases) {
    // One tile serves all cases, so the null title of the third case must also clear the "A" left
    // by the second.
    tile.SetTitle(c.title);
    tile.SetSecondValue(c.value);
    tile.SetFirstValue(c.value);
    EXPECT_EQ(tile.GetSecondValue(), c.line);
    EXPECT_EQ(tile.GetFirstValue(), c.line);
  }
  tile.SetNote(nullptr);
  EXPECT_EQ(tile.GetNote(), L"");
}

TEST_P(InfoWndTest, IsADisabledChildOfTheMainWindowOnTop) {
  InfoWnd tile;
  ASSERT_TRUE(tile.CreateOverMainWindow(CRect(100, 120, 400, 220)));
  EXPECT_EQ(tile.GetParent(), &world.main);
  EXPECT_FALSE(tile.IsWindowEnabled());
  EXPECT_EQ(GetWindowRectOf(&tile), CRect(100, 120, 400, 220));
  EXPECT_EQ(world.main.GetWindow(GW_CHILD), &tile);  // the top of the z-order
  tile.Close();
  EXPECT_EQ(tile.GetSafeHwnd(), nullptr);
}

TEST_P(InfoWndTest, ALineTooLongForTheTileGetsASmallerThemeFont) {
  InfoWnd tile;
  ASSERT_TRUE(tile.CreateOverMainWindow(CRect(100, 120, 400, 220)));
  CFont* valueFont = &GetTheme().Font(5);
  tile.SetValueFont(valueFont);
  tile.SetNoteFont(&GetTheme().Font(6));
  ScreenMeasureDc measure;
  const CString shortLine = L"Avg 3 / 10";
  const CString longLine = L"Averaging 3 of 10 spectra, 25600 lines, 2 channels";
  EXPECT_EQ(tile.FontForLine(measure.Dc(), shortLine), valueFont);
  CFont* smaller = tile.FontForLine(measure.Dc(), longLine);
  ASSERT_NE(smaller, valueFont);
  // The tile is 400 - 100 = 300 pixels wide, and the long line has to fit that width in the font
  // chosen.
  EXPECT_LE(GetTextSizeInFont(smaller, longLine).cx, 300);
  EXPECT_LT(GetFontHeight(smaller), GetFontHeight(valueFont));

  tile.SetTitle(L"Avg");
  tile.SetFirstValue(L"3 / 10");
  tile.SetSecondValue(L"spectra 25600 lines 2 channels, 12.8 kHz, overlap 50 %");
  tile.SetNote(L"Esc stops");
  tile.ShowWindow(SW_SHOW);
  tile.DrawTexts();
  // Frame in the current pen and the dialog background inside.
  pm::Surface shot = world.ui.Capture(tile);
  EXPECT_EQ(shot.ColorAt(2, 95), GetTheme().InterfaceColourOf(Theme::kDialogBackground));
  world.Screenshot(tile, "info-tile-style" + std::to_string(GetParam()));
}

TEST_P(InfoWndTest, MovingToTheCornerItHasDoesNotMoveIt) {
  CountingInfoWnd tile;
  ASSERT_TRUE(tile.CreateOverMainWindow(CRect(100, 120, 400, 220)));
  // Creating the tile may already have counted moves, so only the difference from here on matters.
  const int before = tile.moves;
  tile.MoveBottomRight(400, 220);
  EXPECT_EQ(tile.moves, before);
  // The size stays 300 by 100, so a corner at (500, 300) puts the top left at (200, 200).
  tile.MoveBottomRight(500, 300);
  EXPECT_EQ(tile.moves, before + 1);
  EXPECT_EQ(GetWindowRectOf(&tile), CRect(200, 200, 500, 300));
}

INSTANTIATE_TEST_SUITE_P(Styles, InfoWndTest, ::testing::Values(0, 2));

}  // namespace
