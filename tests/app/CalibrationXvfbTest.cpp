// The calibration station page in the real program on a real X server, by the keys xdotool
// presses: the flag file on the data volume starts the program into the page, an old CSV
// file is kept on "No", a setting typed in the settings list, connecting (no converter: the
// page keeps trying) and stopping it, a measurement that fails without a board, and the
// program left from MENU; a new start finds the setting kept in "calib.cfg" and the CSV file
// untouched.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramXvfbScene.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Program;

class CalibrationXvfb : public pm::test::ProgramXvfbScene {
 protected:
  fs::path Data() const { return fs::path(work_.path()) / "data"; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The start-up's boxes (the introduction of a first start, a full disc) are answered, the
  // program opens the page and asks about the old CSV file.
  std::string StartedIntoThePage(Program& program) {
    EXPECT_GT(program.Pid(), 0);
    EXPECT_TRUE(WaitForLine("CKT9Dlg::OnInitDialog", 20000));
    const std::string window = FindAnsweringWindow();
    if (window.empty()) return window;
    AnswerBoxesUntil(window, [&] { return CountNewLines("opening calib") > 0; });
    EXPECT_EQ(CountNewLines("opening calib"), 1);
    return window;
  }
  // MENU, up round to its last command, "Exit": the page the program was started into ends
  // the program.
  void Exit(const std::string& window, Program& program, const std::string& name) {
    Keys(window, {"F11", "Up"});
    Screenshot(window, "calibration-xvfb", name + "-menu");
    Keys(window, {"Return"});
    EXPECT_EQ(program.Wait(30000), 0);
  }
};

TEST_F(CalibrationXvfb, TheFlagFileStartsThePageWhoseSettingAndCsvAreKept) {
  WriteSettingsWithDemoSource();
  fs::create_directories(fs::path(work_.path()) / "PX6_DISC");
  std::ofstream(fs::path(work_.path()) / "PX6_DISC" / "kt9calibrationon") << "";
  fs::create_directories(Data());
  std::ofstream(Data() / "calib.cfg") << "[kt9]\r\nexportCsv=1\r\ncsvPath=results.csv\r\n";
  const std::string oldCsv = "9.81;9.8;9.81;9.83;\n";
  std::ofstream(Data() / "results.csv") << oldCsv;
  {
    Program program(Start(), Env());
    const std::string window = StartedIntoThePage(program);
    ASSERT_FALSE(window.empty());
    Screenshot(window, "calibration-xvfb", "delete-old-data");
    // "Delete old data?": No. The settings list follows; the second row is the sensor's
    // sensitivity, typed over.
    Keys(window, {"Escape"});
    Screenshot(window, "calibration-xvfb", "settings");
    Keys(window, {"Down", "Return"});
    Type(window, "9.81");
    Keys(window, {"Return"});
    Screenshot(window, "calibration-xvfb", "settings-changed");
    Keys(window, {"F2"});
    Screenshot(window, "calibration-xvfb", "page");
    // Connect: no converter answers, so the page stays connecting and retries.
    Keys(window, {"F2"});
    ASSERT_TRUE(WaitForLine("shift kdown: start connecting", 10000));
    Screenshot(window, "calibration-xvfb", "connecting");
    Keys(window, {"F2"});
    ASSERT_TRUE(WaitForLine("shift kdown: stop connecting", 10000));
    Screenshot(window, "calibration-xvfb", "stopped-connecting");
    // Start a local measurement: without a measuring board it cannot begin; Escape stops it,
    // and the board's error comes in a box with its caption. A measurement that failed adds
    // nothing to the CSV file.
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Starting meas", 10000));
    Screenshot(window, "calibration-xvfb", "measuring-without-board");
    Keys(window, {"Escape"});
    ASSERT_TRUE(WaitForLine("Box \"Error\" opened", 10000));
    Screenshot(window, "calibration-xvfb", "device-error-box");
    Keys(window, {"Return"});
    ASSERT_TRUE(WaitForLine("Meas stopped", 10000));
    Screenshot(window, "calibration-xvfb", "after-failed-measurement");
    Exit(window, program, "first");
  }
  std::string cfg = Read(Data() / "calib.cfg");
  EXPECT_NE(cfg.find("sensor.sensitivity=9.81\r\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("csvPath=results.csv\r\n"), std::string::npos) << cfg;
  EXPECT_EQ(Read(Data() / "results.csv"), oldCsv);

  // A new start: the page reads the kept setting (and writes it back on leaving; a page that
  // had not read it would write the default 1).
  {
    Program program(Start(), Env());
    const std::string window = StartedIntoThePage(program);
    ASSERT_FALSE(window.empty());
    Keys(window, {"Escape"});
    Screenshot(window, "calibration-xvfb", "settings-again");
    Keys(window, {"Escape"});
    Exit(window, program, "second");
  }
  cfg = Read(Data() / "calib.cfg");
  EXPECT_NE(cfg.find("sensor.sensitivity=9.81\r\n"), std::string::npos) << cfg;
  EXPECT_EQ(Read(Data() / "results.csv"), oldCsv);
}

}  // namespace
