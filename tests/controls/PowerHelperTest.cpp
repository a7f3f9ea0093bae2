/*
 * Checks the power management when it has no working link to the system, and the layout of the
 * helper panel. The power object must answer with full brightness and do nothing else, and only
 * saving and loading report a failure in the log. The panel is created over the page of a
 * DialogScene and measured through its window rectangles.
 */
#include <gtest/gtest.h>

#include "controls/DialogScene.h"
#include "controls/dialogs/HelperWindow.h"
#include "controls/dialogs/SystemPowerManagement.h"
#include "controls/draw/WindowHelpers.h"
#include "core/MainLogCapture.h"
#include "settings/texts/TextsDialogs.h"

namespace {

TEST(SystemPowerManagement, InertLinkReadsHundredAndWritesNothing) {
  pm::test::MainLogCapture log;
  SystemPowerManagement power;
  EXPECT_TRUE(power.Init());
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Initializing power management"), std::string::npos);
  EXPECT_NE(lines[1].find("Windows version: 6.2"), std::string::npos);
  EXPECT_FALSE(power.IsAvailable());

  // Both start values differ from 100, so the checks show that the level was really written.
  DWORD level = 7;
  power.ReadBrightness(&level);
  EXPECT_EQ(level, 100u);
  level = 3;
  power.BrightnessUp(&level);
  EXPECT_EQ(level, 100u);
  power.BrightnessDown(&level);
  EXPECT_EQ(level, 100u);
  power.SetBrightness(50);
  power.PwrButton(1);
  power.UpdatePowerScheme();
  power.OnMeasBegin();
  power.OnMeasEnd();
  EXPECT_EQ(log.Lines().size(), 2u);  // neither writes nor logs anything

  EXPECT_FALSE(power.SavePwrButton());
  EXPECT_NE(log.Lines().back().find("Cannot save powerButtonIndex"), std::string::npos);
  power.LoadScheme();  // nothing bound: logged, no call through a null entry
  EXPECT_NE(log.Lines().back().find("Scheme not loaded"), std::string::npos);
}

class HelperWindowTest : public pm::test::DialogScene {};

TEST_F(HelperWindowTest, PanelSitsInTheCornerHoldsFourGroupsAndTakesNoInput) {
  HelperWindow helper;
  ASSERT_TRUE(helper.CreateLabels());
  const CRect area(PageArea);
  const CRect r = GetWindowRectOf(&helper);
  EXPECT_EQ(r.right, area.right);
  EXPECT_EQ(r.bottom, area.bottom);
  EXPECT_LE(r.Width(), area.Width() * 3 / 4 + 10);
  EXPECT_EQ(helper.GetTop(), r.top);
  EXPECT_FALSE(helper.IsWindowEnabled());
  for (int k = 0; k < HelperWindow::kGroups; ++k) {
    CString expected;
    expected.Format(L"%s%d", g_TextsIsoSettingsDlg.Group, k + 1);
    EXPECT_EQ(GetWindowTextOf(&helper.Title(k)), expected);
    EXPECT_LT(GetWindowTop(&helper.Title(k)), GetWindowTop(&helper.Description(k)));
    if (k > 0) {
      // Each title begins exactly where the description above it ends, so a description that wraps
      // to more lines pushes the later groups down.
      EXPECT_EQ(GetWindowTop(&helper.Title(k)), GetWindowBottom(&helper.Description(k - 1)));
    }
    // Descriptions are wrapped, never wider than the window.
    EXPECT_LE(GetWindowRectOf(&helper.Description(k)).right, r.Width() + 5);
  }
  EXPECT_LE(GetWindowBottom(&helper.Description(3)), r.Height());
  // This description is long enough to wrap; equal heights would mean that it was cut to one line.
  EXPECT_GT(GetWindowRectOf(&helper.Description(1)).Height(), GetWindowRectOf(&helper.Title(1)).Height());

  // A click on it reaches nothing: the page keeps the focus.
  ui.Tap(POINT{r.left + 20, r.top + 20});
  // The tap is only queued input until the loop has run, so the focus may be checked only after
  // this.
  ui.RunUntilIdle();
  EXPECT_EQ(CWnd::GetFocus(), &page);
  Screenshot("helper-window");
}

}  // namespace
