// The playback options of the stethoscope: the speed row only while a record is replayed, the
// speed limited to 10 and a speed of 0 or less ignored.

#include <gtest/gtest.h>

#include "controls/ParamDialogScene.h"
#include "modules/stethoscope/StethoscopeDialog.h"

namespace pm::test {
namespace {

class StethoscopeDialogTest : public ParamDialogScene {};

TEST_F(StethoscopeDialogTest, TheSpeedRowIsShownOnlyWhileARecordIsReplayed) {
  for (bool replaying : {false, true}) {
    StethoscopeSettings settings;
    settings.playbackSpeed = 0.25;
    settings.stereo = true;
    StethoscopeDialog dialog;
    dialog.SetSettings(settings, replaying);
    std::vector<ShownRow> rows;
    // The rows are read in a step of the run, while the dialog is up; Escape then leaves it.
    Run(dialog, {[&] {
                   rows = Rows(dialog);
                   Shot(replaying ? "stethoscope-replaying" : "stethoscope-live");
                 },
                 Key(VK_ESCAPE)});
    ASSERT_EQ(rows.size(), replaying ? 2u : 1u);
    // Stereo is the last row in both cases, so the check from the back needs no branch. The speed
    // row, when shown, comes before it.
    EXPECT_EQ(rows.back().label, CString(L"Stereo"));
    EXPECT_EQ(rows.back().value, CString(L"yes"));
    if (replaying) {
      EXPECT_EQ(rows[0].label, CString(L"Playback speed"));
      EXPECT_EQ(rows[0].value, CString(L"0.25"));
    }
  }
}

struct SpeedCase {
  const wchar_t* typed;
  // The speed held after the dialog. Each case starts from 2.0, so 2.0 here means the typed text
  // was refused.
  double stored;
  const wchar_t* box;  // null: taken
};

// A speed beyond what the replay plays is refused with the limit it broke; the stored speed stays.
TEST_F(StethoscopeDialogTest, TypedSpeedsOutsideTheLimitsAreRefusedWithTheLimit) {
  // The upper limit belongs to the range and the lower one does not: 10 is taken, 0 is refused.
  // "nan" breaks neither limit and is told as an invalid value.
  const SpeedCase cases[] = {{L"50", 2.0, L"Playback speed: must be less or equal to 10"},
                             {L"-2", 2.0, L"Playback speed: must be greater than 0"},
                             {L"0", 2.0, L"Playback speed: must be greater than 0"},
                             {L"1.5", 1.5, nullptr},
                             {L"10", 10.0, nullptr},
                             {L"nan", 2.0, L"Playback speed: invalid value"},
                             {L"fast", 2.0, L"Playback speed: invalid value"}};
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    StethoscopeSettings settings;
    settings.playbackSpeed = 2.0;
    StethoscopeDialog dialog;
    dialog.SetSettings(settings, true);
    std::vector<ShownBox> boxes;
    std::vector<CString> choices;
    // Return opens the choices of the speed row, which are read while they show. Picking "user"
    // then leads to the typed entry.
    std::vector<Step> steps = Steps({{Key(VK_RETURN), [&] { choices = ChoiceTexts(dialog); }, Pick(dialog, L"user")},
                                     Type(c.typed)});
    if (c.box != nullptr) {
      // Only a refused speed brings a box, so only then are there steps to close it; the Left key
      // below ends the dialog in both cases.
      for (const Step& s : CloseBox(boxes)) steps.push_back(s);
    }
    steps.push_back(Key(VK_LEFT));
    ASSERT_TRUE(Run(dialog, steps));
    EXPECT_EQ(choices, (std::vector<CString>{L"0.1", L"0.25", L"0.5", L"1", L"2", L"5", L"10", L"user"}));
    EXPECT_EQ(dialog.GetSettings().playbackSpeed, c.stored);
    // The count matters as well as the text: a taken speed must pass without a box, and a refused
    // one is told once.
    ASSERT_EQ(boxes.size(), c.box != nullptr ? 1u : 0u);
    if (c.box != nullptr) {
      EXPECT_EQ(boxes[0].text, CString(c.box));
    }
  }
}

TEST_F(StethoscopeDialogTest, TheOnlyRowOpensItsChoicesAtOnce) {
  StethoscopeDialog dialog;
  dialog.SetSettings(StethoscopeSettings(), false);
  // No Return comes before the pick, unlike in the test with two rows: with Stereo alone the
  // choices are already open when the dialog appears.
  ASSERT_TRUE(Run(dialog, {Pick(dialog, L"yes"), Key(VK_LEFT)}));
  EXPECT_TRUE(dialog.GetSettings().stereo);
}

}  // namespace
}  // namespace pm::test
