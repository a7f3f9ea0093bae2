// The data volume as a user meets it in the real program: old update packages are cleared
// at start, a volume short of space has its old projects cleared as the user answers, and
// MENU, "Export All" copies the module folders' projects to the volume, copies again a
// project whose earlier copy never ended, and tells what it copied and left out.

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ProgramXvfbScene.h"
#include "platform/ui/Surface.h"

namespace {

namespace fs = std::filesystem;

bool NearlyEqual(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int da = static_cast<int>((a >> shift) & 0xFF), db = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(da - db) > 8) return false;
  }
  return true;
}

// The horizontal extents of what stands out from the page's background, row by row, in the
// page between the key bars (the background taken at each row's left end). A box alone on the
// page gives one extent for all the rows it covers; a narrower box left behind it shows as rows
// of another extent above or below it.
std::set<std::pair<int, int>> ExtentsOnThePage(const pm::Surface& picture) {
  constexpr int kBarWidth = 105;   // the key bars at both sides
  constexpr int kBandHeight = 70;  // the logo above and the clock's bar below
  std::set<std::pair<int, int>> extents;
  for (int y = kBandHeight; y < picture.Height() - kBandHeight; ++y) {
    const std::uint32_t background = picture.PixelAt(kBarWidth, y);
    int left = -1, right = -1;
    for (int x = kBarWidth; x < picture.Width() - kBarWidth; ++x) {
      if (NearlyEqual(picture.PixelAt(x, y), background)) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left >= 0) extents.insert({left, right});
  }
  return extents;
}

class DataVolumeXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Work() const { return fs::path(work_.path()); }
  fs::path Volume() const { return Work() / "PX6_DISC"; }
  static void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A project on the volume whose "script" was last written that many days ago.
  void WriteProject(const std::string& module, const std::string& name, int daysOld) const {
    const fs::path script = Volume() / module / name / "script";
    Write(script, name);
    fs::last_write_time(script, fs::file_time_type::clock::now() - std::chrono::hours(24 * daysOld));
  }
  // The start-up's questions about old projects logged so far, in the order asked.
  std::vector<std::string> QuestionsAsked() const {
    const std::string asked = ": asked";
    std::vector<std::string> questions;
    for (const std::string& line : LogLines()) {
      if (line.rfind("Delete \"", 0) == 0 && line.size() > asked.size() &&
          line.compare(line.size() - asked.size(), asked.size(), asked) == 0)
        questions.push_back(line.substr(0, line.size() - asked.size()));
    }
    return questions;
  }
};

TEST_F(DataVolumeXvfb, OldUpdatesGoAtStartAndExportAllCopiesTheProjects) {
  WriteSettingsWithDemoSource(u"[globals]\r\nmax update files=2\r\n");
  for (const char* name : {"u1.up3", "u2.up3", "u3.up3"}) Write(Volume() / name, name);
  Write(Work() / "data" / "KT9analyser" / "Plant" / "script", "plant");
  Write(Volume() / "KT9analyser" / "Foreign" / "script", "foreign");  // not the instrument's
  Write(Volume() / "KT9route" / "Walk" / "script", "walk");
  pm::test::Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  EXPECT_TRUE(HasLine("Updates cleared"));
  EXPECT_FALSE(fs::exists(Volume() / "u1.up3"));
  EXPECT_TRUE(fs::exists(Volume() / "u2.up3"));
  EXPECT_TRUE(fs::exists(Volume() / "u3.up3"));

  // The launcher's MENU opens on its first command; Up goes round to the last that can be
  // chosen, "Exit", and "Export All" is two above it (the cursor passes over the grey ones;
  // the "Help" row further up comes and goes with the help files beside the program).
  Keys(window, {"F11", "Up", "Up", "Up"});
  Screenshot(window, "datavolume", "settings-menu");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForPath(Volume() / "KT9analyser" / "Plant" / "script", 20000));
  ASSERT_TRUE(WaitForLine("Export All: 1 of 1 copied, 0 skipped", 20000));
  ASSERT_TRUE(WaitForLine("Box \"Export All\" opened", 10000));
  Screenshot(window, "datavolume", "after-export");
  Keys(window, {"Return"});  // the closing box
  EXPECT_EQ(Read(Volume() / "KT9analyser" / "Plant" / "script"), "plant");
  EXPECT_EQ(Read(Volume() / "KT9analyser" / "Foreign" / "script"), "foreign");
  EXPECT_EQ(Read(Volume() / "KT9route" / "Walk" / "script"), "walk");
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// The start-up clears old projects only from a volume of more than 20 GiB whose free share is
// below the setting "obsolete project space" (at most 90 %), asking about each: the temporary
// folder's own file system is that volume here, so a machine where it is small or nearly empty
// cannot show the question.
TEST_F(DataVolumeXvfb, TheStartUpAsksAboutEachOldProjectAndDoesWhatTheAnswerSays) {
  struct statvfs figures {};
  ASSERT_EQ(statvfs(work_.path().c_str(), &figures), 0);
  const double total = static_cast<double>(figures.f_blocks) * figures.f_frsize;
  const double freeShare = static_cast<double>(figures.f_bavail) / static_cast<double>(figures.f_blocks);
  if (total <= static_cast<double>(5ull << 32) || freeShare >= 0.89) {
    GTEST_SKIP() << "the temporary folder's volume has " << total / (1ull << 30) << " GiB, " << freeShare * 100
                 << " % free: the start-up would clear its projects without asking";
  }
  WriteSettingsWithDemoSource(u"[globals]\r\nobsolete project space=90\r\n");
  Write(Work() / "data" / "first", "");  // not the first start: no introduction before the questions
  WriteProject("KT9analyser", "OldYes", 60);
  WriteProject("KT9analyser", "OldNo", 60);
  WriteProject("KT9analyser", "OldEscape", 60);
  WriteProject("KT9analyser", "Fresh", 1);
  WriteProject("KT9route", "OldWalk", 60);
  WriteProject("KT9runup", "OldRun", 60);  // after "Skip all" in the route folder: never asked
  // The answer to each question, by the project it names.
  const std::map<std::string, std::string> answers = {{"\"Analyzer/OldYes\"", "F2"},
                                                      {"\"Analyzer/OldNo\"", "F3"},
                                                      {"\"Analyzer/OldEscape\"", "Escape"},
                                                      {"/OldWalk\"", "F4"}};  // "Skip all"
  pm::test::Program program(Start(), Env());
  ASSERT_GT(program.Pid(), 0);
  ASSERT_TRUE(WaitForLine("Clearing obsolete projects...", 30000));
  // Not the first new window: the desktop layer may show one only for a moment.
  const std::string window = FindAnsweringWindow();
  ASSERT_FALSE(window.empty());
  std::vector<std::string> answered;
  for (std::size_t asked = 1; asked <= answers.size(); ++asked) {
    ASSERT_TRUE(WaitFor([&] { return QuestionsAsked().size() >= asked; }, 20000)) << "question " << asked;
    const std::string question = QuestionsAsked()[asked - 1];
    std::string key;
    for (const auto& [project, answer] : answers) {
      if (question.find(project) != std::string::npos) key = answer;
    }
    ASSERT_FALSE(key.empty()) << question;
    // The box is logged as asked before it is shown: its picture is waited for.
    EXPECT_TRUE(WaitFor([&] { return !ExtentsOnThePage(Picture(window)).empty(); }, 10000)) << question;
    Screenshot(window, "datavolume", "old-project-question-" + std::to_string(asked));
    // The question stands alone: no edge of another box above or below it.
    EXPECT_EQ(ExtentsOnThePage(Picture(window)).size(), 1u) << question;
    Press(window, key);
    const std::string logged = key == "F2" ? "yes" : key == "F4" ? "skip all" : "no";
    ASSERT_TRUE(WaitForLine(question + ": " + logged, 10000)) << question;
    answered.push_back(question);
  }
  ASSERT_TRUE(WaitForLine("Imports from KT9_DISC...", 20000));
  AnswerBoxesUntil(window, [this] { return CalibrationChecked(); });
  ASSERT_TRUE(CalibrationChecked()) << "the start-up did not end";
  Screenshot(window, "datavolume", "after-old-project-questions");
  EXPECT_EQ(QuestionsAsked(), answered) << "no question after Skip all";
  EXPECT_EQ(answered.back(), "Delete \"Route/OldWalk\" from PX6_DISC?");
  EXPECT_FALSE(fs::exists(Volume() / "KT9analyser" / "OldYes"));
  for (const char* kept : {"KT9analyser/OldNo", "KT9analyser/OldEscape", "KT9analyser/Fresh", "KT9route/OldWalk",
                           "KT9runup/OldRun"}) {
    const fs::path project = Volume() / kept;
    EXPECT_EQ(Read(project / "script"), project.filename().string()) << kept;
  }
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// An Export All cancelled part-way left "Plant" on the volume with part of its data and the
// copy marker; "Foreign" there is somebody else's folder of a local project's name.
TEST_F(DataVolumeXvfb, ExportAllCopiesABrokenCopyAgainAndTellsWhatItLeftOut) {
  WriteSettingsWithDemoSource();
  Write(Work() / "data" / "KT9analyser" / "Plant" / "script", "plant");
  Write(Work() / "data" / "KT9analyser" / "Plant" / "records" / "r1", "record one");
  Write(Work() / "data" / "KT9analyser" / "Foreign" / "script", "mine");
  Write(Volume() / "KT9analyser" / "Plant" / "error.kt9", "");
  Write(Volume() / "KT9analyser" / "Plant" / "records" / "r1", "rec");
  Write(Volume() / "KT9analyser" / "Foreign" / "script", "foreign");
  pm::test::Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  Keys(window, {"F11", "Up", "Up", "Up", "Return"});
  ASSERT_TRUE(WaitForLine("Export All: 1 of 2 copied, 1 skipped", 20000));
  ASSERT_TRUE(WaitForLine("Box \"Export All\" opened", 10000));
  Screenshot(window, "datavolume", "export-all-closing-box");
  Keys(window, {"Return"});
  Screenshot(window, "datavolume", "export-all-closed");
  EXPECT_EQ(Read(Volume() / "KT9analyser" / "Plant" / "records" / "r1"), "record one");
  EXPECT_FALSE(fs::exists(Volume() / "KT9analyser" / "Plant" / "error.kt9"));
  EXPECT_TRUE(fs::exists(Volume() / "KT9analyser" / "Plant" / "script.kt9"));
  EXPECT_EQ(Read(Volume() / "KT9analyser" / "Foreign" / "script"), "foreign");
  Keys(window, {"Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

}  // namespace
