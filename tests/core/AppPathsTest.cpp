/*
 * Builds the program's path set from a program path and an optional work folder flag, then checks
 * both the resulting texts and the folders made on disk. Resources hang below the program's
 * folder, while data hangs below the work folder, which comes from the flag, else from the ini
 * file, else from the folder above the program's. The fixture supplies a temporary tree for this,
 * and counted file calls show whether the ini file was read. Build makes just the work and data
 * folders; the remaining start folders need a separate CreateStartFolders call.
 */
#include "core/fs/AppPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/TempDir.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/Process.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

namespace fs = std::filesystem;

// The path is turned into UTF-8 bytes for the file system library. A missing path gives false
// rather than an exception, so this can also prove that a folder was not made.
bool IsFolder(const std::wstring& path) { return fs::is_directory(fs::path(pm::WideToUtf8(path))); }

// A program installed as <temp>/Panel/bin/prog, the checkout layout the build makes.
class AppPathsTest : public ::testing::Test {
 protected:
  std::wstring Top() const { return temp.wpath(); }
  std::wstring Root() const { return Top() + L"/Panel"; }
  std::wstring Program() const { return Root() + L"/bin/prog"; }
  // The ini file belongs in the root folder, beside bin and not inside it. Creating the folder is
  // harmless if it exists, so a test can call this repeatedly.
  void WriteIni(const std::string& bytes) {
    fs::create_directories(temp.File("Panel"));
    WriteFileBytes(temp.File("Panel/KT9.ini"), bytes);
  }

  // googletest builds a new fixture for each test, so no test sees another one's TempDir object.
  TempDir temp;
};

TEST_F(AppPathsTest, WithoutFlagOrIniTheRootFolderIsTheWorkFolder) {
  // Neither Panel nor the program file exists yet: the paths come from the text alone, and folders
  // found afterwards are Build's own work.
  const AppPaths p = AppPaths::Build(Program(), CString());
  EXPECT_EQ(p.ModulePath, Program());
  EXPECT_EQ(p.ModuleDrive, L"");
  EXPECT_EQ(p.ProgramDir, Root() + L"/bin");
  EXPECT_EQ(p.RootDir, Root());
  // The work root ends with a separator, unlike the other folders, so names can be appended to it
  // directly.
  EXPECT_EQ(p.WorkRoot, Root() + L"/");
  EXPECT_EQ(p.DataDir, Root() + L"/data");
  EXPECT_EQ(p.FlashDiscDir, Root() + L"/PX6_DISC");
  EXPECT_EQ(p.SettingsFile, Root() + L"/data/KT9.cfg");
  // Language files, pictures and coefficients lie beside the program; routes, logs and templates
  // lie in the data folder. Here the work folder equals the root folder, so only tests with a
  // separate work folder can tell those two apart.
  EXPECT_EQ(p.LangDir, Root() + L"/bin/KT9lang");
  EXPECT_EQ(p.RouteDir, Root() + L"/data/KT9route");
  EXPECT_EQ(p.LogDir, Root() + L"/data/KT9log");
  EXPECT_EQ(p.BmpDir, Root() + L"/bin/Bmp");
  EXPECT_EQ(p.FilterIihpFile, Root() + L"/bin/KT9coef/IIHP.txt");
  EXPECT_EQ(p.UserNoticesFile, Root() + L"/data/KT9template/user_notices.txt");
  EXPECT_EQ(p.BearingDbFile, Root() + L"/data/Dtb/bdx01.kt9");
  EXPECT_EQ(p.KovanPictureFiles[6], Root() + L"/bin/Bmp/kovan/iso.bmp");
  EXPECT_EQ(p.GlissPictureFiles[0], Root() + L"/bin/Bmp/gliss/oiler_green1.emf");
  EXPECT_EQ(p.GlissPictureFiles[10], Root() + L"/bin/Bmp/gliss/oiler_red5.emf");
  EXPECT_EQ(p.GetRegulatorPath(), Root() + L"/regulator");
  EXPECT_EQ(p.GetRegulatorsLogPath(), Root() + L"/data/KT9log/_regulators");
  EXPECT_EQ(p.GetRegulatorsCfgPath(CString(L"A1")), Root() + L"/data/regulators_A1.cfg");
  EXPECT_EQ(p.GetSensorsJsonPath(), Root() + L"/data/Sensors/sensors.json");
  EXPECT_EQ(p.GetMeasTemplatesPath(), Root() + L"/data/KT9template/meas_templates");
  // Only the work and data folders are made; the flash-disc stand-in waits for its user.
  EXPECT_TRUE(IsFolder(Root()));
  EXPECT_TRUE(IsFolder(p.DataDir));
  EXPECT_FALSE(IsFolder(p.FlashDiscDir));
  EXPECT_FALSE(IsFolder(p.LogDir));
  // The text changes with the clock, so only its length is checked.
  EXPECT_EQ(p.StartTimeStamp.size(), 19u);
}

TEST_F(AppPathsTest, TheIniFileNamesTheWorkFolderInEitherEncoding) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string work = temp.File("Meas");
  const std::wstring wideWork = pm::Utf8ToWide(work);
  // The last case shows that section and key names ignore case, that blanks around the key and
  // value are dropped, and that a workdir in another section does not count.
  const Case cases[] = {
      {"narrow", "[PATHS]\r\nworkdir=" + work + "\r\n"},
      {"UTF-16LE with mark", "\xFF\xFE" + pm::WideToUtf16LEBytes(L"[PATHS]\r\nworkdir=" + wideWork + L"\r\n")},
      {"other sections around", "[OTHER]\nworkdir=/elsewhere\n[paths]\n  WorkDir = " + work + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the folder left by the previous case makes the IsFolder check below prove that this
    // Build made it.
    fs::remove_all(work);
    WriteIni(c.bytes);
    const AppPaths p = AppPaths::Build(Program(), CString());
    EXPECT_EQ(p.DataDir, wideWork + L"/data");
    EXPECT_EQ(p.WorkRoot, wideWork + L"/");
    EXPECT_EQ(p.LangDir, Root() + L"/bin/KT9lang");  // resources stay with the program
    EXPECT_TRUE(IsFolder(wideWork + L"/data"));
  }
}

TEST_F(AppPathsTest, AnEmptyOrMissingWorkdirFallsBackToTheRootFolder) {
  // An empty value, a missing key and a file without sections all count as "no work folder".
  // Taking the empty value literally would put the data in /data at the top of the file system.
  for (const std::string& bytes : {std::string("[PATHS]\nworkdir=\n"), std::string("[PATHS]\nother=1\n"),
                                   std::string("no sections at all")}) {
    SCOPED_TRACE(bytes);
    WriteIni(bytes);
    EXPECT_EQ(AppPaths::Build(Program(), CString()).DataDir, Root() + L"/data");
  }
}

TEST_F(AppPathsTest, TheFlagWinsAndTheIniFileIsNotRead) {
  const std::string other = temp.File("Other");
  WriteIni("[PATHS]\nworkdir=" + other + "\n");
  const std::wstring flag = Top() + L"/Flag";
  fs::create_directories(temp.File("Flag/data"));
  pm::FaultScope faults;
  // Counting starts after the ini file and the flag folder are set up, so the counts cover Build
  // alone.
  pm::StartCountingCalls();
  const AppPaths p = AppPaths::Build(Program(), CString(flag.c_str()));
  EXPECT_EQ(pm::CountedCalls("CreateFileW"), 0u);
  EXPECT_EQ(pm::CountedCalls("ReadFile"), 0u);
  EXPECT_EQ(p.DataDir, flag + L"/data");
  // The folder named in the ini file was never created, which shows that its value had no effect
  // either.
  EXPECT_FALSE(fs::exists(other));
  // Without the flag the same layout reads it.
  pm::StartCountingCalls();
  EXPECT_EQ(AppPaths::Build(Program(), CString()).DataDir, pm::Utf8ToWide(other) + L"/data");
  // This guards the zero counts above: the counter does register a read when one happens.
  EXPECT_GT(pm::CountedCalls("CreateFileW"), 0u);
}

TEST_F(AppPathsTest, ATrailingSeparatorIsDoubledButNamesTheSameFolders) {
  const std::wstring flag = Top() + L"/Work/";
  const AppPaths p = AppPaths::Build(Program(), CString(flag.c_str()));
  // The work folder and "/data" are joined without trimming, so the separator appears twice. Code
  // comparing such paths as text would see a difference from the single form.
  EXPECT_EQ(p.DataDir, Top() + L"/Work//data");
  EXPECT_EQ(p.WorkRoot, Top() + L"/Work//");
  EXPECT_EQ(p.RouteDir, Top() + L"/Work//data/KT9route");
  // The file system treats repeated separators as one, so the folder is found under the plain
  // name.
  EXPECT_TRUE(IsFolder(Top() + L"/Work/data"));
}

TEST_F(AppPathsTest, AProgramAtTheTopFolderHasTheTopAsProgramAndRootFolder) {
  // The flag keeps the work folder inside the temporary tree. Without it the root folder "/" would
  // be used and Build would try to make /data there.
  const std::wstring flag = Top() + L"/Work";
  const AppPaths p = AppPaths::Build(L"/prog", CString(flag.c_str()));
  EXPECT_EQ(p.ProgramDir, L"/");
  EXPECT_EQ(p.RootDir, L"/");
  // The program folder is itself a separator here, so joining gives two.
  EXPECT_EQ(p.LangDir, L"//KT9lang");
  // A bare name without any separator stays whole.
  const AppPaths bare = AppPaths::Build(L"prog", CString(flag.c_str()));
  EXPECT_EQ(bare.ProgramDir, L"prog");
  EXPECT_EQ(bare.RootDir, L"prog");
}

TEST_F(AppPathsTest, HelpFolderFollowsTheInterfaceStyle) {
  const AppPaths p = AppPaths::Build(Program(), CString((Top() + L"/Work").c_str()));
  EXPECT_EQ(p.GetHelpPath(0), Root() + L"/bin/help");
  EXPECT_EQ(p.GetHelpPath(1), Root() + L"/bin/help");
  // Only style 2 has its own help folder; styles 0 and 1 share one.
  EXPECT_EQ(p.GetHelpPath(2), Root() + L"/bin/help2");
}

TEST_F(AppPathsTest, SensorFilesByUtf8NameAndListing) {
  const AppPaths p = AppPaths::Build(Program(), CString((Top() + L"/Work").c_str()));
  // A null name gives an empty path, whereas an empty name still gives a path, ending in the bare
  // extension.
  EXPECT_EQ(p.GetSensorFilePath(nullptr), L"");
  EXPECT_EQ(p.GetSensorFilePath(""), Top() + L"/Work/data/Sensors/.lin");
  EXPECT_EQ(p.GetSensorFilePath("Sch\xC3\xA4"), Top() + L"/Work/data/Sensors/Sch\u00E4.lin");
  // A folder whose name carries the sensor extension must not be listed as a file.
  fs::create_directories(temp.File("Work/data/Sensors/folder.lin"));
  WriteFileBytes(temp.File("Work/data/Sensors/a.b.lin"), "x");
  WriteFileBytes(temp.File("Work/data/Sensors/c.lin"), "x");
  WriteFileBytes(temp.File("Work/data/Sensors/d.txt"), "x");
  std::vector<std::wstring> names = p.ListSensorFiles();
  // Sorting first keeps the check independent of the order in which the folder is read. Only the
  // last extension is removed, so a.b.lin is listed as a.b.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"a.b", L"c"}));
}

TEST_F(AppPathsTest, VersionFileIsRewrittenNotAppended) {
  AppPaths::WriteVersionFile(temp.wpath().c_str());
  AppPaths::WriteVersionFile(temp.wpath().c_str());
  // Appending would have left "22" after the two calls.
  EXPECT_EQ(ReadFileBytes(temp.File("kt9ver")), "2");
  AppPaths::WriteVersionFile((Top() + L"/missing").c_str());  // silently nothing
  EXPECT_FALSE(fs::exists(temp.File("missing")));
}

TEST_F(AppPathsTest, StartFoldersAndVersionFileInTheDataFolder) {
  const AppPaths p = AppPaths::Build(Program(), CString((Top() + L"/Work").c_str()));
  // Build alone does not make the log folder, as the first test shows, so this call must come
  // before the checks.
  p.CreateStartFolders();
  for (const std::wstring* folder : {&p.LogDir, &p.AnalyserDir, &p.BalancerDir, &p.RouteDir, &p.RunupDir,
                                     &p.RecorderDir, &p.OctaveDir}) {
    EXPECT_TRUE(IsFolder(*folder)) << pm::WideToUtf8(*folder);
  }
  EXPECT_EQ(ReadFileBytes(temp.File("Work/data/kt9ver")), "2");
}

TEST(AppPathsProgram, TheProgramPathIsThisTestProgram) {
  const std::wstring path = pm::GetProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), L'/');
  // The text must occur in the running program's path, so renaming the test program means changing
  // it here as well.
  EXPECT_NE(path.find(L"test_core"), std::wstring::npos);
}

}  // namespace
