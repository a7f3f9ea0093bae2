// The clock strip and the battery indicator of the main window: where they sit in each
// style, when the clock redraws, and the battery's readings, pictures, low state, warning
// box and screenshot request, on a fake power-supply folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/FakePowerSupply.h"
#include "common/TempDir.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/WidgetScene.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/widgets/BatteryChecker.h"
#include "controls/widgets/ClockBar.h"
#include "core/MainLogCapture.h"
#include "core/log/Logger.h"
#include "platform/base/WinTime.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "texts/DateTexts.h"

namespace {

using pm::test::FakePowerSupply;
using pm::test::WidgetStyleFixture;

// The UTC file time of a UTC wall-clock time.
std::uint64_t UtcAt(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  FILETIME ft{};
  // EXPECT, because ASSERT returns without a value and so cannot be used in a function that
  // returns one.
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  return pm::FileTimeValue(ft);
}

// Counts the draws and still does the real drawing, so captures and texts stay those of the real
// clock.
class CountingClock : public ClockBar {
 public:
  int draws = 0;
  void Draw(CDC* dc) override {
    ++draws;
    ClockBar::Draw(dc);
  }
};

class CountingBattery : public BatteryChecker {
 public:
  int draws = 0;
  void Draw(CDC* dc) override {
    ++draws;
    BatteryChecker::Draw(dc);
  }
};

// The parameter is the interface style. The world is built with it before the test body makes a
// clock, because the clock takes its place from that style's layout.
class ClockTest : public ::testing::TestWithParam<int> {
 protected:
  ClockTest() : world(GetParam()) {}
  WidgetStyleFixture world;
};

// The tests run in Berlin time (ctest's TZ): 10:07 UTC in January is 11:07 there.
TEST_P(ClockTest, RedrawsOncePerMinuteAndOnceAcrossMidnight) {
  // Set before the window is made, since creation already reads the time and draws it once.
  world.ui.Clock().SetUtcFileTime(UtcAt(2024, 1, 15, 10, 7, 0));
  CountingClock clock;
  ASSERT_TRUE(clock.CreateInParent(&world.main));
  EXPECT_EQ(clock.draws, 1);
  EXPECT_EQ(clock.GetTimeText(), FormatClockTime(11, 7));
  SYSTEMTIME day{};
  day.wYear = 2024;
  day.wMonth = 1;
  day.wDay = 15;
  EXPECT_EQ(clock.GetDateText(), FormatDateOf(day));
  // Passes 10:08:00 and 10:09:00 UTC, so only two of the 24 ticks redraw and the count goes from 1
  // to 3.
  world.ui.AdvanceClock(120000);  // 24 ticks of 5 s
  EXPECT_EQ(clock.draws, 3);
  EXPECT_EQ(clock.GetTimeText(), FormatClockTime(11, 9));

  // 22:59:30 UTC is 23:59:30 in Berlin, half a minute before the local date changes.
  world.ui.Clock().SetUtcFileTime(UtcAt(2024, 1, 15, 22, 59, 30));
  // Takes in the jump of the clock now, so that its redraw falls before the baseline count is
  // read.
  clock.UpdateTime();
  const int before = clock.draws;
  // Ends at 23:59:55, still in the same minute, so five ticks draw nothing.
  world.ui.AdvanceClock(25000);
  EXPECT_EQ(clock.draws, before);
  world.ui.AdvanceClock(35000);  // 00:00:00 on the way, then 30 s more
  // Date and time change on the same tick and must share one redraw.
  EXPECT_EQ(clock.draws, before + 1);
  day.wDay = 16;
  EXPECT_EQ(clock.GetDateText(), FormatDateOf(day));
  EXPECT_EQ(clock.GetTimeText(), FormatClockTime(0, 0));
  world.Screenshot(world.main, "clock-style" + std::to_string(GetParam()));
}

TEST_P(ClockTest, SitsWhereTheStylePutsIt) {
  ClockBar clock;
  ASSERT_TRUE(clock.CreateInParent(&world.main));
  const CRect client = GetClientRectOf(&world.main);
  CRect expected;
  const int last = SoftKeyButtonRects::kPerGroup - 1;
  // The larger y is the lower edge, so the strip starts below the last left key and not above the
  // top of the bottom row.
  const int top = std::max(SoftKeyButtons.left[last].bottom, SoftKeyButtons.bottom[0].top);
  switch (GetParam()) {
    case 0:
      expected = CRect(1, top, SoftKeyButtons.bottom[0].left, client.bottom - 1);
      break;
    case 1:
      // Style 1 ends 10 px short of the right edge of the last left key. Its bottom lies one
      // height of font 9 below the middle between top and the client bottom.
      expected = CRect(0, top, SoftKeyButtons.left[last].right - 10,
                       GetFontHeight(&GetTheme().Font(9)) + (top + client.bottom) / 2);
      break;
    default: {
      RECT work{};
      // In style 2 the clock fills the work area that the main layout reports, so the expected
      // rectangle is asked for and not computed here.
      GetMainLayout().GetWorkArea(work, &world.main);
      expected = CRect(work);
    }
  }
  // Guards the comparison below: an empty expected rectangle would mean that the layout was not
  // set up for this style.
  EXPECT_FALSE(expected.IsRectEmpty());
  EXPECT_EQ(GetWindowRectOf(&clock), expected);
  EXPECT_TRUE(clock.IsWindowVisible());
  // The strip is filled with the skin background.
  EXPECT_EQ(world.ui.Capture(clock).ColorAt(0, 0), GetTheme().InterfaceColourOf(Theme::kSkinColour1));
}

INSTANTIATE_TEST_SUITE_P(Styles, ClockTest, ::testing::Values(0, 1, 2));

// Members are built in the order they are declared: first the log capture, then the fake power
// folder, then the window world. A checker is local to its test, so it is destroyed before all
// three.
class BatteryTest : public ::testing::TestWithParam<int> {
 protected:
  BatteryTest() : world(GetParam()) { MainLog.SetDefaultLevel(0); }
  BOOL Start(CountingBattery& checker) { return checker.Init(&world.main, pm::test::ProgramSkinFolder()); }
  // Compares whole lines, so a longer line that merely contains the text does not count.
  int Count(const std::string& text) {
    const auto lines = log.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
  pm::test::MainLogCapture log;
  FakePowerSupply power;
  WidgetStyleFixture world;
};

TEST_P(BatteryTest, ReadingsShowCappedAndAPictureChangeOrAStyleZeroDrawRedraws) {
  // Styles 1 and 2 show a picture for a range of levels, while style 0 draws the level itself.
  const bool pictures = GetParam() >= 1;
  power.Battery(52, false);
  CountingBattery checker;
  ASSERT_TRUE(Start(checker));
  EXPECT_EQ(checker.IsPictureMode(), pictures);
  EXPECT_EQ(checker.GetPercentage(), 52);
  EXPECT_EQ(checker.GetPercentageText(), L"52");
  EXPECT_EQ(Count("battery: 52%, charging: no"), 1);
  EXPECT_EQ(Count("battery: 52percent"), 1);
  const int before = checker.draws;
  power.Battery(51, false);
  checker.Refresh();
  // 52 and 51 both belong to picture 5, so picture mode has nothing new to show. In style 0 the
  // bar changes with the percentage and is drawn once more.
  EXPECT_EQ(checker.draws, pictures ? before : before + 1);
  checker.Refresh();  // unchanged: nothing at all
  EXPECT_EQ(checker.draws, pictures ? before : before + 1);
  // Still one line after two refreshes, because an unchanged reading is not logged again.
  EXPECT_EQ(Count("battery: 51%, charging: no"), 1);
  if (pictures) {
    EXPECT_EQ(checker.GetShownPicture(), 5);
  }

  struct Case {
    const char* what;
    int capacity;  // -1: no battery at all
    // Readings above 100 are capped, and a missing battery counts as full, which keeps a device on
    // mains power from looking low. A real 0 stays 0.
    int shown;
  } const cases[] = {{"over 100", 150, 100}, {"no battery", -1, 100}, {"empty", 0, 0}};
  for (const Case& c : cases) {
    // Removed in every pass, so the case with -1 really runs without a battery and no value of the
    // pass before remains.
    power.Remove("BAT0");
    if (c.capacity >= 0) power.Set("BAT0", {{"type", "Battery"}, {"capacity", std::to_string(c.capacity)}});
    checker.Refresh();
    EXPECT_EQ(checker.GetPercentage(), c.shown) << c.what;
  }
  world.Screenshot(checker, "battery-style" + std::to_string(GetParam()));
}

TEST_P(BatteryTest, LowBatteryBlinksUntilTheChargerIsOnline) {
  // 6 % is still low: the limit itself belongs to the low range.
  power.Battery(6, false);
  CountingBattery checker;
  ASSERT_TRUE(Start(checker));
  EXPECT_TRUE(checker.IsLow());
  EXPECT_EQ(Count("battery low"), 1);
  // Blinking starts in the false phase with the low picture; the first timer tick turns it.
  EXPECT_FALSE(checker.GetBlinkPhase());
  if (checker.IsPictureMode()) {
    EXPECT_EQ(checker.GetPictureIndex(), BatteryChecker::kLowPicture);
    EXPECT_EQ(checker.GetShownPicture(), BatteryChecker::kLowPicture);
  }
  int draws = checker.draws;
  // Every tick flips the phase and draws exactly once. Odd ticks show the blink picture, even
  // ticks the low one, so after four ticks the phase is false again.
  for (int tick = 1; tick <= 4; ++tick) {
    world.ui.AdvanceClock(BatteryChecker::kBlinkMs);
    EXPECT_EQ(checker.GetBlinkPhase(), tick % 2 == 1) << tick;
    EXPECT_EQ(checker.draws, draws + 1) << tick;
    draws = checker.draws;
    if (checker.IsPictureMode()) {
      EXPECT_EQ(checker.GetShownPicture(), tick % 2 == 1 ? BatteryChecker::kBlinkPicture : BatteryChecker::kLowPicture);
    }
  }
  // The charger comes: the next tick's refresh ends the low state even at 6 %.
  power.Battery(6, true);
  // The blink timer also reads the battery again, so no call to Refresh is needed here for the
  // charger to be noticed.
  world.ui.AdvanceClock(BatteryChecker::kBlinkMs);
  EXPECT_FALSE(checker.IsLow());
  EXPECT_FALSE(checker.GetBlinkPhase());
  EXPECT_TRUE(checker.IsCharging());
  EXPECT_EQ(Count("battery: 6%, charging: yes"), 1);
  draws = checker.draws;
  // Five more periods without a draw show that the timer ended together with the low state.
  world.ui.AdvanceClock(5 * BatteryChecker::kBlinkMs);
  EXPECT_EQ(checker.draws, draws);  // no timer any more
}

TEST(BatteryPicturesTest, PictureIndexesFollowTheLimits) {
  // The values lie on both sides of each limit: 6 gives picture 1, 7 gives 2 and 8 gives 3, then
  // the next pictures begin at 20, 50 and 75.
  const struct {
    int percent;
    int index;
  } cases[] = {{0, 1}, {6, 1}, {7, 2}, {8, 3}, {19, 3}, {20, 4}, {49, 4}, {50, 5}, {74, 5}, {75, 6}, {100, 6}};
  for (const auto& c : cases) EXPECT_EQ(BatteryChecker::PictureIndexFor(c.percent), c.index) << c.percent;
}

TEST_P(BatteryTest, DoubleClickAsksForAScreenshotOnlyWhenTheSettingSaysSo) {
  power.Battery(80, false);
  CountingBattery checker;
  ASSERT_TRUE(Start(checker));
  int requests = 0;
  // The request arrives as a message to the main window, so the test counts it there and takes no
  // real screenshot.
  world.main.SetMessageHandler(BatteryChecker::kScreenshotMessage, [&](WPARAM, LPARAM) {
    ++requests;
    return LRESULT(0);
  });
  // Of the three settings two must bring a request, which is the total checked after the loop.
  for (std::uint32_t setting : {0u, 1u, 2u}) {
    GetInstrumentGlobals().screenshotOnBattery = setting;
    checker.SendMessage(WM_LBUTTONDBLCLK, 0, 0);
    // Empties the message queue, so a request that is posted and not sent is counted before the
    // setting changes.
    world.ui.RunUntilIdle();
  }
  EXPECT_EQ(requests, 2);
  // The globals outlive the test, so the setting goes back to 0 for the tests that follow.
  GetInstrumentGlobals().screenshotOnBattery = 0;
}

INSTANTIATE_TEST_SUITE_P(Styles, BatteryTest, ::testing::Values(0, 1, 2));

// The drawn battery of style 0: the level fills the body from its right edge, at least 5 px.
TEST(BatteryDrawnTest, LevelFillsTheBodyFromTheRightAndKeepsFivePixels) {
  pm::test::MainLogCapture log;
  FakePowerSupply power;
  WidgetStyleFixture world(0);
  // 1 % of the body would be narrower than 5 px at this size, so this reading exercises the
  // minimum.
  power.Battery(1, true);
  CountingBattery checker;
  ASSERT_TRUE(checker.Init(&world.main, L""));
  const CRect body = checker.GetBodyRect();
  // Above 20 px, half of the body is at least 10 px, so the 50 % level cannot be mistaken for the
  // 5 px minimum.
  ASSERT_GT(body.Width(), 20);
  const CRect client = GetClientRectOf(&checker);
  EXPECT_EQ(client.Width(), 3 * client.Height());
  // The body leaves a quarter of the height free at the left. A client 40 high is 120 wide and has
  // its body from x = 10 to 120.
  EXPECT_EQ(body, CRect(client.Height() / 4, 0, client.Width(), client.Height()));
  EXPECT_EQ(checker.GetLevelRect(), CRect(body.right - 5, 0, body.right, body.bottom));
  power.Battery(50, false);
  checker.Refresh();
  // With a body from 10 to 120 the level is 110 / 2 = 55 wide and starts at x = 65.
  EXPECT_EQ(checker.GetLevelRect().left, body.right - body.Width() / 2);
  // Pixels: the level brush at the right of the body, the face at its left.
  pm::Surface shot = world.ui.Capture(checker);
  EXPECT_EQ(shot.ColorAt(body.right - 3, 2), GetTheme().InterfaceColourOf(Theme::kBatteryGood));
  EXPECT_EQ(shot.ColorAt(body.left + 2, 2), GetTheme().InterfaceColourOf(Theme::kFaceColour));
}

// The levels come from the settings; a text that is no number gives the default.
TEST(BatteryLevelsTest, LevelsThatAreNoNumbersGiveTheDefaults) {
  pm::test::TempDir dir;
  pm::test::WriteFileBytes(dir.File("KT9.cfg"), "[BATTERY LEVELS]\r\ncritical=abc\r\nshutdown=none\r\n");
  // The destructor runs on every way out, also when an ASSERT returns early. Being declared after
  // dir, it resets the store before the temporary folder is deleted.
  struct Restore {
    ~Restore() { GetSettingsStore().Init(CString(), CString()); }
  } restore;
  // Must come before the checker is made, because the levels asked for below have to come from
  // this file.
  GetSettingsStore().Init(CString(dir.WFile(L"KT9.cfg")), CString(dir.WFile(L"Profiles")));
  pm::test::MainLogCapture log;
  FakePowerSupply power;
  WidgetStyleFixture world(2);
  CountingBattery checker;
  ASSERT_TRUE(checker.Init(&world.main, L""));
  EXPECT_EQ(checker.GetCriticalLevel(), 6);
  EXPECT_EQ(checker.GetShutdownLevel(), 4);
  // Missing pictures: one log line each, and only the background is drawn.
  const auto lines = log.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("battery: picture") != std::string::npos; }),
            BatteryChecker::kPictureCount);
  // -1 stands for no picture, so drawing stops after the background.
  EXPECT_EQ(checker.GetShownPicture(), -1);
  EXPECT_EQ(world.ui.Capture(checker).ColorAt(3, 3), GetTheme().InterfaceColourOf(Theme::kSkinColour1));
}

// The warning box in soft-key mode: F2 is Continue (or OK), F3 Stop Meas.
TEST(BatteryCheckTest, TheLowBatteryBoxAnswers) {
  pm::test::MainLogCapture log;
  FakePowerSupply power;
  WidgetStyleFixture world(2);
  power.Battery(50, false);
  CountingBattery checker;
  ASSERT_TRUE(checker.Init(&world.main, pm::test::ProgramSkinFolder()));
  // A box opened here would wait with no key scripted, and the harness would count that as an
  // exhausted script.
  EXPECT_FALSE(checker.Check(true));  // not low: no box
  EXPECT_EQ(world.ui.ScriptExhaustedCount(), 0);
  // No Refresh follows, so Check has to see the new reading by itself.
  power.Battery(5, false);
  // With ask set, Continue gives false and Stop gives true. Without it the box has only OK, so F2
  // now gives true.
  const struct {
    bool ask;
    UINT key;
    bool result;
  } cases[] = {{true, VK_F2, false}, {true, VK_F3, true}, {false, VK_F2, true}};
  for (const auto& c : cases) {
    // Scripted in advance, because Check does not return until the box has its answer.
    world.ui.ScriptKey(c.key);
    EXPECT_EQ(checker.Check(c.ask), c.result) << c.key;
    // An empty script shows that the box took the key, so Check did not answer without opening it.
    EXPECT_EQ(world.ui.ScriptLeft(), 0u);
  }
  EXPECT_EQ(world.ui.ScriptExhaustedCount(), 0);
}

}  // namespace
