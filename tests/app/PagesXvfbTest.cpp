// The pages as a new user meets them, in the real program on a real X server (a virtual one
// that xvfb-run starts around this test program): a work folder made as `make run` makes it,
// both interface styles, keys pressed by xdotool. The program checks every frame it shows
// against a full repaint of its windows (PM_CHECK_REPAINT) and logs a difference.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "StoredMeasurement.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferTime.h"
#include "core/io/JsonLayer.h"
#include "files/ProjectItem.h"
#include "projects/ProjectAnalyser.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/SdlDisplay.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Program;

// The trigger settings' analyser trigger mode "single": a measurement takes one record and ends.
// Without it (the default "retrig") a measurement goes on until the stop key.
const std::string kSingleMeasurement = "[meas settings]\r\nTrigMode=0\r\n";

class PagesXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Data() const { return fs::path(work_.path()) / "data"; }

  // The work folder as `make run` makes it on a first start, in the interface style, with the
  // further settings given.
  void MakeWorkFolder(int style, const std::string& settings = {}) const {
    const fs::path made = fs::path(work_.path()) / "made";
    ASSERT_EQ(pm::test::RunProgram({"bash", std::string(PM_SOURCE_DIR) + "/scripts/new-work-folder.sh", made.string()},
                                   20000, true),
              0);
    fs::rename(made / "data", Data());
    fs::remove_all(made);
    std::ofstream out(Data() / "KT9.cfg", std::ios::binary | std::ios::app);
    const std::string globals = "[globals]\r\nfacelift=" + std::to_string(style) + "\r\n" + settings;
    for (char c : globals) {
      out.put(c);
      out.put('\0');
    }
  }

  // The program's window as the X server shows it, into the build folder's screens/pages/.
  // With forDocs, the README's copy in docs/ is replaced too, but only when PM_DOCS_PICTURES
  // asks for it (`make docs-pictures`): a test run leaves the checkout as it found it.
  static void Screenshot(const std::string& window, const std::string& name, bool forDocs = false) {
    const fs::path file = ProgramXvfbScene::Screenshot(window, "pages", name);
    if (!forDocs || std::getenv("PM_DOCS_PICTURES") == nullptr) return;
    std::error_code error;
    fs::copy_file(file, fs::path(PM_SOURCE_DIR) / "docs" / (name + ".png"), fs::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << name << ": " << error.message();
  }

  // Every frame so far equalled a full repaint. Where one did not, the program's two pictures
  // of the first difference are kept beside the screenshots.
  void ExpectNoRepaintDifference(const std::string& step) const {
    bool differed = false;
    for (const std::string& line : LogLines()) {
      const bool difference = line.rfind("repaint check", 0) == 0;
      EXPECT_FALSE(difference) << step << ": " << line;
      differed = differed || difference;
    }
    if (!differed) return;
    for (const char* name : {"repaint-shown.png", "repaint-full.png"}) {
      std::error_code error;
      fs::copy_file(Data() / "KT9log" / name, fs::path(PM_SCREENS_DIR) / "pages" / (step + "-" + name),
                    fs::copy_options::overwrite_existing, error);
    }
  }

  static std::uint64_t Id(const std::string& window) { return std::stoull(window); }

  // The rows of the setup dialog's type list below "overall", where the list opens.
  enum TypeRow { kOverall = 0, kSpectrum = 1, kTimeWaveform = 2 };

  // A new project with one measurement of the demonstration source (an overall value, a
  // spectrum or a time waveform), measured once and not stored: the set view shows it, the
  // project has no data yet. The soft keys of the new style and the function buttons of the
  // classic one open the page's two menus on different keys.
  void MeasureOnce(const std::string& window, TypeRow type = kOverall, bool classic = false) const {
    const char* moduleMenu = classic ? "F5" : "F8";
    const char* toolsMenu = classic ? "F7" : "F10";
    Press(window, "Return");  // the analyser page
    ASSERT_TRUE(WaitForLine("created", 10000)) << "the project list";
    // Each key opens the next menu or box; a key typed ahead reaches the window the key
    // before it opened.
    Keys(window, {moduleMenu, "Return", "Return", "Return"});  // "New", the proposed name, opened
    ASSERT_TRUE(WaitForLine("project \"Analyzer01\" opened", 10000));
    // "New Advanced" opens the setup dialog on its type row, whose list has "spectrum" after
    // "overall".
    Keys(window, {toolsMenu, "Down", "Return", "Return"});
    for (int row = 0; row < type; ++row) Press(window, "Down");
    Press(window, "Return");
    Press(window, classic ? "Left" : "F2");  // Save: a soft key, or the classic right column's fourth button
    // Start: a close of the window must still find the single measurement running.
    PressAtOnce(window, "Return");
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  }

  // The signal source chosen again from the launcher: the classic settings menu (F8) ends with
  // it, the new style's MENU (F11) heads its second column with it; its list opens on the
  // current source (the demonstration signal), which Return takes. The launcher is then as it
  // was before the list: its upper half, where the list and its title bar were, equals the
  // picture taken before (the lower half holds the clock, which may have moved on).
  void ChooseTheSourceFromTheLauncher(const std::string& window, const std::string& look) const {
    const pm::Surface before = Picture(window);
    if (look == "classic") {
      Keys(window, {"F8", "Up", "Return"});
    } else {
      Keys(window, {"F11", "Right", "Return"});
    }
    Screenshot(window, "source-list-" + look);
    ASSERT_TRUE(Differs(before, Picture(window), 0.0, 0.0, 1.0, 0.5)) << "no source list";
    Press(window, "Return");
    EXPECT_TRUE(WaitFor([&] { return !Differs(before, Picture(window), 0.0, 0.0, 1.0, 0.5); }, 5000))
        << "the launcher is not as it was before the source list";
    Screenshot(window, "source-chosen-" + look);
  }

  // The stored records of the project (its data folder's files).
  int StoredFiles() const {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Data())) {
      if (entry.is_regular_file() && entry.path().parent_path().filename() == "data" &&
          entry.path().parent_path().parent_path().filename() == "Analyzer01") {
        ++files;
      }
    }
    return files;
  }
};

struct Answer {
  const char* name;
  const char* key;  // on the "Save data?" box: Yes, No, Cancel
  const char* logged;
};

class SaveQuestion : public PagesXvfb, public ::testing::WithParamInterface<Answer> {};

// Closing the window while measuring says why nothing happens (and the keys follow the
// measurement that ended under that box); closing it after the measurement asks "Save data?"
// as Escape does: Yes stores and ends, No ends without storing, Cancel keeps the program with
// the measurement.
TEST_P(SaveQuestion, ClosingTheWindowAsksBeforeMeasuredDataIsLost) {
  const Answer& answer = GetParam();
  MakeWorkFolder(2, kSingleMeasurement);
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MeasureOnce(window));
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(Id(window)));
  ASSERT_TRUE(WaitForLine("WM_CLOSE: measuring", 5000));
  Screenshot(window, std::string("close-while-measuring-") + answer.name);
  // The single measurement ends under the box, which stands only while it runs: the box goes
  // by itself and the page shows its idle keys.
  ASSERT_TRUE(WaitForLine("Meas stopped", 30000));
  ASSERT_TRUE(WaitForLine("Box \"Measuring\" closed", 10000)) << "the box goes with its reason";
  Screenshot(window, std::string("keys-after-the-close-box-") + answer.name);
  // Done with the box, the program still waits on its window for the user.
  EXPECT_GE(SyncAnswer(window), 0) << "a close while measuring ends nothing";
  EXPECT_EQ(program.Wait(0), -1) << "a close while measuring ends nothing";
  ExpectNoRepaintDifference("measured");

  ASSERT_TRUE(pm::SdlDisplay::RequestClose(Id(window)));
  ASSERT_TRUE(WaitForLine("Save data?: asked", 10000)) << "a close while measuring ends nothing";
  Screenshot(window, std::string("close-asks-") + answer.name);
  Press(window, answer.key);
  ASSERT_TRUE(WaitForLine(std::string("Save data?: ") + answer.logged, 5000));
  if (std::string(answer.logged) == "cancel") {
    ASSERT_TRUE(WaitForLine("WM_CLOSE: cancelled", 5000));
    EXPECT_EQ(StoredFiles(), 0);
    ExpectNoRepaintDifference("cancelled");
    // Closed again, without storing: the program that Cancel kept asks again.
    ASSERT_TRUE(pm::SdlDisplay::RequestClose(Id(window)));
    ASSERT_TRUE(WaitForLines("Save data?: asked", 2, 10000)) << "Cancel keeps the program";
    Press(window, "F4");
  }
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_TRUE(HasLine("App Endpoint"));
  if (std::string(answer.logged) == "yes") {
    EXPECT_GT(StoredFiles(), 0);
  } else {
    EXPECT_EQ(StoredFiles(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion,
                         ::testing::Values(Answer{"yes", "F2", "yes"}, Answer{"no", "F4", "no"},
                                           Answer{"cancel", "F3", "cancel"}),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

// Saving the measurement's changed setup (Meas, Edit, Save) after a measurement that is not
// stored asks "Save data?" first, as leaving the set does: Cancel keeps the setup and the data,
// Yes stores the data before the graph starts anew.
TEST_F(PagesXvfb, EditingTheSetupAsksBeforeTheMeasurementIsDropped) {
  MakeWorkFolder(2, kSingleMeasurement);
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MeasureOnce(window));
  ASSERT_TRUE(WaitForLine("Meas stopped", 30000));
  int asked = 0;
  for (const char* key : {"F3", "F2"}) {
    Keys(window, {"F10", "Down", "Down", "Down", "Down", "Return"});  // Meas, Edit
    Press(window, "F2");  // Save
    ASSERT_TRUE(WaitForLines("Save data?: asked", ++asked, 10000)) << key;
    Screenshot(window, std::string("edit-asks-") + key);
    Press(window, key);
  }
  ASSERT_TRUE(WaitForLine("Save data?: yes", 10000));
  EXPECT_EQ(CountLines("Save data?: cancel"), 1);
  EXPECT_EQ(CountLines("Save data?: yes"), 1);
  EXPECT_GT(StoredFiles(), 0);
  ExpectNoRepaintDifference("edited");
  program.Wait(100);
}

// The values column of a CSV export, after the header and the column names, with the header's
// unit cell and the column names, as Python's csv module reads them.
Json::Value ReadCsvValues(const fs::path& file) {
  const std::string read = pm::test::Output(
      {PM_PYTHON3, "-c",
       "import csv, json, sys\n"
       "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig'), delimiter=';'))\n"
       "print(json.dumps({'unit': [c for c in rows[0] if c.startswith('eu:')], 'names': rows[1],\n"
       "                  'values': [float(r[1]) for r in rows[2:]]}))",
       file.string()});
  Json::Value values;
  JsonParseString(read, values);
  EXPECT_TRUE(values.isObject()) << read;
  return values;
}

// A time waveform of the demonstration tone exported by "Export to csv" and by "Export to csv
// (all)" (the tools menu's last two rows) holds the waveform the page measured: stored
// afterwards ("Save data?", Yes) and read back by the project's reader, the record and both
// files agree value by value, and the tone is the demonstration's 20 g RMS.
TEST_F(PagesXvfb, ATimeWaveformExportedToCsvHoldsTheMeasuredSamples) {
  MakeWorkFolder(2, kSingleMeasurement);
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MeasureOnce(window, kTimeWaveform));
  ASSERT_TRUE(WaitForLine("Meas stopped", 30000));
  Screenshot(window, "time-waveform");
  const pm::Surface page = Picture(window);
  // A name entry covers only the top of the page: the graph's lower part (where an on-screen
  // keyboard would stand), between the key columns that turn to letters, stays as it was.
  const auto expectPageInSight = [&](const char* prompt) {
    EXPECT_FALSE(Differs(page, Picture(window), 0.1, 0.62, 0.9, 0.85)) << prompt << ": the page is covered";
  };
  // The tools menu: New Basic, New Advanced, Copy, Info, Edit, Limits (greyed for a waveform,
  // passed over), Delete, the UFF and WAV exports, then "Export to csv" and "Export to csv (all)".
  const fs::path disc = fs::path(work_.path()) / "PX6_DISC" / "csv";
  const std::vector<std::string> toCsv(8, "Down");
  Keys(window, {"F10"});
  Keys(window, toCsv);
  Screenshot(window, "time-waveform-tools-menu");
  Press(window, "Return");
  Screenshot(window, "time-waveform-csv-name");
  expectPageInSight("csv");
  Type(window, "wave");
  Press(window, "Return");
  ASSERT_TRUE(WaitForPath(disc / "wave.csv", 20000));
  ASSERT_TRUE(WaitForLine("Progress closed", 20000)) << "the export's end";
  Keys(window, {"F10"});
  Keys(window, toCsv);
  Keys(window, {"Down", "Return"});
  Screenshot(window, "time-waveform-csv-all-name");
  expectPageInSight("csv (all)");
  Type(window, "all");
  Press(window, "Return");
  ASSERT_TRUE(WaitForLines("Progress closed", 2, 20000)) << "the second export's end";
  Screenshot(window, "time-waveform-exported");
  ExpectNoRepaintDifference("exported");
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(Id(window)));
  ASSERT_TRUE(WaitForLine("Save data?: asked", 10000));
  Press(window, "F2");
  EXPECT_EQ(program.Wait(30000), 0);

  // The stored record of the project's one measurement.
  m7100::ProjectAnalyser project;
  ASSERT_EQ(project.Open((Data() / "KT9analyser").wstring(), L"Analyzer01", true), m7100::NoError);
  std::unique_ptr<m7100::DataBuffer> buffer =
      pm::test::OpenMeasurementRecords(project, Data() / "KT9analyser" / "Analyzer01");
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(buffer->GetIndex().Entries().size(), 1u);
  ASSERT_TRUE(buffer->ReadRecord(0));
  auto* time = dynamic_cast<m7100::DataBufferTime*>(buffer.get());
  ASSERT_NE(time, nullptr);
  const std::uint32_t count = buffer->GetIndex().Entries()[0].header.valueCount;

  std::vector<fs::path> files{disc / "wave.csv"};
  for (const fs::directory_entry& entry : fs::directory_iterator(disc / "all")) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 2u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const Json::Value csv = ReadCsvValues(file);
    EXPECT_EQ(csv["unit"][0].asString(), "eu:g");
    EXPECT_EQ(csv["names"][1].asString(), "Y[g]");
    const Json::Value& values = csv["values"];
    ASSERT_EQ(values.size(), count);
    double sum = 0.0;
    for (Json::ArrayIndex i = 0; i < values.size(); ++i) {
      const double stored = time->GetSamples()[i];
      ASSERT_NEAR(values[i].asDouble(), stored, 5e-6 * std::fabs(stored) + 1e-9) << "value " << i;
      sum += values[i].asDouble() * values[i].asDouble();
    }
    EXPECT_NEAR(std::sqrt(sum / count), 20.0, 0.1);
  }
}

// Appearance from a shortcut of the launcher: the old style chosen and "Restart now?" answered
// No keeps the new style running and stores the old one for the next start; the dialog opened
// again shows that stored style, and choosing the running style back stores it, without a
// second question. The screenshots show the dialog each time.
TEST_F(PagesXvfb, AStyleAnsweredNoAtTheRestartCanBeTakenBack) {
  // Shortcut 1 (F3 on the launcher) opens the appearance dialog (command 6).
  MakeWorkFolder(2, "[SHORTCUTS]\r\n2=6\r\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  const std::string question = "Changes will take effect after the application restarts. Restart now?";
  Press(window, "F3");
  ASSERT_TRUE(WaitForLine("Settings opened", 10000));
  Screenshot(window, "appearance-running-style");
  // The style row's choices: the old style above the running one.
  Keys(window, {"Return", "Up", "Return", "F2"});
  ASSERT_TRUE(WaitFor([&] { return OpenBoxes() == 1; }, 10000)) << "the restart question";
  Screenshot(window, "appearance-restart-question");
  Press(window, "F3");  // No
  ASSERT_TRUE(WaitFor([&] { return SettingsText().find("facelift=1\r\n") != std::string::npos; }, 10000))
      << SettingsText();
  const int boxes = CountNewLinesStarting("Box");
  Press(window, "F3");
  ASSERT_TRUE(WaitForLines("Settings opened", 2, 10000));
  Screenshot(window, "appearance-stored-style");
  // The choices open on the stored style: the running one is below it.
  Keys(window, {"Return", "Down", "Return", "F2"});
  ASSERT_TRUE(WaitForLines("Settings closed", 2, 10000));
  EXPECT_TRUE(WaitFor([&] { return SettingsText().find("facelift=2\r\n") != std::string::npos; }, 10000))
      << SettingsText();
  EXPECT_EQ(CountNewLinesStarting("Box"), boxes) << "asked again";
  Screenshot(window, "appearance-taken-back");
  ExpectNoRepaintDifference("appearance");
  Keys(window, {"F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// The pictures of the README: the launcher in both interface styles and a spectrum of the
// demonstration source, on a work folder made as `make run` makes it, measured once. The source
// is chosen from the launcher first, which leaves the launcher as it was.
TEST_F(PagesXvfb, TheDemonstrationSourceMeasuresOnAFreshWorkFolder) {
  for (int style : {0, 2}) {
    SCOPED_TRACE(style);
    const std::string look = style >= 2 ? "new" : "classic";
    fs::remove_all(Data());
    MakeWorkFolder(style, kSingleMeasurement);
    Program program(Start(), Env());
    const std::string window = Started(program);
    ASSERT_FALSE(window.empty());
    Screenshot(window, "launcher-" + look, true);
    ASSERT_NO_FATAL_FAILURE(ChooseTheSourceFromTheLauncher(window, look));
    ExpectNoRepaintDifference("source-chosen-" + look);
    ASSERT_NO_FATAL_FAILURE(MeasureOnce(window, kSpectrum, style < 2));
    ASSERT_TRUE(WaitForLine("Meas stopped", 30000));
    Screenshot(window, "spectrum-" + look, true);
    EXPECT_FALSE(HasLine("A: Device Initialisation (2)"));
    ExpectNoRepaintDifference(look);
    ASSERT_TRUE(pm::SdlDisplay::RequestClose(Id(window)));
    ASSERT_TRUE(WaitForLine("Save data?: asked", 10000));
    // "No" where the measurement asks to be saved: a soft key, or the classic right column's fourth button.
    Press(window, style >= 2 ? "F4" : "Left");
    EXPECT_EQ(program.Wait(30000), 0);
  }
}

// A spectrum of the demonstration tone on a decibel ordinate: measured once, shown with its
// decibel axis, and a tap on it reads the total in decibels: 20 g RMS against the unit's
// reference of 1e-7 g is 166.02 dB (the program logs a tap's reading at the debug level).
TEST_F(PagesXvfb, ADecibelSpectrumOfTheDemonstrationToneIsShownInDecibels) {
  MakeWorkFolder(2, kSingleMeasurement + "[SPEC SETTINGS]\r\nmetric y=2\r\n[LOG]\r\nloglevel=1\r\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(ChooseTheSourceFromTheLauncher(window, "new"));
  ASSERT_NO_FATAL_FAILURE(MeasureOnce(window, kSpectrum));
  ASSERT_TRUE(WaitForLine("Meas stopped", 30000));
  // The first tap selects the graph, the next one sets its cursor (25 Hz, 0 Hz at column 208
  // and 1600 Hz at 1101 in the window of the new look).
  for (int tap = 0; tap < 2 && CountNewLinesStarting("Graph ") == 0; ++tap) Click(window, 222, 450);
  ASSERT_TRUE(WaitFor([&] { return CountNewLinesStarting("Graph ") > 0; }, 5000));
  const std::vector<std::string> lines = LogLines();
  const auto reading = std::find_if(lines.rbegin(), lines.rend(),
                                    [](const std::string& line) { return line.rfind("Graph ", 0) == 0; });
  ASSERT_NE(reading, lines.rend());
  const std::size_t total = reading->find("tot=");
  ASSERT_NE(total, std::string::npos) << *reading;
  EXPECT_NEAR(std::atof(reading->c_str() + total + 4), 20.0 * std::log10(20.0 / 1e-7), 0.5) << *reading;
  Screenshot(window, "spectrum-decibel");
  ExpectNoRepaintDifference("spectrum-decibel");
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(Id(window)));
  ASSERT_TRUE(WaitForLine("Save data?: asked", 10000));
  Press(window, "F4");
  EXPECT_EQ(program.Wait(30000), 0);
}

// The analyser trigger mode of a new work folder is "retrig": the measurement takes record after
// record (each one rewrites the text export of the overall value) until the stop key ends it.
TEST_F(PagesXvfb, ARetrigMeasurementGoesOnUntilTheStopKey) {
  MakeWorkFolder(2, "txt export=1\r\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(MeasureOnce(window));
  // The overall value's export file, made at the start and rewritten at every record: three records.
  int writes = 0;
  fs::file_time_type last{};
  ASSERT_TRUE(WaitFor(
      [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Data() / "txt", error)) {
          const fs::file_time_type written = entry.last_write_time(error);
          if (!error && written != last) {
            last = written;
            ++writes;
          }
        }
        return writes >= 4;
      },
      60000))
      << writes << " writes";
  EXPECT_FALSE(HasLine("Meas stopped")) << "the measurement ended by itself";
  Screenshot(window, "retrig-measuring");
  Press(window, "Escape");  // the stop key
  ASSERT_TRUE(WaitForLine("Meas stopped", 30000));
  Screenshot(window, "retrig-stopped");
  ExpectNoRepaintDifference("retrig");
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(Id(window)));
  ASSERT_TRUE(WaitForLine("Save data?: asked", 10000));
  Press(window, "F4");  // No
  EXPECT_EQ(program.Wait(30000), 0);
}

}  // namespace
