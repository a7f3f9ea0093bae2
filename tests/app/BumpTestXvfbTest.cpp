// The bump test page in the real program on a real X server, from its launcher tile, on a
// fresh work folder with the demonstration source: the settings dialog confirmed, a trigger
// pass stopped after the hits, the spectrum pass of four averages, its export to the
// analyser, and the analyser page listing the exported project.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Pause;
using pm::test::Program;

class BumpTestXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Analyser() const { return fs::path(work_.path()) / "data" / "KT9analyser"; }
  bool WaitForCount(const std::string& line, int count, int ms) const {
    for (int waited = 0; waited < ms; waited += 100) {
      if (CountLines(line) >= count) return true;
      Pause(100);
    }
    return CountLines(line) >= count;
  }
  std::vector<std::string> Projects() const {
    std::vector<std::string> names;
    if (!fs::exists(Analyser())) return names;
    for (const auto& entry : fs::directory_iterator(Analyser())) names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(BumpTestXvfb, ATestIsMeasuredAndExportedToTheAnalyserFromTheTile) {
  WriteSettingsWithDemoSource();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  const std::vector<std::string> before = Projects();
  // The bump test's tile is the eleventh; its settings dialog opens at once, Left is OK.
  std::vector<std::string> keys(10, "Right");
  keys.push_back("Return");
  Keys(window, keys);
  ASSERT_TRUE(WaitForLine("opening bumptest", 10000));
  Pause(1000);
  Screenshot(window, "bumptest-xvfb", "settings");
  Keys(window, {"Left"});
  Pause(500);
  // Enter starts the trigger pass; Escape stops it after the hits; the spectrum pass follows.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  Pause(2000);
  Screenshot(window, "bumptest-xvfb", "trigger-running");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForCount("Meas stopped", 1, 15000));
  ASSERT_TRUE(WaitForCount("Starting meas", 2, 15000)) << "the spectrum pass starts by itself";
  ASSERT_TRUE(WaitForCount("Meas stopped", 2, 60000)) << "four averages";
  Pause(1000);
  Screenshot(window, "bumptest-xvfb", "spectrum-idle");
  // Export (F5), "Export to analyzer" (the first row), the proposed name.
  Keys(window, {"F5"});
  Pause(500);
  Screenshot(window, "bumptest-xvfb", "export-menu");
  Keys(window, {"Return"});
  Pause(1000);
  Keys(window, {"Return"});
  std::vector<std::string> after;
  for (int waited = 0; waited < 20000 && after.size() <= before.size(); waited += 200) {
    Pause(200);
    after = Projects();
  }
  ASSERT_EQ(after.size(), before.size() + 1) << "one exported project";
  Pause(1000);
  Keys(window, {"Return"});  // the export's end notice, where it asks for a key
  Pause(500);
  // Escape leaves the page; the analyser's tile is the first.
  Keys(window, {"Escape"});
  Pause(1000);
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("opening analyzer", 10000));
  Pause(1500);
  Screenshot(window, "bumptest-xvfb", "analyser-list");
  Keys(window, {"Escape"});
  Pause(500);
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

}  // namespace
