// The calculator as a user meets it in the real program: from the launcher's MENU, the
// standard calculator adds on the numeric keypad, and the units converter, worked by touch,
// keeps the unit chosen for the next start of the program.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramXvfbScene.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Program;

class CalculatorXvfb : public pm::test::ProgramXvfbScene {
 protected:
  // The logged results of the bearing calculator that begin so.
  std::vector<std::string> BearingLines(const std::string& start) const {
    std::vector<std::string> found;
    for (const std::string& line : LogLines()) {
      if (line.rfind(start, 0) == 0) found.push_back(line);
    }
    return found;
  }
  // The calculator writes each evaluation into the log at the debug level.
  void PrepareWork() const { WriteSettingsWithDemoSource(u"[LOG]\r\nloglevel=1\r\n"); }
  // From the launcher: MENU, the RUN column, "Calculator" below "Stethoscope" (the grey rows
  // between are passed over).
  void OpenCalculatorMenu(const std::string& window) {
    Keys(window, {"F11", "Right", "Right", "Down", "Return"});
  }
  static void PressLock(const std::string& window) {
    pm::test::RunProgram({"xdotool", "windowfocus", "--sync", window}, 10000, true);
    pm::test::RunProgram({"xdotool", "key", "Num_Lock"}, 10000, true);
    Settle(window);
  }
  // The type chooser's list opens on "Displacement / Length"; "Velocity" is the next row.
  static void ChooseVelocity(const std::string& window) {
    Click(window, kTypeChooser);
    Keys(window, {"Down", "Return"});
  }
  // Where the converter's type chooser and From unit sit in the 1225 x 864 window.
  static constexpr std::pair<int, int> kTypeChooser{400, 212};
  static constexpr std::pair<int, int> kFromUnit{425, 338};
  // Where the bearing calculator's designation and speed entries sit.
  static constexpr std::pair<int, int> kDesignation{826, 212};
  static constexpr std::pair<int, int> kSpeed{238, 212};
  static constexpr std::pair<int, int> kBalls{238, 525};
  static constexpr std::pair<int, int> kBallDiameter{238, 590};
  static constexpr std::pair<int, int> kPitchDiameter{238, 674};
  // The unit id of the velocity's From unit in the converter's file; -1 when it has none.
  int VelocityFromUnitId() const {
    std::ifstream in(fs::path(work_.path()) / "data" / "units");
    Json::Value units;
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &units, nullptr)) return -1;
    const Json::Value& id = units["3"]["from"]["id"];
    return id.isInt() ? id.asInt() : -1;
  }
};

TEST_F(CalculatorXvfb, TheKeypadAddsAndTheConverterKeepsItsUnitOverARestart) {
  PrepareWork();
  {
    Program program(Start(), Env());
    const std::string window = Started(program);
    ASSERT_FALSE(window.empty());
    OpenCalculatorMenu(window);
    Screenshot(window, "calculator-flow", "menu");
    Keys(window, {"Return"});  // "Standard Calculator"
    // Num Lock on, then the keypad's keys 1, 2, +, 3, 0 and Enter. The digit keys are named by
    // their first meaning: xdotool would otherwise remap a spare key code for the second one.
    PressLock(window);
    Keys(window, {"KP_End", "KP_Down", "KP_Add", "KP_Next", "KP_Insert", "KP_Enter"});
    Screenshot(window, "calculator-flow", "standard-42");
    EXPECT_TRUE(WaitForLine("CalculatorEngine: 12+30 = 42", 5000));
    Keys(window, {"Escape", "Escape"});  // clears, then closes the calculator
    Keys(window, {"Down", "Down", "Return"});  // "Units Converter"
    ChooseVelocity(window);
    Screenshot(window, "calculator-flow", "velocity");
    // The From unit's list opens on mm/s: m/s, then ips.
    Click(window, kFromUnit);
    Screenshot(window, "calculator-flow", "velocity-units");
    Keys(window, {"Down", "Down", "Return"});
    Screenshot(window, "calculator-flow", "velocity-ips");
    Keys(window, {"Escape", "Escape", "F2"});
    EXPECT_EQ(program.Wait(30000), 0);
  }
  // The file keeps the velocity's From unit: ips, unit id 6 (velocity is unit type 3).
  EXPECT_EQ(VelocityFromUnitId(), 6);
  {
    Program program(Start(), Env());
    const std::string window = Started(program);
    ASSERT_FALSE(window.empty());
    OpenCalculatorMenu(window);
    Keys(window, {"Down", "Down", "Return"});
    ChooseVelocity(window);
    Screenshot(window, "calculator-flow", "reopened-velocity");
    Keys(window, {"Escape", "Escape", "F2"});
    EXPECT_EQ(program.Wait(30000), 0);
  }
  EXPECT_EQ(VelocityFromUnitId(), 6) << "the reopened converter wrote another unit back";
}

// A new work folder holds the bearing database (as `make run`'s does): the bearing calculator's
// search finds a bearing of it and the calculator gives its frequencies. The standard
// calculator takes the digits of the keyboard's top row.
TEST_F(CalculatorXvfb, TheBearingSearchFindsAShippedBearingAndTheTopRowDigitsType) {
  PrepareWork();
  const fs::path dtb = fs::path(work_.path()) / "data" / "Dtb";
  fs::create_directories(dtb);
  fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "Dtb" / "bdx01.kt9", dtb / "bdx01.kt9");
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenCalculatorMenu(window);
  Keys(window, {"Return"});  // "Standard Calculator"
  Keys(window, {"1", "2", "KP_Add", "3", "0", "Return"});
  Screenshot(window, "calculator-flow", "standard-top-row-42");
  EXPECT_TRUE(WaitForLine("CalculatorEngine: 12+30 = 42", 5000));
  Keys(window, {"Escape", "Escape"});
  Keys(window, {"Down", "Down", "Down", "Down", "Return"});  // "Bearings Calculator"
  Screenshot(window, "calculator-flow", "bearings-empty");
  // The designation opens the search over the database.
  Click(window, kDesignation);
  Screenshot(window, "calculator-flow", "bearings-search");
  Type(window, "6205");
  Screenshot(window, "calculator-flow", "bearings-search-6205");
  Keys(window, {"Return"});
  Screenshot(window, "calculator-flow", "bearings-race");
  Keys(window, {"Return"});  // the inner race turns
  Click(window, kSpeed);
  Type(window, "30");
  Keys(window, {"Return"});
  Screenshot(window, "calculator-flow", "bearings-6205-at-30Hz");
  // The 6205's frequencies at 30 Hz from the geometry the shipped database gives it (9 balls of
  // 7.938 mm on a 39.04 mm pitch circle, no contact angle; shown rounded) by the textbook
  // formulas.
  ASSERT_TRUE(WaitFor([this] { return !BearingLines("Bearings: 6205 at 30: ").empty(); }, 5000));
  const std::string shown = BearingLines("Bearings: 6205 at 30: ").back();
  const double ratio = 7.938 / 39.04;
  const std::pair<const char*, double> expected[] = {{"BPFO ", 4.5 * (1 - ratio) * 30},
                                                     {"BPFI ", 4.5 * (1 + ratio) * 30},
                                                     {"BSF ", 39.04 / (2 * 7.938) * (1 - ratio * ratio) * 30},
                                                     {"FTF ", 0.5 * (1 - ratio) * 30}};
  for (const auto& [name, hz] : expected) {
    const std::size_t at = shown.find(name);
    ASSERT_NE(at, std::string::npos) << name << shown;
    EXPECT_NEAR(std::stod(shown.substr(at + std::strlen(name))), hz, hz * 1e-3) << name << shown;
  }
  // The ball count typed again as it stands: the geometry behind the rounded diameters is the
  // database's still, so the same frequencies come again (the designation is gone: typed
  // geometry is no database bearing).
  Click(window, kBalls);
  Type(window, "9");
  Keys(window, {"Return"});
  Screenshot(window, "calculator-flow", "bearings-6205-balls-retyped");
  ASSERT_TRUE(WaitFor([this] { return !BearingLines("Bearings:  at 30: ").empty(); }, 5000));
  const std::string again = BearingLines("Bearings:  at 30: ").back();
  EXPECT_EQ(again.substr(again.find(" at 30: ")), shown.substr(shown.find(" at 30: ")));
  // The textbook example typed over the 6205's rounded diameters (Bd 7.938 shows "7.94", Pd
  // 39.04 shows "39"): 9 balls, Bd 7.94, Pd 39.04 at 1 Hz (60 rpm) give BPFO 3.5848 and BPFI
  // 5.4152 Hz; the hidden 7.938 would give 3.5850 and 5.4150.
  for (const auto& [row, text] : {std::pair{kBallDiameter, "7.94"}, {kPitchDiameter, "39.04"}, {kSpeed, "1"}}) {
    Click(window, row);
    Type(window, text);
    Keys(window, {"Return"});
  }
  Screenshot(window, "calculator-flow", "bearings-textbook-example-typed");
  ASSERT_TRUE(WaitFor([this] { return !BearingLines("Bearings:  at 1: ").empty(); }, 5000));
  const std::string typed = BearingLines("Bearings:  at 1: ").back();
  for (const auto& [name, hz] : {std::pair{"BPFO ", 3.5848}, {"BPFI ", 5.4152}}) {
    const std::size_t at = typed.find(name);
    ASSERT_NE(at, std::string::npos) << name << typed;
    EXPECT_NEAR(std::stod(typed.substr(at + std::strlen(name))), hz, 5e-5) << name << typed;
  }
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("Bearing database: cannot read", 0) == 0; }),
            0);
  Keys(window, {"Escape", "Escape", "F2"});
  EXPECT_EQ(program.Wait(30000), 0);
}

// Keys as fast as a held key repeats, from the vibration converter out to the launcher and
// into whatever they open there (the shortcut list among others), leave a program that still
// answers: Escape goes back step by step to the launcher, whose exit key ends the program.
TEST_F(CalculatorXvfb, RapidKeysFromTheConverterLeaveTheProgramAnswering) {
  PrepareWork();
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  OpenCalculatorMenu(window);
  Keys(window, {"Down", "Down", "Down", "Return"});  // "Vibration Units Converter"
  Screenshot(window, "calculator-flow", "rapid-start");
  pm::test::RunProgram({"xdotool", "windowfocus", "--sync", window}, 10000, true);
  pm::test::RunProgram({"xdotool", "key", "--delay", "10", "--window", window, "Down", "Down", "Return", "1", "2",
                        "Escape", "Escape", "Escape", "F3", "Down", "Return", "Escape", "F4", "Escape", "F5", "Down",
                        "Up", "Escape", "F6", "Escape", "Escape", "Escape"},
                       10000, true);
  Screenshot(window, "calculator-flow", "rapid-after-keys");
  for (int i = 0; i < 4; ++i) Press(window, "Escape");
  Screenshot(window, "calculator-flow", "rapid-launcher");
  Keys(window, {"F2"});
  EXPECT_EQ(program.Wait(30000), 0) << "the program no longer answered its keys";
}

}  // namespace
