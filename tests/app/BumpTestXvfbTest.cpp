// The bump test page in the real program on a real X server, from its launcher tile, on a
// fresh work folder with the demonstration source: the settings dialog confirmed, a trigger
// pass stopped after the hits and the spectrum pass of four averages that follows it, its
// export to the analyser twice (each project holding the spectrum) and the analyser's project
// list.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "platform/ui/SdlDisplay.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Program;

class BumpTestXvfb : public pm::test::ProgramXvfbScene {
 protected:
  bool WaitForCount(const std::string& line, int count, int ms) const {
    return WaitFor([&] { return CountLines(line) >= count; }, ms);
  }
  // The bump test's tile is the eleventh; its settings dialog opens at once, Left is OK.
  void OpenBumpTest(const std::string& window) {
    std::vector<std::string> keys(10, "Right");
    keys.push_back("Return");
    Keys(window, keys);
    ASSERT_TRUE(WaitForLine("opening bumptest", 10000));
    Keys(window, {"Left"});
  }
  // Opens the page and starts the test: the trigger pass ends with its peak measured.
  void MeasureTriggerPass(const std::string& window) {
    ASSERT_NO_FATAL_FAILURE(OpenBumpTest(window));
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Bump test: peak measured, the trigger level is set", 20000));
  }
  // The analyser projects written so far (those with their tree).
  std::vector<std::string> Exported() const {
    std::vector<std::string> exported;
    const fs::path analyser = fs::path(work_.path()) / "data" / "KT9analyser";
    if (!fs::exists(analyser)) return exported;
    // A project still being written stands under its temporary name: only finished ones count.
    for (const auto& entry : fs::directory_iterator(analyser))
      if (entry.path().extension() != ".tmp" && fs::exists(entry.path() / "script"))
        exported.push_back(entry.path().filename().string());
    return exported;
  }
};

TEST_F(BumpTestXvfb, ATestIsMeasuredFromTheTile) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  // The bump test's tile is the eleventh; its settings dialog opens at once, Left is OK.
  std::vector<std::string> keys(10, "Right");
  keys.push_back("Return");
  Keys(window, keys);
  ASSERT_TRUE(WaitForLine("opening bumptest", 10000));
  Screenshot(window, "bumptest-xvfb", "settings");
  Keys(window, {"Left"});
  // Enter starts the trigger pass; Escape stops it after the hits; the spectrum pass follows.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  ASSERT_TRUE(WaitForLine("Bump test: peak measured, the trigger level is set", 20000));
  Screenshot(window, "bumptest-xvfb", "trigger-running");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForCount("Meas stopped", 1, 15000));
  ASSERT_TRUE(WaitForCount("Starting meas", 2, 15000)) << "the spectrum pass starts by itself";
  ASSERT_TRUE(WaitForCount("Meas stopped", 2, 60000)) << "four averages";
  Screenshot(window, "bumptest-xvfb", "spectrum-idle");
  // "Export" (F8 in the soft-key style) opens the menu; its first row "Export to analyzer"
  // asks the name, whose proposal Enter takes; the progress box writes the project.
  const fs::path analyser = fs::path(work_.path()) / "data" / "KT9analyser";
  Keys(window, {"F8"});
  Screenshot(window, "bumptest-xvfb", "export-menu");
  Keys(window, {"Return"});
  Screenshot(window, "bumptest-xvfb", "export-name");
  Keys(window, {"Return"});
  std::vector<std::string> exported;
  WaitFor([&] { return !(exported = Exported()).empty(); }, 10000);
  ASSERT_EQ(exported.size(), 1u) << "one analyser project written";
  ASSERT_TRUE(WaitForLine("Progress closed", 10000));
  // A second export of the same spectrum under a name typed with characters no folder name
  // may hold: they are left out as typed, and the project is written under what remains.
  Keys(window, {"F8"});
  Keys(window, {"Return"});
  Type(window, "Hit/*..2");
  Screenshot(window, "bumptest-xvfb", "export-name-typed");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Progress closed", 2, 10000));
  WaitFor([&] { return (exported = Exported()).size() >= 2; }, 10000);
  ASSERT_EQ(exported.size(), 2u) << "a second analyser project written";
  EXPECT_NE(std::find(exported.begin(), exported.end(), "Hit2"), exported.end()) << "the typed name left out";
  for (const std::string& project : exported) {
    const fs::path data = analyser / project / "data";
    EXPECT_TRUE(fs::is_directory(data) && !fs::is_empty(data)) << project << " holds the spectrum";
  }
  Screenshot(window, "bumptest-xvfb", "second-export-done");
  // Escape leaves the page for the launcher; its first tile opens the analyser's project list.
  Keys(window, {"Escape"});
  // The launcher focuses the bump test's tile again: ten steps left to the first.
  std::vector<std::string> back(10, "Left");
  back.push_back("Return");
  Keys(window, back);
  ASSERT_TRUE(WaitForLine("opening analyzer", 10000));
  Screenshot(window, "bumptest-xvfb", "analyser-list");
  Keys(window, {"Escape"});
  Screenshot(window, "bumptest-xvfb", "analyser-left");
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// A trigger pass on AC 2, which the demonstration source leaves without signal, finds no hit:
// a box says so, and the page waits for a new pass.
TEST_F(BumpTestXvfb, APassWithoutAHitSaysSo) {
  WriteSettingsWithDemoSource(u"[BUMP TEST]\r\nchannel=1\r\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(OpenBumpTest(window));
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Board_0: data processing running", 10000));
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitFor([&] { return CountNewLinesStarting("Box \"No hit was found") == 1; }, 15000)) << "no box";
  Screenshot(window, "bumptest-xvfb", "no-hit-box");
  Keys(window, {"Return"});
  EXPECT_EQ(OpenBoxes(), 0);
  EXPECT_EQ(CountNewLines("Starting meas"), 1) << "no spectrum pass without a hit";
  Screenshot(window, "bumptest-xvfb", "no-hit-idle");
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// A close asked during the spectrum pass is refused in a box that stands only while the pass
// runs: when the pass has its hits the box closes by itself, and the program goes on.
TEST_F(BumpTestXvfb, TheRefusedCloseBoxGoesWhenThePassEnds) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MeasureTriggerPass(window));
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForCount("Starting meas", 2, 15000)) << "the spectrum pass starts by itself";
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
  ASSERT_TRUE(WaitForLine("Box \"Measuring\" opened", 10000));
  Screenshot(window, "bumptest-xvfb", "close-refused");
  ASSERT_TRUE(WaitForCount("Meas stopped", 2, 60000)) << "four averages";
  ASSERT_TRUE(WaitForLine("Box \"Measuring\" closed", 5000)) << "the box stayed after the pass";
  EXPECT_EQ(OpenBoxes(), 0);
  EXPECT_EQ(program.Wait(0), -1) << "the refused close ended nothing";
  Screenshot(window, "bumptest-xvfb", "close-refused-pass-ended");
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}


// The desktop session asks the program to end (SIGTERM) during the trigger pass: the pass ends
// as Stop ends it, its peak stays on the meter, and "Power off the instrument?" comes at once;
// no spectrum pass is started first. No keeps the program on the page.
TEST_F(BumpTestXvfb, ATerminationDuringTheTriggerPassAsksWithoutStartingTheSpectrum) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MeasureTriggerPass(window));
  ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
  ASSERT_TRUE(WaitForLine("Power Off Question: stopping the measurement", 10000));
  ASSERT_TRUE(WaitForLine("Power Off Question", 20000));
  ASSERT_TRUE(WaitFor([this] { return OpenBoxes() > 0; }, 10000));
  Screenshot(window, "bumptest-xvfb", "termination-question");
  EXPECT_EQ(CountNewLines("Starting meas"), 1) << "no spectrum pass before the question";
  EXPECT_EQ(CountNewLines("Meas stopped"), 1);
  Press(window, "F3");  // No
  ASSERT_TRUE(WaitForLine("Power Off Question: answered no", 10000));
  EXPECT_EQ(OpenBoxes(), 0);
  Screenshot(window, "bumptest-xvfb", "termination-answered-no");
  EXPECT_EQ(CountNewLines("Starting meas"), 1) << "nor after it";
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// Hits typed beyond what the count holds are refused with the limit, and the row keeps the
// stored count: 300 is not taken as 255, 0 not silently dropped.
TEST_F(BumpTestXvfb, TypedHitsBeyondTheLimitsAreRefusedWithTheReason) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  std::vector<std::string> keys(10, "Right");
  keys.push_back("Return");
  Keys(window, keys);
  ASSERT_TRUE(WaitForLine("opening bumptest", 10000));
  // The second row, "Hits", is typed: Return opens the entry.
  Keys(window, {"Down", "Return"});
  Type(window, "300");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Box \"Error\" opened", 10000));
  Screenshot(window, "bumptest-xvfb", "hits-300-refused");
  Keys(window, {"Return"});
  Keys(window, {"Return"});
  Type(window, "0");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Box \"Error\" opened", 2, 10000));
  Screenshot(window, "bumptest-xvfb", "hits-0-refused");
  Keys(window, {"Return"});
  Screenshot(window, "bumptest-xvfb", "hits-kept");
  Keys(window, {"Return"});
  Type(window, "12");
  Keys(window, {"Return"});
  Screenshot(window, "bumptest-xvfb", "hits-12-taken");
  Keys(window, {"Left"});  // OK
  ASSERT_TRUE(WaitFor([this] { return OpenBoxes() == 0; }, 5000));
  Keys(window, {"Escape", "Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_NE(SettingsText().find("hits=12\r\n"), std::string::npos) << "the count typed within the limits is saved";
}

// Keys typed right after Stop, 25 ms apart, wait for the end of the pass instead of being lost
// while it ends: Escape stops the spectrum pass and "New test" then opens the settings; Return
// Escape Return Escape measures twice more.
TEST_F(BumpTestXvfb, KeysTypedRightAfterStopWaitForTheEndOfThePass) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MeasureTriggerPass(window));
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForCount("Starting meas", 2, 15000)) << "the spectrum pass starts by itself";
  TypeQuickly(window, {"Escape", "F10"});
  ASSERT_TRUE(WaitForLines("Settings opened", 2, 10000)) << "New test typed after Stop was lost";
  Screenshot(window, "bumptest-xvfb", "keys-after-stop-settings");
  EXPECT_EQ(CountNewLines("Meas stopped"), 2);
  EXPECT_EQ(CountNewLines("Starting meas"), 2);
  Keys(window, {"Escape"});
  TypeQuickly(window, {"Return", "Escape", "Return", "Escape"});
  ASSERT_TRUE(WaitForLines("Meas stopped", 4, 15000));
  EXPECT_EQ(CountNewLines("Starting meas"), 4) << "both starts typed after a Stop measured";
  EXPECT_EQ(OpenBoxes(), 0);
  Screenshot(window, "bumptest-xvfb", "keys-after-stop-two-passes");
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

}  // namespace
