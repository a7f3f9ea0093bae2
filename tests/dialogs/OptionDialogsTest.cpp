// The option lists of the settings menu: spectrum, run-up and speed check. Rows and values
// read back from the list, choices picked by keys, typed values checked, what OK hands back
// and what the settings-menu command stores in the settings file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "controls/ParamDialogScene.h"
#include "dialogs/RunupGlobalsDlg.h"
#include "dialogs/SpecSettingsDlg.h"
#include "dialogs/SpeedCheckParamDlg.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"

namespace pm::test {
namespace {

// Adds nothing to the scene. Tests that change the program-wide options or need a certain number
// of boards arrange that themselves.
class OptionDialogs : public ParamDialogScene {};

// One run reads the rows, looks into the choices of the first three rows and picks only on the
// third, so a single field may change.
TEST_F(OptionDialogs, SpectrumRowsShowTheCopyAndAPickedChoiceChangesOnlyIt) {
  SpecSettings settings;
  settings.detect = 1;
  settings.metricX = 1;
  settings.metricY = 0;
  settings.usePeakList = true;
  settings.graphLines = 1;
  SpecSettingsDlg dialog;
  dialog.SetSettings(settings);
  std::vector<ShownRow> rows;
  std::vector<CString> axisYChoices;
  std::vector<CString> axisXChoices;
  std::vector<CString> detectChoices;
  // The first Enter acts on the first row, where the list opens. Each set of choices is read while
  // it is open and left with Escape, so Down then moves between rows and not between choices. Left
  // at the end saves.
  const bool saved = Run(dialog, Steps({{[&] {
                                           rows = Rows(dialog);
                                           Shot("spectrum-settings");
                                         },
                                         Key(VK_RETURN), [&] { detectChoices = ChoiceTexts(dialog); }, Key(VK_ESCAPE),
                                         Key(VK_DOWN), Key(VK_RETURN), [&] { axisXChoices = ChoiceTexts(dialog); },
                                         Key(VK_ESCAPE), Key(VK_DOWN), Key(VK_RETURN),
                                         [&] {
                                           axisYChoices = ChoiceTexts(dialog);
                                           Shot("spectrum-settings-axis-y");
                                         },
                                         Pick(dialog, L"dB"), Key(VK_LEFT)}}));
  ASSERT_TRUE(saved);
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::pair<const wchar_t*, const wchar_t*>> expected = {
      {L"Detect Type", L"0-P"}, {L"Axe X", L"log"}, {L"Axe Y", L"lin"}, {L"Peaks List", L"on"},
      {L"Graph Lines", L"discrete"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The ids count from 1 in display order, so the row at index 0 has id 1.
    EXPECT_EQ(rows[i].id, i + 1);
    EXPECT_EQ(rows[i].label, CString(expected[i].first));
    EXPECT_EQ(rows[i].value, CString(expected[i].second));
  }
  EXPECT_EQ(detectChoices, (std::vector<CString>{L"RMS", L"0-P", L"P-P"}));
  EXPECT_EQ(axisXChoices, (std::vector<CString>{L"lin", L"log"}));
  EXPECT_EQ(axisYChoices, (std::vector<CString>{L"lin", L"log", L"dB"}));
  // A pick is stored by its place in the choices: dB is the third of lin, log and dB, hence 2. The
  // detection and X axis choices were opened but left with Escape, so both must keep their 1.
  EXPECT_EQ(dialog.GetSettings().metricY, 2);
  EXPECT_EQ(dialog.GetSettings().metricX, 1);
  EXPECT_EQ(dialog.GetSettings().detect, 1);
}

// A detection of 0 in the given options defers to the program-wide one. That is set to 2 here, so
// the row must show P-P, the text for 2.
TEST_F(OptionDialogs, ADetectionOfZeroShowsTheProgramsDetection) {
  GetSpecSettings().detect = 2;
  SpecSettings settings;
  settings.detect = 0;
  SpecSettingsDlg dialog;
  dialog.SetSettings(settings);
  CString shown;
  Run(dialog, {[&] { shown = RowOf(dialog, SpecSettingsDlg::kDetect).value; }, Key(VK_ESCAPE)});
  EXPECT_EQ(shown, CString(L"P-P"));
  // The program-wide options outlive the test, so they go back to their defaults.
  GetSpecSettings() = SpecSettings();
}

// The pointer to member lets one table check different fields of RunupGlobals. The stored column
// is the value after the run, whether the text was taken, limited or refused.
struct RunupTyping {
  UINT row;
  const wchar_t* typed;
  std::int32_t RunupGlobals::*field;
  std::int32_t stored;
  const wchar_t* box;  // empty: no box
};

// The memory row and the length row treat a value beyond the limit differently. Memory takes the
// nearest limit: 0 becomes 1 without a box, and 20000 becomes 10000 with one. A length of 100001
// or -3 raises a box and leaves the old 5. Text that is not a number leaves the old value in both
// rows.
TEST_F(OptionDialogs, RunupTypedValuesAreLimitedOrRefused) {
  const RunupTyping cases[] = {
      {RunupGlobalsDlg::kMaxMemory, L"0", &RunupGlobals::sizeLimit, 1, L""},
      {RunupGlobalsDlg::kMaxMemory, L"20000", &RunupGlobals::sizeLimit, 10000,
       L"Max Memory Size [MB]: must be less or equal to 10000"},
      {RunupGlobalsDlg::kMaxMemory, L"abc", &RunupGlobals::sizeLimit, 1000, L"Max Memory Size [MB]: invalid value"},
      {RunupGlobalsDlg::kLength, L"12", &RunupGlobals::duration, 12, L""},
      {RunupGlobalsDlg::kLength, L"-3", &RunupGlobals::duration, 5, L"Length[days]: must be greater or equal to 0"},
      {RunupGlobalsDlg::kMaxMemory, L"1e30", &RunupGlobals::sizeLimit, 10000,
       L"Max Memory Size [MB]: must be less or equal to 10000"},
      {RunupGlobalsDlg::kMaxMemory, L"50x", &RunupGlobals::sizeLimit, 1000, L"Max Memory Size [MB]: invalid value"},
      {RunupGlobalsDlg::kMaxMemory, L"10000", &RunupGlobals::sizeLimit, 10000, L""},
      {RunupGlobalsDlg::kLength, L"100001", &RunupGlobals::duration, 5,
       L"Length[days]: must be less or equal to 100000"},
      // A negative trend length is refused, not taken as its absolute value.
      {RunupGlobalsDlg::kTrendLength, L"-30", &RunupGlobals::onlineTrendMinutes, 0,
       L"Trend Length [minutes]: must be greater or equal to 0"},
      {RunupGlobalsDlg::kTrendLength, L"30", &RunupGlobals::onlineTrendMinutes, 30, L""},
      {RunupGlobalsDlg::kTrendLength, L"inf", &RunupGlobals::onlineTrendMinutes, 0,
       L"Trend Length [minutes]: invalid value"},
  };
  for (const RunupTyping& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    RunupGlobals settings;
    // A length of 5 differs from the accepted 12, so a refusal can be seen. The other two fields
    // start from their defaults, 1000 for memory and 0 for the trend.
    settings.duration = 5;
    RunupGlobalsDlg dialog;
    dialog.SetSettings(settings);
    std::vector<ShownBox> boxes;
    std::vector<Step> steps = {[&] { dialog.SelectById(c.row); }, Key(VK_RETURN)};
    // Rows with choices end them with "user", which opens the entry.
    if (c.row != RunupGlobalsDlg::kMaxMemory) steps.push_back(Pick(dialog, L"user"));
    for (const Step& s : Type(c.typed)) steps.push_back(s);
    // The box has to be closed before Left is sent, or the key would go to the box and the list
    // would stay open.
    if (*c.box) {
      for (const Step& s : CloseBox(boxes)) steps.push_back(s);
    }
    steps.push_back(Key(VK_LEFT));
    // Saving succeeds after a refused entry too: the refusal concerns only the typed text and does
    // not cancel the list.
    ASSERT_TRUE(Run(dialog, steps));
    EXPECT_EQ(dialog.GetSettings().*c.field, c.stored);
    if (*c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, CString(L"Error"));
      EXPECT_EQ(boxes[0].text, CString(c.box));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

// Zero is shown as a word and not as a number: undef for the length, auto for the trend. The unit
// in the length label comes from the time unit, where 2 means minutes.
TEST_F(OptionDialogs, RunupRowsFollowTheTimeUnitAndShowUndefAndAuto) {
  RunupGlobals settings;
  settings.timeUnit = 2;
  settings.duration = 0;
  settings.onlineTrendMinutes = 0;
  RunupGlobalsDlg dialog;
  dialog.SetSettings(settings);
  std::vector<ShownRow> before;
  std::vector<ShownRow> after;
  Run(dialog, {[&] {
                 before = Rows(dialog);
                 Shot("runup-settings");
               },
               [&] { dialog.SelectById(RunupGlobalsDlg::kTimeUnit); }, Key(VK_RETURN), Pick(dialog, L"hours"),
               [&] { after = Rows(dialog); }, Key(VK_ESCAPE)});
  ASSERT_EQ(before.size(), 5u);
  EXPECT_EQ(before[2].label, CString(L"Length[minutes]"));
  EXPECT_EQ(before[2].value, CString(L"undef"));
  EXPECT_EQ(before[4].value, CString(L"auto"));
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[1].value, CString(L"hours"));
  // The length row was not touched itself; its label follows the pick made in the time unit row
  // above it.
  EXPECT_EQ(after[2].label, CString(L"Length[hours]"));
}

// Typed speeds are in the speed unit; a negative speed or tolerance is refused with its limit
// (not taken as its absolute value), as is a tolerance above 100 %.
TEST_F(OptionDialogs, SpeedCheckTakesSpeedsInTheSpeedUnitAndRefusesWhatIsBeyondTheLimits) {
  InstrumentGlobals& globals = GetInstrumentGlobals();
  // A copy, not a second reference, so that the assignment at the end can put the shared globals
  // back.
  const InstrumentGlobals saved = globals;
  GetInstrument().InitCnt(1, 1);
  // Four channels on a single board are what give the channel row its choices 1 to 4.
  GetInstrument().InitChannelsCnt(4, 4);
  McaParams settings;
  SpeedCheckParamDlg dialog;
  dialog.SetSettings(settings);
  std::vector<ShownRow> rows;
  std::vector<CString> channels;
  std::vector<ShownBox> boxes;
  // Builds the steps for one entry. These rows have no "user" choice, so Enter opens the entry
  // directly. Pass refused as true exactly when a box is expected, since only then is it closed
  // and added to boxes, which collects them over the whole run.
  auto typeInto = [&](UINT row, const wchar_t* text, bool refused) {
    // The row is captured by value because the step runs long after this call has returned.
    std::vector<Step> steps{[&dialog, row] { dialog.SelectById(row); }, Key(VK_RETURN)};
    for (const Step& s : Type(text)) steps.push_back(s);
    if (refused) {
      for (const Step& s : CloseBox(boxes)) steps.push_back(s);
    }
    return steps;
  };
  const CString speedLabel = CString(L"Expected Speed [") + GetSpeedUnitText() + L"]";
  const double coef = GetSpeedUnitCoef();
  // All entries go through one run of the dialog, so their order matters. For the tolerance, -7 is
  // refused, 7 is taken, then "x" and 101 are refused, and the 7 must survive both.
  Run(dialog, Steps({{[&] {
                        rows = Rows(dialog);
                        Shot("speed-check-settings");
                      },
                      [&] { dialog.SelectById(SpeedCheckParamDlg::kChannel); }, Key(VK_RETURN),
                      [&] { channels = ChoiceTexts(dialog); }, Pick(dialog, L"3")},
                     typeInto(SpeedCheckParamDlg::kExpectedSpeed, L"-25", true),
                     typeInto(SpeedCheckParamDlg::kExpectedSpeed, L"25", false),
                     typeInto(SpeedCheckParamDlg::kTolerance, L"-7", true),
                     typeInto(SpeedCheckParamDlg::kTolerance, L"7", false),
                     typeInto(SpeedCheckParamDlg::kTolerance, L"x", true),
                     typeInto(SpeedCheckParamDlg::kTolerance, L"101", true),
                     {Key(VK_LEFT)}}));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, CString(L"Use"));
  EXPECT_EQ(rows[1].label, CString(L"Channel"));
  EXPECT_EQ(rows[3].label, CString(L"Tolerance [%]"));
  EXPECT_EQ(channels, (std::vector<CString>{L"1", L"2", L"3", L"4"}));
  // The choices count channels from 1, the stored channel from 0, so picking "3" gives 2.
  EXPECT_EQ(dialog.GetSettings().channel, 2);
  // The stored speed is the typed one divided by the unit's coefficient, so 25 stays 25 only when
  // the coefficient is 1.
  EXPECT_DOUBLE_EQ(dialog.GetSettings().expectedSpeedHz, 25.0 / coef);
  EXPECT_EQ(dialog.GetSettings().tolerancePercent, 7);
  // One box for each refused entry, in the order typed: -25, -7, x and 101. The accepted 25 and 7
  // raise none.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, speedLabel + L": must be greater or equal to 0");
  EXPECT_EQ(boxes[1].text, CString(L"Tolerance [%]: must be greater or equal to 0"));
  EXPECT_EQ(boxes[2].text, CString(L"Tolerance [%]: invalid value"));
  EXPECT_EQ(boxes[3].text, CString(L"Tolerance [%]: must be less or equal to 100"));
  for (const ShownBox& box : boxes) EXPECT_EQ(box.caption, CString(L"Error"));
  globals = saved;
}

// The settings-menu command's list edits the options it is given: Cancel leaves them, OK gives
// the edited ones (what the command stores is tested with the page's commands).
TEST_F(OptionDialogs, TheCommandsListEditsTheGivenOptionsOnlyOnOk) {
  // Fills in the script for one run: go to the Y axis row, open its choices, move one down, pick,
  // and send the closing key. Only that last key differs, Escape to cancel or Left to save.
  auto pickLogOnAxisY = [&](std::vector<Step>& steps, UINT end) {
    steps = {[] {
               // The command creates its own dialog, so the step looks for it through the focus.
               // The cast gives null if some other window has the focus.
               auto* dialog = dynamic_cast<SpecSettingsDlg*>(CWnd::GetFocus());
               ASSERT_NE(dialog, nullptr);
               dialog->SelectById(SpecSettingsDlg::kAxisY);
             },
             Key(VK_RETURN), Key(VK_DOWN), Key(VK_RETURN), Key(end)};
  };
  SpecSettings settings;
  std::vector<Step> steps;
  pickLogOnAxisY(steps, VK_ESCAPE);
  // The steps are queued before the command is called, because it returns only when its dialog has
  // closed.
  for (const Step& s : steps) ui.ScriptCall(s);
  EXPECT_FALSE(RunSpecSettingsDialog(settings));
  // Log had already been picked in the list when Escape closed it, so 0 here shows that the pick
  // stayed inside the dialog.
  EXPECT_EQ(settings.metricY, 0);
  // The second run must start from lin again for one Down to reach log. Had the cancelled pick
  // come through, the same keys would end on dB and the last check would find 2 instead of 1.
  pickLogOnAxisY(steps, VK_LEFT);
  for (const Step& s : steps) ui.ScriptCall(s);
  EXPECT_TRUE(RunSpecSettingsDialog(settings));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(settings.metricY, 1);
}

}  // namespace
}  // namespace pm::test
