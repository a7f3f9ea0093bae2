// The WAV export's settings list: factor rows per AC channel, mixer and range; the typed range
// is held within 0.1 V to 12 V with the reason shown, non-numbers and non-finite values too; a typed
// factor must be a number.

#include <gtest/gtest.h>

#include "dialogs/SettingsScene.h"
#include "records/WavExportDlg.h"

namespace pm::test {
namespace {

// Tests hand Run a dialog and a list of steps, then read dialog.settings, so each outcome is
// checked on the data and not only on the rows shown.
class WavExportDlgTest : public SettingsScene {
 protected:
  WavExportDlgTest() : SettingsScene("wav-export") {}
};

TEST_F(WavExportDlgTest, RowsShowFactorsMixerAndRange) {
  WavExportDlg dialog;
  dialog.settings.factors = {1.0, 0.5, 2.25, 0.0};
  dialog.settings.rangeType = WavExportDlg::kMaxRange;
  std::vector<SettingsScene::Row> rows;
  // The rows are copied by a step of the run, ahead of the Escape key that ends it, and are
  // compared afterwards.
  Run(dialog, {[&] { rows = Rows(dialog); }, Shot("wav-export-settings"), Key(VK_ESCAPE)});
  // Four factors, one row each, then mixer and range make six rows.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].label, L"AC1");
  // Ids are not list positions: the factor at index 0 has id 3 and the one at index 3 has id 6.
  EXPECT_EQ(rows[0].id, 3u);
  EXPECT_EQ(rows[2].value, L"2.25");
  EXPECT_EQ(rows[3].id, 6u);
  EXPECT_EQ(rows[4].label, L"Mixer");
  EXPECT_EQ(rows[4].value, L"off");
  EXPECT_EQ(rows[5].label, L"Range [V]");
  EXPECT_EQ(rows[5].value, L"max");
  dialog.settings.rangeType = WavExportDlg::kAutoRange;
  // The range type was changed from outside the dialog, so the rows are built again before the
  // text is read.
  Build(dialog);
  EXPECT_EQ(ValueOf(dialog, WavExportDlg::kRangeRow), L"auto");
  dialog.settings.rangeType = WavExportDlg::kFixedRange;
  dialog.settings.rangeValue = 3.0;
  Build(dialog);
  EXPECT_EQ(ValueOf(dialog, WavExportDlg::kRangeRow), L"3");
}

TEST_F(WavExportDlgTest, TypedRangeIsCheckedAgainstItsLimits) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* message;  // null: accepted
    std::int32_t kind;
    double value;
  };
  // Both limits are inclusive: 0.1 and 12 are taken, 0.05 and 12.5 are not. A number with text
  // after it, such as 1.5V, is refused whole. Refused cases expect 1.5, the range value a new
  // dialog starts with.
  const Case cases[] = {
      {L"0.05", L"Range [V]: must be greater or equal to 0.1", WavExportDlg::kAutoRange, 1.5},
      {L"12", nullptr, WavExportDlg::kFixedRange, 12.0},
      {L"12.5", L"Range [V]: must be less or equal to 12", WavExportDlg::kAutoRange, 1.5},
      {L"0.1", nullptr, WavExportDlg::kFixedRange, 0.1},
      {L"x", L"Range [V]: invalid value", WavExportDlg::kAutoRange, 1.5},
      {L"1.5V", L"Range [V]: invalid value", WavExportDlg::kAutoRange, 1.5},
      {L"inf", L"Range [V]: invalid value", WavExportDlg::kAutoRange, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    WavExportDlg dialog;
    // Starting from auto makes a refusal visible: the kind stays kAutoRange, while an accepted
    // number switches it to kFixedRange.
    dialog.settings.rangeType = WavExportDlg::kAutoRange;
    bool seen = false;
    std::vector<Step> steps = {Open(dialog, WavExportDlg::kRangeRow), Pick(dialog, L"user"), Type(c.typed)};
    // The step that answers the message box is added just for refused input; it closes the box
    // with Return and sets seen.
    if (c.message) steps.push_back(Answer(c.message, VK_RETURN, &seen));
    // The left key leaves the list with the settings kept, for which Run returns true, even after
    // a refused entry.
    steps.push_back(Key(VK_LEFT));
    EXPECT_TRUE(Run(dialog, steps));
    EXPECT_EQ(seen, c.message != nullptr);
    EXPECT_EQ(dialog.settings.rangeType, c.kind);
    EXPECT_DOUBLE_EQ(dialog.settings.rangeValue, c.value);
  }
}

TEST_F(WavExportDlgTest, PicksSetRangeKindMixerAndFactors) {
  WavExportDlg dialog;
  dialog.settings.rangeType = WavExportDlg::kAutoRange;
  // 7.0 differs from the 1.5 picked below, so the pick must write the value as well as the kind.
  dialog.settings.rangeValue = 7.0;
  const bool saved = Run(dialog, {Open(dialog, WavExportDlg::kRangeRow), Pick(dialog, L"1.5"),
                                  Open(dialog, WavExportDlg::kMixerRow), Pick(dialog, L"on"),
                                  Open(dialog, WavExportDlg::kFirstFactorRow + 1), Pick(dialog, L"0"),
                                  Open(dialog, WavExportDlg::kFirstFactorRow + 2), Pick(dialog, L"user"), Type(L"2.5"),
                                  Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  EXPECT_EQ(dialog.settings.rangeType, WavExportDlg::kFixedRange);
  EXPECT_DOUBLE_EQ(dialog.settings.rangeValue, 1.5);
  EXPECT_TRUE(dialog.settings.mixer);
  // Factors 0 and 3 were not opened and keep the 1.0 of a new dialog.
  EXPECT_EQ(dialog.settings.factors, (std::vector<double>{1.0, 0.0, 2.5, 1.0}));
}

TEST_F(WavExportDlgTest, TypedFactorWithoutNumberOrBelowZeroIsRefusedAndTheOldKept) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* box;  // null: taken
    double factor;
  };
  // A text without a number must not mute the channel in every later export, nor a negative
  // factor turn into a positive one the user did not type.
  const Case cases[] = {
      {L"abc", L"AC2: invalid value", 0.5},
      {L"inf", L"AC2: invalid value", 0.5},
      {L"-1.25", L"AC2: must be greater or equal to 0", 0.5},
      {L"0", nullptr, 0.0},
      {L"1.25", nullptr, 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SettingsScene::ToUtf8(c.typed));
    WavExportDlg dialog;
    // AC2 starts at 0.5, unlike its neighbours, so a kept value cannot be mistaken for a reset to
    // 1.0.
    dialog.settings.factors = {1.0, 0.5, 1.0, 1.0};
    bool seen = false;
    std::vector<Step> steps = {Open(dialog, WavExportDlg::kFirstFactorRow + 1), Pick(dialog, L"user"), Type(c.typed)};
    if (c.box != nullptr) steps.push_back(Answer(c.box, VK_RETURN, &seen));
    steps.push_back(Key(VK_LEFT));
    EXPECT_TRUE(Run(dialog, steps));
    EXPECT_EQ(seen, c.box != nullptr);
    // Comparing the whole list also shows that no other channel was touched.
    EXPECT_EQ(dialog.settings.factors, (std::vector<double>{1.0, c.factor, 1.0, 1.0}));
  }
}

}  // namespace
}  // namespace pm::test
