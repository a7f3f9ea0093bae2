// The bearing, belt, gear and vibration tools: their numbers against the physics, the order
// in which values count as given, refusals by the rows' checkers, cancelled editors, values a
// row cannot show, the bearing database search, and screenshots of each tool empty and
// filled at the page's size and at 320 x 240.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/smart/ImageBox.h"
#include "controls/lists/DlgFindBear.h"
#include "controls/lists/DlgSelect.h"
#include "core/fs/AppPaths.h"
#include "core/instrument/BearDtbReader.h"
#include "core/instrument/BearingDatabase.h"
#include "modules/calculator/BearingsLayer.h"
#include "modules/calculator/BeltLayer.h"
#include "modules/calculator/CalculatorScene.h"
#include "modules/calculator/GearLayer.h"
#include "modules/calculator/VibrationsLayer.h"
#include "settings/InstrumentGlobals.h"

namespace pm::test {
namespace {

constexpr double kPi = 3.141592653589793;

// Shown values carry this many significant digits in these tests.
class ToolLayersTest : public CalculatorScene {
 protected:
  void SetUp() override {
    CalculatorScene::SetUp();
    digits_ = GetInstrumentGlobals().precisionGraph;
    GetInstrumentGlobals().precisionGraph = 7;
  }
  void TearDown() override {
    GetInstrumentGlobals().precisionGraph = digits_;
    CalculatorScene::TearDown();
  }
  // Picks the list row with that text in the open choice or search list (arrow keys, Enter).
  template <class Row>
  void ChooseUnit(Row& row, const m7100::Unit& unit) {
    row.UnitBox().SetUnit(unit);
    row.OnUnitChanged();
    ui.RunUntilIdle();
  }
  template <class Row>
  double Shown(Row& row) {
    return Number(row.GetText());
  }
  int digits_ = 3;
};

// ---- Bearings

class BearingsTest : public ToolLayersTest {};

TEST_F(BearingsTest, GeometryAndRaceGiveTheDefectFrequencies) {
  BearingsLayer layer;
  Open(layer);
  Shot("bearings-empty");
  ChooseUnit(layer.Speed(), m7100::kUnitRpm);
  ASSERT_EQ(layer.ResultRow(0).GetUnit(), m7100::kUnitHz);
  EXPECT_TRUE(Type(layer.Speed(), L"60"));
  // Only the speed: the bearing is still the default, nothing is shown.
  EXPECT_EQ(layer.ResultRow(BearingsLayer::kBpfo).GetText(), CString());
  // Nb typed without a race: the race chooser opens (inner, the first row), then the editors
  // of the still empty geometry rows, each once.
  ScriptTyping(L"9");
  ui.ScriptKey(VK_RETURN);  // race: inner
  ScriptTyping(L"7.94");
  ScriptTyping(L"39.04");
  ScriptTyping(L"0");
  EXPECT_TRUE(layer.Balls().Value().Execute(&layer.Balls().Value()));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(layer.GetBearing().kind, Bearing::kGeometry);
  const double r = 7.94 / 39.04;
  const double want[] = {4.5 * (1 - r), 4.5 * (1 + r), 39.04 / (2 * 7.94) * (1 - r * r),
                         39.04 / 7.94 * (1 - r * r), (1 - r) / 2};
  for (int i = 0; i < BearingsLayer::kResults; ++i) EXPECT_NEAR(Shown(layer.ResultRow(i)), want[i], 1e-5) << i;
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kBpfo)), 3.5848, 1e-4);
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kBsf2)), 4.7135, 1e-4);
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kFtf)), 0.3983, 1e-4);
  Shot("bearings-filled");
  // The outer ring rotating: FTF = (1 + r) / 2.
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(layer.Race().Execute(&layer.Race()));
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kFtf)), 0.6017, 1e-4);
  // The speed's unit RPM -> Hz: the typed 60 now is 60 Hz, every result 60 times larger.
  ChooseUnit(layer.Speed(), m7100::kUnitHz);
  EXPECT_EQ(layer.Speed().Value().GetTitle().Right(4), CString(L"[Hz]"));
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kBpfo)), 60 * want[0], 1e-3);
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kFtf)), 60 * 0.6017, 1e-2);
}

// The speed unit's list of each tool names the four units in one form, the form the entry
// shows once one is chosen ("Hz", never "Hertz [Hz]" beside "RPM").
TEST_F(BearingsTest, EveryToolListsItsSpeedUnitsInOneForm) {
  BearingsLayer bearings;
  GearLayer gear;
  BeltLayer belt;
  const std::pair<CalculatorLayer*, smart::ValueEntry<double>*> tools[] = {
      {&bearings, &bearings.Speed()}, {&gear, &gear.Speed()}, {&belt, &belt.RowAt(BeltLayer::kA)}};
  for (const auto& [layer, speed] : tools) {
    Open(*layer);
    std::vector<std::string> rows;
    // The open choice list (it has the focus, or its dialog has): its rows are read and the
    // second one (Hz) taken.
    ui.ScriptCall([&] {
      CWnd* focus = CWnd::GetFocus();
      while (focus != nullptr && dynamic_cast<DlgSelect*>(focus) == nullptr) focus = focus->GetParent();
      ASSERT_NE(focus, nullptr);
      MySelectDlg* list = &static_cast<DlgSelect*>(focus)->GetList();
      for (UINT i = 0; i < list->GetCellCount(); ++i) {
        CString text;
        list->GetRowText(i, text);
        rows.push_back(WideToUtf8(text.str()));
      }
      list->SelectCell(1, true);
    });
    ui.ScriptKey(VK_RETURN);
    EXPECT_TRUE(speed->UnitBox().Execute(&speed->UnitBox()));
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_EQ(rows, (std::vector<std::string>{"RPM", "Hz", "CPM", "CPS"}));
    EXPECT_EQ(speed->UnitBox().GetText(), CString(L"Hz"));
    layer->DestroyWindow();
  }
}

TEST_F(BearingsTest, ABallAsLargeAsThePitchIsRefused) {
  BearingsLayer layer;
  Open(layer);
  ScriptTyping(L"39.04");
  ui.ScriptKey(VK_ESCAPE);  // the race chooser that follows: left, nothing computed
  EXPECT_TRUE(layer.PitchDiameter().Value().Execute(&layer.PitchDiameter().Value()));
  EXPECT_EQ(layer.GetBearing().kind, Bearing::kDefault);
  EXPECT_FALSE(Type(layer.BallDiameter(), L"39.04", 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CString(L"Ball diameter (Bd) [mm]: must be less than Pitch diameter (Pd)"));
  EXPECT_EQ(layer.BallDiameter().GetText(), CString());
  Shot("bearings-refused");
}

// Keys that mean nothing to the race chooser change nothing; leaving it keeps the bearing at
// its default and shows no result.
TEST_F(BearingsTest, StrayKeysInTheRaceChooserAndLeavingIt) {
  BearingsLayer layer;
  Open(layer);
  Type(layer.Speed(), L"60");
  ScriptTyping(L"9");
  ui.ScriptChar(L'5');
  ui.ScriptKey(VK_F2);
  ui.ScriptKey(VK_TAB);
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_TRUE(layer.Balls().Value().Execute(&layer.Balls().Value()));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_FALSE(layer.Race().HasValue());
  EXPECT_EQ(layer.GetBearing().kind, Bearing::kDefault);
  EXPECT_EQ(layer.ResultRow(BearingsLayer::kBpfo).GetText(), CString());
  EXPECT_EQ(layer.Balls().GetText(), CString(L"9"));
}

// Bearings of a database the test converts from its text table.
class BearingDatabaseTest : public ToolLayersTest {
 protected:
  void SetUp() override {
    ToolLayersTest::SetUp();
    path = dir.wpath() + L"/bdx01.kt9";
    CString message;
    ASSERT_TRUE(ConvertBearingDatabase((std::filesystem::path(PM_TEST_DATA_DIR) / ".." / ".." / "core" / "BearTable.csv").lexically_normal().wstring(), path, message))
        << WideToUtf8(message.GetString());
  }
  // Runs the designation search and takes the entry of that name.
  void PickBearing(BearingsLayer& layer, const CString& name, std::vector<CString>* listed = nullptr,
                   bool raceChooser = false) {
    ui.ScriptCall([this, name, listed] {
      auto* search = FindOpen<DlgFindBear>();
      ASSERT_NE(search, nullptr);
      MyListBox& list = search->GetResults();
      int at = -1;
      for (UINT i = 0; i < list.GetCellCount(); ++i) {
        const CString text = list.GetCell(i)->GetText();
        if (listed) listed->push_back(text);
        if (text == name) at = static_cast<int>(i);
      }
      ASSERT_GE(at, 0);
      const int from = static_cast<int>(list.GetCurIndex());
      for (int i = 0; i < std::abs(at - from); ++i) ui.PostKey(at > from ? VK_DOWN : VK_UP);
      ui.PostKey(VK_RETURN);
    });
    if (raceChooser) ui.ScriptKey(VK_RETURN);  // the race chooser that follows: inner
    layer.Designation().Execute(&layer.Designation());
  }
  // Opens the layer with the speed typed in rpm.
  void OpenAtRpm(BearingsLayer& layer, const std::wstring& rpm) {
    Open(layer);
    ChooseUnit(layer.Speed(), m7100::kUnitRpm);
    Type(layer.Speed(), rpm);
  }
  TempDir dir;
  std::wstring path;
};

TEST_F(BearingDatabaseTest, ABearingWithGeometryAsksForTheRaceAndOneWithFactorsShowsAtOnce) {
  BearDtbReader reader(path);
  BearingsLayer layer(&reader);
  OpenAtRpm(layer, L"60");
  std::vector<CString> listed;
  PickBearing(layer, L"SKF6205", &listed, true);
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_EQ(layer.Designation().GetText(), CString(L"SKF6205"));
  EXPECT_EQ(layer.Balls().GetText(), CString(L"9"));
  EXPECT_NEAR(Shown(layer.BallDiameter()), 7.938, 1e-9);
  EXPECT_NEAR(Shown(layer.PitchDiameter()), 38.5, 1e-9);
  const double r = 7.938 / 38.5;
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kBpfo)), 4.5 * (1 - r), 1e-5);
  // Factors given: the geometry rows and the race are emptied, the results come at once.
  PickBearing(layer, L"FAG6304C3");
  EXPECT_EQ(layer.Balls().GetText(), CString());
  EXPECT_EQ(layer.BallDiameter().GetText(), CString());
  EXPECT_FALSE(layer.Race().HasValue());
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kBpfo)), 3.07, 1e-9);
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kBsf2)), 2 * 2.04, 1e-9);
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kFtf)), 0.38, 1e-9);
  Shot("bearings-database");
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

TEST_F(BearingDatabaseTest, AMissingDatabaseShowsItsErrorAndTheLayerGoesOn) {
  BearDtbReader reader(dir.wpath() + L"/missing.kt9");
  BearingsLayer layer(&reader);
  Open(layer);
  RecordBoxes(1);
  ui.ScriptKey(VK_ESCAPE);  // the empty search
  EXPECT_FALSE(layer.Designation().Execute(&layer.Designation()));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(layer.GetBearing().kind, Bearing::kDefault);
  EXPECT_TRUE(Type(layer.Speed(), L"25"));  // the layer still works
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// The database a new work folder ships with (data/work, made by tools/bearinggen).
class ShippedBearingDatabaseTest : public BearingDatabaseTest {
 protected:
  void SetUp() override {
    BearingDatabaseTest::SetUp();
    path = (std::filesystem::path(PM_SOURCE_DIR) / "data" / "work" / "Dtb" / "bdx01.kt9").wstring();
  }
};

// Every entry reads back with a geometry a bearing can have, and its stored factors and the
// factors the program computes for either turning race are the kinematic ones of that
// geometry: r = d/D cos(angle), cage (1 -+ r)/2, ball spin D/2d (1 - r^2), races n/2 (1 -+ r).
TEST_F(ShippedBearingDatabaseTest, EveryEntryHoldsTheKinematicFactorsOfItsGeometry) {
  BearingDatabase database;
  ASSERT_TRUE(database.Read(path)) << database.GetError();
  ASSERT_GE(database.Entries().size(), 20u);
  for (const BearingEntry& entry : database.Entries()) {
    const std::string name = WideToUtf8(entry.name.GetString());
    EXPECT_EQ(entry.flags, 0) << name;
    EXPECT_GE(entry.ballCount, 6) << name;
    EXPECT_GT(entry.ballDiameter, 0.0) << name;
    EXPECT_LT(entry.ballDiameter, entry.pitchDiameter / 2) << name;
    EXPECT_GE(entry.contactAngle, 0.0) << name;
    EXPECT_LE(entry.contactAngle, 45.0) << name;
    const double r = entry.ballDiameter / entry.pitchDiameter * std::cos(entry.contactAngle * kPi / 180);
    const double n = entry.ballCount;
    EXPECT_NEAR(entry.ftf, (1 - r) / 2, 1e-12) << name;
    EXPECT_NEAR(entry.bsf, entry.pitchDiameter / (2 * entry.ballDiameter) * (1 - r * r), 1e-12) << name;
    EXPECT_NEAR(entry.bpfo, n / 2 * (1 - r), 1e-12) << name;
    EXPECT_NEAR(entry.bpfi, n / 2 * (1 + r), 1e-12) << name;
    // The two races differ only in the cage: the ball passes do not depend on which turns.
    for (unsigned char outer : {0, 1}) {
      Bearing bearing;
      bearing.SetGeometry(&entry);
      bearing.outerRingRotates = outer;
      EXPECT_NEAR(bearing.Ftf(), outer ? (1 + r) / 2 : (1 - r) / 2, 1e-12) << name;
      EXPECT_NEAR(bearing.Bpfo(), n / 2 * (1 - r), 1e-12) << name;
      EXPECT_NEAR(bearing.Bpfi(), n / 2 * (1 + r), 1e-12) << name;
      EXPECT_NEAR(bearing.Bsf(), entry.bsf, 1e-12) << name;
    }
  }
}

// The search of the bearing calculator lists the shipped bearings, and one picked gives its
// defect frequencies at the typed speed: a 6205 (9 balls of 7.938 mm on 39.04 mm) at
// 1800 rpm, inner race turning.
TEST_F(ShippedBearingDatabaseTest, TheSearchFindsAShippedBearingAndGivesItsFrequencies) {
  BearDtbReader reader(path);
  BearingsLayer layer(&reader);
  OpenAtRpm(layer, L"1800");
  std::vector<CString> listed;
  PickBearing(layer, L"6205", &listed, true);
  EXPECT_GE(listed.size(), 20u);
  EXPECT_EQ(layer.Designation().GetText(), CString(L"6205"));
  EXPECT_EQ(layer.Balls().GetText(), CString(L"9"));
  const double r = 7.938 / 39.04, f = 1800.0 / 60;
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kBpfo)), f * 4.5 * (1 - r), 1e-4);
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kBpfi)), f * 4.5 * (1 + r), 1e-4);
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kBsf)), f * 39.04 / (2 * 7.938) * (1 - r * r), 1e-4);
  EXPECT_NEAR(Shown(layer.ResultRow(BearingsLayer::kFtf)), f * (1 - r) / 2, 1e-4);
  Shot("bearings-shipped-database");
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

// Shipped bearings at 1800 rpm with the settings' three digits: the frequencies are the
// textbook ones of each bearing's geometry (r = d/D cos(angle); BPFO, BPFI n/2 (1 -+ r);
// BSF D/2d (1 - r^2); FTF (1 - r)/2), the diameters show their unit, and a retyped ball count
// changes no result: the diameters behind their rounded texts are the database's.
TEST_F(ShippedBearingDatabaseTest, ShownFrequenciesAreTheTextbookOnesAndStayWhenAnotherFieldIsRetyped) {
  GetInstrumentGlobals().precisionGraph = 3;
  struct Case {
    const wchar_t* name;
    double ballDiameter, pitchDiameter, bpfo, bpfi, bsf, ftf;  // Hz at 30 Hz shaft speed
  };
  const Case cases[] = {
      {L"6205", 7.938, 39.04, 107.550, 162.450, 70.7218, 11.9501},
      {L"6305", 10.319, 44.5, 80.6518, 129.348, 61.2082, 11.5217},
      {L"7205B", 7.144, 38.5, 167.282, 222.718, 79.2037, 12.8678},
      {L"30205", 6.8, 38.5, 198.870, 281.130, 82.4322, 12.4293},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.name));
    BearDtbReader reader(path);
    BearingsLayer layer(&reader);
    OpenAtRpm(layer, L"1800");
    PickBearing(layer, c.name, nullptr, true);
    EXPECT_EQ(layer.BallDiameter().UnitBox().GetText(), CString(L"mm"));
    EXPECT_EQ(layer.PitchDiameter().UnitBox().GetText(), CString(L"mm"));
    const double want[] = {c.bpfo, c.bpfi, c.bsf, 2 * c.bsf, c.ftf};
    CString shown[BearingsLayer::kResults];
    for (int i = 0; i < BearingsLayer::kResults; ++i) {
      shown[i] = layer.ResultRow(i).GetText();
      EXPECT_NEAR(Number(shown[i]), want[i], want[i] * 0.005) << i;  // three digits
    }
    if (std::wstring(c.name) == L"6205") Shot("bearings-6205-three-digits");
    EXPECT_TRUE(Type(layer.Balls(), L"" + std::to_wstring(static_cast<int>(layer.GetBearing().entry.ballCount))));
    EXPECT_EQ(layer.GetBearing().kind, Bearing::kGeometry);
    EXPECT_EQ(layer.GetBearing().entry.ballDiameter, c.ballDiameter);
    EXPECT_EQ(layer.GetBearing().entry.pitchDiameter, c.pitchDiameter);
    for (int i = 0; i < BearingsLayer::kResults; ++i) EXPECT_EQ(layer.ResultRow(i).GetText(), shown[i]) << i;
    // A diameter typed anew counts as typed.
    EXPECT_TRUE(Type(layer.PitchDiameter(), L"50"));
    EXPECT_EQ(layer.GetBearing().entry.pitchDiameter, 50.0);
    EXPECT_EQ(layer.GetBearing().entry.ballDiameter, c.ballDiameter);
  }
}

// A diameter the user types is the one used, also when its text equals the rounded display of
// the database's value: after 6205 (Bd 7.938 shown "7.94", Pd 39.04 shown "39") typing 7.94 or
// 39 gives the typed geometry. At 60 rpm with 9 balls, Bd 7.94 and Pd 39.04 (results in Hz) the
// races are BPFO 3.5848 and BPFI 5.4152, which the three digits show as "3.58" and "5.42"
// (7.938 would show "3.59" and "5.41"). The field not typed keeps the database's full value.
TEST_F(ShippedBearingDatabaseTest, ATypedDiameterEqualToTheRoundedDisplayIsTheOneUsed) {
  GetInstrumentGlobals().precisionGraph = 3;
  struct Case {
    const char* what;
    std::vector<std::pair<bool, const wchar_t*>> typed;  // pitch diameter?, text
    double ballDiameter, pitchDiameter;
  };
  const Case cases[] = {
      {"ball diameter", {{false, L"7.94"}}, 7.94, 39.04},
      {"pitch diameter", {{true, L"39"}}, 7.938, 39.0},
      {"both, as in the textbook example", {{false, L"7.94"}, {true, L"39.04"}}, 7.94, 39.04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BearDtbReader reader(path);
    BearingsLayer layer(&reader);
    OpenAtRpm(layer, L"60");
    PickBearing(layer, L"6205", nullptr, true);
    ASSERT_EQ(layer.BallDiameter().GetText(), CString(L"7.94"));
    ASSERT_EQ(layer.PitchDiameter().GetText(), CString(L"39"));
    for (const auto& [pitch, text] : c.typed)
      EXPECT_TRUE(Type(pitch ? layer.PitchDiameter() : layer.BallDiameter(), text));
    EXPECT_EQ(layer.GetBearing().kind, Bearing::kGeometry);
    EXPECT_EQ(layer.GetBearing().entry.ballDiameter, c.ballDiameter);
    EXPECT_EQ(layer.GetBearing().entry.pitchDiameter, c.pitchDiameter);
    const double r = c.ballDiameter / c.pitchDiameter;
    EXPECT_NEAR(layer.GetBearing().Bpfo(), 4.5 * (1 - r), 1e-12);
    EXPECT_NEAR(layer.GetBearing().Bpfi(), 4.5 * (1 + r), 1e-12);
    if (c.typed.size() == 2) {
      EXPECT_NEAR(layer.GetBearing().Bpfo(), 3.5848, 5e-5);
      EXPECT_NEAR(layer.GetBearing().Bpfi(), 5.4152, 5e-5);
      EXPECT_EQ(layer.ResultRow(BearingsLayer::kBpfo).GetText(), CString(L"3.58"));
      EXPECT_EQ(layer.ResultRow(BearingsLayer::kBpfi).GetText(), CString(L"5.42"));
      Shot("bearings-6205-typed-geometry");
    }
  }
}

// ---- Belt

class BeltTest : public ToolLayersTest {
 protected:
  void Fill(BeltLayer& layer) {
    ChooseUnit(layer.RowAt(BeltLayer::kA), m7100::kUnitRpm);
    ASSERT_EQ(layer.RowAt(BeltLayer::kC).GetUnit(), m7100::kUnitMillimeter);
    ASSERT_EQ(layer.RowAt(BeltLayer::kG).GetUnit(), m7100::kUnitHz);
    for (auto [row, text] : {std::pair{BeltLayer::kA, L"1450"}, {BeltLayer::kC, L"100"}, {BeltLayer::kD, L"200"},
                             {BeltLayer::kF, L"500"}}) {
      EXPECT_TRUE(Type(layer.RowAt(row), text)) << row;
    }
  }
};

TEST_F(BeltTest, SpeedsLengthAndBeltFrequencyOfATwoSheaveDrive) {
  BeltLayer layer;
  Open(layer);
  Shot("belt-empty");
  Fill(layer);
  const double phi = std::asin(0.1);
  const double length = 1000 * std::cos(phi) + kPi / 2 * 300 + phi * 100;
  EXPECT_NEAR(Shown(layer.RowAt(BeltLayer::kB)), 725, 1e-9);
  EXPECT_NEAR(Shown(layer.RowAt(BeltLayer::kE)), 1476.243, 1e-3);
  EXPECT_NEAR(Shown(layer.RowAt(BeltLayer::kE)), length, 1e-3);
  EXPECT_NEAR(Shown(layer.RowAt(BeltLayer::kG)), kPi * 100 * 1450 / length / 60, 1e-5);
  EXPECT_NEAR(Shown(layer.RowAt(BeltLayer::kG)), 5.1429, 1e-4);
  Shot("belt-filled");
}

TEST_F(BeltTest, WhatWasEditedLastCountsAsGiven) {
  struct Case {
    const char* what;
    BeltLayer::Row row;
    const wchar_t* typed;
    BeltLayer::Row computed;
    double want;
  };
  const double phi = std::asin(0.1);
  const double length = 1000 * std::cos(phi) + kPi / 2 * 300 + phi * 100;
  const Case cases[] = {
      // The driven speed given: the driving one follows, the frequency from the driven sheave.
      {"driven speed", BeltLayer::kB, L"1000", BeltLayer::kA, 2000},
      {"driven speed, frequency", BeltLayer::kB, L"1000", BeltLayer::kG, kPi * 200 * 1000 / length / 60},
      // The belt length given: the centre distance is emptied, the frequency from the length.
      {"belt length", BeltLayer::kE, L"2000", BeltLayer::kG, kPi * 100 * 1450 / 2000 / 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeltLayer layer;
    Open(layer);
    Fill(layer);
    EXPECT_TRUE(Type(layer.RowAt(c.row), c.typed));
    EXPECT_NEAR(Shown(layer.RowAt(c.computed)), c.want, 1e-4 * c.want);
    if (c.row == BeltLayer::kE) {
      EXPECT_EQ(layer.RowAt(BeltLayer::kF).GetText(), CString());
      EXPECT_EQ(layer.GetLengthDirection(), 0);
    }
    layer.DestroyWindow();
  }
}

// A belt length typed as the rounded text of the computed one is the length used: 1476.243 mm
// shown "1476" at four digits, typed 1476, gives the belt frequency of 1476 mm,
// pi 100 mm 1450 rpm / 1476 mm = 5.14376 Hz, shown "5.144" (1476.243 would give "5.143").
TEST_F(BeltTest, ATypedLengthEqualToTheRoundedDisplayIsTheOneUsed) {
  GetInstrumentGlobals().precisionGraph = 4;
  BeltLayer layer;
  Open(layer);
  Fill(layer);
  ASSERT_EQ(layer.RowAt(BeltLayer::kE).GetText(), CString(L"1476"));
  ASSERT_EQ(layer.RowAt(BeltLayer::kG).GetText(), CString(L"5.143"));
  EXPECT_TRUE(Type(layer.RowAt(BeltLayer::kE), L"1476"));
  EXPECT_EQ(layer.GetLengthDirection(), 0);
  EXPECT_EQ(layer.RowAt(BeltLayer::kG).GetText(), CString(L"5.144"));
}

TEST_F(BeltTest, RefusedDistancesImpossibleGeometryAndUnitsOfEmptyRows) {
  BeltLayer layer;
  Open(layer);
  Type(layer.RowAt(BeltLayer::kC), L"100");
  Type(layer.RowAt(BeltLayer::kD), L"200");
  // Shorter than the two diameters together: refused at entry.
  EXPECT_FALSE(Type(layer.RowAt(BeltLayer::kF), L"40", 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Find(L"\"Driving sheave diameter + Driven sheave diameter\""), -1) << WideToUtf8(boxes[0].GetString());
  EXPECT_EQ(layer.RowAt(BeltLayer::kF).GetText(), CString());
  // The unit of C to "in": only the empty length rows (E, F) take it.
  ChooseUnit(layer.RowAt(BeltLayer::kC), m7100::kUnitInch);
  EXPECT_EQ(layer.RowAt(BeltLayer::kD).GetUnit(), m7100::kUnitMillimeter);
  EXPECT_EQ(layer.RowAt(BeltLayer::kE).GetUnit(), m7100::kUnitInch);
  EXPECT_EQ(layer.RowAt(BeltLayer::kF).GetUnit(), m7100::kUnitInch);
  // 4 in and 200 mm are read in one unit, C's: the centre distance must pass 4 in + 7.87 in.
  EXPECT_TRUE(Type(layer.RowAt(BeltLayer::kC), L"4"));
  EXPECT_FALSE(Type(layer.RowAt(BeltLayer::kF), L"11", 1));
  EXPECT_TRUE(Type(layer.RowAt(BeltLayer::kF), L"20"));
  const double d1 = 4;
  const double d2 = 200 / 25.4;
  const double c = 20;
  const double u = (d2 - d1) / (2 * c);
  const double phi = std::asin(u);
  const double length = 2 * c * std::cos(phi) + kPi / 2 * (d1 + d2) + phi * (d2 - d1);
  EXPECT_NEAR(Shown(layer.RowAt(BeltLayer::kE)), length, 1e-4);
}

// ---- Gear

class GearTest : public ToolLayersTest {};

TEST_F(GearTest, TwoStagesFromTheInputSpeed) {
  GetInstrumentGlobals().precisionGraph = 5;
  GearLayer layer;
  Open(layer);
  Shot("gear-empty");
  ChooseUnit(layer.Speed(), m7100::kUnitRpm);
  EXPECT_TRUE(Type(layer.Speed(), L"1480"));
  // Driving teeth with the driven ones empty: the driven editor opens once.
  ScriptTyping(L"20");
  ScriptTyping(L"40");
  EXPECT_TRUE(layer.DrivingTeeth(0).Value().Execute(&layer.DrivingTeeth(0).Value()));
  ScriptTyping(L"15");
  ScriptTyping(L"45");
  EXPECT_TRUE(layer.DrivingTeeth(1).Value().Execute(&layer.DrivingTeeth(1).Value()));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_NEAR(Shown(layer.MeshFrequency(0)), 29600.0 / 60, 0.01);
  EXPECT_EQ(layer.OutputSpeed(0).GetText(), CString(L"740"));
  EXPECT_NEAR(Shown(layer.MeshFrequency(1)), 185, 1e-9);
  EXPECT_EQ(layer.OutputSpeed(1).GetText(), CString(L"246.7"));  // four digits as typed
  EXPECT_EQ(layer.OutputSpeed(1).GetUnit(), m7100::kUnitRpm);
  EXPECT_EQ(layer.MeshFrequency(2).GetText(), CString());
  EXPECT_EQ(layer.OutputSpeed(3).GetText(), CString());
  Shot("gear-filled");
  // Stage 3 goes on from the unrounded 246.666... RPM.
  ScriptTyping(L"10");
  ScriptTyping(L"20");
  EXPECT_TRUE(layer.DrivingTeeth(2).Value().Execute(&layer.DrivingTeeth(2).Value()));
  EXPECT_NEAR(Shown(layer.MeshFrequency(2)), 10 * (1480.0 / 6) / 60, 1e-3);
  // The speed's unit to Hz: every output row in Hz, the mesh frequencies 60 times larger.
  ChooseUnit(layer.Speed(), m7100::kUnitHz);
  EXPECT_EQ(layer.OutputSpeed(0).GetUnit(), m7100::kUnitHz);
  EXPECT_NEAR(Shown(layer.MeshFrequency(0)), 29600, 1e-6);
  // A speed of 50: three digits.
  EXPECT_TRUE(Type(layer.Speed(), L"50"));
  EXPECT_EQ(layer.OutputSpeed(1).GetText(), CString(L"8.33"));
}

TEST_F(GearTest, ACancelledDrivenEditorClearsThatStageAndTheLaterOnes) {
  GearLayer layer;
  Open(layer);
  Type(layer.Speed(), L"1480");
  ScriptTyping(L"20");
  ScriptTyping(L"40");
  layer.DrivingTeeth(0).Value().Execute(&layer.DrivingTeeth(0).Value());
  ScriptTyping(L"15");
  ScriptTyping(L"45");
  layer.DrivingTeeth(1).Value().Execute(&layer.DrivingTeeth(1).Value());
  ASSERT_NE(layer.OutputSpeed(1).GetText(), CString());
  // Stage 1's driven teeth emptied by a new driving count whose driven editor is left.
  layer.DrivenTeeth(0).Value().SetText(CString(), true);
  ScriptTyping(L"30");
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_TRUE(layer.DrivingTeeth(0).Value().Execute(&layer.DrivingTeeth(0).Value()));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  for (int s = 0; s < GearLayer::kStages; ++s) {
    EXPECT_EQ(layer.MeshFrequency(s).GetText(), CString()) << s;
    EXPECT_EQ(layer.OutputSpeed(s).GetText(), CString()) << s;
  }
}

TEST_F(GearTest, BadTeethAreRefusedAtEntry) {
  struct Case {
    const wchar_t* typed;
    int boxes;
    const wchar_t* shown;  // null: not taken
  };
  // An integer is read up to the first character that is no digit ("1e999" is 1); one
  // beyond the integer range is no number.
  const Case cases[] = {{L"-5", 1, nullptr}, {L"0", 1, nullptr}, {L"abc", 0, nullptr}, {L"nan", 0, nullptr},
                        {L"99999999999", 0, nullptr}, {L"1e999", 0, L"1"}, {L"42.9", 0, L"42"}};
  GearLayer layer;
  Open(layer);
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    boxes.clear();
    layer.DrivenTeeth(0).Clear();
    EXPECT_EQ(Type(layer.DrivenTeeth(0), c.typed, c.boxes), c.shown != nullptr);
    EXPECT_EQ(layer.DrivenTeeth(0).GetText(), CString(c.shown ? c.shown : L""));
    ASSERT_EQ(static_cast<int>(boxes.size()), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes[0], CString(L"Stage 1: Number of teeth 2: must be greater than 0"));
    }
  }
}

// ---- Vibration

class VibrationTest : public ToolLayersTest {};

TEST_F(VibrationTest, TenMillimetresPerSecondAt50HzInEveryUnit) {
  VibrationsLayer layer;
  Open(layer);
  Shot("vibration-empty");
  EXPECT_TRUE(Type(layer.Frequency(1), L"50"));
  EXPECT_NEAR(Shown(layer.Frequency(0)), 3000, 1e-9);  // before any amplitude: only the other row
  EXPECT_EQ(layer.Amplitude(0).GetText(), CString());
  EXPECT_TRUE(Type(layer.Amplitude(3), L"10"));
  const double w = 2 * kPi * 50;
  struct Want {
    int row;
    double value;
  };
  const Want wants[] = {{4, 0.01},           {1, w * 0.01},          {0, w * 0.01 / 9.80665},
                        {2, w * 10},         {5, 0.01 / w * 1e6},    {6, 0.01 / w * 1e3},
                        {10, 0.01 / 0.0254}, {11, 0.01 / 0.3048},    {7, w * 0.01 / 9.80665},
                        {12, 0.01 / w / 0.0000254}, {13, 0.01 / w / 0.0254}, {8, w * 0.01 / 0.0254},
                        {9, w * 0.01 / 0.3048}};
  for (const Want& want : wants) EXPECT_NEAR(Shown(layer.Amplitude(want.row)), want.value, 1e-5 * want.value) << want.row;
  EXPECT_NEAR(Shown(layer.Amplitude(1)), 3.1416, 1e-4);
  EXPECT_NEAR(Shown(layer.Amplitude(0)), 0.3203, 1e-4);
  EXPECT_NEAR(Shown(layer.Amplitude(5)), 31.83, 1e-2);
  EXPECT_NEAR(Shown(layer.Amplitude(6)), 0.03183, 1e-5);
  EXPECT_NEAR(Shown(layer.Amplitude(10)), 0.3937, 1e-4);
  Shot("vibration-filled");
  // 3000 RPM typed: the Hz row says 50 and everything is reconverted from row 3.
  layer.Frequency(1).Clear();
  EXPECT_TRUE(Type(layer.Frequency(0), L"6000"));
  EXPECT_NEAR(Shown(layer.Frequency(1)), 100, 1e-9);
  EXPECT_NEAR(Shown(layer.Amplitude(1)), 2 * w * 0.01, 1e-5);
  EXPECT_EQ(layer.GetSourceIndex(), 3);
}

TEST_F(VibrationTest, WithoutAFrequencyOnlyTheSameQuantityIsFilled) {
  VibrationsLayer layer;
  Open(layer);
  EXPECT_TRUE(Type(layer.Amplitude(0), L"1"));
  EXPECT_NEAR(Shown(layer.Amplitude(7)), 1, 1e-12);
  EXPECT_NEAR(Shown(layer.Amplitude(1)), 9.80665, 1e-9);
  EXPECT_NEAR(Shown(layer.Amplitude(2)), 9806.65, 1e-6);
  EXPECT_NEAR(Shown(layer.Amplitude(8)), 9.80665 / 0.0254, 1e-3);
  EXPECT_NEAR(Shown(layer.Amplitude(9)), 9.80665 / 0.3048, 1e-4);
  for (int row : {3, 4, 5, 6, 10, 11, 12, 13}) EXPECT_EQ(layer.Amplitude(row).GetText(), CString()) << row;
  // Zero and negative amplitudes are taken.
  EXPECT_TRUE(Type(layer.Amplitude(1), L"-2"));
  EXPECT_NEAR(Shown(layer.Amplitude(0)), -2 / 9.80665, 1e-6);
  EXPECT_TRUE(Type(layer.Amplitude(1), L"0"));
  EXPECT_EQ(Shown(layer.Amplitude(0)), 0);
}

TEST_F(VibrationTest, AnAmplitudeBeyondADoubleShowsNoValueNeverInf) {
  VibrationsLayer layer;
  Open(layer);
  Type(layer.Frequency(1), L"50");
  EXPECT_TRUE(Type(layer.Amplitude(6), L"1e308"));  // mm
  for (int row = 0; row < VibrationsLayer::kAmplitudes; ++row) {
    const CString text = layer.Amplitude(row).GetText();
    EXPECT_EQ(text.Find(L"inf"), -1) << row;
  }
  EXPECT_EQ(layer.Amplitude(5).GetText(), CString());  // 1e311 µm
  EXPECT_NE(layer.Amplitude(13).GetText(), CString());  // 3.9e306 in still is a number
}

// ---- Every tool at the small size

// The pictures of the bearing, belt and gearbox tools are shipped in the program's picture
// folder and shown: each tool's image box holds the drawing (its paper and the blue of its
// dimensions), at the page's size and at 320 x 240.
TEST_F(ToolLayersTest, TheBearingBeltAndGearboxPicturesAreShown) {
  const auto near = [](COLORREF c, int r, int g, int b) {
    return std::abs(GetRValue(c) - r) <= 24 && std::abs(GetGValue(c) - g) <= 24 && std::abs(GetBValue(c) - b) <= 24;
  };
  WorkLayout();  // the program's folders: "Bmp" beside the test program
  for (const CSize size : {CSize(0, 0), CSize(320, 240)}) {
    BearingsLayer bearings;
    BeltLayer belt;
    GearLayer gear;
    for (const auto& [name, layer] : {std::pair<const char*, CalculatorLayer*>{"bearing", &bearings},
                                      {"belt", &belt},
                                      {"gearbox", &gear}}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(size.cx) + " x " + std::to_string(size.cy));
      Open(*layer, size.cx, size.cy);
      smart::ImageBox* box = nullptr;
      for (CWnd* child : ListChildWindows(layer, nullptr, nullptr, true))
        if (auto* found = dynamic_cast<smart::ImageBox*>(child)) box = found;
      ASSERT_NE(box, nullptr);
      const pm::Surface shot = ui.Capture(*box);
      int paper = 0, accent = 0;
      for (int y = 0; y < shot.Height(); ++y) {
        for (int x = 0; x < shot.Width(); ++x) {
          const COLORREF c = shot.ColorAt(x, y);
          paper += c == RGB(255, 255, 255);
          accent += near(c, 30, 90, 200);
        }
      }
      EXPECT_GT(paper, shot.Width() * shot.Height() / 5) << "no picture in the box; pictures from "
                                                        << WideToUtf8(AppPaths::Get().BmpDir);
      EXPECT_GT(accent, 0) << "not the tool's drawing";
      if (size.cx == 0) Shot(std::string(name) + "-picture");
      layer->DestroyWindow();
    }
  }
}

TEST_F(ToolLayersTest, EveryToolAt320x240) {
  {
    BearingsLayer bearings;
    Open(bearings, 320, 240);
    Shot("bearings-320x240");
  }
  {
    BeltLayer belt;
    Open(belt, 320, 240);
    Shot("belt-320x240");
  }
  {
    GearLayer gear;
    Open(gear, 320, 240);
    Shot("gear-320x240");
  }
  {
    VibrationsLayer vibration;
    Open(vibration, 320, 240);
    Type(vibration.Frequency(1), L"50");
    Type(vibration.Amplitude(3), L"10");
    Shot("vibration-320x240");
  }
  {
    StdCalculatorLayer standard;
    Open(standard, 320, 240);
    TapKeys(standard, {L"1", L"2", L"+", L"3", L"0", L"="});
    Shot("standard-320x240");
  }
}

}  // namespace
}  // namespace pm::test
