// Balancing settings lists: the rotor picture that follows the plane count, the rows of two
// planes, typed weight positions, the grade list, the units of the advanced balancer and of
// the imperial system, the set-up picture window, the typed rotor values in their display
// units and the "Balancing Error" box of a refusing check.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/BitmapPlayer.h"
#include "controls/BmpFixture.h"
#include "controls/dialogs/CMsgDlg.h"
#include "dialogs/BalancingDialogs.h"
#include "dialogs/SettingsScene.h"
#include "settings/SpecSettings.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

class BalancingTest : public SettingsScene {
 protected:
  BalancingTest() : SettingsScene("balancing") {}
  BalancerSettings Settings(std::uint32_t mode) {
    BalancerSettings s;
    s.Init(nullptr);
    s.mode = mode;
    return s;
  }
  // Types the text into the row's typed choice, answers an "Error" box when one comes and
  // leaves; whether a box came.
  bool TypeIntoRow(ModalParamDlg& dialog, UINT row, const wchar_t* typedChoice, const wchar_t* text) {
    bool box = false;
    Run(dialog, {Open(dialog, row), Pick(dialog, typedChoice), Type(text),
                 [&] {
                   box = FindChildWindow(&main, L"Error") != nullptr;
                   if (box) ui.PostKey(VK_RETURN);
                 },
                 Key(VK_LEFT)});
    return box;
  }
  // The same, with the text of the box ("" when none came).
  std::wstring TypeIntoRowTold(ModalParamDlg& dialog, UINT row, const wchar_t* typedChoice, const wchar_t* text,
                               const char* shot = nullptr) {
    std::wstring told;
    Run(dialog, {Open(dialog, row), Pick(dialog, typedChoice), Type(text),
                 [&] {
                   for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
                     if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
                       told = box->TextLabel().GetStoredText().str();
                       if (shot) Shot(shot)();
                       ui.PostKey(VK_RETURN);
                     }
                   }
                 },
                 Key(VK_LEFT)});
    return told;
  }
  std::vector<BalancerChannelEntry> channels = {BalancerChannelEntry{0, 0}, BalancerChannelEntry{0, 1}};
  TempDir pictures;
};

TEST_F(BalancingTest, ThePictureFollowsThePlaneCount) {
  struct Case {
    std::uint32_t from;
    const wchar_t* planes;
    std::uint32_t to;
  };
  for (const Case& c : {Case{1, L"2", 3}, Case{0, L"2", 2}, Case{4, L"2", 5}, Case{3, L"1", 1}, Case{6, L"1", 4},
                        Case{2, L"1", 0}, Case{5, L"1", 4}}) {
    SCOPED_TRACE(c.from);
    BalBasicDialog dialog(pictures.wpath());
    dialog.SetSettings(Settings(c.from), channels);
    Run(dialog, {Open(dialog, BalBasicDialog::kPlanesRow), Pick(dialog, c.planes), Key(VK_LEFT)});
    EXPECT_EQ(dialog.GetSettings().mode, c.to);
  }
  // Back from two planes: the trial weight of plane 2 is removed again.
  BalancerSettings s = Settings(3);
  s.keepFlags = 3;
  BalBasicDialog dialog(pictures.wpath());
  dialog.SetSettings(s, channels);
  Run(dialog, {Open(dialog, BalBasicDialog::kPlanesRow), Pick(dialog, L"1"), Key(VK_LEFT)});
  EXPECT_EQ(dialog.GetSettings().keepFlags & 2, 0);
  EXPECT_EQ(dialog.GetSettings().keepFlags & 1, 1);
}

TEST_F(BalancingTest, TwoPlanesShowBothChannelsTrialRowsAndComponents) {
  BalBasicDialog dialog(pictures.wpath());
  dialog.SetSettings(Settings(3), channels);
  std::vector<SettingsScene::Row> rows;
  Run(dialog, {[&] { rows = Rows(dialog); }, Shot("basic-two-planes"), Key(VK_ESCAPE)});
  std::vector<std::wstring> labels;
  for (const auto& r : rows) labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Planes", L"Image", L"Rotation (Plane 1)", L"Point A Channel",
                                               L"Point B Channel", L"Remove Trial Weight (Plane 1)",
                                               L"Remove Trial Weight (Plane 2)", L"Correction Weights",
                                               L"Components (Plane 1)", L"Components (Plane 2)", L"Meas Mode", L"Avg",
                                               L"Resolution"}));
  EXPECT_EQ(ValueOf(dialog, BalBasicDialog::kImageRow), L"2 outside rotors");
  // One plane, basic picture: the Look row and a single channel row.
  BalBasicDialog one(pictures.wpath());
  one.SetSettings(Settings(1), channels);
  Build(one);
  EXPECT_EQ(RowIds(one), (std::vector<UINT>{115, 119, 121, 120, 117, 122, 124, 131, 125, 133, 140}));
}

// A typed count is stored as typed or refused with the limit it broke: fewer than three
// positions are the choice "not used", not a typed count, and an average count below 1 is
// the choice "off".
TEST_F(BalancingTest, TypedCountsAreStoredAsTypedOrRefusedWithTheirLimit) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    const wchar_t* shown;
    const wchar_t* told;
  };
  for (const Case& c : {Case{BalBasicDialog::kComponents1Row, L"2", L"6", L"Components (Plane 1): must be greater or equal to 3"},
                        Case{BalBasicDialog::kComponents1Row, L"5", L"5", L""},
                        Case{BalBasicDialog::kComponents2Row, L"7", L"7", L""},
                        Case{BalBasicDialog::kAveragingRow, L"0", L"4", L"Avg: must be greater or equal to 1"},
                        Case{BalBasicDialog::kAveragingRow, L"-3", L"4", L"Avg: must be greater or equal to 1"},
                        Case{BalBasicDialog::kAveragingRow, L"6", L"6", L""}}) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    BalancerSettings s = Settings(3);
    s.fixedPositions1 = 6;
    s.averageCount = 4;
    BalBasicDialog dialog(pictures.wpath());
    dialog.SetSettings(s, channels);
    std::wstring shown;
    const CString typedEntry = c.row == BalBasicDialog::kAveragingRow ? CString(L"user") : CString(L"enter number");
    EXPECT_EQ(TypeIntoRowTold(dialog, c.row, typedEntry, c.typed), c.told);
    Build(dialog);
    EXPECT_EQ(ValueOf(dialog, c.row), c.shown);
  }
  // Plane 2 "as plane 1" shows plane 1's count.
  BalancerSettings s = Settings(3);
  s.fixedPositions1 = 6;
  s.fixedPositions2 = 0;
  BalBasicDialog dialog(pictures.wpath());
  dialog.SetSettings(s, channels);
  Build(dialog);
  EXPECT_EQ(ValueOf(dialog, BalBasicDialog::kComponents2Row), L"6");
}

TEST_F(BalancingTest, TheGradeListOffersTheElevenStandardGrades) {
  BalRotorDialog dialog;
  dialog.SetSettings(nullptr, Settings(1));
  std::vector<std::wstring> grades;
  Run(dialog, {Open(dialog, BalRotorDialog::kGradeRow), [&] { grades = ChoiceTexts(dialog); }, Shot("rotor-grades"),
               Pick(dialog, L"G 6.3"), Key(VK_LEFT)});
  EXPECT_EQ(grades, (std::vector<std::wstring>{L"-", L"G 0.4", L"G 1", L"G 2.5", L"G 6.3", L"G 16", L"G 40", L"G 100",
                                               L"G 250", L"G 630", L"G 1600", L"G 4000"}));
  EXPECT_DOUBLE_EQ(dialog.GetSettings().qualityGrade, 6.3);
}

TEST_F(BalancingTest, RotorValuesAreTypedInTheirDisplayUnits) {
  BalancerSettings s = Settings(3);
  s.rotorMassUnit = m7100::kUnitGram;
  s.radiusUnit = m7100::kUnitInch;
  s.speedUnit = m7100::kUnitRpm;
  s.radius1Mm = 100.0;
  BalRotorDialog dialog;
  dialog.SetSettings(nullptr, s);
  std::wstring radius2;
  Run(dialog, {[&] { radius2 = ValueOf(dialog, BalRotorDialog::kRadius2Row); },
               Open(dialog, BalRotorDialog::kMassRow), Pick(dialog, L"enter value"), Type(L"2500"),
               Open(dialog, BalRotorDialog::kRadius1Row), Pick(dialog, L"enter value"), Type(L"2"),
               Open(dialog, BalRotorDialog::kSpeedRow), Pick(dialog, L"enter value"), Type(L"1500"), Key(VK_LEFT)});
  EXPECT_EQ(radius2, L"3.94");  // as plane 1: 100 mm in inches
  EXPECT_NEAR(dialog.GetSettings().rotorMassKg, 2.5, 1e-9);
  EXPECT_NEAR(dialog.GetSettings().radius1Mm, 50.8, 1e-6);
  EXPECT_NEAR(dialog.GetSettings().fixedSpeedHz, 25.0, 1e-9);
}

// A negative mass or radius is refused with its limit in the row's unit, not taken as its
// absolute value; so is a text with more after the number.
TEST_F(BalancingTest, RotorValuesOutsideTheirLimitsAreRefusedInTheRowsUnit) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    const wchar_t* told;
  };
  for (const Case& c : {Case{BalRotorDialog::kMassRow, L"-7", L"Rotor Mass [g]: must be greater or equal to 0"},
                        Case{BalRotorDialog::kMassRow, L"7x", L"Rotor Mass [g]: invalid value"},
                        Case{BalRotorDialog::kMassRow, L"1e30", L"Rotor Mass [g]: must be less or equal to 1000000000"},
                        Case{BalRotorDialog::kRadius1Row, L"-2", L"Correction Radius [mm] (Plane 1): must be greater or equal to 0"}}) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    BalancerSettings s = Settings(3);
    s.rotorMassUnit = m7100::kUnitGram;
    s.rotorMassKg = 3.0;
    s.radius1Mm = 40.0;
    BalRotorDialog dialog;
    dialog.SetSettings(nullptr, s);
    EXPECT_EQ(TypeIntoRowTold(dialog, c.row, L"enter value", c.typed,
                              c.row == BalRotorDialog::kMassRow && *c.typed == L'-' ? "rotor-mass-refused" : nullptr),
              c.told);
    EXPECT_DOUBLE_EQ(dialog.GetSettings().rotorMassKg, 3.0);
    EXPECT_DOUBLE_EQ(dialog.GetSettings().radius1Mm, 40.0);
  }
}

// Values the instrument cannot work with are refused with the invalid-value box and change
// nothing: an operating speed outside what it measures, an average count that is no count.
TEST_F(BalancingTest, SpeedsAndAveragesBeyondTheInstrumentAreRefused) {
  struct Case {
    const wchar_t* typed;
    bool refused;
    double hz;  // the stored operating speed afterwards
  };
  // In rpm: 5000 Hz is 300000 rpm, 0.01 Hz is 0.6 rpm.
  for (const Case& c : {Case{L"1e20", true, 10.0}, Case{L"300001", true, 10.0}, Case{L"0.5", true, 10.0},
                        Case{L"300000", false, 5000.0}, Case{L"0.6", false, 0.01}, Case{L"1500", false, 25.0}}) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    BalancerSettings s = Settings(4);
    s.speedUnit = m7100::kUnitRpm;
    s.fixedSpeedHz = 10.0;
    BalRotorDialog dialog;
    dialog.SetSettings(nullptr, s);
    EXPECT_EQ(TypeIntoRow(dialog, BalRotorDialog::kSpeedRow, L"enter value", c.typed), c.refused);
    EXPECT_NEAR(dialog.GetSettings().fixedSpeedHz, c.hz, 1e-9 * c.hz);
  }
  for (const Case& c : {Case{L"99999999999", true, 4}, Case{L"99999", true, 4}, Case{L"abc", true, 4},
                        Case{L"8x", true, 4}, Case{L"8", false, 8}}) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    BalancerSettings s = Settings(4);
    s.averageCount = 4;
    BalBasicDialog dialog(pictures.wpath());
    dialog.SetSettings(s, channels);
    EXPECT_EQ(TypeIntoRow(dialog, BalBasicDialog::kAveragingRow, L"user", c.typed), c.refused);
    EXPECT_EQ(dialog.GetSettings().averageCount, static_cast<std::uint32_t>(c.hz));
  }
}

// A typed component count that no plane can have (no number, more than a byte keeps, fewer
// than three) is refused with its limit and the row keeps its count.
TEST_F(BalancingTest, ComponentCountsThatNoPlaneCanHaveAreRefused) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    bool refused;
    std::uint8_t stored;  // the row's byte afterwards (6 before)
  };
  for (const Case& c : {Case{BalBasicDialog::kComponents1Row, L"300", true, 6},
                        Case{BalBasicDialog::kComponents1Row, L"256", true, 6},
                        Case{BalBasicDialog::kComponents1Row, L"abc", true, 6},
                        Case{BalBasicDialog::kComponents1Row, L"255", false, 255},
                        Case{BalBasicDialog::kComponents1Row, L"-1", true, 6},
                        Case{BalBasicDialog::kComponents1Row, L"1-5", true, 6},
                        Case{BalBasicDialog::kComponents2Row, L"300", true, 6},
                        Case{BalBasicDialog::kComponents2Row, L"-1", true, 6},
                        Case{BalBasicDialog::kComponents2Row, L"x", true, 6},
                        Case{BalBasicDialog::kComponents2Row, L"12", false, 12}}) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    BalancerSettings s = Settings(3);
    s.fixedPositions1 = 6;
    s.fixedPositions2 = 6;
    BalBasicDialog dialog(pictures.wpath());
    dialog.SetSettings(s, channels);
    EXPECT_EQ(TypeIntoRow(dialog, c.row, L"enter number", c.typed), c.refused);
    const BalancerSettings& now = dialog.GetSettings();
    EXPECT_EQ(c.row == BalBasicDialog::kComponents1Row ? now.fixedPositions1 : now.fixedPositions2, c.stored);
  }
}

TEST_F(BalancingTest, UnitsOfTheAdvancedBalancerAndOfTheImperialSystem) {
  BalUnitsDialog advanced(false);
  advanced.SetSettings(Settings(1));
  Build(advanced);
  EXPECT_EQ(RowIds(advanced), (std::vector<UINT>{134, 126, 135, 136}));
  BalUnitsDialog page(true);
  page.SetSettings(Settings(1));
  Build(page);
  EXPECT_EQ(RowIds(page).size(), 7u);

  GetInstrumentGlobals().unitsType = 1;
  std::vector<std::wstring> amplitude;
  Run(page, {Open(page, BalUnitsDialog::kAmplitudeRow), [&] { amplitude = ChoiceTexts(page); }, Shot("units-imperial"),
             Key(VK_ESCAPE), Key(VK_ESCAPE)});
  for (const wchar_t* metric : {L"mm/s", L"m/s\u00B2", L"\u00B5m", L"mm"}) {
    EXPECT_EQ(std::find(amplitude.begin(), amplitude.end(), metric), amplitude.end()) << SettingsScene::ToUtf8(metric);
  }
  EXPECT_NE(std::find(amplitude.begin(), amplitude.end(), L"mil"), amplitude.end());
}

// A job's detection of 0 means "the global default": the row names that detection, never "???".
TEST_F(BalancingTest, TheDetectionRowNamesTheDetectionInForce) {
  struct Case {
    std::int32_t own;
    std::int32_t global;
    const wchar_t* shown;
  };
  for (const Case& c : {Case{0, 3, L"RMS"}, Case{0, 1, L"0-P"}, Case{0, 2, L"P-P"}, Case{1, 3, L"0-P"},
                        Case{2, 3, L"P-P"}, Case{3, 1, L"RMS"}}) {
    SCOPED_TRACE(c.own * 10 + c.global);
    GetSpecSettings().detect = c.global;
    BalancerSettings s = Settings(1);
    s.amplitudeMode = c.own;
    for (bool rotorRows : {false, true}) {
      BalUnitsDialog dialog(rotorRows);
      dialog.SetSettings(s);
      Build(dialog);
      EXPECT_EQ(ValueOf(dialog, BalUnitsDialog::kDetectRow), c.shown);
    }
  }
  GetSpecSettings() = SpecSettings();
}

TEST_F(BalancingTest, ThePictureWindowHidesWithoutAPictureFolder) {
  // Rotor type 1 seen from the right: 02/right/base, one frame of 4 x 4.
  const fs::path base = fs::path(pictures.path()) / "02" / "right" / "base" / "4x4";
  fs::create_directories(base);
  std::ofstream(base / "f00.bmp", std::ios::binary) << MakeBmp24(4, 4, std::vector<COLORREF>(16, RGB(9, 9, 9)));
  BalBasicDialog dialog(pictures.wpath());
  dialog.SetSettings(Settings(1), channels);
  Build(dialog);
  EXPECT_TRUE(dialog.GetPicture().IsWindowVisible());
  EXPECT_FALSE(dialog.GetPicture().HasNoPictures());
  EXPECT_EQ(fs::path(dialog.GetPicture().GetFolder()), fs::path(pictures.path()) / "02" / "right" / "base");
  // The left side has no folder: "none", hidden.
  BalancerSettings left = Settings(1);
  left.twoValuedOption = 1;
  dialog.ShowPicture(left);
  EXPECT_FALSE(dialog.GetPicture().IsWindowVisible());
  EXPECT_TRUE(dialog.GetPicture().HasNoPictures());
  EXPECT_EQ(fs::path(dialog.GetPicture().GetFolder()), fs::path(pictures.path()) / "none");
  // An undefined rotor type never has pictures.
  dialog.ShowPicture(Settings(4));
  EXPECT_FALSE(dialog.GetPicture().IsWindowVisible());
}

TEST_F(BalancingTest, PicturePathsOfBalancerStates) {
  BitmapPlayer player;
  player.SetBalancingPictureRoot(pictures.wpath());
  const fs::path root(pictures.path());
  const fs::path init = root / "02" / "right" / "plane1" / "init" / "movie";
  const fs::path trial = root / "04" / "left" / "plane2" / "trial" / "plane1" / "anim";
  fs::create_directories(init);
  fs::create_directories(trial);
  BalancerSettings s = Settings(1);
  s.rotationDirection = 0;
  EXPECT_EQ(fs::path(player.MakeBalancingPicturePath(s, false, 0, 0, 1, true)), init);
  BalancerSettings t = Settings(3);
  EXPECT_EQ(fs::path(player.MakeBalancingPicturePath(t, false, 1, 0, 0, false)), trial);
  EXPECT_FALSE(player.HasNoPictures());
  EXPECT_EQ(fs::path(player.MakeBalancingPicturePath(t, false, 1, -1, 0, false)), root / "none");
  EXPECT_TRUE(player.HasNoPictures());
}

TEST_F(BalancingTest, ARefusingCheckListsItsValuesInABalancingErrorBox) {
  BalUnitsDialog dialog(true);
  dialog.SetSettings(Settings(1));
  int checks = 0;
  dialog.SetCheck([&](const BalancerSettings& s, std::vector<CString>& refused) {
    ++checks;
    if (s.massUnit == m7100::kUnitOunce) {
      refused.push_back(L"Mass: oz not allowed");
      return false;
    }
    return true;
  });
  bool caption = false;
  bool text = false;
  Run(dialog, {Open(dialog, BalUnitsDialog::kMassRow), Pick(dialog, L"oz"), [&] {
                 text = FindChildWindow(&main, L"Mass: oz not allowed") != nullptr;
                 caption = FindChildWindow(&main, L"Balancing Error") != nullptr;
                 ui.PostKey(VK_RETURN);
               },
               Open(dialog, BalUnitsDialog::kMassRow), Pick(dialog, L"g"), Key(VK_LEFT)});
  EXPECT_TRUE(caption);
  EXPECT_TRUE(text);
  EXPECT_EQ(checks, 2);
  std::vector<CString> none;
  EXPECT_TRUE(AcceptAnyValue(Settings(9), none));
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace pm::test
