// The status bar: pane layout, the text kinds with their shortcuts and shortening, the title,
// the two bars of a page in the classic and the new style, the caption scope, and the classic
// bottom line.

#include "controls/widgets/CMyStatusBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/WidgetScene.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/widgets/StatusBarCaption.h"

namespace {

using pm::test::WidgetStyleFixture;

// Counts its drawings and still draws through the base class, so one bar serves both for paint
// counts and for pixel checks.
class CountingBar : public CMyStatusBar {
 public:
  int paints = 0;
  void Draw(CDC* dc) override {
    ++paints;
    CMyStatusBar::Draw(dc);
  }
};

// Runs each test once per key style, the parameter. The bars are declared after the world and so
// are destroyed before the page they sit on.
class StatusBarTest : public ::testing::TestWithParam<int> {
 protected:
  StatusBarTest() : world(GetParam()) {}
  void SetUp() override {
    ASSERT_TRUE(classic.CreateBar(&world.page, Large(), Normal(), 2, 0, 0, 600));
    ASSERT_TRUE(modern.CreateBar(&world.page, Large(), Normal(), 2, 0, 200, 600));
    modern.SetClassic(false);
    modern.SetNewStyleOnly(true);
    // StatusBarCaption is given no bar, only a text; it reaches the page's bars through these two
    // globals, so they have to be set before a caption is made.
    CurrentStatusBar = &classic;
    CurrentStatusBarNew = &modern;
  }
  // The globals outlive the test while the bars do not, so they are cleared before the bars are
  // destroyed. This also covers a test that pointed them at bars of its own.
  void TearDown() override {
    CurrentStatusBar = nullptr;
    CurrentStatusBarNew = nullptr;
  }
  static CFont* Large() { return &GetTheme().Font(Theme::kLargeStatusFont); }
  static CFont* Normal() { return &GetTheme().Font(Theme::kStatusFont); }
  static int Width(CFont* font, const wchar_t* text) { return GetTextSizeInFont(font, text).cx; }
  // A bar whose pane 0 is exactly wide enough for the main text beside the right text.
  void MakeFittedBar(CountingBar& bar, const wchar_t* fits, const wchar_t* right, int extra = 0) {
    // A pane is 9 pixels narrower than its bar, 3 at the left and 6 at the right, so the bar gets
    // 9 more than the texts need. With extra 0 the two texts fill the pane to the pixel.
    const int paneWidth = Width(Large(), fits) + Width(Large(), right) + extra;
    ASSERT_TRUE(bar.CreateBar(&world.page, Large(), Normal(), 1, 0, 400, paneWidth + 9));
  }

  WidgetStyleFixture world;
  CountingBar classic;
  CountingBar modern;
};

TEST_P(StatusBarTest, PanesAreLinesOfTheirFontsAndTheBarStaysHiddenUntilTheFirstText) {
  const int large = GetFontHeight(Large());
  const int normal = GetFontHeight(Normal());
  CountingBar bar;
  ASSERT_TRUE(bar.CreateBar(&world.page, Large(), Normal(), 3, 20, 30, 500));
  // Pane 0 is as high as a line of the large font, the later ones as a line of the normal font.
  // For a bar 500 wide they run from 3 to 494.
  const CRect expected[] = {{3, 0, 494, large}, {3, large, 494, large + normal},
                            {3, large + normal, 494, large + 2 * normal}};
  for (int i = 0; i < 3; ++i) {
    RECT pane{};
    bar.GetPaneRect(i, pane);
    EXPECT_EQ(CRect(pane), expected[i]) << i;
  }
  // For a pane number outside 0 to 2 the caller's rectangle is left as it was, so a caller has to
  // initialise it.
  RECT untouched{1, 2, 3, 4};
  bar.GetPaneRect(3, untouched);
  bar.GetPaneRect(-1, untouched);
  EXPECT_EQ(CRect(untouched), CRect(1, 2, 3, 4));
  EXPECT_EQ(bar.GetLastPaneIndex(), 2);
  // The bar is one pixel higher than its panes together; that last row is where the classic bar
  // draws its bottom line.
  EXPECT_EQ(GetWindowRectOf(&bar), CRect(20, 30, 520, 30 + large + 2 * normal + 1));
  // The mask includes WS_VISIBLE but the expected value does not: the new bar must be hidden.
  // WS_DISABLED keeps it from taking mouse input.
  EXPECT_EQ(bar.GetStyle() & (WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS | WS_VISIBLE),
            WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS);
  EXPECT_EQ(bar.GetDlgCtrlID(), 0);
  bar.SetPaneText(L"x", 7, CMyStatusBar::kMainText);  // no such pane: shown all the same
  EXPECT_TRUE(bar.IsWindowVisible());
}

TEST_P(StatusBarTest, TextKindsAndTheirShortcuts) {
  CountingBar& bar = classic;
  // A line break in a text becomes a space, since a pane is a single line.
  bar.SetPaneText(L"Spectrum\nCh 1", 1, CMyStatusBar::kMainText);
  EXPECT_EQ(bar.GetPane(1).mainText, L"Spectrum Ch 1");
  world.ui.RunUntilIdle();

  // The same right text twice paints once.
  const int before = bar.paints;
  bar.SetPaneText(L"Graph 2/5", 1, CMyStatusBar::kRightText);
  world.ui.RunUntilIdle();
  bar.SetPaneText(L"Graph 2/5", 1, CMyStatusBar::kRightText);
  world.ui.RunUntilIdle();
  EXPECT_EQ(bar.paints, before + 1);

  struct Case {
    const char* name;
    const wchar_t* text;
    int kind;
    const wchar_t* main;
    const wchar_t* centred;
    const wchar_t* right;
  };
  // Two hundred wide letters cannot fit into the 591 pixels of a pane in a bar 600 wide, whatever
  // the font.
  const std::wstring wide(200, L'W');
  // The cases build on each other: each starts from the texts the one before left in pane 1, so
  // their order matters. The last row expects the wide text of the row above it to be still there.
  const Case cases[] = {
      {"right clears centred", L"12:00", 2, L"Spectrum Ch 1", L"", L"12:00"},
      {"narrow centred clears main and right", L"Mid", 3, L"", L"Mid", L""},
      {"main clears centred", L"Main", 1, L"Main", L"", L""},
      {"a centred text wider than the pane becomes the main text", wide.c_str(), 3, wide.c_str(), L"", L""},
      {"an unknown kind changes nothing", L"zzz", 4, wide.c_str(), L"", L""},
  };
  bar.SetPaneText(L"Spectrum Ch 1", 1, CMyStatusBar::kMainText);
  for (const Case& c : cases) {
    bar.SetPaneText(c.text, 1, c.kind);
    EXPECT_EQ(bar.GetPane(1).mainText, c.main) << c.name;
    EXPECT_EQ(bar.GetPane(1).centredText, c.centred) << c.name;
    EXPECT_EQ(bar.GetPane(1).rightText, c.right) << c.name;
  }

  // A text on pane 0 removes the title; one on another pane leaves it.
  bar.SetTitle(L"Graph\nProperties");
  EXPECT_EQ(bar.GetTitle(), L"Graph Properties");
  EXPECT_EQ(bar.GetPane(1).rightText, L"");
  bar.SetPaneText(L"other", 1, CMyStatusBar::kMainText);
  EXPECT_EQ(bar.GetTitle(), L"Graph Properties");
  bar.SetPaneText(L"Project", 0, CMyStatusBar::kMainText);
  EXPECT_EQ(bar.GetTitle(), L"");
  // The text goes to the right side of the last pane, which is pane 1 in a bar of two.
  bar.SetLastPaneText(L"rec 3");
  EXPECT_EQ(bar.GetPane(1).rightText, L"rec 3");
}

TEST_P(StatusBarTest, PaintingSetShortensTheMainTextBySegmentsBesideTheRightText) {
  // The field fits sets the width of the pane, and result is what must then be stored. In most
  // rows they are equal, so the shortening has to stop at the first form that fits.
  struct Case {
    const wchar_t* text;
    const wchar_t* fits;
    int extra;
    const wchar_t* result;
  } const cases[] = {
      {L"Project/Machine/Point/Meas", L".../Machine/Point/Meas", 0, L".../Machine/Point/Meas"},
      {L"Project/Machine/Point/Meas", L".../.../Point/Meas", 0, L".../.../Point/Meas"},
      {L"abcdefghij", L"abcd...", 0, L"abcd..."},
      {L"abcdefghij", L"", 1, L"a..."},
  };
  // A path loses its leading segments one at a time, each replaced by three dots, and keeps its
  // end. A text without segments is cut at its end instead. In the last row just one pixel is left
  // beside the right text, yet the first letter and the dots remain.
  for (const Case& c : cases) {
    CountingBar bar;
    MakeFittedBar(bar, c.fits, L"12:30", c.extra);
    // The right text has to be there first, because the main text is shortened to the room left
    // beside it.
    bar.SetPaneTextAndPaint(L"12:30", 0, CMyStatusBar::kRightText);
    bar.SetPaneTextAndPaint(c.text, 0, CMyStatusBar::kMainText);
    // The pane stores the shortened form, so the full path cannot be read back from it.
    EXPECT_EQ(bar.GetPane(0).mainText, c.result);
    EXPECT_EQ(bar.GetPane(0).rightText, L"12:30");
  }
}

TEST_P(StatusBarTest, PaintingSetRepaintsOnlyWhenATextChanged) {
  CountingBar& bar = classic;
  bar.SetPaneTextAndPaint(L"Meas 1", 1, CMyStatusBar::kMainText);
  bar.SetPaneTextAndPaint(L"10:00", 1, CMyStatusBar::kRightText);
  world.ui.RunUntilIdle();
  // Taken after the loop has run dry, so paints still owed to the first two texts are not counted
  // below.
  const int before = bar.paints;
  bar.SetPaneTextAndPaint(L"Meas 1", 1, CMyStatusBar::kMainText);
  bar.SetPaneTextAndPaint(L"10:00", 1, CMyStatusBar::kRightText);
  world.ui.RunUntilIdle();
  EXPECT_EQ(bar.paints, before);
  // One changed text is enough for a repaint, and the main text beside it is kept.
  bar.SetPaneTextAndPaint(L"10:01", 1, CMyStatusBar::kRightText);
  world.ui.RunUntilIdle();
  EXPECT_EQ(bar.paints, before + 1);
  EXPECT_EQ(bar.GetPane(1).mainText, L"Meas 1");
}

TEST_P(StatusBarTest, TheNewStyleBarTakesTextsOnlyInTheNewStyle) {
  const bool newStyle = GetParam() >= 2;
  // SetUp marked this bar as new-style-only. In style 1 it drops the text and stays hidden, while
  // the classic bar accepts texts in both styles.
  modern.SetPaneText(L"Route 1", 0, CMyStatusBar::kMainText);
  EXPECT_EQ(modern.IsWindowVisible() != FALSE, newStyle);
  EXPECT_EQ(modern.GetPane(0).mainText, newStyle ? L"Route 1" : L"");
  classic.SetPaneText(L"Route 1", 0, CMyStatusBar::kMainText);
  EXPECT_TRUE(classic.IsWindowVisible());
  EXPECT_EQ(classic.GetPane(0).mainText, L"Route 1");
}

TEST_P(StatusBarTest, CaptionScopeShowsTheDialogCaption) {
  // Style 1 drops this text, which is why its return is checked further down for the new style
  // only.
  modern.SetPaneText(L"12:00", 1, CMyStatusBar::kRightText);
  {
    StatusBarCaption caption(L"Graph\nProperties");
    // The new style shows the caption as the title of the modern bar, and the right text is gone
    // while it stands. The older style puts it into pane 1 of the classic bar and leaves the
    // modern bar alone.
    if (GetParam() >= 2) {
      EXPECT_TRUE(modern.IsWindowVisible());
      EXPECT_EQ(modern.GetTitle(), L"Graph Properties");
      EXPECT_EQ(modern.GetPane(1).rightText, L"");
      EXPECT_EQ(classic.GetPane(1).mainText, L"");
    } else {
      EXPECT_EQ(classic.GetPane(1).mainText, L"Graph Properties");
      EXPECT_EQ(modern.GetTitle(), L"");
    }
    // Taken inside the block, as the caption goes with the caption object at its end.
    world.Screenshot(world.main, "status-caption-style" + std::to_string(GetParam()));
  }
  // The page's own texts are back: the bar the page showed stays, without the caption.
  EXPECT_EQ(modern.IsWindowVisible() != FALSE, GetParam() >= 2);
  EXPECT_EQ(modern.GetTitle(), L"");
  EXPECT_EQ(classic.GetPane(1).mainText, L"");
  if (GetParam() >= 2) {
    EXPECT_EQ(modern.GetPane(1).rightText, L"12:00");
  }
  // A bar the page has not shown hides again with the caption.
  modern.Hide();
  { StatusBarCaption caption(L"Limits"); }
  EXPECT_FALSE(modern.IsWindowVisible());
}

// A dialog's caption stands whatever the page writes to its header while the dialog runs (a
// notice or a timer of the page beneath), and what the page wrote meanwhile shows once the
// caption goes: the same texts as twin bars that got the page's writes without a caption.
TEST_P(StatusBarTest, TheCaptionStandsOverThePagesWritesAndGivesThemBackWhenItGoes) {
  const bool newStyle = GetParam() >= 2;
  using Write = std::function<void(CMyStatusBar& classicBar, CMyStatusBar& modernBar)>;
  struct Case {
    const char* name;
    Write write;
  };
  const Case cases[] = {
      {"a list title",
       [](CMyStatusBar& c, CMyStatusBar& m) {
         c.SetPaneText(L"Set List", 1, CMyStatusBar::kMainText);
         m.SetTitle(L"Set List");
       }},
      {"a painted path",
       [](CMyStatusBar& c, CMyStatusBar& m) {
         c.SetPaneTextAndPaint(L"Plant/Line1", 1, CMyStatusBar::kMainText);
         m.SetPaneTextAndPaint(L"Plant/Line1", 0, CMyStatusBar::kMainText);
       }},
      {"a centred text",
       [](CMyStatusBar& c, CMyStatusBar& m) {
         c.SetPaneText(L"Actual", 1, CMyStatusBar::kCentredText);
         m.SetPaneText(L"Actual", 0, CMyStatusBar::kCentredText);
       }},
      {"cleared panes",
       [](CMyStatusBar& c, CMyStatusBar& m) {
         c.ClearPaneTexts(1);
         m.ClearPaneTexts(1);
       }},
      {"a title taken away",
       [](CMyStatusBar& c, CMyStatusBar& m) {
         // In style 1 pane 1 shows "Limits" at this moment. The comparison with "Meas List" must
         // still be made with the page's own text, or the twin would lose its text and the page's
         // bar would not.
         c.ClearMainTextIf(L"Meas List", 1);
         m.SetPaneText(L"Route01", 0, CMyStatusBar::kMainText);
       }},
      {"hidden bars",
       [](CMyStatusBar& c, CMyStatusBar& m) {
         // While the caption stands, hiding must not take it off the screen. The page's wish is
         // only remembered and takes effect when the caption goes.
         c.Hide();
         m.Hide();
       }},
  };
  // Puts the title and the three texts of each pane into one list, so that two bars can be
  // compared in a single check.
  auto texts = [](const CMyStatusBar& bar) {
    std::vector<std::wstring> all{bar.GetTitle().str()};
    for (int i = 0; i < bar.GetPaneCount(); ++i) {
      const StatusPane& p = bar.GetPane(i);
      for (const CString* t : {&p.mainText, &p.centredText, &p.rightText}) all.push_back(t->str());
    }
    return all;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh bars for each case: the page's bars (the current ones) and their twins.
    CountingBar bars[4];
    // Bars 0 and 1 are the page's, 2 and 3 their twins; the odd ones are new-style-only. All four
    // get the same starting texts, so later differences can only come from the caption.
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(bars[i].CreateBar(&world.page, Large(), Normal(), 2, 0, 100 * i, 600));
      bars[i].SetNewStyleOnly(i % 2 == 1);
      bars[i].SetPaneText(L"Route01", 0, CMyStatusBar::kMainText);
      bars[i].SetPaneText(L"Meas List", 1, CMyStatusBar::kMainText);
      bars[i].SetPaneText(L"12:00", 1, CMyStatusBar::kRightText);
    }
    CMyStatusBar& pageClassic = bars[0];
    CMyStatusBar& pageModern = bars[1];
    CurrentStatusBar = &pageClassic;
    CurrentStatusBarNew = &pageModern;
    {
      // The caption is up before the writes, so the page's bars take them underneath it while the
      // twins take them directly.
      StatusBarCaption caption(L"Limits");
      c.write(pageClassic, pageModern);
      c.write(bars[2], bars[3]);
      world.ui.RunUntilIdle();
      if (newStyle) {
        EXPECT_TRUE(pageModern.IsWindowVisible());
        EXPECT_EQ(pageModern.GetTitle(), L"Limits");
      } else {
        EXPECT_TRUE(pageClassic.IsWindowVisible());
        EXPECT_EQ(pageClassic.GetPane(1).mainText, L"Limits");
        // The caption covers the whole pane: even the centred text written by one of the cases
        // does not show beneath it.
        EXPECT_EQ(pageClassic.GetPane(1).centredText, L"");
      }
      // The page's bars (top two) under the caption, their twins without it (bottom two).
      if (&c == &cases[0]) world.Screenshot(world.main, "status-caption-over-page-style" + std::to_string(GetParam()));
    }
    // The caption has gone, so texts and visibility must equal those of the twins, as if there had
    // been no caption.
    EXPECT_EQ(texts(pageClassic), texts(bars[2]));
    EXPECT_EQ(pageClassic.IsWindowVisible(), bars[2].IsWindowVisible());
    EXPECT_EQ(texts(pageModern), texts(bars[3]));
    EXPECT_EQ(pageModern.IsWindowVisible(), bars[3].IsWindowVisible());
  }
}

// A pane's caption over another: the later stands until it goes, then the earlier again, then
// the page's text.
TEST_P(StatusBarTest, ALaterCaptionOfAPaneLiesOverAnEarlierOne) {
  classic.SetPaneText(L"Route01", 0, CMyStatusBar::kMainText);
  {
    classic.ShowCaption(L"Insert basic measurement", 0);
    {
      classic.ShowCaption(L"Edit Measurement", 0);
      // This write lands below both captions. It changes neither of them but replaces "Route01" as
      // the text that comes back at the end.
      classic.SetPaneText(L"Route02", 0, CMyStatusBar::kMainText);
      EXPECT_EQ(classic.GetPane(0).mainText, L"Edit Measurement");
      // Removes the caption shown last for this pane. The braces only mark the nesting; it is
      // these calls that end a caption.
      classic.RemoveCaption(0);
    }
    EXPECT_EQ(classic.GetPane(0).mainText, L"Insert basic measurement");
    classic.RemoveCaption(0);
  }
  EXPECT_EQ(classic.GetPane(0).mainText, L"Route02");
  classic.RemoveCaption(0);  // none left: nothing changes
  EXPECT_EQ(classic.GetPane(0).mainText, L"Route02");
}

TEST_P(StatusBarTest, OnlyTheClassicBarDrawsTheBottomLineInTheStatusLinePen) {
  classic.SetPaneText(L"Meas", 0, CMyStatusBar::kMainText);
  classic.SetPaneText(L"1/5", 1, CMyStatusBar::kRightText);
  modern.SetTitle(L"Title");
  world.ui.RunUntilIdle();
  const COLORREF line = GetTheme().InterfaceColourOf(Theme::kAccentColour);
  const COLORREF background = GetTheme().InterfaceColourOf(Theme::kPanelBackground);
  pm::Surface bar = world.ui.Capture(classic);
  const int height = GetWindowRectOf(&classic).Height();
  // The left edge, the middle and the last column of a bar 600 wide, so the line must span all of
  // it. The row above has the background colour, which makes the line one pixel high.
  for (int x : {0, 300, 599}) {
    EXPECT_EQ(bar.ColorAt(x, height - 1), line) << x;
    EXPECT_EQ(bar.ColorAt(x, height - 2), background) << x;
  }
  pm::Surface plain = world.ui.Capture(modern);
  // Column 1 lies left of the panes, which start at 3, so no text can disturb the check.
  EXPECT_EQ(plain.ColorAt(1, GetWindowRectOf(&modern).Height() - 1), background);
  world.Screenshot(classic, "status-bar-style" + std::to_string(GetParam()));
}

// One style on either side of the border the tests draw at 2, where the new-style bar starts to
// take texts.
INSTANTIATE_TEST_SUITE_P(Styles, StatusBarTest, ::testing::Values(1, 2));

}  // namespace
