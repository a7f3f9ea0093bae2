// The bump test's settings list: its rows, the typed hit count, the unit list that follows
// the unit system and the channel's sensor, and the default unit of an empty record.

#include <gtest/gtest.h>

#include "controls/dialogs/CMsgDlg.h"
#include "dialogs/SettingsScene.h"
#include "modules/bumptest/BumpTestDialog.h"

namespace pm::test {
namespace {

// These tests hand a BumpTestSettings to the dialog through SetSettings and read the outcome back
// with GetSettings, since the dialog edits its own copy. Where the list itself is under test, Run
// plays a sequence of steps: keys, picks and lambdas. The lambdas copy rows, box texts or choices
// into locals while the windows are still open, and the expectations check those locals after Run
// has returned. Global state such as the unit system and the channel's sensor is set before the
// dialog gets its settings.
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
  // Stops the test here on a wrong count, as the lines below index up to rows[4].
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].label, L"Channel");
  // The channel is stored from zero and shown from one with two digits, so 2 reads "03". Hits and
  // range are not set above, so their rows show the defaults of BumpTestSettings.
  EXPECT_EQ(rows[0].value, L"03");
  EXPECT_EQ(rows[1].value, L"4");
  EXPECT_EQ(rows[2].label, L"Range[Hz]");
  EXPECT_EQ(rows[2].value, L"400");
  EXPECT_EQ(rows[3].value, L"g");
  EXPECT_EQ(rows[4].label, L"Negative Averaging");
  EXPECT_EQ(rows[4].value, L"no");
}

// A count the byte cannot hold, or no whole number, is refused with the limit it broke and
// the stored count stays (and is what the row shows).
TEST_F(BumpTestDialogTest, TypedHitsOutsideOneTo255AreRefusedWithTheLimit) {
  struct Case {
    const wchar_t* typed;
    int hits;
    const wchar_t* box;  // null: none
  };
  const Case cases[] = {{L"300", 9, L"Hits: must be less or equal to 255"},
                        {L"256", 9, L"Hits: must be less or equal to 255"},
                        {L"0", 9, L"Hits: must be greater or equal to 1"},
                        {L"-3", 9, L"Hits: must be greater or equal to 1"},
                        {L"abc", 9, L"Hits: invalid value"},
                        {L"2.5", 9, L"Hits: invalid value"},
                        {L"12", 12, nullptr},
                        {L"255", 255, nullptr},
                        {L"1", 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    BumpTestSettings settings;
    // 9 differs from each accepted entry below (12, 255, 1), so the final count tells a refused
    // entry from a stored one.
    settings.hits = 9;
    BumpTestDialog dialog;
    dialog.SetSettings(settings);
    std::wstring caption = L"<none>";
    std::wstring text = L"<none>";
    std::wstring row;
    std::vector<Step> steps{Open(dialog, BumpTestDialog::kHitsRow), Type(c.typed)};
    if (c.box != nullptr) {
      steps.push_back([&] {
        if (auto* box = dynamic_cast<CMsgDlg*>(CWnd::GetFocus())) {
          caption = box->CaptionLabel().GetStoredText().GetString();
          text = box->TextLabel().GetStoredText().GetString();
          if (std::wstring(c.typed) == L"300") Shot("bump-test-hits-refused")();
        }
      });
      steps.push_back(Key(VK_RETURN));
    }
    // Read after the box is closed and before Left accepts the dialog, while the row still exists.
    steps.push_back([&] { row = ValueOf(dialog, BumpTestDialog::kHitsRow); });
    steps.push_back(Key(VK_LEFT));
    EXPECT_TRUE(Run(dialog, steps));
    EXPECT_EQ(dialog.GetSettings().hits, c.hits);
    EXPECT_EQ(row, std::to_wstring(c.hits));
    if (c.box != nullptr) {
      EXPECT_EQ(caption, L"Error");
      EXPECT_EQ(text, c.box);
    }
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
    // Packs both inputs into one number: system 1 with channel 1 traces as 11, system 0 with
    // channel 3 as 3.
    SCOPED_TRACE(c.unitsType * 10 + c.channel);
    GetInstrumentGlobals().unitsType = c.unitsType;
    BumpTestSettings settings;
    settings.channel = c.channel;
    BumpTestDialog dialog;
    dialog.SetSettings(settings);
    std::vector<std::wstring> units;
    // The first Escape leaves the choice list, the second the settings dialog.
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
      // An imperial unit is demanded only for system 1; for system 0 this holds whatever the list
      // contains.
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
    // SetSettings alone fills in the unit, without the dialog being run.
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
  // Choices are picked by their shown text, so "04" must come back as channel 3. Left closes with
  // OK, which makes Run return true.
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
