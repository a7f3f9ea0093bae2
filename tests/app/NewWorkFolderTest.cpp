// The work folder that `make run` makes (scripts/new-work-folder.sh): its settings select the
// demonstration source on every board, as the program reads them, and the shipped files a
// first start would fill in are there; a work folder that exists is left exactly as it is.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "core/fs/AppPaths.h"
#include "settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

int MakeWorkFolder(const fs::path& work) {
  return pm::test::RunProgram({"bash", std::string(PM_SOURCE_DIR) + "/scripts/new-work-folder.sh", work.string()},
                              20000, true);
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(NewWorkFolder, SelectsTheDemonstrationSourceOnEveryBoard) {
  pm::test::TempDir dir;
  const fs::path work = fs::path(dir.path()) / "work";
  ASSERT_EQ(MakeWorkFolder(work), 0);
  SettingsStore settings;
  settings.Open(CString((work / "data" / "KT9.cfg").wstring().c_str()));
  for (const wchar_t* board : {L"SIGNAL SOURCE 0", L"SIGNAL SOURCE 1"}) {
    EXPECT_EQ(settings.GetInt(board, L"type", -1), 2) << board;
    EXPECT_EQ(settings.GetString(board, L"name", L""), CString(L"KT9demo.txt")) << board;
  }
  // What a first start without settings would have filled in: the demonstration profiles (the board's and
  // the two extra ones), the machine model and the bearing database the calculator searches.
  for (const char* shipped : {"demo/KT9demo.txt", "demo1.txt", "demo2.txt", "models/Frame.model", "Dtb/bdx01.kt9"}) {
    const fs::path copy = work / "data" / shipped;
    ASSERT_TRUE(fs::is_regular_file(copy)) << shipped;
    EXPECT_EQ(Bytes(copy), Bytes(fs::path(PM_SOURCE_DIR) / "data" / "work" / shipped)) << shipped;
  }
  EXPECT_FALSE(fs::exists(work / "data" / "KT9.cfg.tmp"));
  // The ZEP page's first entry imports the shipped frame from the data volume.
  const fs::path model = fs::path(AppPaths::Build(fs::path(PM_PROGRAM_PATH).wstring(), CString(work.wstring().c_str()))
                                      .FlashDiscDir) / "KT9zep" / "Frame.zep";
  ASSERT_TRUE(fs::is_regular_file(model));
  EXPECT_EQ(Bytes(model), Bytes(fs::path(PM_SOURCE_DIR) / "data" / "work" / "models" / "Frame.model"));
}

TEST(NewWorkFolder, AWorkFolderThatExistsIsLeftAsItIs) {
  pm::test::TempDir dir;
  const fs::path work = fs::path(dir.path()) / "work";
  fs::create_directories(work / "data");
  std::ofstream(work / "data" / "KT9.cfg", std::ios::binary) << "the user's own settings";
  ASSERT_EQ(MakeWorkFolder(work), 0);
  EXPECT_EQ(Bytes(work / "data" / "KT9.cfg"), "the user's own settings");
  EXPECT_FALSE(fs::exists(work / "data" / "demo"));
}

// The classic balancer's report finds its shipped templates beside the program when the
// work folder holds none.
TEST(NewWorkFolder, TheProgramFolderHoldsTheReportTemplates) {
  pm::test::TempDir dir;
  const AppPaths paths = AppPaths::Build(fs::path(PM_PROGRAM_PATH).wstring(), CString(dir.wpath().c_str()));
  for (const char* name : {"bal1_templ.rtf", "bal2_templ.rtf"}) {
    const fs::path templ = fs::path(paths.ProgramTemplatesDir) / name;
    EXPECT_TRUE(fs::is_regular_file(templ)) << templ;
  }
}


// The help pages shipped beside the program say where this program keeps what it measures:
// in the work folder, reaching the data volume only by an export.
TEST(ShippedHelp, SaysThatTheDataStayInTheWorkFolderUntilExported) {
  for (const char* style : {"help", "help2"}) {
    const std::string page = Bytes(fs::path(PM_SOURCE_DIR) / "data" / style / "ENG" / "help.htm");
    const std::size_t from = page.find("<h2 id=\"data\">");
    ASSERT_NE(from, std::string::npos) << style;
    const std::string section = page.substr(from, page.find("<h2>", from + 1) - from);
    EXPECT_NE(section.find("saved in the work folder"), std::string::npos) << style;
    EXPECT_NE(section.find("Export All"), std::string::npos) << style;
    EXPECT_EQ(section.find("saved on the instrument's data volume"), std::string::npos) << style;
  }
}

}  // namespace
