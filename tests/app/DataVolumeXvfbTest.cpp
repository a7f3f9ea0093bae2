// The data volume as a user meets it in the real program: old update packages are cleared
// at start, and MENU, "Export All" copies the module folders' projects to the volume, copies
// again a project whose earlier copy never ended, and tells what it copied and left out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"

namespace {

namespace fs = std::filesystem;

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
  ASSERT_TRUE(WaitForLine("Export All: 1 of 1 copied, 1 skipped", 20000));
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
