// The trigger and run-up options of the boards: rows by board count and by the chosen modes,
// the trigger sources offered, typed values limited or refused, and the command that hands the
// block to every board and saves it.

#include <gtest/gtest.h>

#include <cfloat>

#include "controls/entry/TypedNumbers.h"
#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/units/Unit.h"
#include "dialogs/CMeasSettingsDialog.h"
#include "controls/ParamDialogScene.h"
#include "settings/SettingsStore.h"

namespace pm::test {
namespace {

using D = CMeasSettingsDialog;

// Drives the dialog through scripted steps that run in order while it is open. The steps copy what
// they see into locals of the test, and the checks run after the dialog has closed. The boards
// belong to the instrument behind GetInstrument(), which outlives a test, so each test starts from
// one board with the channel counts set by Boards.
class MeasSettingsDialogTest : public ParamDialogScene {
 protected:
  void SetUp() override {
    ParamDialogScene::SetUp();
    Boards(1);
  }
  // Some tests switch to two boards; going back to one here keeps that from reaching other tests
  // that use the same instrument.
  void TearDown() override {
    Boards(1);
    ParamDialogScene::TearDown();
  }
  static void Boards(int count) {
    GetInstrument().InitCnt(count, count);
    GetInstrument().InitChannelsCnt(4, 4);
  }
  // Opens the dialog over the block, runs the steps, and gives the rows seen first.
  std::vector<ShownRow> Open(D& dialog, const MeasPlaceOptions& block, const std::vector<Step>& steps = {}) {
    // Board 0 is the one handed over even when two boards are set up. The block is const here, so
    // a test can reuse it for a second dialog and read the edited values from GetSettings().
    dialog.SetSettings(block, &g_MeasDefLimits, GetInstrument().GetBoard(0));
    std::vector<ShownRow> rows;
    // Reading the rows is the first step, so the returned rows show what SetSettings made of the
    // block before any step of the caller changed it.
    std::vector<Step> all = {[&] { rows = Rows(dialog); }};
    all.insert(all.end(), steps.begin(), steps.end());
    // Left closes the list and keeps the edits, which Run reports as true. The caller's steps must
    // therefore end with the list itself in front, with any choices or box already closed.
    all.push_back(Key(VK_LEFT));
    EXPECT_TRUE(Run(dialog, all));
    return rows;
  }
  // Types text into a row (its choices end with "user" where it has any).
  std::vector<Step> TypeInto(D& dialog, UINT row, const std::wstring& text, bool viaUser) {
    // The steps run only after this method has returned, so the row is captured by value, and the
    // dialog, held by reference, must outlive them.
    std::vector<Step> steps = {[&dialog, row] { dialog.SelectById(row); }, Key(VK_RETURN)};
    // In a row with choices, Enter opens the choices and picking "user" opens the entry. In a row
    // without them, Enter opens the entry directly, so viaUser has to match the kind of row.
    if (viaUser) steps.push_back(Pick(dialog, L"user"));
    for (const Step& s : Type(text)) steps.push_back(s);
    return steps;
  }
};

// The same block, asking for the amplitude trigger, is opened with one board and then with two.
// One board keeps the trigger; two boards replace it with freerun and no longer offer it.
TEST_F(MeasSettingsDialogTest, OneBoardShowsEveryRowAndTwoBoardsDropTheAmplitudeTrigger) {
  MeasPlaceOptions block;
  block.trigger = D::kAmplitude;
  {
    D dialog;
    const std::vector<ShownRow> rows = Open(dialog, block, {[&] { Shot("trigger-settings"); }});
    std::vector<UINT> ids;
    for (const ShownRow& r : rows) ids.push_back(r.id);
    // The ids are compared in display order. Row 79 stands at index 6 both here and in the shorter
    // list below, which is why rows[6] is the trigger source in both halves.
    EXPECT_EQ(ids, (std::vector<UINT>{80, 84, 85, 86, 87, 88, 79, 89, 83, 82, 90, 91, 81}));
    EXPECT_EQ(rows[6].value, CString(L"amplitude"));
    EXPECT_EQ(dialog.GetSettings().trigger, D::kAmplitude);
  }
  Boards(2);
  D dialog;
  std::vector<CString> sources;
  const std::vector<ShownRow> rows =
      Open(dialog, block, {[&] { dialog.SelectById(D::kTriggerSource); }, Key(VK_RETURN),
                           [&] {
                             // The source texts can be read only while the choices are open, so
                             // this step sits between Enter and Escape. Escape closes them without
                             // a pick, leaving the trigger as it was.
                             sources = ChoiceTexts(dialog);
                             Shot("trigger-settings-two-boards");
                           },
                           Key(VK_ESCAPE)});
  std::vector<UINT> ids;
  for (const ShownRow& r : rows) ids.push_back(r.id);
  // With two boards, rows 89, 83, 82, 90 and 91 are gone, and the rest keep their order.
  EXPECT_EQ(ids, (std::vector<UINT>{80, 84, 85, 86, 87, 88, 79, 81}));
  // These rows were read before any key was sent, so the change from amplitude to freerun comes
  // from opening the block and not from a choice made in the list.
  EXPECT_EQ(rows[6].value, CString(L"freerun"));
  EXPECT_EQ(dialog.GetSettings().trigger, D::kFreerun);
  EXPECT_EQ(sources, (std::vector<CString>{L"freerun", L"external", L"manual", L"manual sequential", L"tacho"}));
}

// One set of modes and the flags expected from it. For example, rows 85 and 86 follow the run-up
// mode: speed enables only 85, time only 86, time or speed both, and a mode of 0 neither.
struct EnableCase {
  std::uint32_t source;
  std::uint8_t amplitudeTacho;
  std::uint32_t runup;
  // Enabled flags of rows 85, 86, 83, 82, 90, 91, 81.
  std::vector<bool> enabled;
};

TEST_F(MeasSettingsDialogTest, RowsAreEnabledByTheModesTheyBelongTo) {
  const EnableCase cases[] = {
      {D::kFreerun, 0, 0, {false, false, false, false, false, false, false}},
      {D::kAmplitude, 0, D::kRunupSpeed, {true, false, true, true, false, true, true}},
      {D::kExternal, 1, D::kRunupTime, {false, true, true, true, true, false, true}},
      {D::kTacho, 0, D::kRunupTimeOrSpeed, {true, true, false, false, false, false, true}},
  };
  for (const EnableCase& c : cases) {
    SCOPED_TRACE(c.source);
    MeasPlaceOptions block;
    block.trigger = c.source;
    block.useAmplitudeTacho = c.amplitudeTacho;
    block.runUpMode = c.runup;
    D dialog;
    const std::vector<ShownRow> rows = Open(dialog, block);
    std::vector<bool> enabled;
    // Walking the ids on the outside puts the flags in the order of EnableCase::enabled, whatever
    // order the rows are shown in. A missing row makes the vector shorter, so the comparison fails
    // then too.
    for (UINT id : {85u, 86u, 83u, 82u, 90u, 91u, 81u}) {
      for (const ShownRow& r : rows) {
        if (r.id == id) enabled.push_back(r.enabled);
      }
    }
    EXPECT_EQ(enabled, c.enabled);
  }
}

// The tacho source stays in the list in both runs, but it can be chosen only when board 0 gives
// exactly one pulse per rotation. With 2.0 its enabled flag is false, while amplitude stays
// enabled.
TEST_F(MeasSettingsDialogTest, TheTachoSourceNeedsOnePulsePerRotation) {
  for (double pulses : {1.0, 2.0}) {
    GetInstrument().GetBoard(0)->setup.tacho.pulsesPerRotation = pulses;
    D dialog;
    std::vector<std::pair<CString, bool>> choices;
    Open(dialog, MeasPlaceOptions(),
         {[&] { dialog.SelectById(D::kTriggerSource); }, Key(VK_RETURN), [&] { choices = Choices(dialog); },
          Key(VK_ESCAPE)});
    ASSERT_EQ(choices.size(), 6u);
    EXPECT_EQ(choices[4].first, CString(L"amplitude"));
    EXPECT_EQ(choices[5].first, CString(L"tacho"));
    EXPECT_EQ(choices[5].second, pulses == 1.0);
    EXPECT_TRUE(choices[4].second);
  }
  // The loop ends with 2.0 in the shared board, so the value is put back to one pulse.
  GetInstrument().GetBoard(0)->setup.tacho.pulsesPerRotation = 1.0;
}

// One typed text and the error box it must raise. The speed limit rows leave box empty although a
// box does appear; their text is checked only in part, in the switch of the test.
struct TypedCase {
  UINT row;
  bool viaUser;
  const wchar_t* typed;
  const wchar_t* box;  // empty: none
};

TEST_F(MeasSettingsDialogTest, TypedValuesAreLimitedOrRefusedWithTheLimit) {
  const TypedCase cases[] = {
      {D::kPretrigger, true, L"150", L"Pretrig[%]: must be less or equal to 100"},
      {D::kPretrigger, true, L"-150", L"Pretrig[%]: must be greater or equal to -100"},
      {D::kPretrigger, true, L"-40", L""},
      {D::kPretrigger, true, L"many", L"Pretrig[%]: invalid value"},
      {D::kTimeChange, false, L"0.05", L""},
      {D::kTimeChange, false, L"-7", L""},
      {D::kTimeChange, false, L"inf", L"Time Change[s]: invalid value"},
      {D::kSpeedChange, false, L"0.001", L""},
      {D::kHysteresis, false, L"0", L"Ampl Tacho Hysteresis: must be greater than 0"},
      {D::kHysteresis, false, L"0.5", L""},
      {D::kLevel, false, L"nan", L"Ampl Trig Level: invalid value"},
      {D::kLevel, false, L"2.5", L""},
      {D::kLevel, false, L"2.5V", L"Ampl Trig Level: invalid value"},
      {D::kLevel, false, L"1e30", L"Ampl Trig Level: must be less or equal to 1000000000"},
      {D::kMinSpeed, true, L"-1", L""},
      {D::kMaxSpeed, true, L"1e60", L""},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    MeasPlaceOptions block;
    // Rows are disabled in modes they do not belong to, so the trigger, the amplitude tacho and
    // both run-up conditions are turned on together for all the cases.
    block.trigger = D::kAmplitude;
    block.useAmplitudeTacho = 1;
    block.runUpMode = D::kRunupTimeOrSpeed;
    // These starting values differ from the accepted results in the table, so a refused entry can
    // be told from a stored one: a refused pretrigger must still be 20, an accepted one -40.
    block.preTrigger = 20;
    block.runUpTime = 5.0f;
    block.amplitudeTachoHysteresis = 0.2f;
    D dialog;
    std::vector<ShownBox> boxes;
    std::vector<Step> steps = TypeInto(dialog, c.row, c.typed, c.viaUser);
    // The two speed rows raise a box as well, though their table text is empty. Without this the
    // script would leave the box open and the following steps would reach it instead of the list.
    const bool expectBox = *c.box || c.row == D::kMinSpeed || c.row == D::kMaxSpeed;
    if (expectBox) {
      for (const Step& s : CloseBox(boxes)) steps.push_back(s);
    }
    // The row shows what was stored at once, a value the trigger's rule changed included.
    std::vector<ShownRow> after;
    steps.push_back([&] { after = Rows(dialog); });
    Open(dialog, block, steps);
    const MeasPlaceOptions& out = dialog.GetSettings();
    if (*c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, CString(L"Error"));
      EXPECT_EQ(boxes[0].text, CString(c.box));
    }
    switch (c.row) {
      case D::kPretrigger: EXPECT_EQ(out.preTrigger, *c.box ? 20 : -40); break;
      case D::kTimeChange: {
        // Three outcomes: "inf" is refused and 5 stays, "-7" is stored as its absolute value 7,
        // and "0.05" is raised to 0.1. The last two happen without a box.
        EXPECT_EQ(out.runUpTime, *c.box ? 5.0f : (c.typed[0] == L'-' ? 7.0f : 0.1f));
        int rows = 0;
        for (const ShownRow& row : after) {
          // The row must occur exactly once and its text must parse back to the stored number, so
          // after "-7" it has to show 7 and not the text that was typed.
          if (row.id != D::kTimeChange) continue;
          ++rows;
          double shown = 0.0;
          EXPECT_TRUE(TryParseDouble(shown, row.value)) << WideToUtf8(row.value.str());
          EXPECT_FLOAT_EQ(static_cast<float>(shown), out.runUpTime);
        }
        EXPECT_EQ(rows, 1);
        break;
      }
      // 0.001 is raised to 0.01 without a box.
      case D::kSpeedChange: EXPECT_FLOAT_EQ(out.runUpSpeed, 0.01f); break;
      case D::kHysteresis: EXPECT_EQ(out.amplitudeTachoHysteresis, *c.box ? 0.2f : 0.5f); break;
      // The block does not set a level, so 1 is its default. A refused level leaves that default;
      // "1e30" is not cut down to the limit named in the box.
      case D::kLevel: EXPECT_EQ(out.thresholdLevel, *c.box ? 1.0f : 2.5f); break;
      case D::kMinSpeed:
        // Below the range: refused with its lower limit.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(out.runUpMinSpeed, 0.0f);
        EXPECT_NE(boxes[0].text.Find(L"must be greater or equal to"), -1);
        break;
      case D::kMaxSpeed:
        ASSERT_EQ(boxes.size(), 1u);
        // 1e60 does not fit in a float, whose largest value is about 3.4e38, so the result must be
        // the finite FLT_MAX and not infinity.
        EXPECT_EQ(out.runUpMaxSpeed, FLT_MAX);
        EXPECT_NE(boxes[0].text.Find(L"must be less or equal to"), -1);
        break;
      default: break;
    }
  }
}

TEST_F(MeasSettingsDialogTest, TypedSpeedsAreReadInTheSpeedUnit) {
  D dialog;
  // The number typed is in the displayed speed unit, and the block holds it divided by the unit's
  // coefficient. With a coefficient of 60, for instance, 120 would be stored as 2.
  Open(dialog, MeasPlaceOptions(), Steps({TypeInto(dialog, D::kMinSpeed, L"120", true)}));
  EXPECT_FLOAT_EQ(dialog.GetSettings().runUpMinSpeed, static_cast<float>(120.0 / GetSpeedUnitCoef()));
}

// The settings-menu command's list edits the block it is given and leaves the boards to the
// command (which gives the block to every board and saves it; tested with the page's commands).
TEST_F(MeasSettingsDialogTest, TheCommandsListEditsTheGivenBlock) {
  Boards(2);
  // The board starts at 0 so that the last check can tell the edited copy, which ends at 25, from
  // the board's own block, which must stay at 0.
  GetInstrument().GetBoardMeasBlock(0)->preTrigger = 0;
  MeasPlaceOptions block = *GetInstrument().GetBoardMeasBlock(0);
  block.preTrigger = 0;
  block.trigger = D::kExternal;
  // The choices open on the current value (0, the fifth entry); 25 is two entries up.
  ui.ScriptCall([] { dynamic_cast<D*>(CWnd::GetFocus())->SelectById(D::kPretrigger); });
  // Enter opens the choices, two Ups go from 0 to 25, Enter picks it, and Left closes the list
  // with the edits kept.
  for (UINT key : {VK_RETURN, VK_UP, VK_UP, VK_RETURN, VK_LEFT}) ui.ScriptKey(key);
  EXPECT_TRUE(RunMeasSettingsDialog(block));
  // Nothing left in the queue shows that the dialog took the whole script and did not close early.
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(block.preTrigger, 25);
  EXPECT_EQ(block.trigger, D::kExternal);
  EXPECT_EQ(GetInstrument().GetBoardMeasBlock(0)->preTrigger, 0);
}

}  // namespace
}  // namespace pm::test
