// The KOVAN page in the real program on a real X server, driven by the keys xdotool presses,
// from its launcher tile on a fresh work folder with the demonstration source: the velocity
// band chosen in the settings dialog is saved at once, a measurement shows its result, and
// the page opened again offers the chosen band; a channel chosen is named before the first
// measurement; a channel without signal gives no verdict and is evaluated at the typed speed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramXvfbScene.h"

namespace {

using pm::test::Program;

class KovanPageXvfb : public pm::test::ProgramXvfbScene {
 protected:
  // From the launcher: the KOVAN tile is the seventh; its settings dialog opens with the page.
  void OpenKovan(const std::string& window) {
    std::vector<std::string> keys(6, "Right");
    keys.push_back("Return");
    Keys(window, keys);
    ASSERT_TRUE(WaitForLine("opening kovan", 10000));
  }
};

TEST_F(KovanPageXvfb, TheVelocityBandChosenInTheDialogIsMeasuredKeptAndOfferedAgain) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(OpenKovan(window));
  Screenshot(window, "kovan", "flow-settings");
  // "Vel fmin" is the second row; its choices run 1, 2, 10 Hz from the current 10 Hz.
  Keys(window, {"Down", "Return"});
  Screenshot(window, "kovan", "flow-vel-fmin-choices");
  Keys(window, {"Up", "Return"});
  Screenshot(window, "kovan", "flow-settings-changed");
  Keys(window, {"F2"});
  EXPECT_NE(SettingsText().find("[KOVAN]\r\nchannel=0\r\nfmin=2.000000\r\n"), std::string::npos) << SettingsText();
  Screenshot(window, "kovan", "flow-idle");

  Keys(window, {"Return"});
  // The speed is detected first (a measurement of its own), then the band is measured.
  ASSERT_TRUE(WaitForLines("Starting meas", 2, 20000)) << "the speed detected";
  ASSERT_TRUE(WaitForLines("Board_0: data processing running", 2, 10000));
  Screenshot(window, "kovan", "flow-measuring");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Meas stopped", 2, 10000));
  Screenshot(window, "kovan", "flow-result");
  // Escape leaves for the launcher, whose tile opens the page again with its dialog.
  Keys(window, {"Escape"});
  Keys(window, {"Return"});
  ASSERT_EQ(CountLines("opening kovan"), 2);
  Screenshot(window, "kovan", "flow-reopened-settings");
  Keys(window, {"Escape"});
  Screenshot(window, "kovan", "flow-reopened");
  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_NE(SettingsText().find("fmin=2.000000\r\n"), std::string::npos) << SettingsText();
}

// A channel without signal chosen in the dialog (the demonstration source feeds AC 1 only):
// before any measurement the parts' graphs name it ("ch:2"), as the header does.
TEST_F(KovanPageXvfb, TheChosenChannelIsNamedBeforeTheFirstMeasurement) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(OpenKovan(window));
  // "Channel" is the first row: AC 2 follows AC 1 in its choices; F2 saves.
  Keys(window, {"Return", "Down", "Return", "F2"});
  EXPECT_NE(SettingsText().find("[KOVAN]\r\nchannel=1\r\n"), std::string::npos) << SettingsText();
  Screenshot(window, "kovan", "flow-ac2-idle");
  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// A measurement on AC 2, which the demonstration source leaves without signal: its speed
// detection finds no peak and asks for the speed, whose typed 25 Hz is the speed the
// measurement is evaluated and shown with; with no measured value there is no verdict. A
// detection stopped at once ends without a record: "Speed could not be detected" asks for the
// speed, and Escape in that entry leaves the page idle.
TEST_F(KovanPageXvfb, AChannelWithoutSignalGivesNoVerdictAndTakesTheTypedSpeed) {
  WriteSettingsWithDemoSource(u"[KOVAN]\r\nchannel=1\r\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(OpenKovan(window));
  Keys(window, {"Escape"});  // the dialog, as it is
  const pm::Surface idle = Picture(window);
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  // The detection's list of peaks covers the pie in the middle of the page.
  ASSERT_TRUE(WaitFor([&] { return Differs(idle, Picture(window), 0.4, 0.3, 0.6, 0.42); }, 30000))
      << "no speed entry";
  Screenshot(window, "kovan", "flow-speed-entry");
  Keys(window, {"Return"});  // "Manual Entry"
  Type(window, "25");
  Screenshot(window, "kovan", "flow-speed-typed");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Starting meas", 2, 10000)) << "the measurement with the typed speed";
  Screenshot(window, "kovan", "flow-typed-speed-measuring");
  const int stopped = CountNewLines("Meas stopped");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Meas stopped", stopped + 1, 10000));
  Screenshot(window, "kovan", "flow-typed-speed-result");

  // Stopped at once, the detection has no record and says so in a box.
  PressAtOnce(window, "Return");
  ASSERT_TRUE(WaitForLines("Starting meas", 3, 10000));
  PressAtOnce(window, "Escape");
  ASSERT_TRUE(WaitFor([&] { return OpenBoxes() > 0; }, 20000)) << "no box";
  Screenshot(window, "kovan", "flow-no-speed-box");
  Keys(window, {"Return"});
  Screenshot(window, "kovan", "flow-no-speed-entry");
  Keys(window, {"Escape"});
  Screenshot(window, "kovan", "flow-no-speed-left");
  EXPECT_EQ(program.Wait(100), -1) << "the page answers";
  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// A typed speed that is no number is refused in a box that says so, and the entry comes back
// for the speed; the typed number then starts the measurement.
TEST_F(KovanPageXvfb, ATypedSpeedThatIsNoNumberIsRefused) {
  WriteSettingsWithDemoSource(u"[KOVAN]\r\nchannel=1\r\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(OpenKovan(window));
  Keys(window, {"Escape"});
  const pm::Surface idle = Picture(window);
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  ASSERT_TRUE(WaitFor([&] { return Differs(idle, Picture(window), 0.4, 0.3, 0.6, 0.42); }, 30000))
      << "no speed entry";
  Keys(window, {"Return"});  // "Manual Entry"
  Type(window, "abc");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitFor([&] { return CountNewLinesStarting("Box \"Error\" opened") == 1; }, 10000)) << "no box";
  Screenshot(window, "kovan", "flow-speed-not-a-number");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Text entry opened", 2, 10000)) << "the entry again";
  Type(window, "25");
  Screenshot(window, "kovan", "flow-speed-typed-again");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Starting meas", 2, 10000)) << "the measurement with the typed speed";
  const int stopped = CountNewLines("Meas stopped");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Meas stopped", stopped + 1, 10000));
  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// Keys typed right after Stop, 25 ms apart, wait for the end of the measurement instead of
// being lost while it ends: Escape F10 stops and opens the settings, and a start typed right
// after a Stop measures again.
TEST_F(KovanPageXvfb, KeysTypedRightAfterStopWaitForTheEndOfTheMeasurement) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(OpenKovan(window));
  Keys(window, {"Escape"});
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Starting meas", 2, 20000)) << "the speed detected";
  ASSERT_TRUE(WaitForLines("Board_0: data processing running", 2, 10000));
  TypeQuickly(window, {"Escape", "F10"});
  ASSERT_TRUE(WaitForLines("Settings opened", 2, 10000)) << "the settings key typed after Stop was lost";
  EXPECT_EQ(CountNewLines("Meas stopped"), 2);
  Screenshot(window, "kovan", "keys-after-stop-settings");
  Keys(window, {"Escape"});
  // Measuring again, then a start typed right after Stop: it measures once more.
  const int starts = CountNewLines("Starting meas");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Starting meas", starts + 2, 20000));
  TypeQuickly(window, {"Escape", "Return"});
  ASSERT_TRUE(WaitForLines("Starting meas", starts + 4, 20000)) << "the start typed after Stop was lost";
  ASSERT_TRUE(WaitForLines("Board_0: data processing running", 3, 10000));
  Screenshot(window, "kovan", "keys-after-stop-measured-again");
  const int stops = CountNewLines("Meas stopped");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Meas stopped", stops + 1, 10000));
  Keys(window, {"Escape"});
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

}  // namespace
