// The AC point list: rows by part and channel count, the bearing rows that follow the source,
// units that set the sensitivity, the ICP question on OK, typed diameters in inches, the
// recently used bearings, the sensor list (save, reopen, typed names, damaged and unwritable
// files, a listed sensor taken for all channels), refused sensitivities and names that must
// not leave the sensors folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "controls/layout/AppearanceSetup.h"
#include "core/fs/UtilsError.h"
#include "datamodel/sensors/SensorsList.h"
#include "dialogs/AcPointDialog.h"
#include "dialogs/SensorHelperWindow.h"
#include "dialogs/SensorListOps.h"
#include "dialogs/SettingsScene.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMessages.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test an empty sensors folder and a sensor, a bearing and channel options
// to pass to the dialog. Tests pass a list of steps to Run, which plays them while the dialog is
// open; values seen on the way are captured by reference and checked afterwards. VK_LEFT closes
// the list as OK, VK_ESCAPE leaves it without saving.
class AcPointTest : public SettingsScene {
 protected:
  AcPointTest() : SettingsScene("sensors") {}
  void SetUp() override {
    SettingsScene::SetUp();
    sensors = WorkLayout().GetSensorsPath();
    // Removes the folder itself, not just its files. Tests that place files there create it first,
    // and the others rely on saving to create it.
    fs::remove_all(sensors);
    // The tests count the offered bearings and address them by index, so they need to start from
    // an empty list.
    GetInstrument().recentBearings.clear();
    // ICP with an acceleration unit closes without a question. A test that changes the unit must
    // either switch ICP off or answer the question.
    sensor.unit = m7100::kUnitGAcc;
    sensor.icp = 1;
  }
  void TearDown() override {
    std::error_code error;
    // Write permission has to come back first, because one test takes it away and entries cannot
    // be deleted from a folder without it. The error code overloads keep a missing folder from
    // throwing here.
    fs::permissions(sensors, fs::perms::owner_all, error);
    fs::remove_all(sensors, error);
    SettingsScene::TearDown();
  }
  // Only name and ball count vary; both diameters are fixed.
  static BearingEntry Entry(const wchar_t* name, double balls) {
    BearingEntry e;
    e.name = name;
    e.ballCount = balls;
    e.ballDiameter = 5;
    e.pitchDiameter = 30;
    return e;
  }
  std::wstring sensors;
  AcSensor sensor;
  Bearing bearing;
  ChannelOptions iso;
};

TEST_F(AcPointTest, RowsFollowThePartsTheChannelCountAndTheUnit) {
  struct Case {
    const char* name;
    bool all;
    m7100::Unit unit;
    std::vector<UINT> rows;
  };
  // With the sensor alone the list stops after its four rows. The single-channel cases also pass
  // bearing and channel options; there row 77 is absent for mm/s but present for um and V. The
  // bearing is undefined, so of its rows only 94 shows.
  const Case cases[] = {
      {"all AC", true, m7100::kUnitMillimeter, {70, 71, 28, 67}},
      {"one channel, mm/s", false, m7100::kUnitMmPerS, {70, 71, 28, 67, 73, 92, 94}},
      {"one channel, um", false, m7100::kUnitMicrometer, {70, 71, 28, 67, 73, 77, 92, 94}},
      {"one channel, V", false, m7100::kUnitVolt, {70, 71, 28, 67, 73, 77, 92, 94}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sensor.unit = c.unit;
    AcPointDialog dialog;
    if (c.all) {
      dialog.SetAcSensor(sensor);
    } else {
      dialog.SetAll(sensor, bearing, iso);
    }
    Build(dialog);
    EXPECT_EQ(RowIds(dialog), c.rows);
  }
}

TEST_F(AcPointTest, UserBearingShowsItsGeometryAndUndefHidesIt) {
  AcPointDialog dialog;
  dialog.SetBearing(bearing);
  std::vector<UINT> user;
  std::vector<UINT> undef;
  std::wstring balls;
  // The rows are read twice within one run, after each choice, since the list is rebuilt when the
  // bearing source changes.
  Run(dialog, {Open(dialog, AcPointDialog::kBearingRow), Pick(dialog, L"user"), [&] {
                 user = RowIds(dialog);
                 balls = ValueOf(dialog, AcPointDialog::kBallsRow);
               },
               Shot("bearing-user"), Open(dialog, AcPointDialog::kBearingRow), Pick(dialog, L"undef"),
               [&] { undef = RowIds(dialog); }, Key(VK_LEFT)});
  // Row 94 is the source and stays; the geometry rows 95 to 99 come and go with it.
  EXPECT_EQ(user, (std::vector<UINT>{94, 95, 96, 97, 98, 99}));
  EXPECT_EQ(balls, L"1");
  EXPECT_EQ(undef, (std::vector<UINT>{94}));
  EXPECT_EQ(dialog.GetBearing().kind, Bearing::kDefault);
}

TEST_F(AcPointTest, AnUndefinedBearingSourceReadsTheMeasurementsUndefText) {
  // Translated, the two catalogue entries of "undef" differ.
  const CString measUndef = g_TextsMeasDlg.UNDEF;
  const CString positionUndef = g_TextsSensorDlg.PositionUndef;
  g_TextsMeasDlg.UNDEF = L"nedef.";
  g_TextsSensorDlg.PositionUndef = L"nedefinov\u00E1no";
  AcPointDialog dialog;
  dialog.SetBearing(bearing);
  std::wstring shown;
  std::vector<std::wstring> choices;
  Run(dialog, {[&] { shown = ValueOf(dialog, AcPointDialog::kBearingRow); }, Open(dialog, AcPointDialog::kBearingRow),
               [&] { choices = ChoiceTexts(dialog); }, Shot("bearing-undef-translated"), Key(VK_ESCAPE)});
  // Restored before the checks, because a failing ASSERT leaves the function at once and would let
  // the changed texts reach later tests.
  g_TextsMeasDlg.UNDEF = measUndef;
  g_TextsSensorDlg.PositionUndef = positionUndef;
  EXPECT_EQ(shown, L"nedef.");
  ASSERT_GE(choices.size(), 3u);
  EXPECT_EQ(choices[2], L"nedef.");
}

TEST_F(AcPointTest, AVoltageUnitSetsTheSensitivityAndGLeavesIt) {
  struct Case {
    const wchar_t* unit;
    float sensitivity;
  };
  // Choosing V sets 1000 and mV sets 1, whatever stood there before; for g and mm/s the 25 must
  // survive.
  for (const Case& c : {Case{L"V", 1000.0f}, Case{L"mV", 1.0f}, Case{L"g", 25.0f}, Case{L"mm/s", 25.0f}}) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.unit));
    sensor.sensitivity = 25.0f;
    // With ICP on, closing with V, mV or mm/s would raise the ICP question, and no step here
    // answers it.
    sensor.icp = 0;
    AcPointDialog dialog;
    dialog.SetAcSensor(sensor);
    Run(dialog, {Open(dialog, AcPointDialog::kUnitRow), Pick(dialog, c.unit), Key(VK_LEFT)});
    EXPECT_FLOAT_EQ(dialog.GetAcSensor().sensitivity, c.sensitivity);
  }
}

TEST_F(AcPointTest, OkWithIcpOnAsksUnlessTheUnitIsAnAcceleration) {
  struct Case {
    m7100::Unit unit;
    UINT answer;  // 0: no question expected
    bool saved;
  };
  // Enter confirms and saves; Escape only returns to the list, which then needs an Escape of its
  // own before Run can end and report false. For g the flag has to stay false, which shows that no
  // box came up.
  for (const Case& c : {Case{m7100::kUnitMmPerS, VK_RETURN, true}, Case{m7100::kUnitMmPerS, VK_ESCAPE, false},
                        Case{m7100::kUnitGAcc, 0, true}}) {
    sensor.unit = c.unit;
    AcPointDialog dialog;
    dialog.SetAcSensor(sensor);
    bool asked = false;
    std::vector<Step> steps = {Key(VK_LEFT)};
    if (c.answer) steps.push_back(Answer(L"ICP is on! Confirm?", c.answer, &asked));
    if (!c.saved) steps.push_back(Key(VK_ESCAPE));  // the list stays open: leave it
    EXPECT_EQ(Run(dialog, steps), c.saved);
    EXPECT_EQ(asked, c.answer != 0);
  }
}

TEST_F(AcPointTest, TheIcpQuestionIsTakenFromTheTextCatalogue) {
  const CString warning = g_TextsMessages.Warning;
  const CString icpOn = g_TextsMessages.IcpOnWarning;
  const CString confirm = g_TextsMessages.ConfirmQuestion;
  // The caption comes from one entry, and the question is two entries joined by a space, so all
  // three are replaced to prove that none is fixed in the dialog.
  g_TextsMessages.Warning = L"Varov\u00E1n\u00ED";
  g_TextsMessages.IcpOnWarning = L"ICP je zapnuto!";
  g_TextsMessages.ConfirmQuestion = L"Potvrdit?";
  sensor.unit = m7100::kUnitMmPerS;
  AcPointDialog dialog;
  dialog.SetAcSensor(sensor);
  bool caption = false;
  bool question = false;
  // The caption has to be looked up before the Answer step, which closes the box.
  const bool saved = Run(dialog, {Key(VK_LEFT), [&] { caption = FindChildWindow(&main, L"Varov\u00E1n\u00ED") != nullptr; },
                                  Shot("icp-question-from-catalogue"),
                                  Answer(L"ICP je zapnuto! Potvrdit?", VK_RETURN, &question)});
  g_TextsMessages.Warning = warning;
  g_TextsMessages.IcpOnWarning = icpOn;
  g_TextsMessages.ConfirmQuestion = confirm;
  EXPECT_TRUE(saved);
  EXPECT_TRUE(caption);
  EXPECT_TRUE(question);
}

TEST_F(AcPointTest, TheNameRowShowsTheNameWithItsAxisLetters) {
  // Axis 0 adds nothing, 1 adds a letter, and 4 adds the word triax as well. "Triax 2" already has
  // that word, so axis 5 adds only Z. An empty name shows undef without letters, even though axis
  // 3 is set.
  const struct {
    const char* name;
    std::uint32_t axis;
    const wchar_t* shown;
  } cases[] = {{"Shaft", 0, L"Shaft"},       {"Shaft", 1, L"Shaft A"},
               {"Shaft", 4, L"Shaft triax Y"}, {"Triax 2", 5, L"Triax 2 Z"},
               {"", 3, L"undef"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name field is a fixed char array, so names in this table must stay shorter than it.
    std::strcpy(sensor.name, c.name);
    sensor.axis = c.axis;
    AcPointDialog dialog;
    dialog.SetAcSensor(sensor);
    std::wstring shown;
    std::vector<Step> steps = {[&] { shown = ValueOf(dialog, AcPointDialog::kNameRow); }};
    if (c.axis == 4) steps.push_back(Shot("sensor-name-axis"));
    steps.push_back(Key(VK_ESCAPE));
    Run(dialog, steps);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(AcPointTest, TypedDiametersAreInchesInTheImperialSystem) {
  struct Case {
    // 1 selects inches, 0 millimetres.
    int unitsType;
    const wchar_t* typed;
    // Always in millimetres, whatever the user types in: 2 inches are 2 * 25.4 = 50.8.
    double stored;
    const wchar_t* shown;
  };
  // A negative diameter and a text that is no number are refused (stored -1: unchanged).
  for (const Case& c : {Case{1, L"2", 50.8, L"2.000"}, Case{0, L"-2", -1.0, L""}, Case{1, L"x", -1.0, L""},
                        Case{0, L"2.5mm", -1.0, L""}}) {
    SCOPED_TRACE(c.unitsType);
    GetInstrumentGlobals().unitsType = c.unitsType;
    Bearing geometry;
    const BearingEntry entry = Bearing::DefaultEntry();
    // The ball diameter row exists only for a bearing with geometry, so a plain default bearing
    // would leave nothing to open.
    geometry.SetGeometry(&entry);
    AcPointDialog dialog;
    dialog.SetBearing(geometry);
    std::wstring shown;
    bool box = false;
    Run(dialog, {Open(dialog, AcPointDialog::kBallDiameterRow), Type(c.typed),
                 [&] {
                   // Enter is sent only when the error box is really there; otherwise it would go
                   // to the list and act on the selected row.
                   box = FindChildWindow(&main, L"Error") != nullptr;
                   if (box) ui.PostKey(VK_RETURN);
                 },
                 [&] { shown = ValueOf(dialog, AcPointDialog::kBallDiameterRow); }, Key(VK_LEFT)});
    EXPECT_EQ(box, c.stored < 0.0);
    // After a refusal the diameter must still be the one from the default entry; -1 in the table
    // is only a marker and is never stored.
    EXPECT_NEAR(dialog.GetBearing().entry.ballDiameter, c.stored < 0.0 ? entry.ballDiameter : c.stored, 1e-9);
    EXPECT_EQ(dialog.GetLengthText(), c.unitsType == 1 ? CString(L"in") : CString(L"mm"));
  }
}

TEST_F(AcPointTest, RecentBearingsAreOfferedNewestFirstAndTheEleventhDropsTheOldest) {
  Instrument& instrument = GetInstrument();
  // Adds 6200 to 6209, which fills the list to its limit of ten. The eleventh entry pushes out
  // 6200, so 6201 becomes the front.
  for (int i = 0; i < 10; ++i) {
    CString name;
    name.Format(L"62%02d", i);
    instrument.AddRecentBearing(Entry(name, 7 + i));
  }
  instrument.AddRecentBearing(Entry(L"6310", 9));  // the eleventh
  ASSERT_EQ(instrument.recentBearings.size(), 10u);
  EXPECT_EQ(instrument.recentBearings.front().name, CString(L"6201"));

  AcPointDialog dialog;
  dialog.SetBearing(bearing);
  std::vector<std::wstring> choices;
  Run(dialog, {Open(dialog, AcPointDialog::kBearingRow), [&] { choices = ChoiceTexts(dialog); },
               Shot("bearing-recent"), Pick(dialog, L"6205"), Key(VK_LEFT)});
  // Three fixed choices come before the ten recent ones. The list is kept oldest first but offered
  // in reverse, so index 3 is the newest, 6310, and index 12 the oldest, 6201.
  ASSERT_EQ(choices.size(), 13u);
  EXPECT_EQ(choices[3], L"6310");
  EXPECT_EQ(choices[12], L"6201");
  EXPECT_EQ(dialog.GetBearing().kind, Bearing::kFromList);
  EXPECT_EQ(dialog.GetBearing().entry.name, CString(L"6205"));
  // Taken again: it moves to the end, the list keeps its length.
  EXPECT_EQ(instrument.recentBearings.back().name, CString(L"6205"));
  EXPECT_EQ(instrument.recentBearings.size(), 10u);
}

TEST_F(AcPointTest, ASavedSensorIsListedWhenOpenedAgainAndATypedListedNameAsks) {
  StoreSensorName(sensor.name, L"Acc 1");
  sensor.sensitivity = 98.5f;
  {
    // The block ends the first dialog before the next one is made, so the second can know the
    // sensor only from the file.
    AcPointDialog dialog;
    dialog.SetAcSensor(sensor);
    std::vector<std::wstring> choices;
    Run(dialog, {Open(dialog, AcPointDialog::kNameRow), [&] { choices = ChoiceTexts(dialog); }, Pick(dialog, L"save"),
                 Key(VK_LEFT)});
    // Nothing is listed yet, so only the fixed choices appear; "save" is offered because the
    // sensor has a name that the list lacks.
    EXPECT_EQ(choices, (std::vector<std::wstring>{L"undef", L"user", L"save"}));
  }
  EXPECT_TRUE(fs::exists(fs::path(sensors) / "sensors.json"));
  // Opened again: the list holds it, with "delete" and without "save".
  AcSensor other;
  other.unit = m7100::kUnitGAcc;
  // Differs from the stored 98.5, so the final value tells whether the listed parameters were
  // loaded.
  other.sensitivity = 10.0f;
  AcPointDialog dialog;
  dialog.SetAcSensor(other);
  std::vector<std::wstring> choices;
  bool asked = false;
  Run(dialog, {Open(dialog, AcPointDialog::kNameRow), [&] { choices = ChoiceTexts(dialog); }, Shot("sensor-names"),
               Pick(dialog, L"user"), Type(L"Acc 1"), Answer(L"Load its parameters?", VK_RETURN, &asked),
               Key(VK_LEFT)});
  // Listed names stand between "undef" and "user". This sensor was given no name, and "save" is
  // not offered.
  EXPECT_EQ(choices, (std::vector<std::wstring>{L"undef", L"Acc 1", L"user"}));
  EXPECT_TRUE(asked);
  EXPECT_FLOAT_EQ(dialog.GetAcSensor().sensitivity, 98.5f);
  EXPECT_EQ(std::string(dialog.GetAcSensor().name), "Acc 1");

  // No keeps the values; a picked listed name takes them without asking.
  AcPointDialog keep;
  // Typing a listed name asks first, and Escape keeps the 10 that was there. Picking the name from
  // the list, as the third dialog does, is explicit enough to load 98.5 without a question.
  keep.SetAcSensor(other);
  Run(keep, {Open(keep, AcPointDialog::kNameRow), Pick(keep, L"user"), Type(L"Acc 1"),
             Answer(L"Load its parameters?", VK_ESCAPE, &asked), Key(VK_LEFT)});
  EXPECT_FLOAT_EQ(keep.GetAcSensor().sensitivity, 10.0f);
  AcPointDialog picked;
  picked.SetAcSensor(other);
  Run(picked, {Open(picked, AcPointDialog::kNameRow), Pick(picked, L"Acc 1"), Key(VK_LEFT)});
  EXPECT_FLOAT_EQ(picked.GetAcSensor().sensitivity, 98.5f);
}

TEST_F(AcPointTest, AListedNameWhoseValuesAreTheCurrentOnesStillGoesWholeToAllAc) {
  AcSensor listed = sensor;
  listed.sensitivity = 98.5f;
  StoreSensorName(listed.name, L"Acc 1");
  SensorList list;
  // The list is keyed by the sensor's name, and the dialog looks a picked or typed name up by the
  // same key.
  list[listed.name] = Sensor::FromAcSensor(listed);
  WriteSensorsList(list, CString(sensors.c_str()));
  // The first channel already holds the listed values; the others may not.
  const struct {
    const char* name;
    const wchar_t* before;
    bool typed;
  } cases[] = {{"picked", L"Acc 1", false}, {"typed", L"Old name", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AcSensor first = listed;
    StoreSensorName(first.name, c.before);
    // Declared before the dialog because the dialog holds a pointer to it; locals are destroyed in
    // reverse order, so the states outlive it.
    MultiValueStates states;
    AcPointDialog dialog;
    dialog.SetStates(&states);
    dialog.SetAcSensor(first);
    std::vector<Step> steps = {Open(dialog, AcPointDialog::kNameRow)};
    if (c.typed) {
      steps.push_back(Pick(dialog, L"user"));
      steps.push_back(Type(L"Acc 1"));
    } else {
      steps.push_back(Pick(dialog, L"Acc 1"));
    }
    steps.push_back(Key(VK_LEFT));
    EXPECT_TRUE(Run(dialog, steps));  // no question: nothing differs
    EXPECT_EQ(std::string(dialog.GetAcSensor().name), "Acc 1");
    // Comparing old and new values would mark nothing here, and channels with other values would
    // then keep them. Taking a listed sensor therefore has to mark ICP, sensitivity, unit and name
    // as changed even when their values stay the same.
    for (UINT row : {AcPointDialog::kIcpRow, AcPointDialog::kSensitivityRow, AcPointDialog::kUnitRow,
                     AcPointDialog::kNameRow}) {
      EXPECT_TRUE(states.IsChanged(static_cast<int>(row))) << "row " << row;
    }
  }
}

TEST_F(AcPointTest, SensitivitiesAndPositionsOutsideTheirLimitsAreRefusedWithTheLimit) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    const wchar_t* told;
  };
  // The whole text must be a finite number, so "100x", "4o", "nan" and "inf" are invalid rather
  // than cut short or taken. A number that does parse is held against the limits: 1e300 is beyond
  // the range of a float, yet it is reported as above 100000. Sensitivity must be above 0, and the
  // angle must lie between -180 and 180.
  const Case cases[] = {
      {AcPointDialog::kSensitivityRow, L"0", L"Sensitivity: must be greater than 0"},
      {AcPointDialog::kSensitivityRow, L"-2", L"Sensitivity: must be greater than 0"},
      {AcPointDialog::kSensitivityRow, L"abc", L"Sensitivity: invalid value"},
      {AcPointDialog::kSensitivityRow, L"nan", L"Sensitivity: invalid value"},
      {AcPointDialog::kSensitivityRow, L"inf", L"Sensitivity: invalid value"},
      {AcPointDialog::kSensitivityRow, L"100x", L"Sensitivity: invalid value"},
      {AcPointDialog::kSensitivityRow, L"1e300", L"Sensitivity: must be less or equal to 100000"},
      {AcPointDialog::kPositionRow, L"400", L"Position [\u00B0]: must be less or equal to 180"},
      {AcPointDialog::kPositionRow, L"-181", L"Position [\u00B0]: must be greater or equal to -180"},
      {AcPointDialog::kPositionRow, L"4o", L"Position [\u00B0]: invalid value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    // Both values are set again for every case, since a refused entry must leave the edited field
    // and also the other one as they were.
    sensor.sensitivity = 100.0f;
    sensor.position = 45.0f;
    AcPointDialog dialog;
    dialog.SetAll(sensor, bearing, iso);
    bool shown = false;
    Run(dialog, {Open(dialog, c.row), Pick(dialog, L"user"), Type(c.typed),
                 [&] {
                   // Shot returns a step, so the extra parentheses run it at once, and only for
                   // this one text. The picture has to be taken while the box is open, before the
                   // Answer step.
                   if (std::wstring(c.typed) == L"400") Shot("sensor-position-refused")();
                 },
                 Answer(c.told, VK_RETURN, &shown), Key(VK_LEFT)});
    EXPECT_TRUE(shown);
    EXPECT_FLOAT_EQ(dialog.GetAcSensor().sensitivity, 100.0f);
    EXPECT_FLOAT_EQ(dialog.GetAcSensor().position, 45.0f);
  }
  // Within the limits the typed angle is stored and shown as typed.
  AcPointDialog dialog;
  dialog.SetAll(sensor, bearing, iso);
  Run(dialog, {Open(dialog, AcPointDialog::kPositionRow), Pick(dialog, L"user"), Type(L"-135"), Key(VK_LEFT)});
  EXPECT_FLOAT_EQ(dialog.GetAcSensor().position, -135.0f);
}

TEST_F(AcPointTest, ADamagedListIsShownEmptyAndAnUnwritableOneReportsTheSave) {
  fs::create_directories(sensors);
  std::ofstream(fs::path(sensors) / "sensors.json") << "{ not json";
  std::vector<CString> boxes;
  // Collects the headings of reported errors instead of showing them; the previous sink is kept so
  // that it can be put back.
  utils::ShowSink previous = utils::SetShowSink([&](const CString& heading, const CString&) { boxes.push_back(heading); });
  StoreSensorName(sensor.name, L"Vel");
  AcPointDialog dialog;
  dialog.SetAcSensor(sensor);
  // The list is read while the sensor is being set, so the error is already reported here, before
  // the dialog runs.
  EXPECT_TRUE(dialog.GetSensorList().empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CString(L"Error while reading sensors list."));
  // Editing goes on; a folder that cannot be written reports the save.
  fs::remove_all(sensors);
  fs::create_directories(sensors);
  fs::permissions(sensors, fs::perms::owner_read | fs::perms::owner_exec);
  // Root is not bound by permission bits, so the save would succeed and no second error would
  // come; that check is left out for root.
  const bool root = ::geteuid() == 0;
  Run(dialog, {Open(dialog, AcPointDialog::kNameRow), Pick(dialog, L"save"), Key(VK_LEFT)});
  // The sink refers to the local vector and must not stay installed once this function has
  // returned.
  utils::SetShowSink(previous);
  if (!root) {
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], CString(L"Error while writing sensors list."));
  }
}

// The failed read of a damaged list is shown, and the list's reader has set the damaged file aside: a sensor saved
// afterwards starts a new list and loses none of the damaged file's bytes.
TEST_F(AcPointTest, ASensorSavedAfterADamagedListKeepsTheDamagedFileAside) {
  fs::create_directories(sensors);
  const fs::path list = fs::path(sensors) / "sensors.json";
  std::ofstream(list) << "{ not json";
  std::vector<CString> boxes;
  utils::ShowSink previous = utils::SetShowSink([&](const CString& heading, const CString&) { boxes.push_back(heading); });
  StoreSensorName(sensor.name, L"Vel");
  AcPointDialog dialog;
  dialog.SetAcSensor(sensor);
  Run(dialog, {Open(dialog, AcPointDialog::kNameRow), Pick(dialog, L"save"), Key(VK_LEFT)});
  utils::SetShowSink(previous);
  // Exactly one report: reading failed, and the save that followed went through.
  EXPECT_EQ(boxes, (std::vector<CString>{L"Error while reading sensors list."}));
  // The suffix is added to the full file name, giving sensors.json.damaged, and the bytes must be
  // unchanged.
  EXPECT_EQ(ReadFileBytes(list.string() + ".damaged"), "{ not json");
  SensorList read;
  ASSERT_TRUE(ReadSensorsList(read, CString(sensors.c_str())));
  // The new list holds the saved sensor alone; nothing was taken over from the damaged text.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.begin()->first, "Vel");
}

TEST_F(AcPointTest, NamesThatCouldLeaveTheSensorsFolderHaveNoLinearisationNote) {
  // Files are really created for these names, sub/x.lin among them, so a refusal comes from the
  // name itself and not from a file that happens to be absent.
  fs::create_directories(fs::path(sensors) / "sub");
  std::ofstream(fs::path(sensors) / "Lin.lin") << "x";
  std::ofstream(fs::path(sensors).parent_path() / "outside.lin") << "x";
  std::ofstream(fs::path(sensors) / "sub" / "x.lin") << "x";
  EXPECT_TRUE(HasLinearisationFile("Lin"));
  EXPECT_FALSE(HasLinearisationFile("../outside"));
  EXPECT_FALSE(HasLinearisationFile("..\\outside"));
  EXPECT_FALSE(HasLinearisationFile("sub/x"));
  EXPECT_FALSE(HasLinearisationFile(""));
  // A long typed name is cut at a whole character within the field.
  CString longName;
  for (int i = 0; i < 80; ++i) longName += L"\u00E9";  // two bytes each
  char name[kSensorNameSize];
  StoreSensorName(name, longName);
  // 80 letters would need 160 bytes. 126 bytes hold 63 whole letters; one byte more would store
  // half a letter and leave invalid UTF-8.
  EXPECT_EQ(std::strlen(name), 126u);
}

TEST_F(AcPointTest, TheAnglePictureSitsInTheScreensCornerAndShowsWithThePositionChoices) {
  const RECT saved = ScreenRect;
  // A known screen size makes the expected rectangle exact: 400 wide and 247 high, ending at the
  // lower right corner 800, 600.
  ScreenRect = {0, 0, 800, 600};
  SensorHelperWindow picture(L"/nonexistent");
  ASSERT_TRUE(picture.CreateOverlay());
  CRect rect;
  picture.GetWindowRect(&rect);
  // The window rectangle comes in screen coordinates and is turned into those of the main window
  // before it is compared.
  main.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(400, 353, 800, 600));
  EXPECT_EQ(picture.GetShowCmd(), 353);
  // The path does not exist, so the overlay is created without a picture, and it stays hidden and
  // disabled.
  EXPECT_FALSE(picture.HasPicture());
  EXPECT_FALSE(picture.IsWindowVisible());
  EXPECT_FALSE(picture.IsWindowEnabled());
  // Destroyed before the dialog starts, because the search below goes by type and would find this
  // window as well.
  picture.DestroyWindow();
  ScreenRect = saved;

  AcPointDialog dialog;
  dialog.SetAll(sensor, bearing, iso);
  bool shown = false;
  bool hidden = true;
  CWnd* overlay = nullptr;
  Run(dialog, {Open(dialog, AcPointDialog::kPositionRow), [&] {
                 overlay = main.GetDlgItem(SensorHelperWindow::kControlId);
                 // Walks the main window's children and recognises the overlay by its class, so
                 // the result does not depend on a control id.
                 for (CWnd* w = main.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
                   if (dynamic_cast<SensorHelperWindow*>(w)) shown = w->IsWindowVisible() != FALSE;
                 }
               },
               Shot("position-choices"), Key(VK_ESCAPE), [&] {
                 // Starts as true and is cleared only by a visible overlay, so the check holds
                 // whether the window was hidden or destroyed. The first Escape has closed just
                 // the choices; the last one leaves the list.
                 hidden = true;
                 for (CWnd* w = main.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
                   if (dynamic_cast<SensorHelperWindow*>(w) && w->IsWindowVisible()) hidden = false;
                 }
               },
               Key(VK_ESCAPE)});
  (void)overlay;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hidden);
}

}  // namespace
}  // namespace pm::test
