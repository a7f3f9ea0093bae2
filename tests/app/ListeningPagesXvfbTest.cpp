// The recorder, stethoscope and ultrasound pages in the real program on a real X server, by
// the keys xdotool presses on its window, from the launcher, on a fresh work folder with the
// demonstration source: a record made, recorded, a part of it saved and the record exported
// as WAV (read back from the file); the stethoscope switched to stereo while it plays; the
// ultrasound page measured and scaled.

#include <gtest/gtest.h>

#include <cstring>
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
  fs::path Disc() const { return fs::path(work_.path()) / "PX6_DISC"; }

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
  // The settings file as text (UTF-16 narrowed; the keys are ASCII).
  std::string Settings() const {
    std::ifstream in(Data() / "KT9.cfg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
    return text;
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

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

TEST_F(ListeningPagesXvfb, ARecordIsRecordedPartlySavedAndExportedAsWav) {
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
  // Up shortens the selection; F6 saves it under the proposed name with "a" added.
  Keys(window, {"Up", "Up", "Up", "Up", "F6"});
  Type(window, "a");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForPath(Records() / "Recorder01_a" / "tail", 10000));
  Keys(window, {"Return"});  // "Selection saved"

  // Escape closes the record; the list's menu exports it as WAV (eighth row).
  Keys(window, {"Escape", "F8", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  const fs::path wav = Disc() / "wav" / "Recorder01.wav";
  ASSERT_TRUE(WaitForPath(wav, 20000));
  Pause(1500);
  // The second export asks before replacing; No keeps the file.
  const auto written = fs::last_write_time(wav);
  Keys(window, {"F8", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  Pause(1500);
  Keys(window, {"Escape"});
  Pause(1000);
  EXPECT_EQ(fs::last_write_time(wav), written);
  Keys(window, {"Escape"});
  EndProgram(window, program);

  // The file read back against the record: rate, channels, frames.
  m7100::ProjectRecorder record;
  ASSERT_EQ(record.Open(Records().wstring(), L"Recorder01"), m7100::NoError);
  ASSERT_GT(record.BlockCount(), 0);
  std::ifstream in(wav, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  const RecordingSetup& setup = record.GetHeader().recordingSetup;
  EXPECT_EQ(U32(bytes, 24), static_cast<std::uint32_t>(setup.GetSampleRate()));
  int channels = 0;
  for (int c = 0; c < 4; ++c) channels += record.GetHeader().requestedChannels.acOn[c] != 0 ? 1 : 0;
  EXPECT_EQ(U16(bytes, 22), channels);
  const std::size_t data = bytes.find("data", 36);
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(U32(bytes, data + 4) / U16(bytes, 32),
            static_cast<std::uint32_t>(record.BlockCount() * setup.SamplesPerBlock()));
  m7100::ProjectRecorder part;
  ASSERT_EQ(part.Open(Records().wstring(), L"Recorder01_a"), m7100::NoError);
  EXPECT_GT(part.BlockCount(), 0);
  EXPECT_LT(part.BlockCount(), record.BlockCount());
}

TEST_F(ListeningPagesXvfb, TheStethoscopeGoesStereoWhilePlayingAndKeepsIt) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 7, "opening stethoscope");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  // F4 plays AC 2; the playback settings (F10) switch stereo on: its one row, "yes" above.
  Keys(window, {"F4", "F10", "Return", "Up", "Return", "F2"});
  Pause(1000);
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  EXPECT_NE(Settings().find("stereo=1"), std::string::npos) << Settings();
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

TEST_F(ListeningPagesXvfb, TheUltrasoundPageMeasuresAndScales) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 12, "opening ultrasound");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  Pause(2000);
  Keys(window, {"F3", "Escape"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

}  // namespace
