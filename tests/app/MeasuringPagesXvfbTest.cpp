// The greasing and motor current pages in the real program on a real X server, by the keys
// xdotool presses on its window, from their launcher tiles, on a fresh work folder with the
// demonstration source: the greasing channel chosen, measured and kept for the next visit;
// the motor current page measured, its views switched and its settings kept; a tap on either
// page's spectrum reading the frequency under the finger.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "StoredMeasurement.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferOctave.h"
#include "files/ProjectItem.h"
#include "platform/ui/SdlDisplay.h"
#include "projects/ProjectAnalyser.h"

namespace {

using pm::test::Program;

// The tiles of the new look: the greasing page is the ninth, the octave analysis the tenth, the motor current
// page the last.
constexpr int kGlissTile = 8;
constexpr int kOctaveTile = 9;
constexpr int kMcsaTile = 13;

class MeasuringPagesXvfb : public pm::test::ProgramXvfbScene {
 protected:
  // Opens the launcher's tile of the module (steps to the right of the first tile).
  void OpenTile(const std::string& window, int steps, const std::string& logLine) {
    std::vector<std::string> keys(static_cast<std::size_t>(steps), "Right");
    keys.push_back("Return");
    Keys(window, keys);
    ASSERT_TRUE(WaitForLine(logLine, 10000)) << logLine;
  }
  // A spectrum's frequency axis on the screen: the column of 0 Hz and the pixels per hertz, as
  // its labels stand in the window of the new look.
  struct FrequencyAxis {
    double zeroColumn;
    double pixelsPerHertz;
  };
  // Taps the spectrum at the frequency, at the height in the window, and gives the frequency
  // the cursor readout then reads (the program logs each tap's reading at the debug level);
  // NaN when no reading came.
  double TapReading(const std::string& window, const FrequencyAxis& axis, double hertz, int y) {
    const int before = CountNewLinesStarting("Graph ");
    Click(window, static_cast<int>(std::lround(axis.zeroColumn + hertz * axis.pixelsPerHertz)), y);
    if (!WaitFor([&] { return CountNewLinesStarting("Graph ") > before; }, 5000)) return std::nan("");
    const std::vector<std::string> lines = LogLines();
    const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                   [](const std::string& line) { return line.rfind("Graph ", 0) == 0; });
    if (last == lines.rend()) return std::nan("");
    const std::size_t f = last->find(" read f=");
    return f == std::string::npos ? std::nan("") : std::atof(last->c_str() + f + 8);
  }
  // Taps each frequency at each height: the readout gives the tapped frequency.
  void ExpectTapsReadTheirFrequencies(const std::string& window, const FrequencyAxis& axis,
                                      const std::vector<double>& frequencies, const std::vector<int>& heights,
                                      double tolerance) {
    for (const double hertz : frequencies) {
      for (const int y : heights) EXPECT_NEAR(TapReading(window, axis, hertz, y), hertz, tolerance) << "y " << y;
    }
  }
  // The motor current page from its tile, its settings taken as they stand and a measurement
  // started; the program's window (empty when it did not show).
  std::string StartMotorCurrentMeasurement(Program& program) {
    const std::string window = Started(program);
    if (window.empty()) return window;
    OpenTile(window, kMcsaTile, "opening mcsa");
    Keys(window, {"Escape"});
    Keys(window, {"Return"});
    return window;
  }
  // Back to the launcher, whose shortcut ends the program.
  static void EndProgram(const std::string& window, Program& program) {
    Keys(window, {"Escape", "F2"});
    EXPECT_EQ(program.Wait(30000), 0);
  }
};

TEST_F(MeasuringPagesXvfb, TheGreasingChannelIsMeasuredAndKeptForTheNextVisit) {
  WriteSettingsWithDemoSource();
  {
    Program program(Start(), Env());
    const std::string window = Started(program);
    ASSERT_FALSE(window.empty());
    OpenTile(window, kGlissTile, "opening gliss");
    // The settings list opens on its one row's choices; the second channel, F2 saves.
    Screenshot(window, "gliss", "xvfb-settings");
    Keys(window, {"Down", "Return", "F2"});
    Screenshot(window, "gliss", "xvfb-idle");
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
    ASSERT_TRUE(WaitForLine("Board_0: data processing running", 10000));
    Screenshot(window, "gliss", "xvfb-measuring");
    Keys(window, {"Escape"});
    ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
    Screenshot(window, "gliss", "xvfb-stopped");
    Keys(window, {"Escape"});
    EndProgram(window, program);
  }
  EXPECT_NE(SettingsText().find("[GLISS]\r\nchannel=1\r\n"), std::string::npos) << SettingsText();

  // Reopened after a restart, the list stands on the second channel: taking the row as it
  // stands keeps it.
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, kGlissTile, "opening gliss");
  Screenshot(window, "gliss", "xvfb-reopened");
  Keys(window, {"Return", "F2"});
  Keys(window, {"Escape"});
  EndProgram(window, program);
  EXPECT_NE(SettingsText().find("[GLISS]\r\nchannel=1\r\n"), std::string::npos) << SettingsText();
}

// A tap on the greasing page's spectrum (0 to 25 600 Hz, the demonstration's tall 25 Hz line at
// its left edge) reads the tapped frequency at every height, while measuring and after: 2.6,
// 5.4, 6.8 and 9 kHz, high in the plot, in its middle, at its foot and on the labels.
TEST_F(MeasuringPagesXvfb, ATapOnTheGreasingSpectrumReadsTheTappedFrequency) {
  WriteSettingsWithDemoSource(u"[LOG]\r\nloglevel=1\r\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, kGlissTile, "opening gliss");
  Keys(window, {"Return", "F2"});  // the first channel, which the demonstration feeds
  const pm::Surface idle = Picture(window);
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Board_0: data processing running", 10000));
  // The spectrum stands in place of "No Data".
  ASSERT_TRUE(WaitFor([&] { return Differs(idle, Picture(window), 0.2, 0.45, 0.8, 0.8); }, 20000));
  const FrequencyAxis axis{208.5, 1.0 / 28.225};
  const std::vector<int> heights{300, 530, 765, 787};
  EXPECT_NEAR(TapReading(window, axis, 9000.0, 530), 9000.0, 60.0) << "while measuring";
  Screenshot(window, "gliss", "xvfb-tap-measuring");
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  ExpectTapsReadTheirFrequencies(window, axis, {2600.0, 5400.0, 6800.0, 9000.0}, heights, 60.0);
  Screenshot(window, "gliss", "xvfb-tap-9khz");
  EXPECT_NEAR(TapReading(window, axis, 2600.0, 300), 2600.0, 60.0);
  Screenshot(window, "gliss", "xvfb-tap-2600hz");
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

namespace {

// A motor of 28 rotor bars on a 50 Hz supply, current clamps on the four inputs.
std::u16string McaSections() {
  std::u16string sections = u"[MCA]\r\n3 ch=1\r\nch1=0\r\nch2=1\r\nch3=2\r\npole pairs=1\r\nrotor bars=28\r\n"
                            u"line freq=50.000000\r\nspeed freq=24.400000\r\n";
  for (char16_t n = u'1'; n <= u'4'; ++n) {
    sections += u"[MCA SENSOR " + std::u16string(1, n) + u"]\r\nsensitivity=100.000000\r\nICP=on\r\nUnitId=23\r\n"
                u"Prefix=4\r\n";
  }
  return sections;
}

}  // namespace

TEST_F(MeasuringPagesXvfb, TheMotorCurrentPageMeasuresSwitchesViewsAndKeepsItsSettings) {
  WriteSettingsWithDemoSource(McaSections());
  {
    Program program(Start(), Env());
    const std::string window = Started(program);
    ASSERT_FALSE(window.empty());
    OpenTile(window, kMcsaTile, "opening mcsa");
    Screenshot(window, "mca", "xvfb-settings");
    Keys(window, {"Escape"});
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
    ASSERT_TRUE(WaitForLine("Board_0: data processing running", 10000));
    Screenshot(window, "mca", "xvfb-measuring");
    // A single measurement: it ends with its first result. The demonstration signal is no
    // steady supply: the end says so in a box, OK closes it.
    ASSERT_TRUE(WaitForLine("Motor current: first result measured", 20000));
    ASSERT_TRUE(WaitFor([&] { return OpenBoxes() > 0; }, 10000)) << "the status box";
    Screenshot(window, "mca", "xvfb-status-box");
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
    Keys(window, {"F3"});  // Rotor
    Screenshot(window, "mca", "xvfb-rotor");
    Keys(window, {"F4"});  // Power Quality
    Screenshot(window, "mca", "xvfb-power-quality");
    Keys(window, {"Escape"});
    EndProgram(window, program);
  }
  const std::string kept = "[MCA]\r\n3 ch=1\r\nch1=0\r\nch2=1\r\nch3=2\r\npole pairs=1\r\nrotor bars=28\r\n"
                           "line freq=50.000000\r\nspeed freq=24.400000\r\n";
  EXPECT_NE(SettingsText().find(kept), std::string::npos) << SettingsText();

  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, kMcsaTile, "opening mcsa");
  Screenshot(window, "mca", "xvfb-reopened");
  Keys(window, {"Escape"});
  Keys(window, {"Escape"});
  EndProgram(window, program);
  EXPECT_NE(SettingsText().find(kept), std::string::npos) << SettingsText();
}

// A tap on the power-quality view of a 25 Hz supply (0 to 375 Hz) reads the tapped frequency
// at every height: 100, 200 and 300 Hz, high in the plot, in its middle, at its foot and on
// the labels, and between them. The window's close then ends the program from the page.
TEST_F(MeasuringPagesXvfb, ATapOnTheMotorCurrentPowerQualityViewReadsTheTappedFrequency) {
  std::u16string sections = McaSections();
  sections.replace(sections.find(u"line freq=50"), 12, u"line freq=25");
  WriteSettingsWithDemoSource(sections + u"[LOG]\r\nloglevel=1\r\n");
  Program program(Start(), Env());
  const std::string window = StartMotorCurrentMeasurement(program);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForLine("Motor current: first result measured", 60000));
  ASSERT_TRUE(WaitFor([&] { return OpenBoxes() > 0; }, 10000)) << "the status box";
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  Keys(window, {"F4"});  // Power Quality
  const FrequencyAxis axis{207.5, 2.4267};
  const std::vector<int> heights{150, 300, 395, 416};
  ExpectTapsReadTheirFrequencies(window, axis, {100.0, 200.0, 300.0, 150.0, 340.0}, heights, 1.0);
  Screenshot(window, "mca", "xvfb-tap-340hz");
  EXPECT_NEAR(TapReading(window, axis, 200.0, 416), 200.0, 1.0);
  Screenshot(window, "mca", "xvfb-tap-200hz-label");
  // The view switched away and back keeps reading right.
  Keys(window, {"F3", "F4"});
  EXPECT_NEAR(TapReading(window, axis, 100.0, 300), 100.0, 1.0);
  Screenshot(window, "mca", "xvfb-tap-100hz-again");
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_TRUE(HasLine("App Endpoint"));
}

// A close asked while the motor current is measured is refused in a box that stands only
// while the measurement runs: the end of the measurement, which tells its status in a box of
// its own, takes its place (one box at a time), and the program goes on.
TEST_F(MeasuringPagesXvfb, ACloseRefusedWhileMeasuringGivesWayToTheEndOfTheMeasurement) {
  WriteSettingsWithDemoSource(McaSections());
  Program program(Start(), Env());
  const std::string window = StartMotorCurrentMeasurement(program);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForLine("Board_0: data processing running", 10000));
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
  ASSERT_TRUE(WaitForLine("Box \"Measuring\" opened", 10000));
  Screenshot(window, "mca", "xvfb-close-refused");
  ASSERT_TRUE(WaitForLine("Box \"Measuring\" closed", 30000)) << "the measurement's end";
  ASSERT_TRUE(WaitFor([&] { return OpenBoxes() == 1; }, 10000)) << "the status box alone";
  Screenshot(window, "mca", "xvfb-close-refused-then-status-box");
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
  EXPECT_EQ(OpenBoxes(), 0);
  EXPECT_EQ(program.Wait(0), -1) << "the refused close ended nothing";
  Screenshot(window, "mca", "xvfb-close-refused-ended");
  Keys(window, {"Escape"});
  EndProgram(window, program);
}

// The octave analysis as a new user meets it: a new project from its tile, the proposed set (1/1 octave,
// 16 to 16 000 Hz, no averaging) measured once on the demonstration tone and stored. Its single result, the
// first block the page showed, holds the tone's level in the 31.5 Hz band and in the total: 2 V RMS at 25 Hz
// through the default sensor of 100 mV per unit, 20 units.
TEST_F(MeasuringPagesXvfb, TheOctavePagesFirstResultReadsTheDemonstrationToneAtItsLevel) {
  // Measured once: the trigger mode single (a new work folder's retrig goes on until Stop).
  WriteSettingsWithDemoSource(u"[meas settings]\r\nTrigMode=0\r\n");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, kOctaveTile, "opening octave");
  ASSERT_TRUE(WaitForLine("created", 10000)) << "the project list";
  Keys(window, {"F8", "Return", "Return", "Return"});  // "New", the proposed name, opened
  ASSERT_TRUE(WaitForLine("project \"Octave Analysis01\" opened", 10000));
  Keys(window, {"F10", "Down", "Return"});  // "New Advanced": the setup dialog of an octave spectrum
  Screenshot(window, "octave", "xvfb-setup");
  Press(window, "F2");  // saved as proposed
  PressAtOnce(window, "Return");
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  Screenshot(window, "octave", "xvfb-measuring");
  ASSERT_TRUE(WaitForLine("Meas stopped", 30000));
  Screenshot(window, "octave", "xvfb-first-result");
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
  ASSERT_TRUE(WaitForLine("Save data?: asked", 10000));
  Press(window, "F2");  // Yes
  EXPECT_EQ(program.Wait(30000), 0);

  const std::filesystem::path projects = std::filesystem::path(work_.path()) / "data" / "KT9octave";
  m7100::ProjectAnalyser project;
  ASSERT_EQ(project.Open(projects.wstring(), L"Octave Analysis01", true), m7100::NoError);
  std::unique_ptr<m7100::DataBuffer> buffer =
      pm::test::OpenMeasurementRecords(project, projects / "Octave Analysis01");
  auto* octave = dynamic_cast<m7100::DataBufferOctave*>(buffer.get());
  ASSERT_NE(octave, nullptr);
  ASSERT_EQ(octave->GetIndex().Entries().size(), 1u);
  ASSERT_TRUE(octave->ReadRecord(0));
  ASSERT_EQ(octave->GetMeasDef().GetValueCount(), 11);
  constexpr double kTone = 20.0;
  EXPECT_NEAR(20.0 * std::log10(octave->GetBands()[1] / kTone), 0.0, 0.5) << octave->GetBands()[1];
  EXPECT_NEAR(20.0 * std::log10(octave->GetOverallValues()[0] / kTone), 0.0, 0.5) << octave->GetOverallValues()[0];
}

// A 1/24-octave analysis of the demonstration tone, from a project made beforehand: its first result's band
// texts stand apart on the axis, one per octave, none run into its neighbour.
TEST_F(MeasuringPagesXvfb, A24thOctaveResultLabelsItsBandsApart) {
  WriteSettingsWithDemoSource(u"[meas settings]\r\nTrigMode=0\r\n");
  const std::filesystem::path projects = std::filesystem::path(work_.path()) / "data" / "KT9octave";
  std::filesystem::create_directories(projects / "Oct24");
  m7100::ProjectAnalyser project;
  project.InitEmpty();
  ProjectItem place;
  place.MakeMeasPlace();
  place.node.nodeType = kNodeMeasPlace;
  place.id = 1;
  place.SetName("Oct24", 0);
  project.AppendItem(place);
  ProjectItem octave;
  octave.MakeMeasurement();
  octave.node.nodeType = kNodeMeasurement;
  octave.id = 2;
  octave.parentId = 1;
  octave.SetName("Octave", 0);
  MeasDef& def = octave.node.measurement.definition;
  def.SetType(kMeasOctave);
  def.settings.octave.channel = 0;
  def.settings.octave.bandFraction = 3;  // 1/24
  def.settings.octave.weighting = 0;
  def.settings.octave.bandRange = 0;
  def.settings.octave.averages = 1;
  project.AppendItem(octave);
  ASSERT_EQ(project.SaveAs(projects.wstring(), L"Oct24"), m7100::NoError);

  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenTile(window, kOctaveTile, "opening octave");
  ASSERT_TRUE(WaitForLine("created", 10000)) << "the project list";
  Keys(window, {"Return"});
  ASSERT_TRUE(WaitForLine("project \"Oct24\" opened", 10000));
  PressAtOnce(window, "Return");
  ASSERT_TRUE(WaitForLine("Starting meas", 10000));
  // The narrow bands settle for some 17 s: the status line counts that wait down from the start.
  EXPECT_TRUE(WaitFor([this] { return CountNewLinesStarting("Count-down shown: 0s/") == 1; }, 10000));
  Settle(window);
  Screenshot(window, "octave", "xvfb-24th-waiting");
  ASSERT_TRUE(WaitForLine("Meas stopped", 120000));
  Screenshot(window, "octave", "xvfb-24th-first-result");
  ASSERT_TRUE(pm::SdlDisplay::RequestClose(std::stoull(window)));
  ASSERT_TRUE(WaitForLine("Save data?: asked", 10000));
  Press(window, "F2");  // Yes
  EXPECT_EQ(program.Wait(30000), 0);
}

// A termination request while the motor current page asks for the line frequency in its list
// (the supply frequency set to automatic): the list ends as a cancel, no measurement starts,
// "Power off the instrument?" comes within two seconds, and Yes ends the program with 0.
TEST_F(MeasuringPagesXvfb, ATerminationInTheLineFrequencyListAsksAtOnceAndStartsNothing) {
  std::u16string sections = McaSections();
  sections.replace(sections.find(u"line freq=50.000000"), 19, u"line freq=0.000000");
  WriteSettingsWithDemoSource(sections);
  Program program(Start(), Env());
  const std::string window = StartMotorCurrentMeasurement(program);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForLine("List opened", 30000)) << "the line frequency list";
  Screenshot(window, "mca", "xvfb-line-frequency-list");
  const int starts = CountNewLines("Starting meas");
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
  ASSERT_TRUE(WaitForLine("Power Off Question", 10000));
  ASSERT_TRUE(WaitFor([&] { return OpenBoxes() > 0; }, 10000));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2) * pm::test::kSlowdown + std::chrono::seconds(1))
      << "the question came late";
  Screenshot(window, "mca", "xvfb-termination-question");
  EXPECT_EQ(CountNewLines("List closed"), 1);
  EXPECT_EQ(CountNewLines("Starting meas"), starts) << "no measurement after the request";
  EXPECT_EQ(CountNewLinesStarting("Box \"High speed"), 0);
  Press(window, "F2");  // Yes
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_EQ(CountNewLines("Starting meas"), starts);
}

}  // namespace
