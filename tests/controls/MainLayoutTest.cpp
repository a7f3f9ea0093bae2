/*
 * Checks how the size and position of the main window and the places of its buttons are worked
 * out. Init turns the style, the mode and the setting texts into starting values; Arrange fits
 * these to a screen, scales the button positions and writes the fitted size back. A test therefore
 * sets texts first, then calls Init, and calls Arrange only when it needs the fitted result.
 * Made-up screen metrics stand in for a screen, except where Apply places a real window. The mode
 * is a global option, so it is put back after use.
 */
#include "controls/layout/MainLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/MainLogCapture.h"
#include "platform/ui/Wnd.h"
#include "settings/InstrumentGlobals.h"

namespace {

// Runs each test in instrument mode or desktop mode and restores the global options.
class MainLayoutTest : public ::testing::Test {
 protected:
  void TearDown() override { GetInstrumentGlobals().virtualUseWindow = savedVirtual_; }
  void SetInstrumentMode(bool on) { GetInstrumentGlobals().virtualUseWindow = !on; }

  // The virtual screen gets the same size as the screen. The frame sizes are totals for both
  // sides: a frame width of 8 turns a client width of 800 into an outer width of 808.
  static MainLayout::ScreenMetrics Screen(int w, int h, int frameW = 0, int frameH = 0) {
    MainLayout::ScreenMetrics s;
    s.screenWidth = w;
    s.screenHeight = h;
    s.virtualWidth = w;
    s.virtualHeight = h;
    s.frameWidth = frameW;
    s.frameHeight = frameH;
    return s;
  }

  // Read while the fixture is constructed, which happens anew for each test and before its body
  // runs, so it holds the mode from before the test switched it.
  bool savedVirtual_ = GetInstrumentGlobals().virtualUseWindow;
};

// One call of Init and the fields expected straight after it, before a screen is taken into
// account. The last two are the size that later scaling divides by.
struct DefaultsCase {
  int style;
  bool instrument;
  bool rightButtons;
  int x, width, height, topBar, bottomW, leftW, rightW, penWidth, refW, refH;
};

// In style 2 the desktop size 1225 x 864 exceeds the instrument's 1125 x 800 by the right column
// of 100 and the top bar of 64. Asking for right buttons in instrument mode sets their width to
// 120 but leaves the window at 1125.
TEST_F(MainLayoutTest, InitSetsTheStyleDefaults) {
  const DefaultsCase cases[] = {
      {0, true, false, 0, 800, 600, 0, 86, 86, 86, 0, 800, 600},
      {1, true, false, 85, 1140, 800, 0, 98, 86, 86, 0, 1140, 800},
      {2, true, false, 66, 1125, 800, 0, 98, 100, 0, 5, 1125, 800},
      {2, true, true, 66, 1125, 800, 0, 98, 100, 120, 5, 1125, 800},
      {2, false, false, 66, 1225, 864, 64, 98, 100, 100, 5, 1225, 864},
      {-1, true, false, 66, 1125, 800, 0, 98, 100, 0, 5, 1125, 800},  // -1 reads as 2
      {7, true, false, 0, 800, 600, 0, 86, 86, 86, 0, 800, 600},      // other styles as 0
  };
  for (const DefaultsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " instrument " << c.instrument);
    SetInstrumentMode(c.instrument);
    MainLayout layout;
    layout.Init(c.style, c.rightButtons);
    EXPECT_EQ(layout.x, c.x);
    EXPECT_EQ(layout.y, 0);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.topBarHeight, c.topBar);
    EXPECT_EQ(layout.sideButtonsHeight, 86);
    EXPECT_EQ(layout.bottomButtonsWidth, c.bottomW);
    EXPECT_EQ(layout.leftButtonsWidth, c.leftW);
    EXPECT_EQ(layout.rightButtonsWidth, c.rightW);
    EXPECT_EQ(layout.bottomButtonsHeight, 64);
    EXPECT_EQ(layout.keyboardX, 12421);
    EXPECT_EQ(layout.keyboardY, 50375);
    EXPECT_EQ(layout.splitKeyboardY, 50875);
    EXPECT_EQ(layout.keyboardPenWidth, c.penWidth);
    EXPECT_EQ(layout.recPreviewHeight, 4);
    EXPECT_EQ(layout.referenceWidth, c.refW);
    EXPECT_EQ(layout.referenceHeight, c.refH);
  }
}

TEST_F(MainLayoutTest, SettingTextsReplaceNumbersAndLeaveTheRest) {
  SetInstrumentMode(true);
  MainLayout layout;
  layout.texts[MainLayout::kScreenX] = L"12";
  layout.texts[MainLayout::kScreenWidth] = L"900px";      // starts with a number
  layout.texts[MainLayout::kScreenHeight] = L"tall";      // does not
  layout.texts[MainLayout::kKeyboardPenWidth] = L" -3";
  layout.texts[MainLayout::kRecPreviewHeight] = L"";
  // Init is what reads the texts, so they have to be in place before it. A leading blank and a
  // minus sign are accepted, and characters after the number are ignored.
  layout.Init(1, false);
  EXPECT_EQ(layout.x, 12);
  EXPECT_EQ(layout.width, 900);
  EXPECT_EQ(layout.height, 800);
  EXPECT_EQ(layout.keyboardPenWidth, -3);
  EXPECT_EQ(layout.recPreviewHeight, 4);
  // The reference size is the style's, before the texts.
  EXPECT_EQ(layout.referenceWidth, 1140);
}

struct ArrangeCase {
  int style;
  bool instrument;
  int screenW, screenH;
  int x, y, width, height, topBar;
  std::array<int, 5> metrics;
};

TEST_F(MainLayoutTest, ArrangeForEachStyleOnALargeAndASmallScreen) {
  const std::array<int, 5> classic = {249, 196, 65, 10, 6};
  // Differs from the classic set only in its first and last entries. Style 1 gets this set on the
  // 1280 screen but the plain one on the 1024 screen, so the choice follows the fitted size and
  // not the size that Init set.
  const std::array<int, 5> classicLarge = {349, 196, 65, 10, 16};
  const std::array<int, 5> newStyle = {60, 200, 163, 10, 0};
  const ArrangeCase cases[] = {
      {0, true, 1280, 1024, 0, 0, 800, 600, 0, classic},
      {0, true, 1024, 768, 0, 0, 800, 600, 0, classic},
      {1, true, 1280, 1024, 85, 0, 1140, 800, 0, classicLarge},
      // Shrunk to the screen, then moved back onto it.
      {1, true, 1024, 768, 0, 0, 1024, 768, 0, classic},
      {2, true, 1280, 1024, 66, 0, 1125, 800, 0, newStyle},
      {2, true, 1024, 768, 0, 0, 1024, 768, 0, newStyle},
      // 66 + 1225 runs past 1280: moved back to end at the right edge.
      {2, false, 1280, 1024, 55, 0, 1225, 864, 64, newStyle},
      // Below the reference height the top bar goes.
      {2, false, 1024, 768, 0, 0, 1024, 768, 0, newStyle},
  };
  for (const ArrangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " screen " << c.screenW << "x" << c.screenH);
    SetInstrumentMode(c.instrument);
    MainLayout layout;
    layout.Init(c.style, false);
    // These screens have no frame, so the outer size and the client size written back to the
    // layout are the same numbers.
    const MainLayout::Placement p = layout.Arrange(Screen(c.screenW, c.screenH));
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.outerWidth, c.width);
    EXPECT_EQ(p.outerHeight, c.height);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.topBarHeight, c.topBar);
    EXPECT_EQ(layout.desktopButtonMetrics, c.metrics);
  }
}

// The key labels are derived from the last side button's top, 788. The first two count from the
// top in steps of 112, the other five count back from 788, so the third is 788 - 4 * 112 = 340.
// The remainder of 4 thus falls into the gap between the second and the third.
TEST_F(MainLayoutTest, NewStyleButtonsAtTheDesignSizeAreTheDefaults) {
  SetInstrumentMode(true);
  MainLayout layout;
  layout.Init(2, false);
  layout.Arrange(Screen(1280, 1024));
  EXPECT_EQ(layout.sideButtonTops, (std::array<int, 7>{0, 123, 261, 389, 522, 654, 788}));
  EXPECT_EQ(layout.bottomButtonLefts, (std::array<int, 5>{191, 382, 573, 764, 955}));
  // s = 788 / 7 = 112, r = 4.
  EXPECT_EQ(layout.keyLabelTops, (std::array<int, 7>{0, 112, 340, 452, 564, 676, 788}));
}

// Tops scale with the height and lefts with the width, each from its default: 261 * 768 / 800 =
// 250.56 gives 251, and 191 * 1024 / 1125 = 173.9 gives 174.
TEST_F(MainLayoutTest, NewStyleOnA1024By768ScreenScalesTheButtons) {
  SetInstrumentMode(true);
  MainLayout layout;
  layout.Init(2, false);
  layout.Arrange(Screen(1024, 768));
  // Defaults times 768 / 800 and 1024 / 1125, rounded to the nearest pixel.
  EXPECT_EQ(layout.sideButtonTops, (std::array<int, 7>{0, 118, 251, 373, 501, 628, 756}));
  EXPECT_EQ(layout.bottomButtonLefts, (std::array<int, 5>{174, 348, 522, 695, 869}));
  // Worked out from the scaled tops and not scaled themselves: 756 / 7 = 108 with no remainder, so
  // the third label stands at 756 - 4 * 108 = 324.
  EXPECT_EQ(layout.keyLabelTops, (std::array<int, 7>{0, 108, 324, 432, 540, 648, 756}));

  // The same screen in desktop mode gives smaller numbers, because the reference size is larger
  // there while the default positions stay the same. The last top becomes 788 * 768 / 864 = 700.4,
  // so 700, and the label step is 100.
  SetInstrumentMode(false);
  MainLayout desktop;
  desktop.Init(2, false);
  desktop.Arrange(Screen(1024, 768));
  // Times 768 / 864 and 1024 / 1225.
  EXPECT_EQ(desktop.sideButtonTops, (std::array<int, 7>{0, 109, 232, 346, 464, 581, 700}));
  EXPECT_EQ(desktop.bottomButtonLefts, (std::array<int, 5>{160, 319, 479, 639, 798}));
  EXPECT_EQ(desktop.keyLabelTops, (std::array<int, 7>{0, 100, 300, 400, 500, 600, 700}));
}

// A list with too few, too many or no numbers is dropped as a whole, and the scaled defaults are
// used. The 768-pixel screen makes the difference visible: if the accepted list were scaled too,
// its 710 would become 682.
TEST_F(MainLayoutTest, SideButtonTopsTextIsUsedOnlyWithExactlySevenNumbers) {
  SetInstrumentMode(true);
  struct Case {
    const wchar_t* text;
    std::array<int, 7> tops;
  };
  const Case cases[] = {
      {L"1, 2, 3, 4, 5, 6", {0, 118, 251, 373, 501, 628, 756}},
      {L"1,2,3,4,5,6,7,8", {0, 118, 251, 373, 501, 628, 756}},
      {L"a,b,c,d,e,f,g", {0, 118, 251, 373, 501, 628, 756}},
      {L"10, 20, 30, 40, 50, 60, 710", {10, 20, 30, 40, 50, 60, 710}},  // unscaled
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index++);
    MainLayout layout;
    layout.texts[MainLayout::kSideButtonsTops] = c.text;
    layout.Init(2, false);
    layout.Arrange(Screen(1024, 768));
    EXPECT_EQ(layout.sideButtonTops, c.tops);
  }
}

TEST_F(MainLayoutTest, WindowOutsideTheVirtualScreenIsMovedBack) {
  SetInstrumentMode(true);
  MainLayout layout;
  layout.texts[MainLayout::kScreenX] = L"5000";
  layout.texts[MainLayout::kScreenY] = L"-20";
  layout.Init(0, false);
  // An 8 x 30 frame makes the outer window 808 x 630.
  const MainLayout::Placement p = layout.Arrange(Screen(1280, 1024, 8, 30));
  // The outer width counts, not the client's: 5000 is pulled back to 472, where the frame's right
  // edge meets the screen's. Only the position changes, since 808 x 630 fits the screen.
  EXPECT_EQ(p.x, 1280 - 808);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.outerWidth, 808);
  EXPECT_EQ(p.outerHeight, 630);
  EXPECT_EQ(layout.width, 800);
}

// Each direction is limited by itself. The width 1140 + 16 = 1156 exceeds 1152, so the outer width
// becomes 1152 and the client 1152 - 16 = 1136. The height 800 + 39 = 839 fits into 864 and stays.
TEST_F(MainLayoutTest, FrameLargerThanTheScreenShrinksTheClientSize) {
  SetInstrumentMode(true);
  MainLayout layout;
  layout.Init(1, false);
  const MainLayout::Placement p = layout.Arrange(Screen(1152, 864, 16, 39));
  EXPECT_EQ(p.outerWidth, 1152);
  EXPECT_EQ(p.outerHeight, 839);
  EXPECT_EQ(layout.width, 1136);
  EXPECT_EQ(layout.height, 800);
  // 85 + 1152 runs past the screen.
  EXPECT_EQ(p.x, 0);
}

// A size of zero is filled in from the screen by Arrange instead of giving a window without area.
TEST_F(MainLayoutTest, ZeroSizeTakesTheScreenSize) {
  SetInstrumentMode(true);
  MainLayout layout;
  layout.texts[MainLayout::kScreenWidth] = L"0";
  layout.texts[MainLayout::kScreenHeight] = L"0";
  layout.Init(0, false);
  layout.Arrange(Screen(1024, 768));
  EXPECT_EQ(layout.width, 1024);
  EXPECT_EQ(layout.height, 768);
}

// Global because the save function is handed over without any object to write to. The test clears
// it first, so an exact comparison also proves that the save ran once.
std::vector<int> g_savedX;

void RecordSave(const MainLayout& layout) { g_savedX.push_back(layout.x); }

TEST_F(MainLayoutTest, SetWindowRectStoresTextsSavesAndInitialisesAgain) {
  SetInstrumentMode(true);
  g_savedX.clear();
  SetSaveWindowLayoutHook(RecordSave);
  MainLayout layout;
  layout.Init(1, false);
  // The arguments are edges, not sizes: the width is 1010 - 10 = 1000 and the height 720 - 20 =
  // 700. The save sees x as 10 and no longer the 85 of style 1, so the field is already current
  // when the hook runs. The reference width stays 1140, because it belongs to the style.
  layout.SetWindowRect(10, 20, 1010, 720);
  // Taken out again so that layouts changed by later tests do not reach this recorder.
  SetSaveWindowLayoutHook(nullptr);
  EXPECT_EQ(layout.texts[MainLayout::kScreenX], L"10");
  EXPECT_EQ(layout.texts[MainLayout::kScreenY], L"20");
  EXPECT_EQ(layout.texts[MainLayout::kScreenWidth], L"1000");
  EXPECT_EQ(layout.texts[MainLayout::kScreenHeight], L"700");
  EXPECT_EQ(g_savedX, std::vector<int>{10});
  EXPECT_EQ(layout.x, 10);
  EXPECT_EQ(layout.width, 1000);
  EXPECT_EQ(layout.height, 700);
  EXPECT_EQ(layout.referenceWidth, 1140);
}

// The right edge is the left edge plus the width: 85 + 1140 = 1225 for style 1 and 66 + 1125 =
// 1191 for style 2.
TEST_F(MainLayoutTest, DefaultPageRectPerStyleAndEmptyWorkAreaWithoutWindow) {
  const struct {
    int style;
    RECT rect;
  } cases[] = {{0, {0, 0, 800, 600}}, {1, {85, 0, 1225, 800}}, {2, {66, 0, 1191, 800}}};
  for (const auto& c : cases) {
    MainLayout layout;
    layout.Init(c.style, false);
    RECT rect{};
    layout.GetDefaultPageRect(rect);
    EXPECT_EQ(rect, c.rect) << "style " << c.style;
  }
  MainLayout layout;
  // Filled with other numbers beforehand, so the zeros expected below show that the call cleared
  // the rectangle and did not merely leave it alone.
  RECT area{1, 2, 3, 4};
  layout.GetWorkArea(area, nullptr);
  EXPECT_EQ(area, (RECT{0, 0, 0, 0}));
}

// With a reference of 0 there is no ratio to scale by, so the defaults come out unchanged instead
// of being divided by zero.
TEST(ReadScaledListTest, ZeroReferenceKeepsTheDefaults) {
  const int defaults[3] = {10, 20, 30};
  int out[3] = {};
  ReadScaledList(out, defaults, 3, CString(L""), 500, 0);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{10, 20, 30}));
}

// The settings store keeps the texts under these keys of section "globals".
TEST_F(MainLayoutTest, SettingTextKeysInTheirOrder) {
  // Both the order and the exact spelling matter: the position ties a key to its index in the
  // layout's texts, and a value stored under one spelling is not found under another.
  const wchar_t* const keys[MainLayout::kTextCount] = {
      L"screen x",           L"screen y",           L"screen width",         L"screen height",
      L"side buttons tops",  L"bottom buttons lefts", L"side buttons height", L"bottom buttons width",
      L"left buttons width", L"right buttons width", L"bottom buttons height", L"keyboard x",
      L"keyboard y",         L"splited keyboard y", L"keyboard pen width",   L"rec preview height"};
  for (int i = 0; i < MainLayout::kTextCount; ++i) {
    EXPECT_EQ(std::wstring(MainLayout::kTextKeys[i]), std::wstring(keys[i])) << "text " << i;
  }
}

// Each numeric text replaces exactly its own field.
TEST_F(MainLayoutTest, EachSettingTextReplacesItsOwnField) {
  SetInstrumentMode(true);
  // The two texts that hold lists of positions are left out, since they do not fill a single
  // number. Member pointers let one loop read every listed field.
  const struct {
    MainLayout::TextIndex text;
    int MainLayout::*field;
  } cases[] = {
      {MainLayout::kScreenX, &MainLayout::x},
      {MainLayout::kScreenY, &MainLayout::y},
      {MainLayout::kScreenWidth, &MainLayout::width},
      {MainLayout::kScreenHeight, &MainLayout::height},
      {MainLayout::kSideButtonsHeight, &MainLayout::sideButtonsHeight},
      {MainLayout::kBottomButtonsWidth, &MainLayout::bottomButtonsWidth},
      {MainLayout::kLeftButtonsWidth, &MainLayout::leftButtonsWidth},
      {MainLayout::kRightButtonsWidth, &MainLayout::rightButtonsWidth},
      {MainLayout::kBottomButtonsHeight, &MainLayout::bottomButtonsHeight},
      {MainLayout::kKeyboardX, &MainLayout::keyboardX},
      {MainLayout::kKeyboardY, &MainLayout::keyboardY},
      {MainLayout::kSplitKeyboardY, &MainLayout::splitKeyboardY},
      {MainLayout::kKeyboardPenWidth, &MainLayout::keyboardPenWidth},
      {MainLayout::kRecPreviewHeight, &MainLayout::recPreviewHeight},
  };
  // The baseline is made with the same arguments, so the replaced field is the only one that may
  // differ. Arrange is not called, because fitting to a screen would change the size and position
  // under test.
  MainLayout plain;
  plain.Init(2, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << MainLayout::kTextKeys[c.text]);
    MainLayout layout;
    layout.texts[c.text] = L"4321";
    layout.Init(2, true);
    for (const auto& other : cases) {
      EXPECT_EQ(layout.*other.field, other.text == c.text ? 4321 : plain.*other.field);
    }
  }
}

TEST_F(MainLayoutTest, WorkAreaRunsFromThePageAreaToTheFirstBottomButton) {
  SetInstrumentMode(true);
  MainLayout layout;
  layout.Init(2, false);
  layout.Arrange(Screen(1280, 1024));
  RECT area{};
  // The area starts at the page's left edge, 100, and bottom edge, 736. It ends at the first
  // bottom button, 191, and one pixel above the client height: 800 - 1 = 799.
  layout.GetWorkArea(area, RECT{100, 0, 1125, 736}, 800);
  EXPECT_EQ(area, (RECT{100, 736, 191, 799}));
}

// Classic styles: the larger desktop button metrics from a client of 1125 x 800 up.
TEST_F(MainLayoutTest, ClassicDesktopMetricsFollowTheClientSize) {
  SetInstrumentMode(true);
  const struct {
    const wchar_t* width;
    const wchar_t* height;
    std::array<int, 5> metrics;
  } cases[] = {
      {L"1125", L"800", {349, 196, 65, 10, 16}},
      {L"1124", L"800", {249, 196, 65, 10, 6}},
      {L"1200", L"799", {249, 196, 65, 10, 6}},
      {L"1140", L"900", {349, 196, 65, 10, 16}},
  };
  // Width and height must both reach the limit: 1124 x 800 and 1200 x 799 each miss it by one
  // side. The 1600 x 1200 screen is large enough that no case is shrunk first.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "client " << c.width << " x " << c.height);
    MainLayout layout;
    layout.texts[MainLayout::kScreenWidth] = c.width;
    layout.texts[MainLayout::kScreenHeight] = c.height;
    layout.Init(0, false);
    layout.Arrange(Screen(1600, 1200));
    EXPECT_EQ(layout.desktopButtonMetrics, c.metrics);
  }
}

}  // namespace

namespace {

TEST(MainLayoutApplyTest, ApplyPlacesTheMainWindowOnTheScreen) {
  pm::test::MainLogCapture log;
  // Saved by hand, because this test does not use the fixture that restores the mode.
  const bool savedVirtual = GetInstrumentGlobals().virtualUseWindow;
  GetInstrumentGlobals().virtualUseWindow = false;
  pm::SetScreenSize(1024, 768);
  CWnd main;
  // WS_BORDER gives the window a one-pixel frame: 2 x 2 more than its client area.
  ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_BORDER, 10, 10, 200, 100, nullptr, 0));
  pm::SetMainWindow(&main);
  MainLayout layout;
  layout.Init(1, false);
  // With its frame, the style's 1140 x 800 needs 1142 x 802, more than the screen has. The outer
  // window is cut to 1024 x 768, the client and the layout become 1022 x 766, and x goes from 85
  // to 0.
  layout.Apply();
  CRect window;
  CRect client;
  main.GetWindowRect(&window);
  main.GetClientRect(&client);
  RECT area{};
  // Everything is read while the window exists and is still registered. The global pointer is then
  // cleared before the local window is destroyed, so it does not outlive it.
  layout.GetWorkArea(area);
  const bool shown = main.IsWindowVisible() != FALSE;
  pm::SetMainWindow(nullptr);
  main.DestroyWindow();
  GetInstrumentGlobals().virtualUseWindow = savedVirtual;

  EXPECT_TRUE(shown);  // created hidden, shown by Apply
  EXPECT_EQ(window, (RECT{0, 0, 1024, 768}));
  EXPECT_EQ(client.Width(), 1022);
  EXPECT_EQ(client.Height(), 766);
  EXPECT_EQ(layout.width, 1022);
  EXPECT_EQ(layout.height, 766);
  const auto lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "x = 0, y = 0, cx = 1022, cy = 766"), lines.end());
  // Bottom of the work area: the client bottom - 1.
  EXPECT_EQ(area.bottom, 765);
}

TEST(MainLayoutApplyTest, ApplyWithoutMainWindowDoesNothing) {
  MainLayout layout;
  layout.Init(0, false);
  // Set after Init, which would overwrite it. The value lies far off the screen, so any fitting
  // done by Apply would show as a changed x.
  layout.x = 5000;
  layout.Apply(nullptr);
  EXPECT_EQ(layout.x, 5000);
}

}  // namespace
