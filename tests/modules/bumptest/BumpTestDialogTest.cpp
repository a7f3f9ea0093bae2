// The bump test's settings list: its rows, the typed hit count, the unit list that follows
// the unit system and the channel's sensor, and the default unit of an empty record.

#include <gtest/gtest.h>

#include "dialogs/SettingsScene.h"
#include "modules/bumptest/BumpTestDialog.h"

namespace pm::test {
namespace {

class BumpTestDialogTest : public SettingsScene {
 protected:
  BumpTestDialogTest() : SettingsScene("bump-test") {}
};

TEST_F(BumpTestDialogTest, ShowsItsFiveRowsWithTheirValues) {
  BumpTestSettings settings;
  settings.channel = 2;
  settings.unit = m7100::kUnitGAcc;
  BumpTestDialog dialog;
  dialog.SetSettings(settings);
  std::vector<SettingsScene::Row> rows;
  Run(dialog, {[&] { rows = Rows(dialog); }, Shot("bump-test-settings"), Key(VK_ESCAPE)});
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].label, L"Channel");
  EXPECT_EQ(rows[0].value, L"03");
  EXPECT_EQ(rows[1].value, L"4");
  EXPECT_EQ(rows[2].label, L"Range[Hz]");
  EXPECT_EQ(rows[2].value, L"400");
  EXPECT_EQ(rows[3].value, L"g");
  EXPECT_EQ(rows[4].label, L"Negative Averaging");
  EXPECT_EQ(rows[4].value, L"no");
}

TEST_F(BumpTestDialogTest, TypedHitsAreHeldWithinOneTo255) {
  struct Case {
    const wchar_t* typed;
    int hits;
  };
  for (const Case& c : {Case{L"300", 255}, Case{L"0", 4}, Case{L"-3", 4}, Case{L"abc", 4}, Case{L"12", 12},
                        Case{L"255", 255}, Case{L"1", 1}}) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    BumpTestDialog dialog;
    dialog.SetSettings(BumpTestSettings());
    const bool saved = Run(dialog, {Open(dialog, BumpTestDialog::kHitsRow), Type(c.typed), Key(VK_LEFT)});
    EXPECT_TRUE(saved);
    EXPECT_EQ(dialog.GetSettings().hits, c.hits);
  }
}

TEST_F(BumpTestDialogTest, UnitListFollowsTheUnitSystemAndEndsWithTheSensorsUserUnit) {
  AcSensor sensor;
  sensor.unit = m7100::kUnitGAcc;
  GetInstrument().SetAcSensor(1, &sensor);
  sensor.unit.SetUserName(L"bar");
  sensor.sensitivity = 2.0f;
  GetInstrument().SetAcSensor(3, &sensor);

  struct Case {
    int unitsType;
    BYTE channel;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{0, 3}}) {
    SCOPED_TRACE(c.unitsType * 10 + c.channel);
    GetInstrumentGlobals().unitsType = c.unitsType;
    BumpTestSettings settings;
    settings.channel = c.channel;
    BumpTestDialog dialog;
    dialog.SetSettings(settings);
    std::vector<std::wstring> units;
    Run(dialog, {Open(dialog, BumpTestDialog::kUnitRow), [&] { units = ChoiceTexts(dialog); }, Key(VK_ESCAPE),
                 Key(VK_ESCAPE)});
    ASSERT_FALSE(units.empty());
    const bool hasMetric = std::find(units.begin(), units.end(), L"mm/s") != units.end();
    const bool hasImperial = std::find(units.begin(), units.end(), L"in/s") != units.end() ||
                             std::find(units.begin(), units.end(), L"ips") != units.end();
    if (c.channel == 3) {
      EXPECT_EQ(units.back(), L"bar");
    } else {
      EXPECT_NE(units.back(), L"bar");
      EXPECT_EQ(hasMetric, c.unitsType != 1);
      EXPECT_TRUE(hasImperial || c.unitsType == 0);
    }
  }
}

TEST_F(BumpTestDialogTest, AnEmptyUnitTakesTheDefaultOfTheUnitSystem) {
  for (int type : {0, 1}) {
    GetInstrumentGlobals().unitsType = type;
    BumpTestSettings settings;
    settings.unit = m7100::kUnitUndefined;
    BumpTestDialog dialog;
    dialog.SetSettings(settings);
    EXPECT_EQ(dialog.GetSettings().unit, type == 1 ? m7100::kUnitInPerS : m7100::kUnitMmPerS) << type;
  }
  // A set unit stays.
  BumpTestSettings settings;
  settings.unit = m7100::kUnitGAcc;
  BumpTestDialog dialog;
  dialog.SetSettings(settings);
  EXPECT_EQ(dialog.GetSettings().unit, m7100::kUnitGAcc);
}

TEST_F(BumpTestDialogTest, PickedChoicesGoIntoTheCopy) {
  BumpTestDialog dialog;
  dialog.SetSettings(BumpTestSettings());
  const bool saved = Run(dialog, {Open(dialog, BumpTestDialog::kRangeRow), Pick(dialog, L"1600"),
                                  Open(dialog, BumpTestDialog::kChannelRow), Pick(dialog, L"04"),
                                  Open(dialog, BumpTestDialog::kAveragingRow), Pick(dialog, L"yes"), Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  EXPECT_FLOAT_EQ(dialog.GetSettings().range, 1600.0f);
  EXPECT_EQ(dialog.GetSettings().channel, 3);
  EXPECT_TRUE(dialog.GetSettings().negativeAveraging);
}

}  // namespace
}  // namespace pm::test
