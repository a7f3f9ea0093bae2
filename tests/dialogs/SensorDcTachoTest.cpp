// DC sensor and tacho lists: units that set sensitivity and offset for the DC input's unit,
// the position row of one channel only, and the checked trigger level, pulses and minimum speed.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dialogs/SensorDcTachoDialogs.h"
#include "dialogs/SettingsScene.h"

namespace pm::test {
namespace {

// Checks CSensorDCDialog and CSensorTachoDlg by handing each a sensor, playing choices and typed
// text into it, and reading back its rows and the resulting sensor. The input quantity and the
// speed unit come from the shared InstrumentGlobals, so the tests set them before the dialog is
// created, and the base scene restores them afterwards. SetUp removes the sensors folder once the
// base scene is up, so sensors stored earlier cannot affect a test.
class SensorDcTachoTest : public SettingsScene {
 protected:
  SensorDcTachoTest() : SettingsScene("sensors") {}
  void SetUp() override {
    SettingsScene::SetUp();
    std::filesystem::remove_all(WorkLayout().GetSensorsPath());
  }
};

TEST_F(SensorDcTachoTest, AUnitOfTheInputsQuantitySetsSensitivityAndOffset) {
  struct Case {
    bool inMa;
    const wchar_t* unit;
    float sensitivity;
    float offset;
    const wchar_t* label;
  };
  // A unit of the input's own quantity fixes the scale: one A is 1000 mA, so the sensitivity
  // becomes 1000 and the offset 0. With another quantity, such as g on a mA input, nothing can be
  // derived and the sensor's 2.5 and 4 stay.
  const Case cases[] = {
      {true, L"A", 1000.0f, 0.0f, L"Sensitivity [mA / A]"},
      {true, L"g", 2.5f, 4.0f, L"Sensitivity [mA / g]"},
      {false, L"V", 1000.0f, 0.0f, L"Sensitivity [mV / V]"},
      {false, L"mA", 2.5f, 4.0f, L"Sensitivity [mV / mA]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.unit));
    GetInstrumentGlobals().dcInputInMa = c.inMa;
    DcSensor sensor;
    // Neither value equals what a matching unit sets, so a missing change and an unwanted one both
    // show.
    sensor.sensitivity = 2.5f;
    sensor.offset = 4.0f;
    CSensorDCDialog dialog;
    dialog.SetDcChannel(sensor, false, false);
    std::wstring label;
    // The label is read after the pick and before Left, because the unit in it has to follow the
    // choice while the dialog is still open.
    Run(dialog, {Open(dialog, CSensorDCDialog::kUnitRow), Pick(dialog, c.unit),
                 [&] { label = LabelOf(dialog, CSensorDCDialog::kSensitivityRow); }, Shot("dc-sensor"), Key(VK_LEFT)});
    EXPECT_FLOAT_EQ(dialog.GetDcChannel().sensitivity, c.sensitivity);
    EXPECT_FLOAT_EQ(dialog.GetDcChannel().offset, c.offset);
    EXPECT_EQ(label, c.label);
  }
}

TEST_F(SensorDcTachoTest, AUnitWithoutANameShowsADashInTheSensitivityLabel) {
  // A user unit with an empty name is not the same as no unit, yet both have to show the dash, or
  // the label would end in nothing after the slash.
  m7100::Unit emptyUser;
  emptyUser.SetUserName(L"");
  m7100::Unit namedUser;
  namedUser.SetUserName(L"bar");
  const struct {
    const char* name;
    bool inMa;
    m7100::Unit unit;
    const wchar_t* label;
  } cases[] = {
      {"none, mV", false, m7100::Unit{}, L"Sensitivity [mV / -]"},
      {"none, mA", true, m7100::Unit{}, L"Sensitivity [mA / -]"},
      {"empty user name", false, emptyUser, L"Sensitivity [mV / -]"},
      {"user name", true, namedUser, L"Sensitivity [mA / bar]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GetInstrumentGlobals().dcInputInMa = c.inMa;
    DcSensor sensor;
    sensor.unit = c.unit;
    CSensorDCDialog dialog;
    dialog.SetDcChannel(sensor, false, false);
    std::wstring label;
    // The label is read without touching a row, so it comes from the sensor as handed over.
    std::vector<Step> steps = {[&] { label = LabelOf(dialog, CSensorDCDialog::kSensitivityRow); }};
    if (c.inMa && c.unit.IsNone()) steps.push_back(Shot("dc-sensor-no-unit"));
    steps.push_back(Key(VK_ESCAPE));
    Run(dialog, steps);
    EXPECT_EQ(label, c.label);
  }
}

TEST_F(SensorDcTachoTest, TheNameRowShowsTheNameWithItsAxisLetters) {
  const struct {
    const char* name;
    std::uint32_t axis;
    const wchar_t* shown;
  } cases[] = {{"Gap", 0, L"Gap"}, {"Gap", 2, L"Gap B"}, {"Gap", 3, L"Gap triax X"}, {"", 1, L"undef"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DcSensor sensor;
    std::strcpy(sensor.name, c.name);
    sensor.axis = c.axis;
    CSensorDCDialog dialog;
    dialog.SetDcChannel(sensor, false, false);
    std::wstring shown;
    std::vector<Step> steps = {[&] { shown = ValueOf(dialog, CSensorDCDialog::kNameRow); }};
    if (c.axis == 3) steps.push_back(Shot("dc-sensor-name-axis"));
    steps.push_back(Key(VK_ESCAPE));
    Run(dialog, steps);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(SensorDcTachoTest, AllDcHasNoPositionRowAndDifferingRowsShowBlank) {
  // Marks the offset and unit rows as having different values among the channels. Declared before
  // the dialog that gets its address, so it outlives it.
  MultiValueStates states;
  states.SetState(CSensorDCDialog::kOffsetRow, MultiValueStates::kDiffer);
  states.SetState(CSensorDCDialog::kUnitRow, MultiValueStates::kDiffer);
  CSensorDCDialog all;
  all.SetStates(&states);
  // The first flag asks for all DC channels at once. No single position fits them, so row 73 is
  // missing here and present for the one channel below.
  all.SetDcChannel(DcSensor(), true, false);
  Build(all);
  EXPECT_EQ(RowIds(all), (std::vector<UINT>{71, 72, 28, 67}));
  // A differing value shows as four spaces and not as the sensor's own offset, which would be true
  // for only some of the channels.
  EXPECT_EQ(ValueOf(all, CSensorDCDialog::kOffsetRow), L"    ");
  EXPECT_EQ(LabelOf(all, CSensorDCDialog::kSensitivityRow), L"Sensitivity [mV / -]");
  CSensorDCDialog one;
  one.SetDcChannel(DcSensor(), false, false);
  Build(one);
  EXPECT_EQ(RowIds(one), (std::vector<UINT>{71, 72, 28, 67, 73}));
}

TEST_F(SensorDcTachoTest, ZeroAndNonFiniteDcSensitivitiesAreRefused) {
  // "nan" parses as a number, and 1e40 is past the largest float of about 3.4e38. A check for zero
  // alone would let both through.
  for (const wchar_t* typed : {L"0", L"nan", L"1e40"}) {
    SCOPED_TRACE(SettingsScene::ToUtf8(typed));
    CSensorDCDialog dialog;
    // A default sensor has a sensitivity of 1, the value that has to remain after the refusal.
    dialog.SetDcChannel(DcSensor(), false, false);
    bool shown = false;
    // Answer looks for the box while it is open and then closes it with Enter, so that Left
    // reaches the dialog and saves.
    Run(dialog, {Open(dialog, CSensorDCDialog::kSensitivityRow), Pick(dialog, L"user"), Type(typed),
                 Answer(L"Sensitivity: invalid value", VK_RETURN, &shown), Key(VK_LEFT)});
    EXPECT_TRUE(shown);
    EXPECT_FLOAT_EQ(dialog.GetDcChannel().sensitivity, 1.0f);
  }
}

TEST_F(SensorDcTachoTest, TachoValuesAreCheckedAgainstTheirLimits) {
  // The last three fields are the whole expected tacho, so a case also fails when its entry lands
  // in a neighbouring field. A null message means that the entry is taken.
  struct Case {
    const char* name;
    UINT row;
    bool viaUser;
    const wchar_t* typed;
    const wchar_t* message;
    float level;
    double pulses;
    double minSpeed;
  };
  // Zero is outside the range for level and pulses, whereas the minimum speed has a lowest allowed
  // value of 0.01. In "2.5V" the number is good, but the text after it makes the entry invalid.
  const Case cases[] = {
      {"level -1", CSensorTachoDlg::kLevelRow, false, L"-1", L"Trig Level [V]: must be greater than 0", 1.0f, 1.0, 0.5},
      {"level 0", CSensorTachoDlg::kLevelRow, false, L"0", L"Trig Level [V]: must be greater than 0", 1.0f, 1.0, 0.5},
      {"level 12", CSensorTachoDlg::kLevelRow, false, L"12", L"Trig Level [V]: must be less or equal to 10", 1.0f,
       1.0, 0.5},
      {"level 2.5V", CSensorTachoDlg::kLevelRow, false, L"2.5V", L"Trig Level [V]: invalid value", 1.0f, 1.0, 0.5},
      {"level 2.5", CSensorTachoDlg::kLevelRow, false, L"2.5", nullptr, 2.5f, 1.0, 0.5},
      {"0 pulses", CSensorTachoDlg::kPulsesRow, true, L"0", L"Pulses per Rotation: must be greater than 0", 1.0f, 1.0,
       0.5},
      {"-2 pulses", CSensorTachoDlg::kPulsesRow, true, L"-2", L"Pulses per Rotation: must be greater than 0", 1.0f,
       1.0, 0.5},
      {"2 pulses", CSensorTachoDlg::kPulsesRow, true, L"2", nullptr, 1.0f, 2.0, 0.5},
      {"speed 0.005", CSensorTachoDlg::kMinSpeedRow, true, L"0.005", L"Min Speed: must be greater or equal to 0.01",
       1.0f, 1.0, 0.5},
      {"speed 3", CSensorTachoDlg::kMinSpeedRow, true, L"3", nullptr, 1.0f, 1.0, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TachoSensor tacho;
    tacho.triggerLevel = 1.0f;
    tacho.pulsesPerRotation = 1.0;
    tacho.minSpeed = 0.5;
    CSensorTachoDlg dialog;
    dialog.SetTacho(tacho);
    bool shown = false;
    std::vector<Step> steps = {Open(dialog, c.row)};
    // Pulses and speed are typed by way of the "user" choice; the level row opens the typing
    // window at once.
    if (c.viaUser) steps.push_back(Pick(dialog, L"user"));
    steps.push_back(Type(c.typed));
    // Added only where a box is expected, since otherwise its Enter would go to the dialog.
    if (c.message) steps.push_back(Answer(c.message, VK_RETURN, &shown));
    steps.push_back(Key(VK_LEFT));
    EXPECT_TRUE(Run(dialog, steps));
    EXPECT_EQ(shown, c.message != nullptr);
    EXPECT_FLOAT_EQ(dialog.GetTacho().triggerLevel, c.level);
    EXPECT_DOUBLE_EQ(dialog.GetTacho().pulsesPerRotation, c.pulses);
    EXPECT_DOUBLE_EQ(dialog.GetTacho().minSpeed, c.minSpeed);
  }
}

TEST_F(SensorDcTachoTest, MinimumSpeedIsShownAndTypedInTheSpeedUnit) {
  GetInstrumentGlobals().speedUnit = 14;  // RPM
  TachoSensor tacho;
  // Kept in turns per second whatever the display unit: 0.5 * 60 shows as 30 RPM.
  tacho.minSpeed = 0.5;
  CSensorTachoDlg dialog;
  dialog.SetTacho(tacho);
  std::wstring label;
  std::wstring value;
  bool shown = false;
  // The limit is converted as well: 0.01 becomes 0.6 RPM, so 0.3 is refused. The row then has to
  // be opened anew before 120 is typed.
  Run(dialog, {[&] {
                 label = LabelOf(dialog, CSensorTachoDlg::kMinSpeedRow);
                 value = ValueOf(dialog, CSensorTachoDlg::kMinSpeedRow);
               },
               Shot("tacho"), Open(dialog, CSensorTachoDlg::kMinSpeedRow), Pick(dialog, L"user"), Type(L"0.3"),
               Answer(L"Min Speed: must be greater or equal to 0.6", VK_RETURN, &shown),
               Open(dialog, CSensorTachoDlg::kMinSpeedRow), Pick(dialog, L"user"), Type(L"120"), Key(VK_LEFT)});
  EXPECT_EQ(label, L"Min Speed [RPM]");
  EXPECT_EQ(value, L"30");
  EXPECT_TRUE(shown);
  // 120 RPM / 60 gives 2 turns per second.
  EXPECT_DOUBLE_EQ(dialog.GetTacho().minSpeed, 2.0);
}

}  // namespace
}  // namespace pm::test
