// The KOVAN page in the real program on a real X server, driven by the keys xdotool presses,
// from its launcher tile on a fresh work folder with the demonstration source: the velocity
// band chosen in the settings dialog is saved at once, a measurement shows its result, and
// the page opened again offers the chosen band.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramXvfbScene.h"

namespace {

using pm::test::Pause;
using pm::test::Program;

class KovanPageXvfb : public pm::test::ProgramXvfbScene {};

TEST_F(KovanPageXvfb, TheVelocityBandChosenInTheDialogIsMeasuredKeptAndOfferedAgain) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  // The KOVAN tile is the seventh: its settings dialog opens with the page.
  std::vector<std::string> keys(6, "Right");
  keys.push_back("Return");
  Keys(window, keys);
  ASSERT_TRUE(WaitForLine("opening kovan", 10000));
  Pause(1000);
  Screenshot(window, "kovan", "flow-settings");
  // "Vel fmin" is the second row; its choices run 1, 2, 10 Hz from the current 10 Hz.
  Keys(window, {"Down", "Return"});
  Screenshot(window, "kovan", "flow-vel-fmin-choices");
  Keys(window, {"Up", "Return"});
  Screenshot(window, "kovan", "flow-settings-changed");
  Keys(window, {"F2"});
  Pause(500);
  EXPECT_NE(SettingsText().find("[KOVAN]\r\nchannel=0\r\nfmin=2.000000\r\n"), std::string::npos) << SettingsText();
  Screenshot(window, "kovan", "flow-idle");

  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  Pause(5000);
  Screenshot(window, "kovan", "flow-measuring");
  Keys(window, {"Escape"});
  Pause(2000);
  Screenshot(window, "kovan", "flow-result");
  // Escape leaves for the launcher, whose tile opens the page again with its dialog.
  Keys(window, {"Escape"});
  Pause(1000);
  Keys(window, {"Return"});
  Pause(1000);
  ASSERT_EQ(CountLines("opening kovan"), 2);
  Screenshot(window, "kovan", "flow-reopened-settings");
  Keys(window, {"Escape"});
  Pause(500);
  Screenshot(window, "kovan", "flow-reopened");
  Keys(window, {"Escape"});
  Pause(1000);
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_NE(SettingsText().find("fmin=2.000000\r\n"), std::string::npos) << SettingsText();
}

}  // namespace
