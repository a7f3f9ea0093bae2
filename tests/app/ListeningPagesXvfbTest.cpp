// The recorder and stethoscope pages in the real program on a real X server, by the keys
// xdotool presses on its window, from the launcher, on a fresh work folder with the
// demonstration source: a record made and recorded (read back from its files); the
// stethoscope started, switched to another channel and stopped.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "projects/ProjectRecorder.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Pause;
using pm::test::Program;

class ListeningPagesXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Data() const { return fs::path(work_.path()) / "data"; }
  fs::path Records() const { return Data() / "KT9recorder"; }

  // Before the first start: the demonstration signal on the boards.
  void PrepareWork() const {
    fs::create_directories(Data() / "demo");
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt", Data() / "demo" / "KT9demo.txt");
    std::u16string text = u"\uFEFF";
    for (int board = 0; board < 2; ++board) {
      text += u"[SIGNAL SOURCE " + std::u16string(1, static_cast<char16_t>(u'0' + board)) +
              u"]\r\ntype=2\r\nname=KT9demo.txt\r\n";
    }
    std::ofstream out(Data() / "KT9.cfg", std::ios::binary);
    for (char16_t c : text) {
      out.put(static_cast<char>(c & 0xFF));
      out.put(static_cast<char>(c >> 8));
    }
  }
  static void Keys(const std::string& window, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) Press(window, key);
  }
  static void Type(const std::string& window, const std::string& text) {
    pm::test::RunProgram({"xdotool", "windowfocus", "--sync", window}, 10000, true);
    pm::test::RunProgram({"xdotool", "type", "--window", window, text}, 10000, true);
    Pause(300);
  }
  static bool WaitForPath(const fs::path& path, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (fs::exists(path)) return true;
      Pause(100);
    }
    return false;
  }
  // Opens the launcher's tile of the module (steps to the right of the first tile).
  void OpenTile(const std::string& window, int steps, const std::string& logLine) {
    std::vector<std::string> keys(static_cast<std::size_t>(steps), "Right");
    keys.push_back("Return");
    Keys(window, keys);
    ASSERT_TRUE(WaitForLine(logLine, 10000)) << logLine;
    Pause(1000);
  }
  // Back to the launcher, whose shortcut ends the program.
  static void EndProgram(const std::string& window, Program& program) {
    Keys(window, {"Escape", "F2"});
    EXPECT_EQ(program.Wait(30000), 0);
  }
};

TEST_F(ListeningPagesXvfb, ARecordIsMadeAndRecordedFromTheLauncher) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 3, "opening recorder");

  // The list's menu: "New" proposes Recorder01, Return takes it.
  Keys(window, {"F8", "Return", "Return"});
  ASSERT_TRUE(WaitForPath(Records() / "Recorder01" / "header", 10000));
  // Opened without data: the record settings dialog comes; F2 saves it.
  Keys(window, {"Return"});
  Pause(500);
  Keys(window, {"F2"});
  // Enter records, Escape stops: the preview shows the record.
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  Pause(3000);
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  Pause(1000);
  // Escape closes the record, Escape again leaves the page.
  Keys(window, {"Escape", "Escape"});
  EndProgram(window, program);

  // The record read back from its files.
  m7100::ProjectRecorder record;
  ASSERT_EQ(record.Open(Records().wstring(), L"Recorder01"), m7100::NoError);
  ASSERT_GT(record.BlockCount(), 0);
  // Whole blocks only: the data file ends at a block's end.
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(Records() / "Recorder01" / "data")),
            record.BlockCount() * record.GetHeader().recordingSetup.BlockBytes());
  EXPECT_TRUE(fs::exists(Records() / "Recorder01" / "tail"));
}

TEST_F(ListeningPagesXvfb, TheStethoscopePlaysAndStopsFromTheLauncher) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 7, "opening stethoscope");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  // F4 plays AC 2 while it measures.
  Keys(window, {"F4"});
  Pause(1000);
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

}  // namespace
