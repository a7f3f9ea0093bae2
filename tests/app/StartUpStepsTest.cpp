// Steps of the program's start-up: the log folder trimmed oldest first, the settings files
// the user placed on the data volume taken in (with the current file kept to fall back to),
// and a fresh data folder filled from the program's folder without overwriting anything.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/CKT9App.h"
#include "app/SettingsSections.h"
#include "common/TempDir.h"
#include "core/fs/Paths.h"
#include "platform/base/WinFile.h"
#include "settings/SettingsStore.h"

// POSIX leaves this declaration to the program; the headless start test walks it to build the
// child's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Missing parent folders are made and an old file is replaced whole. Binary mode keeps the "\r\n"
// of the settings texts as written, and the temporary stream closes at the end of its statement,
// so the bytes are in the file before the caller goes on.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that can't be opened reads as an empty string, so a missing file fails a comparison with
// expected text instead of throwing.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files named by number with last-write times one minute apart, the oldest first.
void MakeLogFiles(const fs::path& folder, int count, std::uintmax_t size) {
  fs::create_directories(folder);
  // Thirty days back leaves room for the one-minute steps: even 600 files span only ten hours, so
  // no file is dated in the future.
  const auto base = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "log%04d.log", i);
    const fs::path file = folder / name;
    { std::ofstream out(file, std::ios::binary); }
    fs::resize_file(file, size);  // sparse: no real disc space
    // Set last, because creating and resizing the file both renew its last-write time.
    fs::last_write_time(file, base + std::chrono::minutes(i));
  }
}

// Counts direct entries only, without going into subfolders, but a subfolder itself counts as one.
std::size_t CountEntries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(LogFolderTrim, SixHundredSmallFilesLeaveTheNewestTwoHundredFifty) {
  pm::test::TempDir dir;
  const fs::path logs = fs::path(dir.path()) / "KT9log";
  MakeLogFiles(logs, 600, 100);
  CKT9App::TrimLogFolder(logs.wstring());
  // 600 - 250 = 350 files go, log0000 to log0349, so log0350 is the oldest one left.
  EXPECT_EQ(CountEntries(logs), 250u);
  EXPECT_FALSE(fs::exists(logs / "log0349.log"));
  EXPECT_TRUE(fs::exists(logs / "log0350.log"));
  EXPECT_TRUE(fs::exists(logs / "log0599.log"));
}

TEST(LogFolderTrim, FourHundredFilesOfThreeHundredMegabytesInAllStay) {
  pm::test::TempDir dir;
  const fs::path logs = fs::path(dir.path()) / "KT9log";
  // 400 x 750 000 = 300 000 000 bytes. Both the count and the size are above what a trim leaves in
  // the neighbouring tests (250 files, 250 000 000 bytes), so this shows that passing those
  // figures alone doesn't start one.
  MakeLogFiles(logs, 400, 750000);
  CKT9App::TrimLogFolder(logs.wstring());
  EXPECT_EQ(CountEntries(logs), 400u);
}

TEST(LogFolderTrim, LargeFilesGoUntilTheFolderIsBelowTheKeptSize) {
  pm::test::TempDir dir;
  const fs::path logs = fs::path(dir.path()) / "KT9log";
  // 12 files of 50 000 000 bytes: 600 000 000, above the limit; the oldest go until at
  // most 250 000 000 remain, that is 5 files.
  MakeLogFiles(logs, 12, 50000000);
  fs::create_directories(logs / "empty-folder");
  CKT9App::TrimLogFolder(logs.wstring());
  // Seven files go (12 - 7 = 5), leaving log0007 to log0011. The count takes in folders too, so it
  // also requires that the empty folder is gone.
  EXPECT_EQ(CountEntries(logs), 5u);
  EXPECT_TRUE(fs::exists(logs / "log0007.log"));
  EXPECT_FALSE(fs::exists(logs / "log0006.log"));
}

// Works on the program-wide settings store, pointed at a file in a temporary folder and holding
// the title "Current". A test then tells by the title whether the volume's settings replaced the
// user's own.
class DiscSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = fs::path(dir_.path()) / "data" / "KT9.cfg";
    disc_ = fs::path(dir_.path()) / "PX6_DISC";
    fs::create_directories(disc_);
    fs::create_directories(settings_.parent_path());
    SettingsStore& store = GetSettingsStore();
    store.Init(CString(settings_.wstring().c_str()), CString());
    RegisterAllSettingsSections(store);
    store.WriteString(L"globals", L"virtual title", L"Current");
    store.CommitSection();
  }
  // The store outlives the test, so it is turned away from the temporary file before dir_ is
  // destroyed.
  void TearDown() override { GetSettingsStore().Init(CString(), CString()); }

  CString Title() { return GetSettingsStore().GetString(L"globals", L"virtual title", L""); }

  pm::test::TempDir dir_;
  fs::path settings_;
  fs::path disc_;
};

TEST_F(DiscSettings, TheVolumesSettingsAndMergeFileAreTakenInAndGone) {
  // This file and the merge file disagree on "open" (route against recorder), so the value found
  // at the end tells whether the merge was applied over the import.
  Write(disc_ / "KT9.cfg", "[globals]\r\nvirtual title=From disc\r\nopen=route\r\n");
  Write(disc_ / "kt9ex.cfg", "[globals]\r\nopen=recorder\r\n");
  CKT9App::ImportSettingsFromDisc(disc_.wstring());
  EXPECT_EQ(Title(), L"From disc");
  EXPECT_FALSE(fs::exists(disc_ / "KT9.cfg"));

  GetSettingsStore().Load(true);
  CKT9App::MergeSettingsFromDisc(disc_.wstring());
  EXPECT_FALSE(fs::exists(disc_ / "kt9ex.cfg"));
  // A second store reads the file afresh, so the check covers what reached the disc and not just
  // what the shared store holds in memory.
  SettingsStore saved;
  saved.Init(CString(settings_.wstring().c_str()), CString());
  EXPECT_EQ(saved.GetString(L"globals", L"open", L""), L"recorder");
}

TEST_F(DiscSettings, AVolumeSettingsFileThatDoesNotLoadFallsBackToTheCurrentOne) {
  // An empty file is the case that does not load; it must still be removed from the volume.
  Write(disc_ / "KT9.cfg", "");
  CKT9App::ImportSettingsFromDisc(disc_.wstring());
  EXPECT_EQ(Title(), L"Current");
  EXPECT_FALSE(fs::exists(disc_ / "KT9.cfg"));
}

TEST_F(DiscSettings, NothingOnTheVolumeChangesNothing) {
  const std::string before = Read(settings_);
  CKT9App::ImportSettingsFromDisc(disc_.wstring());
  CKT9App::MergeSettingsFromDisc(disc_.wstring());
  // An empty folder name must leave the settings alone just as an empty volume does.
  CKT9App::ImportSettingsFromDisc(std::wstring());
  EXPECT_EQ(Read(settings_), before);
  EXPECT_EQ(Title(), L"Current");
}

TEST(FreshDataFolder, IsFilledWithoutOverwritingAFile) {
  pm::test::TempDir dir;
  const fs::path source = fs::path(dir.path()) / "work";
  const fs::path data = fs::path(dir.path()) / "data";
  Write(source / "demo1.txt", "demo one");
  Write(source / "demo" / "KT9demo.txt", "demo profile");
  // The same name with different content on both sides shows which one survives, while "demo"
  // exists only in the source, so its subfolder has to be created.
  Write(data / "demo1.txt", "the user's own");
  CKT9App::FillFreshDataFolder(source.wstring(), data.wstring());
  EXPECT_EQ(Read(data / "demo1.txt"), "the user's own");
  EXPECT_EQ(Read(data / "demo" / "KT9demo.txt"), "demo profile");
}

// The program started where no desktop is: it says how to run it headless and ends with 1,
// without a window and without taking the instance lock for good.
TEST(HeadlessStart, SaysHowToRunUnderAVirtualServerAndExitsOne) {
  pm::test::TempDir dir;
  const fs::path run = fs::path(dir.path()) / "run";
  fs::create_directories(run);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // The "=" in each prefix keeps other variables that merely start alike. XDG_RUNTIME_DIR is
    // dropped because its replacement is added below, and a doubled name would leave open which
    // value counts. The new folder is empty, so no Wayland socket is found there by its default
    // name either.
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("XDG_RUNTIME_DIR=" + run.string());
  const std::string errFile = (fs::path(dir.path()) / "stderr.txt").string();
  std::vector<std::string> args = {PM_PROGRAM_PATH, "-workdir:" + dir.path() + "/work"};
  // argv and envp hold pointers into the strings of args and env, so those vectors must stay
  // unchanged until the spawn is done. Both arrays must end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // posix_spawn returns the error number itself, 0 meaning success, and does not report through
  // errno.
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // waitpid gives 0 while the child runs, and its pid once it has ended, with status filled in.
  // The wait is at most 600 x 50 ms = 30 seconds.
  for (int i = 0; i < 600 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50000);
  if (waitpid(pid, &status, WNOHANG) == 0 && !WIFEXITED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the program did not end";
  }
  // The exit code has a meaning only after a normal exit, so a child ended by a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(Read(errFile).find("xvfb-run"), std::string::npos) << Read(errFile);
}

}  // namespace
