/*
 * Checks how the set-up turns an interface style, the skin and a colour scheme into theme colours,
 * brushes, pens, fonts, graph measures and button rectangles. A test normally sets its globals,
 * calls InitStyle to rebuild the layout and the theme, and then reads the results from GetTheme,
 * SoftKeyButtons, PageArea, GuiMetrics and GraphMetrics. Changes made after InitStyle need a
 * further call: LayoutSoftKeyButtons for layout texts and heights, ApplyColorScheme for the scheme
 * number and name. Expected font heights assume 96 dots per inch, so 14 points give 14 * 96 / 72 =
 * 18.67, stored as -19.
 */
#include "controls/layout/AppearanceSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/TempDir.h"
#include "controls/GdiObjectFacts.h"
#include "controls/Skin.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiHarness.h"
#include "core/MainLogCapture.h"
#include "settings/InstrumentGlobals.h"
#include "controls/layout/MainLayout.h"

namespace {

using pm::test::TempDir;

// Sets the global options, the skin colours and the main layout for one style and puts
// them back afterwards.
class AppearanceSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Skin& skin = GetSkin();
    // The five colours use the values 1 to 15 once each, so a palette entry filled from the wrong
    // skin field, or with its channels swapped, cannot pass by chance.
    skin.mainScreenColour = RGB(1, 2, 3);
    skin.mainScreenTextColour = RGB(4, 5, 6);
    skin.keyboardColour = RGB(7, 8, 9);
    skin.keyboardTextColour = RGB(10, 11, 12);
    skin.keyboardBorderColour = RGB(13, 14, 15);
    // Starting size in points for the balancing font. A test that needs another size must set it
    // before InitStyle, because the font is made there.
    skin.iconTextFontHeight = 15;
    GetInstrumentGlobals().virtualUseWindow = false;
    // Scheme 0 is built in, so the set-up in InitStyle needs no scheme file.
    GetInstrumentGlobals().colorScheme = 0;
    GetInstrumentGlobals().colorSchemeName.Empty();
  }
  void TearDown() override {
    // The globals and the layout are put back as whole objects, so a test may change any of their
    // members without its own clean-up.
    GetInstrumentGlobals() = savedGlobals_;
    GetMainLayout() = savedLayout_;
    GetSkin().iconTextFontHeight = savedFontHeight_;
    // Some tests point the scheme folder at a TempDir local to the test body, which is already
    // destroyed when TearDown runs.
    SetColourSchemeFolder(L"");
    ReleaseTheme();
  }

  // The layout of the style on a 1280 x 1024 screen, then the set-up.
  void InitStyle(int style) {
    // The style goes both into the globals and into the layout's Init, and the two must agree for
    // the theme and the button places to match.
    GetInstrumentGlobals().interfaceStyle = style;
    MainLayout& layout = GetMainLayout();
    // Starts from a fresh layout, because tests call InitStyle repeatedly after changing texts or
    // sideButtonsHeight, and those changes must not reach the next style.
    layout = MainLayout();
    layout.Init(style, false);
    MainLayout::ScreenMetrics screen;
    screen.screenWidth = screen.virtualWidth = 1280;
    screen.screenHeight = screen.virtualHeight = 1024;
    layout.Arrange(screen);
    InitGuiTheme();
  }

  Theme& theme() { return GetTheme(); }

  // The saved values are taken while the fixture is constructed, which googletest does anew for
  // each test and before SetUp, so they hold the state from before SetUp's own changes.
  InstrumentGlobals savedGlobals_ = GetInstrumentGlobals();
  MainLayout savedLayout_ = GetMainLayout();
  int savedFontHeight_ = GetSkin().iconTextFontHeight;
};

// Samples each table the set-up fills. The expected values have three sources: fixed colours of
// the classic look, the skin colours from SetUp, and sizes measured in the fonts just made.
TEST_F(AppearanceSetupTest, ClassicStyleFillsPaletteObjectsAndFonts) {
  InitStyle(0);
  EXPECT_EQ(theme().faceName, L"Arial");
  EXPECT_EQ(theme().InterfaceColourOf(33), RGB(236, 233, 216));
  EXPECT_EQ(theme().InterfaceColourOf(39), RGB(229, 255, 241));
  EXPECT_EQ(theme().InterfaceColourOf(49), RGB(255, 0, 0));
  // Entries 15 and 19 come from the skin (mainScreenColour and keyboardBorderColour), unlike the
  // fixed colours checked above.
  EXPECT_EQ(theme().InterfaceColourOf(15), RGB(1, 2, 3));
  EXPECT_EQ(theme().InterfaceColourOf(19), RGB(13, 14, 15));
  EXPECT_EQ(theme().InterfaceColourOf(44), 0u);

  EXPECT_EQ(BrushColour(theme().interfaceBrushes[0]), RGB(236, 233, 216));  // page background
  // The same skin colour is palette entry 15 but brush 14, so the two numberings must not be mixed
  // up.
  EXPECT_EQ(BrushColour(theme().interfaceBrushes[14]), RGB(1, 2, 3));       // skin colour 1
  EXPECT_EQ(BrushColour(theme().interfaceBrushes[23]), RGB(30, 30, 30));
  EXPECT_EQ(BrushColour(theme().cellBrushes[1][0]), RGB(0, 120, 215));
  EXPECT_EQ(BrushColour(theme().cellBrushes[2][2]), RGB(240, 119, 70));
  EXPECT_EQ(BrushColour(theme().cellHighlightBrush), RGB(240, 77, 46));
  // The level brushes run from green through yellow to red: red rises first while green stays at
  // 255, then green falls to 0 at brush 19.
  EXPECT_EQ(BrushColour(theme().levelBrushes[2]), RGB(64, 255, 0));
  EXPECT_EQ(BrushColour(theme().levelBrushes[10]), RGB(255, 255, 0));
  EXPECT_EQ(BrushColour(theme().levelBrushes[19]), RGB(255, 0, 0));

  // PenOf returns a LOGPEN copy. GDI keeps the pen width in lopnWidth.x and ignores the y member.
  const LOGPEN focus = PenOf(theme().interfacePens[3]);
  EXPECT_EQ(focus.lopnStyle, static_cast<UINT>(PS_INSIDEFRAME));
  EXPECT_EQ(focus.lopnWidth.x, 3);
  EXPECT_EQ(focus.lopnColor, RGB(0, 120, 215));
  EXPECT_EQ(PenOf(theme().interfacePens[1]).lopnColor, RGB(255, 0, 0));
  // This slot stays without a pen in the classic look, so code that selects pens by number has to
  // expect a null handle here.
  EXPECT_EQ(theme().interfacePens[6].GetSafeHandle(), nullptr);
  EXPECT_EQ(PenOf(theme().interfacePens[11]).lopnStyle, static_cast<UINT>(PS_DOT));
  EXPECT_EQ(PenOf(theme().keyOutlinePen).lopnColor, RGB(13, 14, 15));
  // Graph brushes 6 and 7 take palette words 30 and 31.
  EXPECT_EQ(BrushColour(theme().graphBrushes[6]), RGB(255, 255, 255));
  EXPECT_EQ(BrushColour(theme().graphBrushes[7]), RGB(255, 250, 205));

  // Heights are negative because they give the character height, not the cell height. For example
  // 12 points are -16, 10 points (13.33) are -13 and 20 points (26.67) are -27.
  const struct {
    int font;
    LONG height;
    LONG weight;
  } fonts[] = {{0, -19, 400}, {1, -19, 400}, {2, -19, 700}, {3, -16, 400}, {4, -16, 700}, {5, -20, 400},
               {6, -11, 400}, {7, -12, 400}, {8, -13, 400}, {9, -13, 700}, {10, -16, 400}, {11, -16, 700},
               {13, -27, 700}, {14, -16, 700}, {15, -13, 700}};
  for (const auto& f : fonts) {
    const LOGFONT lf = FontOf(theme().Font(f.font));
    EXPECT_EQ(lf.lfHeight, f.height) << "font " << f.font;
    EXPECT_EQ(lf.lfWeight, f.weight) << "font " << f.font;
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Arial") << "font " << f.font;
  }
  // The height of this font depends on measured text, so the check is on its weight and on the
  // width limit of 96 pixels instead of a fixed height.
  const LOGFONT balancing = FontOf(theme().Font(Theme::kBalancingFont));
  EXPECT_EQ(balancing.lfWeight, FW_BOLD);
  EXPECT_LE(GetTextSizeInFont(&theme().Font(Theme::kBalancingFont), L"VYVAZOVANI").cx, 96);

  // Number fonts 10 to 45 points with their sample sizes; ladders of both weights.
  EXPECT_EQ(FontOf(theme().numberFonts[0].font).lfHeight, -13);
  // Eight fonts in steps of 5 points: entry 0 has 10 points (-13) and entry 7 has 10 + 7 * 5 = 45
  // points, which is 45 * 96 / 72 = 60 pixels.
  EXPECT_EQ(FontOf(theme().numberFonts[7].font).lfHeight, -60);
  EXPECT_GT(theme().numberFonts[7].sampleSize.cx, theme().numberFonts[0].sampleSize.cx);
  EXPECT_EQ(FontOf(*NormalFontTable()[12]).lfHeight, -27);
  EXPECT_EQ(FontOf(*BoldFontTable()[12]).lfWeight, FW_BOLD);

  // In these slots Colour returns plain numbers such as pixel sizes, not RGB values. Slot 3 holds
  // the height of font 1 here, the same value as GraphMetrics[10].
  EXPECT_EQ(theme().Colour(0), 12u);
  EXPECT_EQ(theme().Colour(2), 5u);
  EXPECT_EQ(theme().Colour(4), 6u);
  EXPECT_GT(theme().Colour(1), 2u);
  EXPECT_EQ(static_cast<int>(theme().Colour(3)), GraphMetrics[10]);
  EXPECT_EQ(GraphMetrics[10], GetFontHeight(&theme().Font(1)));
  EXPECT_EQ(GraphMetrics[13], GetFontHeight(&theme().Font(8)));
  EXPECT_EQ(GraphMetrics[2], 5);
  // These entries are sums of others: 5 pixels plus the sample width in entry 8, or plus the
  // sample height in entry 7. A change of the axis font therefore moves both.
  EXPECT_EQ(GraphMetrics[3], 5 + GraphMetrics[8]);
  EXPECT_EQ(GraphMetrics[5], 5 + GraphMetrics[7]);
}

TEST_F(AppearanceSetupTest, ClassicButtonsAndPageAreaAtTheDesignSize) {
  // The capture has to exist before InitStyle, since the button places are logged during the
  // set-up.
  pm::test::MainLogCapture log;
  InitStyle(0);
  EXPECT_EQ(SoftKeyButtons.left[0], (RECT{0, 4, 86, 90}));
  EXPECT_EQ(SoftKeyButtons.left[4], (RECT{0, 488, 86, 574}));
  // Right-hand buttons hang on the right edge, 800 - 86 = 714, and the bottom row on the lower
  // edge, 600 - 64 = 536.
  EXPECT_EQ(SoftKeyButtons.right[0], (RECT{714, 4, 800, 90}));
  EXPECT_EQ(SoftKeyButtons.bottom[0], (RECT{90, 536, 176, 600}));
  EXPECT_EQ(SoftKeyButtons.bottom[4], (RECT{618, 536, 704, 600}));
  EXPECT_EQ(SoftKeyButtons.sideTextInset, 11);
  // The page lies between the button columns with 4 pixels free on each side (86 + 4 and 714 - 4)
  // and ends one pixel above the bottom row.
  EXPECT_EQ(PageArea, (RECT{90, 0, 710, 535}));
  EXPECT_EQ(GuiMetrics.pageWidth, 620);
  // The page width less a margin of 10 on both sides: 620 - 20 = 600.
  EXPECT_EQ(GuiMetrics.pageWidthInsideMargins, 600);
  const auto lines = log.Lines();
  // The search compares whole lines, so spelling and spacing here must equal the logged text
  // exactly.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "side buttos tops 4, 125, 246, 367, 488"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "bottom buttos lefts 90, 222, 354, 486, 618"), lines.end());

  // 100 pixels taller: the five spread evenly over the larger span from the same top.
  LayoutSoftKeyButtons(800, 700);
  // The default span is 488 + 86 - 4 = 570, plus 100 makes 670, and the step is (670 - 86) / 4 =
  // 146. The tops become 4, 150, 296, 442 and 588.
  EXPECT_EQ(SoftKeyButtons.left[0], (RECT{0, 4, 86, 90}));
  EXPECT_EQ(SoftKeyButtons.left[1], (RECT{0, 150, 86, 236}));
  EXPECT_EQ(SoftKeyButtons.left[4], (RECT{0, 588, 86, 674}));
  EXPECT_EQ(SoftKeyButtons.right[2], (RECT{714, 296, 800, 382}));
  EXPECT_EQ(SoftKeyButtons.bottom[0], (RECT{90, 636, 176, 700}));
}

// Any screen but the design size spreads both the side buttons and the bottom row, also when
// only the other direction differs: evenly spaced from the first default, with gaps that leave
// room for the key labels. Side buttons of 117 pixels touch each other at the design size.
TEST_F(AppearanceSetupTest, ButtonsSpreadEvenlyOnAnyScreenButTheDesignSize) {
  // The design size is 800 x 600 for style 0 and 1140 x 800 for style 1. Each style is tried
  // there, then with only the width changed and with only the height changed.
  const struct {
    int style, sideHeight, width, height;
    bool spread;
  } cases[] = {{0, 117, 800, 600, false}, {0, 117, 900, 600, true}, {0, 117, 800, 700, true},
               {1, 86, 1140, 800, false}, {1, 86, 1140, 900, true}, {1, 86, 1240, 800, true}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.style) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height);
    InitStyle(c.style);
    // Set after InitStyle, which replaces the layout, and before LayoutSoftKeyButtons, which reads
    // it.
    GetMainLayout().sideButtonsHeight = c.sideHeight;
    LayoutSoftKeyButtons(c.width, c.height);
    // Measured again for each case, because InitStyle has made new fonts.
    const int fh = GetFontHeight(&theme().SmallFont());
    const auto& side = SoftKeyButtons.left;
    const auto& bottom = SoftKeyButtons.bottom;
    // The first button keeps its default place in both modes; only the places after it are spread.
    EXPECT_EQ(side[0].top, c.style == 0 ? 4 : 32) << name;
    EXPECT_EQ(bottom[0].left, c.style == 0 ? 90 : 93) << name;
    for (int k = 1; k < 5; ++k) {
      if (c.spread) {
        EXPECT_EQ(side[k].top - side[k - 1].top, side[1].top - side[0].top) << name << " side " << k;
        // Style 1 shows the difference clearly: its default lefts are uneven (517 to 731 is 214,
        // the other steps are 212), so equal steps prove that the row was really recomputed.
        EXPECT_EQ(bottom[k].left - bottom[k - 1].left, bottom[1].left - bottom[0].left) << name << " bottom " << k;
        // With a height of 117 the default places leave 4 pixels, since 4 + 117 = 121 and the next
        // top is 125. The gap asked for here can be reached only if the buttons are made lower.
        EXPECT_GE(side[k].top - side[k - 1].bottom, 4 * fh / 3) << name << " side gap " << k;
        EXPECT_GE(bottom[k].left - bottom[k - 1].right, fh) << name << " bottom gap " << k;
      } else {
        EXPECT_EQ(side[k].bottom - side[k].top, c.sideHeight) << name;
      }
    }
    if (!c.spread) {
      EXPECT_EQ(side[4].top, c.style == 0 ? 488 : 648) << name;
      EXPECT_EQ(bottom[4].left, c.style == 0 ? 618 : 943) << name;
    }
  }
}

// A text with four or six numbers, or with none, is ignored as a whole and the style's defaults 32
// to 648 stay. Five numbers are taken as they are, even when the buttons then overlap, as tops 10
// apart do with a height of 86.
TEST_F(AppearanceSetupTest, SideButtonTopsTextNeedsExactlyFiveNumbers) {
  InitStyle(1);
  const struct {
    const wchar_t* text;
    LONG firstTop;
    LONG lastTop;
  } cases[] = {{L"1,2,3,4", 32, 648}, {L"1,2,3,4,5,6", 32, 648}, {L"tops", 32, 648}, {L"10,20,30,40,50", 10, 50}};
  for (const auto& c : cases) {
    GetMainLayout().texts[MainLayout::kSideButtonsTops] = c.text;
    // Laid out at the design size of style 1, so no spreading can change the tops and they show
    // directly which source was used.
    LayoutSoftKeyButtons(1140, 800);
    EXPECT_EQ(SoftKeyButtons.left[0].top, c.firstTop);
    EXPECT_EQ(SoftKeyButtons.left[4].top, c.lastTop);
    EXPECT_EQ(SoftKeyButtons.left[4].bottom, c.lastTop + 86);
  }
}

TEST_F(AppearanceSetupTest, NewStyleFillsItsLookAndHasNoSoftKeyButtons) {
  InitStyle(2);
  EXPECT_EQ(theme().faceName, L"Calibri");
  EXPECT_EQ(theme().InterfaceColourOf(33), RGB(112, 112, 112));
  EXPECT_EQ(theme().InterfaceColourOf(49), RGB(0, 74, 14));
  EXPECT_EQ(BrushColour(theme().interfaceBrushes[2]), RGB(158, 158, 158));
  EXPECT_EQ(PenOf(theme().keyOutlinePen).lopnWidth.x, 5);

  const struct {
    int font;
    LONG height;
    LONG weight;
    const wchar_t* face;
  } fonts[] = {{0, -19, 400, L"Calibri"}, {1, -20, 400, L"Calibri"},  {2, -20, 700, L"Calibri"},
               {5, -30, 400, L"Calibri"}, {6, -11, 400, L"Calibri"},  {8, -16, 400, L"Calibri"},
               {10, -21, 400, L"Calibri"}, {11, -21, 700, L"Calibri"}, {12, -20, 400, L"Calibri"},
               {13, -27, 400, L"Roboto Condensed"}, {15, -13, 400, L"Roboto Condensed"}};
  for (const auto& f : fonts) {
    const LOGFONT lf = FontOf(theme().Font(f.font));
    EXPECT_EQ(lf.lfHeight, f.height) << "font " << f.font;
    EXPECT_EQ(lf.lfWeight, f.weight) << "font " << f.font;
    EXPECT_EQ(std::wstring(lf.lfFaceName), f.face) << "font " << f.font;
  }
  // Unlike in the classic look, slot 3 must here be at least as high as a line in font 0 and a
  // line in font 3 together.
  EXPECT_GE(static_cast<int>(theme().Colour(3)), GetFontHeight(&theme().Font(0)) + GetFontHeight(&theme().Font(3)));

  // A style without soft keys marks each rectangle with -1 in all four members, which differs from
  // an empty rectangle at the origin.
  const RECT none{-1, -1, -1, -1};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(SoftKeyButtons.left[static_cast<std::size_t>(k)], none);
    EXPECT_EQ(SoftKeyButtons.right[static_cast<std::size_t>(k)], none);
    EXPECT_EQ(SoftKeyButtons.bottom[static_cast<std::size_t>(k)], none);
  }
  EXPECT_EQ(SoftKeyButtons.sideTextInset, 0);
  // Client 1125 x 800 less 100 on the left and 64 at the bottom.
  EXPECT_EQ(PageArea, (RECT{100, 0, 1125, 736}));
  // The key font fits the clock sample into the work area (100, 736) - (191, 799).
  const LOGFONT key = FontOf(theme().KeyFont());
  EXPECT_EQ(std::wstring(key.lfFaceName), L"Roboto Condensed");
  // The sample contains a line break, so its height covers two lines. The limits are the sides of
  // the work area: 191 - 100 = 91 and 799 - 736 = 63.
  const CSize clock = GetTextSizeInFont(&theme().KeyFont(), L"88:88 m.m.\n88.88.8888");
  EXPECT_LE(clock.cx, 91);
  EXPECT_LE(clock.cy, 63);
}

TEST_F(AppearanceSetupTest, NewStyleBalancingFontIsAtMost26PixelsHigh) {
  // Must come before InitStyle, which reads the skin size once while it makes the fonts.
  GetSkin().iconTextFontHeight = 40;
  InitStyle(2);
  // Positive here, unlike the other fonts: GDI then takes the value as the height of the whole
  // character cell.
  EXPECT_EQ(FontOf(theme().Font(Theme::kBalancingFont)).lfHeight, 26);
}

TEST_F(AppearanceSetupTest, SchemesSetGraphPensBrushesAndSets) {
  InitStyle(2);
  GetInstrumentGlobals().colorScheme = 1;
  // A new scheme number does nothing until this call, which remakes the graph pens and brushes and
  // refills the colour sets.
  ApplyColorScheme();
  LOGPEN pen = PenOf(theme().graphPens[0]);
  EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_SOLID));
  EXPECT_EQ(pen.lopnWidth.x, 1);
  EXPECT_EQ(pen.lopnColor, RGB(0, 0, 0));
  EXPECT_EQ(BrushColour(theme().graphBrushes[0]), RGB(255, 255, 255));
  EXPECT_EQ(theme().colourSets[0].colour, RGB(90, 190, 90));
  EXPECT_EQ(theme().colourSets[0].contrastColour, RGB(160, 120, 160));
  // The shifted background is 40 away from the background in each channel, towards the middle: 255
  // becomes 215 in scheme 1, and 0 becomes 40 in scheme 0 below.
  EXPECT_EQ(BrushColour(theme().shiftedBackgroundBrush), RGB(215, 215, 215));
  const LOGPEN trigger = PenOf(theme().graphPens[7]);
  EXPECT_EQ(trigger.lopnWidth.x, 3);
  EXPECT_EQ(trigger.lopnColor, RGB(255, 255, 0));
  EXPECT_EQ(PenOf(theme().graphPens[5]).lopnStyle, static_cast<UINT>(PS_DOT));
  EXPECT_EQ(PenOf(theme().graphPens[15]).lopnColor, RGB(80, 80, 80));
  EXPECT_EQ(BrushColour(theme().graphBrushes[5]), RGB(0, 255, 0));

  GetInstrumentGlobals().colorScheme = 0;
  ApplyColorScheme();
  // Read again through PenOf, because the copy in pen still describes the pen of scheme 1.
  EXPECT_EQ(PenOf(theme().graphPens[0]).lopnColor, RGB(255, 255, 255));
  EXPECT_EQ(BrushColour(theme().graphBrushes[0]), RGB(0, 0, 0));
  EXPECT_EQ(theme().colourSets[0].colour, RGB(0, 255, 0));
  EXPECT_EQ(BrushColour(theme().shiftedBackgroundBrush), RGB(40, 40, 40));
}

TEST_F(AppearanceSetupTest, SchemeFileIsReadOverTheCurrentColours) {
  InitStyle(0);
  TempDir dir;
  // The file name is the scheme name with ".col" added, and the file sets just one colour, so
  // everything else must come from the scheme in force.
  pm::test::WriteFileBytes(dir.File("dark.col"), "[Graph]\r\nbackground=10;20;30\r\n");
  SetColourSchemeFolder(dir.wpath());
  GetInstrumentGlobals().colorScheme = 2;
  GetInstrumentGlobals().colorSchemeName = L"dark";
  ApplyColorScheme();
  EXPECT_EQ(GetInstrumentGlobals().colorScheme, 2);
  EXPECT_EQ(BrushColour(theme().graphBrushes[0]), RGB(10, 20, 30));
  // Derived from the colour read from the file: 10, 20 and 30 plus 40 each.
  EXPECT_EQ(BrushColour(theme().shiftedBackgroundBrush), RGB(50, 60, 70));
  // Not in the file, so it keeps the white of scheme 0, which InitStyle had set.
  EXPECT_EQ(PenOf(theme().graphPens[0]).lopnColor, RGB(255, 255, 255));
  EXPECT_EQ(theme().colourSets[1].colour, RGB(144, 238, 144));
}

TEST_F(AppearanceSetupTest, MissingSchemeFileFallsBackToSchemeZero) {
  InitStyle(0);
  TempDir dir;
  SetColourSchemeFolder(dir.wpath());
  // Scheme 1 is applied first so that the fall-back is visible; starting from scheme 0, a call
  // that changed nothing would pass as well.
  GetInstrumentGlobals().colorScheme = 1;
  ApplyColorScheme();
  GetInstrumentGlobals().colorScheme = 3;
  GetInstrumentGlobals().colorSchemeName = L"gone";
  ApplyColorScheme();
  // The fall-back also corrects the globals, so the stored number and name agree with the colours
  // in use.
  EXPECT_EQ(GetInstrumentGlobals().colorScheme, 0);
  EXPECT_TRUE(GetInstrumentGlobals().colorSchemeName.IsEmpty());
  EXPECT_EQ(theme().GetSchemeColours(), BuiltInColourScheme(0));
}

TEST_F(AppearanceSetupTest, SavedSchemeLoadsBack) {
  InitStyle(0);
  TempDir dir;
  GetInstrumentGlobals().colorScheme = 1;
  ApplyColorScheme();
  // Writes the colours in use, which are those of scheme 1 at this point. Without the file the
  // rest of the test would have nothing to load, hence the ASSERT.
  ASSERT_TRUE(SaveColorScheme(dir.WFile(L"copy.col")));
  // Back to scheme 0, because a file is read over the current colours; with scheme 1 still in
  // force, a value missing from the file would go unnoticed.
  GetInstrumentGlobals().colorScheme = 0;
  ApplyColorScheme();
  SetColourSchemeFolder(dir.wpath());
  GetInstrumentGlobals().colorScheme = 2;
  GetInstrumentGlobals().colorSchemeName = L"copy";
  ApplyColorScheme();
  ColourScheme expected = BuiltInColourScheme(1);
  // The one difference after the round trip: the second set colour comes back equal to the first.
  expected.setColours[1] = expected.setColours[0];
  EXPECT_EQ(theme().GetSchemeColours(), expected);
}

TEST_F(AppearanceSetupTest, RecordPreviewHeightIsTheAxisFontHeightWhenShown) {
  InitStyle(0);
  GetInstrumentGlobals().recPreview = 0;
  EXPECT_EQ(GetRecPreviewHeight(), 0);
  // The option is read at each call, so switching the preview needs no new set-up.
  GetInstrumentGlobals().recPreview = 1;
  EXPECT_EQ(GetRecPreviewHeight(), GetFontHeight(&theme().Font(8)));
  EXPECT_GT(GetRecPreviewHeight(), 0);
}

TEST_F(AppearanceSetupTest, StyleOneHasLargerFontsTenAndElevenAndItsOwnButtonDefaults) {
  InitStyle(1);
  EXPECT_EQ(FontOf(theme().Font(10)).lfHeight, -21);  // 16 pt
  EXPECT_EQ(FontOf(theme().Font(10)).lfWeight, FW_NORMAL);
  EXPECT_EQ(FontOf(theme().Font(11)).lfHeight, -21);
  EXPECT_EQ(FontOf(theme().Font(11)).lfWeight, FW_BOLD);
  // The design size 1140 x 800: the style's defaults, unchanged.
  const LONG tops[5] = {32, 186, 340, 494, 648};
  // The step from 517 to 731 is 214 while the others are 212, so these are fixed defaults and not
  // the result of an even spread.
  const LONG lefts[5] = {93, 305, 517, 731, 943};
  for (int k = 0; k < 5; ++k) {
    const auto i = static_cast<std::size_t>(k);
    EXPECT_EQ(SoftKeyButtons.left[i], (RECT{0, tops[k], 86, tops[k] + 86})) << k;
    EXPECT_EQ(SoftKeyButtons.right[i], (RECT{1054, tops[k], 1140, tops[k] + 86})) << k;
    EXPECT_EQ(SoftKeyButtons.bottom[i], (RECT{lefts[k], 736, lefts[k] + 98, 800})) << k;
  }
  EXPECT_EQ(PageArea, (RECT{90, 0, 1050, 735}));
}

TEST_F(AppearanceSetupTest, BottomButtonsSpreadOverAWiderScreenAndTakeAFiveNumberText) {
  InitStyle(0);
  // 100 pixels wider: span 618 + 86 - 90 + 100 = 714, width 86, step (714 - 86) / 4 = 157.
  LayoutSoftKeyButtons(900, 600);
  for (int k = 0; k < 5; ++k) {
    const LONG left = 90 + 157 * k;
    EXPECT_EQ(SoftKeyButtons.bottom[static_cast<std::size_t>(k)], (RECT{left, 536, left + 86, 600})) << k;
  }
  // The side buttons keep their defaults: the height is the design height.
  EXPECT_EQ(SoftKeyButtons.left[1], (RECT{0, 125, 86, 211}));
  // The right column follows the screen edge: 900 - 86 = 814.
  EXPECT_EQ(SoftKeyButtons.right[0], (RECT{814, 4, 900, 90}));

  // Five numbers win over spreading: the lefts are used unchanged although the width is not the
  // design width. Blanks after the commas are accepted.
  GetMainLayout().texts[MainLayout::kBottomButtonsLefts] = L"5, 105, 205, 305, 405";
  LayoutSoftKeyButtons(900, 600);
  EXPECT_EQ(SoftKeyButtons.bottom[0], (RECT{5, 536, 91, 600}));
  EXPECT_EQ(SoftKeyButtons.bottom[4], (RECT{405, 536, 491, 600}));
  // Three numbers are rejected as a whole, and the defaults return instead of the lefts from the
  // text before.
  GetMainLayout().texts[MainLayout::kBottomButtonsLefts] = L"5, 105, 205";
  LayoutSoftKeyButtons(800, 600);
  EXPECT_EQ(SoftKeyButtons.bottom[4], (RECT{618, 536, 704, 600}));
}

// A shorter screen narrows the span: the button height is limited by the room left
// for five buttons and four gaps of 4/3 of the small font's height.
TEST_F(AppearanceSetupTest, SideButtonsShrinkOnAShorterScreen) {
  InitStyle(0);
  const int fh = GetFontHeight(&theme().SmallFont());
  ASSERT_GT(fh, 0);
  LayoutSoftKeyButtons(800, 500);
  // The default span, 488 + 86 - 4 = 570, less the 100 pixels the screen lost. With a font height
  // of 15, for example, a gap is 20, the button height (470 - 80) / 5 = 78 and the step (470 - 78)
  // / 4 = 98.
  const int span = 488 + 86 - 4 - 100;
  const int height = std::min(86, (span - 4 * (4 * fh / 3)) / 5);
  const int step = (span - height) / 4;
  // Makes sure that the case really shrinks the buttons. It holds from a font height of 9 upwards;
  // with 8 the gap is 10 and (470 - 40) / 5 is still 86.
  ASSERT_LT(height, 86);
  for (int k = 0; k < 5; ++k) {
    const LONG top = 4 + k * step;
    EXPECT_EQ(SoftKeyButtons.left[static_cast<std::size_t>(k)], (RECT{0, top, 86, top + height})) << k;
  }
  EXPECT_EQ(SoftKeyButtons.bottom[0].top, 436);
}

TEST_F(AppearanceSetupTest, PageAndValueFieldMetrics) {
  InitStyle(0);
  // Page area (90, 0, 710, 535).
  EXPECT_EQ(GuiMetrics.pageHeight, 535);
  // Integer division drops the fractions: 535 * 3 / 4 = 401.25 and 535 / 2 = 267.5.
  EXPECT_EQ(GuiMetrics.pageHeightThreeQuarters, 401);
  EXPECT_EQ(GuiMetrics.halfPageHeight, 267);
  EXPECT_EQ(GuiMetrics.pageMargin, 10);
  // The classic client area stays 800 x 600 even though InitStyle arranges it on a screen of 1280
  // x 1024.
  EXPECT_EQ(ScreenRect, (RECT{0, 0, 800, 600}));
  EXPECT_EQ(GuiMetrics.captionWidth, GetTextSizeInFont(&theme().Font(3), L"MCONTINUEM").cx);
  EXPECT_EQ(GuiMetrics.tripleStatusHeight, 3 * GetFontHeight(&theme().Font(3)));

  CFont& axis = theme().Font(Theme::kAxisFont);
  const CSize wide = GetTextSizeInFont(&axis, L"+888888.88888");
  EXPECT_EQ(GraphMetrics[0], 0);
  EXPECT_EQ(GraphMetrics[1], 0);
  EXPECT_EQ(GraphMetrics[4], 5);
  EXPECT_EQ(GraphMetrics[3], 5 + wide.cx);
  EXPECT_EQ(GraphMetrics[5], 5 + wide.cy);
  EXPECT_EQ(GraphMetrics[6], 5 + GetTextSizeInFont(&axis, L"+8888.8").cx);
  EXPECT_EQ(GraphMetrics[7], wide.cy);
  EXPECT_EQ(GraphMetrics[8], wide.cx);
  EXPECT_EQ(GraphMetrics[9], GetTextSizeInFont(&axis, L"88888").cx);
  EXPECT_EQ(GraphMetrics[11], GetFontHeight(&theme().Font(3)));
  EXPECT_EQ(GraphMetrics[12], GetFontHeight(&theme().Font(5)));
  EXPECT_GT(GraphMetrics[6], GraphMetrics[9]);

  // Mark text width: 2 + the widest of the check mark, "!" and the bullet in font 1.
  int widest = 0;
  for (const wchar_t* mark : {L"\u2713", L"!", L"\u2022"}) {
    widest = std::max(widest, static_cast<int>(GetTextSizeInFont(&theme().Font(1), mark).cx));
  }
  EXPECT_EQ(static_cast<int>(theme().Colour(1)), 2 + widest);

  // Each number font carries the size of the sample measured in it.
  for (ThemeFontEntry& entry : theme().numberFonts) {
    // The sample is measured in the entry's own font, so remaking a font without measuring again
    // would leave a stale size.
    EXPECT_EQ(entry.sampleSize, GetTextSizeInFont(&entry.font, L"888888.888e+888MMM 888888.888e+888M"));
  }
  EXPECT_EQ(FontOf(theme().numberFonts[1].font).lfHeight, -20);  // 15 pt
  EXPECT_EQ(FontOf(theme().numberFonts[1].font).lfWeight, FW_NORMAL);
}

// Classic look: bold, from ten times the skin's size in tenths of a point down by a
// tenth of that start each time, until "VYVAZOVANI" is at most 96 pixels wide.
TEST_F(AppearanceSetupTest, ClassicBalancingFontStepsDownFromTheSkinSize) {
  GetSkin().iconTextFontHeight = 8;
  InitStyle(0);
  EXPECT_EQ(FontOf(theme().Font(Theme::kBalancingFont)).lfHeight, -11);  // 8 pt fits at once
  EXPECT_EQ(FontOf(theme().Font(Theme::kBalancingFont)).lfWeight, FW_BOLD);

  GetSkin().iconTextFontHeight = 30;
  // Running the set-up again in the same test remakes the font from the new skin size.
  InitStyle(0);
  const LOGFONT chosen = FontOf(theme().Font(Theme::kBalancingFont));
  EXPECT_EQ(chosen.lfWeight, FW_BOLD);
  EXPECT_LE(GetTextSizeInFont(&theme().Font(Theme::kBalancingFont), L"VYVAZOVANI").cx, 96);
  // The sizes tried are 30, 27, 24, ... points: the one chosen is the first that is
  // narrow enough, so the step above it is too wide.
  int expectedHeight = 0;
  for (int k = 10; k >= 1; --k) {
    CFont step;
    // CreatePointFont takes tenths of a point, so 300 means 30 points, and it makes a font of
    // normal weight. The weight is then changed in the LOGFONT and a second font made, since the
    // width has to be measured in bold.
    step.CreatePointFont(300 * k / 10, L"Arial");
    LOGFONT lf = FontOf(step);
    lf.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&lf);
    if (GetTextSizeInFont(&bold, L"VYVAZOVANI").cx <= 96) {
      expectedHeight = lf.lfHeight;
      break;
    }
  }
  // Still 0 if none of the ten sizes fits, in which case there is nothing to compare with.
  ASSERT_NE(expectedHeight, 0);
  EXPECT_EQ(chosen.lfHeight, expectedHeight);
  // Heights are negative, so the smaller number is the larger font.
  EXPECT_LT(chosen.lfHeight, -11);  // larger than the 8 pt of the first case
}

}  // namespace

TEST_F(AppearanceSetupTest, SettingUpAgainMovesLabelsToTheNewThemeFonts) {
  InitStyle(2);
  // Declared before the windows so that it is destroyed after them.
  pm::UiHarness ui(1280, 1024);
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  CStatic title;
  CStatic small;
  ASSERT_TRUE(title.Create(L"Title", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 40), &top));
  ASSERT_TRUE(small.Create(L"small", WS_CHILD | WS_VISIBLE, CRect(0, 50, 300, 80), &top));
  title.SetFont(&theme().Font(Theme::kTitleFont));
  small.SetFont(&theme().SmallFont());
  ui.RunUntilIdle();
  // The handle is kept, not the CFont: the CFont object stays at its address and gets a new
  // handle, so its address alone could not show the change.
  const HGDIOBJ oldTitle = theme().Font(Theme::kTitleFont).m_hObject;

  InitStyle(0);  // every theme font is made again
  EXPECT_NE(theme().Font(Theme::kTitleFont).m_hObject, oldTitle);
  EXPECT_EQ(title.GetFont(), &theme().Font(Theme::kTitleFont));
  EXPECT_EQ(small.GetFont(), &theme().SmallFont());
  // GetFont compares CFont objects, while WM_GETFONT gives the handle the label really draws with.
  // That handle must be the new one, because the old font no longer belongs to the theme.
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(title.SendMessage(WM_GETFONT)), theme().Font(Theme::kTitleFont).m_hObject);
  title.Invalidate();
  ui.RunUntilIdle();
  // Destroys the labels too, before TearDown releases the fonts they use.
  top.DestroyWindow();
}
