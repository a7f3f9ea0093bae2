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
  void PrepareWork() const { WriteSettingsWithDemoSource(); }
  // The extra demonstration profiles of a new work folder: a 157 Hz tone and one in the
  // ultrasound band (40 kHz, 0.02 V for its first 8 s).
  void CopyShippedExtraProfiles() const {
    for (const char* name : {"demo1.txt", "demo2.txt"}) {
      fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / name, Data() / name,
                    fs::copy_options::overwrite_existing);
    }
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
  // From the launcher: the recorder's tile, a new record "Recorder01" (opened without data,
  // its settings dialog saved with F2), recorded for about 3 s and stopped: the preview shows it.
  void MakeFirstRecord(const std::string& window) {
    OpenTile(window, 3, "opening recorder");
    // The list's menu: "New" proposes Recorder01, Return takes it.
    Keys(window, {"F8", "Return", "Return"});
    ASSERT_TRUE(WaitForPath(Records() / "Recorder01" / "header", 10000));
    Keys(window, {"Return"});
    Pause(500);
    Keys(window, {"F2"});
    // Enter records, Escape stops.
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
    Pause(3000);
    Keys(window, {"Escape"});
    ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  }
};

TEST_F(ListeningPagesXvfb, ARecordIsMadeAndRecordedFromTheLauncher) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MakeFirstRecord(window));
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

// The ultrasound tile on the demonstration profiles a new work folder has: Enter measures, the
// reading and the waveform come, Esc stops, Auto Scale, Esc leaves. The scale maximum set in the
// page's settings is kept in the settings file and is what the page shows when it is opened
// again after a new start.
TEST_F(ListeningPagesXvfb, TheUltrasoundPageMeasuresAndKeepsItsScale) {
  PrepareWork();
  CopyShippedExtraProfiles();
  {
    Program program(Start(), Env());
    const std::string window = Started(program);
    ASSERT_FALSE(window.empty());
    OpenTile(window, 12, "opening ultrasound");
    Screenshot(window, "ultrasound", "idle");
    // The settings (F10): the second row is the scale maximum, typed over its proposal.
    Keys(window, {"F10"});
    Screenshot(window, "ultrasound", "settings");
    Keys(window, {"Down", "Return"});
    Screenshot(window, "ultrasound", "scale-entry");
    Type(window, "90");
    Keys(window, {"Return"});
    Screenshot(window, "ultrasound", "settings-changed");
    Keys(window, {"F2"});
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
    Pause(2000);
    Screenshot(window, "ultrasound", "measuring");
    Keys(window, {"Escape"});
    ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
    Screenshot(window, "ultrasound", "stopped");
    Keys(window, {"F3"});  // Auto Scale
    Screenshot(window, "ultrasound", "auto-scale");
    Keys(window, {"Escape"});
    EndProgram(window, program);
  }
  const std::string settings = SettingsText();
  EXPECT_NE(settings.find("[ULTRASOUND]\r\ndb min=0\r\ndb max=90\r\n"), std::string::npos) << settings;

  // A new start: the page shows the kept scale.
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 12, "opening ultrasound");
  Screenshot(window, "ultrasound", "reopened");
  Keys(window, {"Escape"});
  EndProgram(window, program);
  EXPECT_NE(SettingsText().find("db max=90\r\n"), std::string::npos);
}

// Stereo set in the playback settings while the stethoscope measures is saved in the settings
// file and kept when the page is opened again; the settings menu's command 30 runs the same
// page modally from the launcher and gives the launcher back.
TEST_F(ListeningPagesXvfb, TheStethoscopeKeepsStereoAndRunsFromTheSettingsMenu) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 7, "opening stethoscope");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  Pause(1000);
  Screenshot(window, "stethoscope", "measuring-mono");
  // Playback Settings (F10) opens on its one row's choices, "yes" above "no"; F2 saves.
  Keys(window, {"F10"});
  Screenshot(window, "stethoscope", "playback-settings");
  Keys(window, {"Up", "Return", "F2"});
  // The header names both sides at once, while it measures (pane 1 "L: AC 1, R: AC 2").
  Screenshot(window, "stethoscope", "measuring-stereo");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  EXPECT_NE(SettingsText().find("[STETHOSCOPE]\r\nstereo=on\r\n"), std::string::npos) << SettingsText();
  Keys(window, {"Escape"});
  Pause(1000);
  // Opened again from its tile: still stereo, the settings offer stereo "yes".
  Keys(window, {"Return"});
  Pause(1000);
  ASSERT_EQ(CountLines("opening stethoscope"), 2);
  Screenshot(window, "stethoscope", "reopened");
  Keys(window, {"F10"});
  Screenshot(window, "stethoscope", "reopened-settings");
  Keys(window, {"Escape", "Escape"});
  Pause(1000);

  // The launcher's MENU (F11): Stethoscope heads the RUN column; the page runs modally,
  // measures, stops and gives the launcher back, whose shortcut then ends the program.
  Keys(window, {"F11"});
  Screenshot(window, "stethoscope", "settings-menu");
  Keys(window, {"Right", "Right", "Return"});
  Pause(1000);
  Screenshot(window, "stethoscope", "modal");
  Keys(window, {"Return"});
  Pause(1000);
  EXPECT_EQ(CountLines("Starting meas"), 2);
  Screenshot(window, "stethoscope", "modal-measuring");
  Keys(window, {"Escape"});
  Pause(1000);
  EXPECT_EQ(CountLines("Meas stopped"), 2);
  Keys(window, {"Escape"});
  Pause(1000);
  Screenshot(window, "stethoscope", "modal-left");
  EXPECT_EQ(CountLines("opening stethoscope"), 2) << "the modal page is no launcher tile";
  EndProgram(window, program);
}

// The recorder's saving of a part and its WAV export in the real program: a record made and
// recorded; in its preview a shorter selection saved as "Recorder01_a" ("Selection saved"),
// the list then holding both; "Export to wav" writes PX6_DISC/wav/Recorder01.wav, which
// Python reads with the record's rate, channels and frame count; a second export asks
// "Overwrite Recorder01?", and No leaves the file as it was.
TEST_F(ListeningPagesXvfb, ASelectionIsSavedAndTheRecordExportedAsWav) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MakeFirstRecord(window));
  Pause(1500);
  Screenshot(window, "recorder", "preview");

  // Up shrinks the selection; "Save Selection As" (F6) proposes "Recorder01_", the typed name
  // replaces it.
  Keys(window, {"Up", "Up", "Up"});
  Screenshot(window, "recorder", "preview-shrunk");
  Keys(window, {"F6"});
  Screenshot(window, "recorder", "selection-name");
  Type(window, "Recorder01_a");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForPath(Records() / "Recorder01_a" / "tail", 10000));
  Screenshot(window, "recorder", "selection-saved");
  Keys(window, {"Return"});
  // Escape closes the record: the list holds both.
  Keys(window, {"Escape"});
  Pause(1000);
  Screenshot(window, "recorder", "list-both");

  m7100::ProjectRecorder whole;
  ASSERT_EQ(whole.Open(Records().wstring(), L"Recorder01"), m7100::NoError);
  m7100::ProjectRecorder part;
  ASSERT_EQ(part.Open(Records().wstring(), L"Recorder01_a"), m7100::NoError);
  EXPECT_GT(part.BlockCount(), 0);
  EXPECT_LT(part.BlockCount(), whole.BlockCount());
  const RecordingSetup setup = whole.GetHeader().recordingSetup;
  const std::int64_t frames = whole.BlockCount() * setup.SamplesPerBlock();
  whole.Close();
  part.Close();

  // The list's menu (F8), its eighth row "Export to wav", on the selected first record.
  const fs::path wav = fs::path(work_.path()) / "PX6_DISC" / "wav" / "Recorder01.wav";
  Keys(window, {"F8"});
  Screenshot(window, "recorder", "list-menu");
  Keys(window, {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  ASSERT_TRUE(WaitForPath(wav, 20000));
  Pause(2000);
  Screenshot(window, "recorder", "exported");
  const std::string read = pm::test::Output(
      {PM_PYTHON3, "-c",
       // The "chnl" chunk is not scipy's to know; its warning is not the answer.
       "import sys, warnings\nfrom scipy.io import wavfile\nwarnings.simplefilter('ignore')\n"
       "rate, data = wavfile.read(sys.argv[1])\n"
       "print(rate, data.shape[1] if data.ndim > 1 else 1, data.shape[0])",
       wav.string()});
  EXPECT_EQ(read, std::to_string(setup.GetSampleRate()) + " " + std::to_string(setup.AcChannelCount()) + " " +
                      std::to_string(frames) + "\n");

  // The second export asks before it overwrites; No (Escape) keeps the file.
  const auto written = fs::last_write_time(wav);
  const auto size = fs::file_size(wav);
  Pause(1100);
  Keys(window, {"F8", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  Pause(1500);
  Screenshot(window, "recorder", "overwrite-question");
  Keys(window, {"Escape"});
  Pause(1500);
  Screenshot(window, "recorder", "overwrite-declined");
  EXPECT_EQ(fs::last_write_time(wav), written);
  EXPECT_EQ(fs::file_size(wav), size);
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

}  // namespace
