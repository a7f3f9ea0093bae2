// The recorder and stethoscope pages in the real program on a real X server, by the keys
// xdotool presses on its window, from the launcher, on a fresh work folder with the
// demonstration source: a record made and recorded (read back from its files) and its
// properties shown without a Save key; the stethoscope started, switched to another channel and
// stopped, and its own menu opening no second one; the ultrasound page measuring, a scale
// minimum over the maximum refused, its sensor list after a refused Save, and a replayed
// record's strip above it; a failed conversion and a WAV export over a folder, each shown in
// its box.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "analyser/RecordFixture.h"
#include "platform/ui/SdlDisplay.h"
#include "platform/ui/Surface.h"
#include "projects/ProjectRecorder.h"

namespace {

namespace fs = std::filesystem;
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
  }
  // The meter bars of the level graph (the upper 60 % of the window), top to bottom, as the
  // fractions of their width that a reading filled: on each bar's middle row, the run of pixels
  // that differs from the picture before the start (the empty outline) and begins right of
  // an outline pixel of its own colour, against the outline's right end in that picture.
  static std::vector<double> BarFills(const pm::Surface& before, const pm::Surface& after) {
    struct Row {
      int y, left, end, right;
    };
    std::vector<std::vector<Row>> bars;
    for (int y = 0; y < after.Height() * 6 / 10; ++y) {
      Row best{y, -1, -1, -1};
      for (int x = 1; x < after.Width(); ++x) {
        if (after.PixelAt(x, y) == before.PixelAt(x, y) || before.PixelAt(x - 1, y) != after.PixelAt(x, y)) continue;
        int end = x;
        while (end < after.Width() && after.PixelAt(end, y) != before.PixelAt(end, y)) ++end;
        int right = end;
        while (right < after.Width() && before.PixelAt(right, y) != after.PixelAt(x, y)) ++right;
        if (right < after.Width() && end - x > best.end - best.left) best = Row{y, x - 1, end, right};
        x = end;
      }
      if (best.left < 0) continue;
      // A bar's rows share its outline's ends.
      const bool sameBar = !bars.empty() && bars.back().back().y == y - 1 && bars.back().back().left == best.left &&
                           bars.back().back().right == best.right;
      if (!sameBar) bars.emplace_back();
      bars.back().push_back(best);
    }
    std::vector<double> fills;
    for (const auto& bar : bars) {
      if (bar.size() < 5 || bar.front().right - bar.front().left < 100) continue;  // a glyph's stroke, not a bar
      const Row& r = bar[bar.size() / 2];
      fills.push_back(static_cast<double>(r.end - r.left) / (r.right - r.left));
    }
    return fills;
  }
  // The waveform's height in the time graph (the lower part of the window) as a fraction of the
  // value axis: the rows of the middle column in the trace's colour against the longest
  // vertical line left of it (the axis).
  static double WaveformHeight(const pm::Surface& picture) {
    const int top = picture.Height() * 62 / 100;
    const int bottom = picture.Height() * 92 / 100;
    auto longestRun = [&](int x, std::uint32_t& colour) {
      int best = 0;
      for (int y = top; y < bottom;) {
        int end = y;
        while (end < bottom && picture.PixelAt(x, end) == picture.PixelAt(x, y)) ++end;
        if (end - y > best && (picture.PixelAt(x, y) & 0xFFFFFF) != 0) {
          best = end - y;
          colour = picture.PixelAt(x, y);
        }
        y = end;
      }
      return best;
    };
    int axis = 0;
    std::uint32_t unused = 0;
    for (int x = picture.Width() / 8; x < picture.Width() / 4; ++x) axis = std::max(axis, longestRun(x, unused));
    const int middle = picture.Width() / 2;
    std::uint32_t trace = 0;
    longestRun(middle, trace);
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y) {
      if (picture.PixelAt(middle, y) != trace) continue;
      if (first < 0) first = y;
      last = y;
    }
    return axis > 0 && first >= 0 ? static_cast<double>(last - first + 1) / axis : 0.0;
  }
  // Back to the launcher, whose shortcut ends the program.
  static void EndProgram(const std::string& window, Program& program) {
    Keys(window, {"Escape", "F2"});
    EXPECT_EQ(program.Wait(30000), 0);
  }
  // The signal a record being recorded holds so far (its whole blocks).
  double RecordedSeconds(const std::wstring& name) const {
    RecorderHeader header;
    if (ReadRecorderHeaderFile(Records().wstring(), name, header) != m7100::NoError) return 0;
    const RecordingSetup& setup = header.recordingSetup;
    std::error_code error;
    const auto bytes = fs::file_size(Records() / name / "data", error);
    if (error || setup.BlockBytes() <= 0 || setup.GetSampleRate() <= 0) return 0;
    const auto blocks = static_cast<std::int64_t>(bytes) / setup.BlockBytes();
    return static_cast<double>(blocks * setup.SamplesPerBlock()) / setup.GetSampleRate();
  }
  // From the launcher: the recorder's tile, a new record "Recorder01" (opened without data,
  // its settings dialog saved with F2), recording until it holds the seconds of signal.
  void RecordFirstRecord(const std::string& window, double seconds) {
    OpenTile(window, 3, "opening recorder");
    // The list's menu: "New" proposes Recorder01, Return takes it.
    Keys(window, {"F8", "Return", "Return"});
    ASSERT_TRUE(WaitForPath(Records() / "Recorder01" / "header", 10000));
    Keys(window, {"Return"});
    Keys(window, {"F2"});
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
    ASSERT_TRUE(WaitFor([&] { return RecordedSeconds(L"Recorder01") >= seconds; }, 30000));
  }
  // The same recorded for 3 s and stopped by Escape: the preview shows it.
  void MakeFirstRecord(const std::string& window) {
    ASSERT_NO_FATAL_FAILURE(RecordFirstRecord(window, 3.0));
    Keys(window, {"Escape"});
    ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  }
  // A start that makes the first record and ends the program from the launcher.
  void MakeFirstRecordInAStart() {
    Program program(Start(), Env());
    const std::string window = Started(program);
    ASSERT_FALSE(window.empty());
    ASSERT_NO_FATAL_FAILURE(MakeFirstRecord(window));
    // Escape closes the record, Escape again leaves the page.
    Keys(window, {"Escape", "Escape"});
    EndProgram(window, program);
  }
};

TEST_F(ListeningPagesXvfb, ARecordIsMadeAndRecordedFromTheLauncher) {
  PrepareWork();
  ASSERT_NO_FATAL_FAILURE(MakeFirstRecordInAStart());

  // The record read back from its files.
  m7100::ProjectRecorder record;
  ASSERT_EQ(record.Open(Records().wstring(), L"Recorder01"), m7100::NoError);
  ASSERT_GT(record.BlockCount(), 0);
  // Whole blocks only: the data file ends at a block's end.
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(Records() / "Recorder01" / "data")),
            record.BlockCount() * record.GetHeader().recordingSetup.BlockBytes());
  EXPECT_TRUE(fs::exists(Records() / "Recorder01" / "tail"));
  // Recorded with the channels its settings chose.
  const RecorderHeader& header = record.GetHeader();
  EXPECT_GT(header.recordingSetup.AcChannelCount(), 0);
  EXPECT_EQ(header.recordingSetup.channels.sampleRate, header.requestedChannels.sampleRate);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(header.recordingSetup.channels.acOn[c], header.requestedChannels.acOn[c]) << c;
}

TEST_F(ListeningPagesXvfb, TheStethoscopePlaysAndStopsFromTheLauncher) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 7, "opening stethoscope");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  // F4 plays AC 2 while it measures; F7 shows the volume keys, whose label (a note and the
  // volume) is drawn by an installed font (TearDown reads the log for a character none has).
  Keys(window, {"F4"});
  Keys(window, {"F7"});
  Screenshot(window, "stethoscope", "volume-keys");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

// The classic style's function buttons: the stethoscope's volume stands in the gap between
// buttons 11 (Left, up) and 10 (Right, down), as "Volume" over the step + 50, and follows the
// keys there, idle and while it plays; button 11 itself carries no text.
TEST_F(ListeningPagesXvfb, TheClassicButtonsShowTheVolumeInTheirGap) {
  WriteSettingsWithDemoSource(u"[globals]\r\nfacelift=1\r\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  // The classic launcher has one tile less before it.
  OpenTile(window, 6, "opening stethoscope");
  Screenshot(window, "stethoscope", "classic-volume");
  const pm::Surface idle = Picture(window);
  // The gap between the fourth and fifth button of the right column, and button 11 above it.
  const auto gapChanged = [&](const pm::Surface& before) {
    return Differs(before, Picture(window), 0.93, 0.735, 1.0, 0.805);
  };
  Keys(window, {"Left", "Left"});
  EXPECT_TRUE(WaitFor([&] { return gapChanged(idle); }, 5000)) << "the volume in the gap";
  EXPECT_FALSE(Differs(idle, Picture(window), 0.93, 0.63, 1.0, 0.72)) << "button 11 itself";
  Screenshot(window, "stethoscope", "classic-volume-up");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  ContinuePastNoSoundNotice(window);
  const pm::Surface playing = Picture(window);
  Keys(window, {"Right"});
  EXPECT_TRUE(WaitFor([&] { return gapChanged(playing); }, 5000)) << "the volume in the gap while playing";
  Screenshot(window, "stethoscope", "classic-volume-playing");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  Screenshot(window, "stethoscope", "classic-stopped");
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
    const pm::Surface idle = Picture(window);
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
    ContinuePastNoSoundNotice(window);
    // The demonstration tone holds 0.02 V for its first 8 s and then swells: the measurement
    // stops soon after the readings and the waveform show, however slowly this build runs.
    ASSERT_TRUE(WaitFor(
        [&] {
          const pm::Surface shown = Picture(window);
          const std::vector<double> fills = BarFills(idle, shown);
          return fills.size() == 2 && fills[0] > 0.0 && fills[1] > 0.0 && WaveformHeight(shown) > 0.5;
        },
        10000));
    Screenshot(window, "ultrasound", "measuring");
    Keys(window, {"Escape"});
    ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
    Screenshot(window, "ultrasound", "stopped");
    const pm::Surface stopped = Picture(window);
    Keys(window, {"F3"});  // Auto Scale
    Screenshot(window, "ultrasound", "auto-scale");
    const pm::Surface autoScaled = Picture(window);
    Keys(window, {"Escape"});

    // The tone of 0.02 V at the sensor's 200 mV per Pa is 0.1 Pa, 40 dB re 1 mPa on the scale of
    // 0 to 90 dB; a sine's crest factor, sqrt 2, on the logarithmic scale of 1 to 1000.
    const std::vector<double> fills = BarFills(idle, stopped);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_NEAR(90.0 * fills[0], 40.0, 1.0);
    EXPECT_NEAR(std::pow(1000.0, fills[1]), std::sqrt(2.0), 0.1);
    // The last waveform shown within its own peak, widened to a round number (less than twice);
    // Auto Scale shows it within three times its peak (widened likewise).
    const double own = WaveformHeight(stopped);
    EXPECT_GT(own, 0.5);
    EXPECT_LE(own, 1.02);
    const double tripled = WaveformHeight(autoScaled);
    EXPECT_GT(tripled, 1.0 / 6.0 - 0.02);
    EXPECT_LT(tripled, 1.0 / 3.0 + 0.02);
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

// A scale minimum typed over the maximum (100 over 20) in the ultrasound settings is refused
// with the invalid-value box: the list keeps the stored minimum, Save stores the limits as they
// were and the level meter keeps its scale with its tick labels.
TEST_F(ListeningPagesXvfb, TheUltrasoundSettingsRefuseAMinimumOverTheMaximum) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 12, "opening ultrasound");
  // The maximum (second row) set to 20 and saved: the meter's scale 0 to 20 dB.
  Keys(window, {"F10", "Down", "Return"});
  Type(window, "20");
  Keys(window, {"Return", "F2"});
  Screenshot(window, "ultrasound", "scale-0-20");
  const pm::Surface scaled = Picture(window);
  // The minimum (first row) typed as 100.
  Keys(window, {"F10", "Return"});
  Type(window, "100");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Box \"Error\" opened", 10000));
  Screenshot(window, "ultrasound", "minimum-over-maximum");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Box \"Error\" closed", 10000));
  Screenshot(window, "ultrasound", "minimum-refused");
  Keys(window, {"F2"});
  Screenshot(window, "ultrasound", "minimum-refused-saved");
  EXPECT_FALSE(Differs(scaled, Picture(window), 0.09, 0.08, 0.91, 0.92)) << "the meter as on its scale of 0 to 20";
  Keys(window, {"Escape"});
  EndProgram(window, program);
  const std::string settings = SettingsText();
  EXPECT_NE(settings.find("[ULTRASOUND]\r\ndb min=0\r\ndb max=20\r\n"), std::string::npos) << settings;
}

// The page sets AC 1 to Pa with ICP on, so every Save of that sensor asks "ICP is on! Confirm?".
// No answers the question and leaves the user in the sensor's list, which takes the keys as
// before Save (Escape leaves it); in that state a termination request answered Yes ends the
// program, the list and the page closed first.
TEST_F(ListeningPagesXvfb, TheSensorListAnsweredNoKeepsItsKeysAndATerminationStillEndsTheProgram) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 12, "opening ultrasound");
  // F9, the sensors; AC 1 heads the menu.
  Keys(window, {"F9"});
  Screenshot(window, "ultrasound", "sensors-menu");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Settings opened", 1, 10000));
  Screenshot(window, "ultrasound", "sensor-list");
  const pm::Surface list = Picture(window);
  Keys(window, {"F2"});
  ASSERT_TRUE(WaitForLine("Box \"Warning\" opened", 10000));
  Screenshot(window, "ultrasound", "icp-question");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Box \"Warning\" closed", 10000));
  Screenshot(window, "ultrasound", "icp-question-answered-no");
  EXPECT_FALSE(Differs(list, Picture(window), 0.0, 0.0, 1.0, 1.0)) << "the list as before Save";
  // The list takes the keys: Down moves its selection, Escape leaves it.
  Keys(window, {"Down"});
  Screenshot(window, "ultrasound", "sensor-list-down");
  EXPECT_TRUE(Differs(list, Picture(window), 0.0, 0.0, 1.0, 1.0)) << "Down moves the selection";
  Keys(window, {"Escape"});
  EXPECT_TRUE(WaitForLines("Settings closed", 1, 10000)) << "Escape leaves the list";
  Screenshot(window, "ultrasound", "sensor-list-left");

  // Again into the list and No; then the desktop session asks the program to end.
  Keys(window, {"F9", "Return"});
  ASSERT_TRUE(WaitForLines("Settings opened", 2, 10000));
  Keys(window, {"F2"});
  ASSERT_TRUE(WaitForLines("Box \"Warning\" opened", 2, 10000));
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Box \"Warning\" closed", 2, 10000));
  ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
  ASSERT_TRUE(WaitForLine("Power Off Question", 20000));
  ASSERT_TRUE(WaitFor([this] { return OpenBoxes() > 0; }, 10000));
  Screenshot(window, "ultrasound", "power-off-question");
  Press(window, "Return");
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_TRUE(HasLine("Power Off Question: answered yes"));
  EXPECT_TRUE(HasLine("Cleanup done"));
  EXPECT_TRUE(HasLine("App Endpoint"));
}

// The desktop session asks the program to end (SIGTERM) while the recorder records: the
// recording ends as its Stop key ends it, the record is stored whole with everything recorded
// until then (read back from its files), and then "Power off the instrument?" shows; Yes ends
// the program.
TEST_F(ListeningPagesXvfb, ATerminationWhileRecordingSavesTheRecordThenAsks) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(RecordFirstRecord(window, 2.0));
  Screenshot(window, "recorder", "termination-recording");
  ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
  ASSERT_TRUE(WaitForLine("OnQueryEndSession", 10000));
  ASSERT_TRUE(WaitForLine("Meas stopped", 20000)) << "the recording goes on";
  ASSERT_TRUE(WaitForLine("Power Off Question", 20000));
  ASSERT_TRUE(WaitFor([this] { return OpenBoxes() > 0; }, 10000));
  // The record as the question finds it: stored, and recorded until the stop.
  const double recorded = RecordedSeconds(L"Recorder01");
  EXPECT_GE(recorded, 2.0);
  EXPECT_TRUE(fs::exists(Records() / "Recorder01" / "tail"));
  Screenshot(window, "recorder", "termination-question");
  Press(window, "Return");
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_TRUE(HasLine("Power Off Question: answered yes"));
  EXPECT_TRUE(HasLine("Cleanup done"));

  m7100::ProjectRecorder record;
  ASSERT_EQ(record.Open(Records().wstring(), L"Recorder01"), m7100::NoError);
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(Records() / "Recorder01" / "data")),
            record.BlockCount() * record.GetHeader().recordingSetup.BlockBytes());
  EXPECT_EQ(RecordedSeconds(L"Recorder01"), recorded) << "nothing is written after the stop";
}

// A replayed record is the source when the recorder opens, so the page records from boards
// that are not there (this computer has none). "Data will be rewritten" > Yes: the page says
// plainly, in one box, that no board answers while the boards keep trying; the desktop's close
// gives up (and is refused while the box stands), the boards stop trying and nothing more is
// said; the record keeps its data (read back) and its preview comes back.
TEST_F(ListeningPagesXvfb, RecordingWithNoBoardThereSaysSoAndKeepsTheRecord) {
  PrepareWork();
  ASSERT_NO_FATAL_FAILURE(MakeFirstRecordInAStart());
  const std::string before = pm::test::ReadFileBytes((Records() / "Recorder01" / "data").string());
  ASSERT_FALSE(before.empty());
  std::vector<std::string> args = Start();
  args.push_back("-record:Recorder01");
  Program program(args, Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 3, "opening recorder");
  // The replayed record is selected in the list; Return shows its preview, Return records.
  Keys(window, {"Return", "Return"});
  ASSERT_TRUE(WaitForLine("Box \"Record contains data. Data will be rewritten.\" opened", 10000));
  Screenshot(window, "recorder", "no-board-rewrite-question");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Box \"Recorder01\" opened", 20000)) << "no word that no board answers";
  Screenshot(window, "recorder", "no-board-answers");
  // The boards keep trying while the box stands.
  const int tries = CountNewLines("Board_0: connecting...");
  EXPECT_TRUE(WaitFor([&] { return CountNewLines("Board_0: connecting...") > tries; }, 15000));
  // The desktop's close: the box ends as if the user gave up (the program's rule for every
  // window open under a close), and the close itself is refused while a window is open.
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
  ASSERT_TRUE(WaitForLine("Box \"Warning\" opened", 5000));
  Screenshot(window, "recorder", "no-board-close-refused");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("recorder: no board answers, the recording is given up", 10000));
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  Screenshot(window, "recorder", "no-board-old-preview");
  EXPECT_EQ(CountNewLines("Box \"Error\" opened"), 0) << "the boards' error is not told again";
  EXPECT_EQ(CountNewLines("Box \"Recorder01\" opened"), 1) << "one box said it all";
  // The boards stop trying: no attempt for longer than their pause between two.
  const int tried = CountNewLines("Board_0: connecting...");
  std::this_thread::sleep_for(std::chrono::seconds(7));
  EXPECT_EQ(CountNewLines("Board_0: connecting..."), tried);
  Keys(window, {"Escape", "Escape"});
  EndProgram(window, program);
  EXPECT_TRUE(pm::test::ReadFileBytes((Records() / "Recorder01" / "data").string()) == before)
      << "the record's data are kept";
}

// A record replayed (named on the command line) shows its strip above the ultrasound page's
// views, as the window layout's "rec preview height" has it by default: the page's top band
// differs from the same page on the live source, and F2 ("Record") gives the strip its keys.
TEST_F(ListeningPagesXvfb, AReplayedRecordShowsItsStripAboveThePage) {
  PrepareWork();
  pm::Surface live;
  {
    Program program(Start(), Env());
    const std::string window = Started(program);
    ASSERT_FALSE(window.empty());
    ASSERT_NO_FATAL_FAILURE(MakeFirstRecord(window));
    Keys(window, {"Escape", "Escape"});
    OpenTile(window, 12 - 3, "opening ultrasound");
    Screenshot(window, "ultrasound", "live-idle");
    live = Picture(window);
    Keys(window, {"Escape"});
    EndProgram(window, program);
  }
  std::vector<std::string> args = Start();
  args.push_back("-record:Recorder01");
  Program program(args, Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 12, "opening ultrasound");
  Screenshot(window, "ultrasound", "replayed-strip");
  EXPECT_TRUE(Differs(live, Picture(window), 0.1, 0.13, 0.9, 0.2)) << "the strip above the level graph";
  Keys(window, {"F2"});
  Screenshot(window, "ultrasound", "replayed-strip-keys");
  Keys(window, {"Escape"});
  EndProgram(window, program);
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
  ASSERT_TRUE(WaitForLine("Board_0: data processing running", 10000));
  ContinuePastNoSoundNotice(window);
  Screenshot(window, "stethoscope", "measuring-mono");
  // Playback Settings (F10) opens on its one row's choices, "yes" above "no"; F2 saves.
  Keys(window, {"F10"});
  Screenshot(window, "stethoscope", "playback-settings");
  Keys(window, {"Up", "Return", "F2"});
  // Saved at once; the engine then takes the second channel while it measures.
  ASSERT_TRUE(WaitFor([this] { return SettingsText().find("[STETHOSCOPE]\r\nstereo=on\r\n") != std::string::npos; },
                      10000))
      << SettingsText();
  // The header names both sides at once, while it measures (pane 1 "L: AC 1, R: AC 2").
  Screenshot(window, "stethoscope", "measuring-stereo");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  Keys(window, {"Escape"});
  // Opened again from its tile: still stereo, the settings offer stereo "yes".
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("opening stethoscope", 2, 10000));
  Screenshot(window, "stethoscope", "reopened");
  Keys(window, {"F10"});
  Screenshot(window, "stethoscope", "reopened-settings");
  Keys(window, {"Escape", "Escape"});

  // The launcher's MENU (F11): Stethoscope heads the RUN column; the page runs modally,
  // measures, stops and gives the launcher back, whose shortcut then ends the program.
  Keys(window, {"F11"});
  Screenshot(window, "stethoscope", "settings-menu");
  Keys(window, {"Right", "Right", "Return"});
  Screenshot(window, "stethoscope", "modal");
  // The desktop's close button under the modal page is answered in a box, which Return
  // closes; the program and the page stay.
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
  ASSERT_TRUE(WaitForLine("WM_CLOSE: a modal window is open", 5000));
  ASSERT_TRUE(WaitForLine("Box \"Warning\" opened", 5000));
  Screenshot(window, "stethoscope", "modal-close-refused");
  Keys(window, {"Return"});
  EXPECT_GE(SyncAnswer(window), 0) << "the close under a modal page ends nothing";
  EXPECT_EQ(program.Wait(0), -1) << "the close under a modal page ends nothing";
  Screenshot(window, "stethoscope", "modal-after-close-refused");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLines("Starting meas", 2, 10000));
  Screenshot(window, "stethoscope", "modal-measuring");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Meas stopped", 2, 10000));
  Keys(window, {"Escape"});
  Screenshot(window, "stethoscope", "modal-left");
  EXPECT_EQ(CountLines("opening stethoscope"), 2) << "the modal page is no launcher tile";
  EndProgram(window, program);
}

// MENU > Stethoscope on the stethoscope opened from its tile opens no second page over it: the
// page stays as it was and one Escape leaves to the launcher. The same keys on the launcher's
// MENU do run the page (modally), so they reach the command.
TEST_F(ListeningPagesXvfb, MenuStethoscopeOnTheStethoscopeFromItsTileOpensNoSecondOne) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  // The launcher with the stethoscope's tile chosen, and the page part of the window (the
  // clock below it turns).
  Keys(window, std::vector<std::string>(7, "Right"));
  const pm::Surface launcher = Picture(window);
  const auto pageDiffers = [&](const pm::Surface& before) {
    return Differs(before, Picture(window), 0.09, 0.08, 0.91, 0.92);
  };
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("opening stethoscope", 10000));
  Screenshot(window, "stethoscope", "from-tile");
  const pm::Surface page = Picture(window);
  // MENU (F11); Stethoscope heads the RUN column, two steps to the right.
  Keys(window, {"F11", "Right", "Right"});
  Screenshot(window, "stethoscope", "from-tile-menu");
  Keys(window, {"Return"});
  Screenshot(window, "stethoscope", "from-tile-menu-chosen");
  EXPECT_FALSE(pageDiffers(page)) << "the stethoscope as it was";
  Keys(window, {"Escape"});
  Screenshot(window, "stethoscope", "from-tile-left");
  EXPECT_FALSE(pageDiffers(launcher)) << "one Escape leaves to the launcher";

  // From the launcher the same keys run the stethoscope, which Escape leaves.
  Keys(window, {"F11", "Right", "Right", "Return"});
  Screenshot(window, "stethoscope", "from-launcher-menu");
  EXPECT_TRUE(pageDiffers(launcher)) << "the launcher's MENU > Stethoscope runs the page";
  Keys(window, {"Escape"});
  EXPECT_FALSE(pageDiffers(launcher));
  EXPECT_EQ(CountLines("opening stethoscope"), 1);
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
  ASSERT_TRUE(WaitForLine("Box \"Selection saved\" opened", 10000));
  Screenshot(window, "recorder", "selection-saved");
  Keys(window, {"Return"});
  // Escape closes the record: the list holds both.
  Keys(window, {"Escape"});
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
  ASSERT_TRUE(WaitForLine("Progress closed", 20000)) << "the export's end";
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
  Keys(window, {"F8"});
  Keys(window, {"Down", "Down", "Down", "Down", "Down", "Down", "Down"});
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Box \"Overwrite Recorder01?\" opened", 10000));
  Screenshot(window, "recorder", "overwrite-question");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLines("Progress closed", 2, 10000));
  Screenshot(window, "recorder", "overwrite-declined");
  EXPECT_EQ(fs::last_write_time(wav), written);
  EXPECT_EQ(fs::file_size(wav), size);
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

// A failed conversion is shown: a plain file "notes" in the records folder opens as a record of
// an old format; "Old format. Convert?" answered Yes runs the conversion, which fails, and its
// "Cannot convert" stands in a box until the user's OK, over the list it came from.
TEST_F(ListeningPagesXvfb, AFailedConversionIsShownInABox) {
  PrepareWork();
  fs::create_directories(Records());
  pm::test::WriteFileBytes((Records() / "notes").string(), "bearing 3 sounds rough\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 3, "opening recorder");
  Screenshot(window, "recorder", "list-with-notes");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Box \"Old format. Convert?\" opened", 10000));
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Box \"Cannot convert\" opened", 20000)) << "the failure reached only the log";
  EXPECT_EQ(CountNewLinesStarting("Message box:"), 0);
  Screenshot(window, "recorder", "conversion-failed");
  Keys(window, {"Return"});
  EXPECT_EQ(OpenBoxes(), 0);
  EXPECT_TRUE(fs::is_regular_file(Records() / "notes")) << "the user's file is kept";
  Screenshot(window, "recorder", "conversion-failed-answered");
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

// A WAV export over a folder of the same name: "Overwrite RecB?" answered Yes cannot write
// there, and the writing error stands in a box until the user's OK; the folder is left as it was.
TEST_F(ListeningPagesXvfb, AWavExportOverAFolderShowsItsWritingError) {
  PrepareWork();
  pm::test::RecordShape shape;
  shape.blocks = 4;
  fs::create_directories(Records());
  ASSERT_TRUE(pm::test::WriteRecord(Records().wstring(), L"RecB", shape));
  const fs::path folder = fs::path(work_.path()) / "PX6_DISC" / "wav" / "RecB.wav";
  fs::create_directories(folder);
  pm::test::WriteFileBytes((folder / "kept").string(), "kept");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, 3, "opening recorder");
  // The list's menu (F8), its eighth row "Export to wav", on the one record.
  Keys(window, {"F8", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
  ASSERT_TRUE(WaitForLine("Box \"Overwrite RecB?\" opened", 10000));
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Box \"Writing error\" opened", 20000)) << "the failure reached only the log";
  EXPECT_EQ(CountNewLinesStarting("Message box:"), 0);
  Screenshot(window, "recorder", "wav-export-over-folder");
  Keys(window, {"Return"});
  EXPECT_EQ(OpenBoxes(), 0);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_regular_file(folder / "kept"));
  Screenshot(window, "recorder", "wav-export-over-folder-answered");
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

// A recording's properties only show: the list run from the preview's Properties key (F7)
// offers no Save key, F2 there ends nothing, and Escape gives the preview its keys back.
TEST_F(ListeningPagesXvfb, ARecordsPropertiesOfferNoSaveKey) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MakeFirstRecord(window));
  // The record list's F2 is blank: what a key without a label looks like.
  Keys(window, {"Escape"});
  Screenshot(window, "recorder", "list-blank-f2");
  const pm::Surface blank = Picture(window);
  Keys(window, {"Return"});
  Screenshot(window, "recorder", "preview-again");
  const pm::Surface preview = Picture(window);
  const int opened = CountNewLines("Settings opened");
  Keys(window, {"F7"});
  ASSERT_TRUE(WaitForLines("Settings opened", opened + 1, 10000));
  Screenshot(window, "recorder", "record-properties");
  const auto f2Label = [&](const pm::Surface& shown) { return Differs(blank, shown, 0.0, 0.09, 0.08, 0.2); };
  EXPECT_FALSE(f2Label(Picture(window))) << "a Save key on a list that only shows";
  Keys(window, {"F2"});
  EXPECT_EQ(CountNewLines("Settings closed"), opened) << "F2 ended the list";
  Screenshot(window, "recorder", "record-properties-after-f2");
  Keys(window, {"Escape"});
  EXPECT_TRUE(WaitForLines("Settings closed", opened + 1, 10000));
  Screenshot(window, "recorder", "record-properties-left");
  EXPECT_FALSE(Differs(preview, Picture(window), 0.0, 0.0, 0.08, 1.0)) << "the preview's keys back";
  Keys(window, {"Escape", "Escape"});
  EndProgram(window, program);
}

}  // namespace
