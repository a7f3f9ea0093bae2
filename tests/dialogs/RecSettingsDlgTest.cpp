// The recorder rows: which rows the start trigger and the board count bring, the choices,
// typed lengths, levels and pretriggers checked against the recording rules, and the
// correction after a taken choice.

#include <gtest/gtest.h>

#include "boards/Instrument.h"
#include "controls/ParamDialogScene.h"
#include "datamodel/measdef/SampleRates.h"
#include "dialogs/FrequencyUnits.h"
#include "dialogs/RecSettingsDlgHelper.h"
#include "texts/ChannelTexts.h"

namespace pm::test {
namespace {

using R = RecSettingsDlgHelper;

// Plays keys and choices into RecSettingsDlg and checks its rows and the values it hands back. The
// tests pass a ChannelSetup and an AcqExtraParams to SetSettings, where one of the two may be
// null, and read GetChannels or GetTrigger after a run that ended with Left, which saves. The
// board count is held by the shared instrument, so SetUp and TearDown both set it to one, and a
// test that needs two boards calls Boards itself.
class RecSettingsDlgTest : public ParamDialogScene {
 protected:
  void SetUp() override {
    ParamDialogScene::SetUp();
    Boards(1);
  }
  void TearDown() override {
    Boards(1);
    ParamDialogScene::TearDown();
  }
  // Four AC and four DC channels per board are what the fixed row lists and row indexes in these
  // tests rest on.
  static void Boards(int count) {
    GetInstrument().InitCnt(count, count);
    GetInstrument().InitChannelsCnt(4, 4);
    InstallBoardCountsReader();
  }
  // The rows are copied during the run, while the dialog is open, and Escape then leaves without
  // saving. An empty shot name means no picture.
  std::vector<ShownRow> RowsOf(const ChannelSetup& channels, const AcqExtraParams& trigger, const std::string& shot = "") {
    RecSettingsDlg dialog;
    dialog.SetSettings(&channels, &trigger);
    std::vector<ShownRow> rows;
    Run(dialog, {[&] {
                   rows = Rows(dialog);
                   if (!shot.empty()) Shot(shot);
                 },
                 Key(VK_ESCAPE)});
    return rows;
  }
  static std::vector<UINT> Ids(const std::vector<ShownRow>& rows) {
    std::vector<UINT> ids;
    for (const ShownRow& r : rows) ids.push_back(r.id);
    return ids;
  }
};

TEST_F(RecSettingsDlgTest, TheStartTriggerBringsItsRows) {
  struct Case {
    std::int32_t start;
    std::vector<UINT> ids;
  };
  // Channel rows of one kind share an id, so 106 stands four times for AC and 107 four times for
  // DC. There is no group row here, because the instrument has one board and the setup is for
  // board 0.
  const std::vector<UINT> head = {104, 106, 106, 106, 106, 107, 107, 107, 107, 108, 110, 111};
  auto with = [&](std::vector<UINT> tail) {
    std::vector<UINT> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // Freerun adds nothing, the external trigger adds one row and the amplitude trigger three. The
  // order of the ids is checked as well as their presence.
  const Case cases[] = {{R::kFreerun, with({})}, {R::kExternal, with({114})}, {R::kAmplitude, with({113, 112, 114})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    AcqExtraParams trigger;
    trigger.triggerMode = c.start;
    const std::vector<ShownRow> rows =
        RowsOf(ChannelSetup(), trigger, c.start == R::kAmplitude ? "record-settings-amplitude" : "");
    EXPECT_EQ(Ids(rows), c.ids);
  }
}

TEST_F(RecSettingsDlgTest, RowsShowTheChannelsAndTheGroupOnlyWhereThereIsAChoice) {
  ChannelSetup channels;
  // A default setup already has the first AC channel on, so AC1 and AC3 show "on" with AC2 "off"
  // between them.
  channels.acOn[2] = 1;
  channels.sampleRate = 8192;
  std::vector<ShownRow> rows = RowsOf(channels, AcqExtraParams(), "record-settings");
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(rows[0].label, CString(L"Sampling Frequency[Hz]"));
  EXPECT_EQ(rows[0].value, CString(L"8192"));
  EXPECT_NE(rows[0].extra.Find(L"Frequency Range="), -1);
  EXPECT_EQ(rows[1].label, CString(L"AC1"));
  EXPECT_EQ(rows[1].value, CString(L"on"));
  EXPECT_EQ(rows[2].value, CString(L"off"));
  EXPECT_EQ(rows[3].value, CString(L"on"));
  EXPECT_EQ(rows[10].value, CString(L"manually stopped"));
  // A board other than 0 shows its group even on a one-board instrument.
  channels.tailWord = 1;
  rows = RowsOf(channels, AcqExtraParams());
  // The group row comes straight after the rate and moves the channel rows down by one.
  ASSERT_EQ(rows[1].id, R::kGroup);
  EXPECT_EQ(rows[1].value, CString(L"B"));
  // Two boards: the group row with a letter per board.
  Boards(2);
  channels.tailWord = 0;
  RecSettingsDlg dialog;
  dialog.SetSettings(&channels, nullptr);
  std::vector<CString> groups;
  // The choices have to be read between the Enter that opens the list and the Pick that takes an
  // entry from it.
  ASSERT_TRUE(Run(dialog, {[&] { dialog.SelectById(R::kGroup); }, Key(VK_RETURN), [&] { groups = ChoiceTexts(dialog); },
                           Pick(dialog, L"B"), Key(VK_LEFT)}));
  EXPECT_EQ(groups, (std::vector<CString>{L"A", L"B"}));
  // The letter is stored as a zero-based board index, so B becomes 1.
  EXPECT_EQ(dialog.GetChannels().tailWord, 1);
}

TEST_F(RecSettingsDlgTest, TheRateAndItsFrequencyRangeAreShownInTheFrequencyUnit) {
  ChannelSetup channels;
  channels.sampleRate = 8192;
  // Taken from the rate table's own function, so the expected text follows that table. A zero
  // would make the range read 0 in every unit and prove nothing, hence the check below.
  const int fmax = FmaxOfSampleRate(channels.sampleRate);
  ASSERT_GT(fmax, 0);
  for (const FrequencyUnitCase& c : kFrequencyUnitCases) {
    SCOPED_TRACE(WideToUtf8(c.text));
    // A named local stays alive through RowsOf, so the rows are built while this unit is the
    // configured one.
    const ConfiguredFrequencyUnit unit(c.id);
    const std::vector<ShownRow> rows = RowsOf(channels, AcqExtraParams(), c.id == 24 ? "record-settings-cpm" : "");
    ASSERT_FALSE(rows.empty());
    CString label;
    CString value;
    CString extra;
    label.Format(L"Sampling Frequency[%s]", c.text);
    // The setup keeps hertz and only the display is scaled: a unit with 60 to the hertz shows 8192
    // as 491520.
    value.Format(L"%d", 8192 * c.perHz);
    extra.Format(L"Frequency Range=%d%s", fmax * c.perHz, c.text);
    EXPECT_EQ(std::wstring(rows[0].label.GetString()), label.GetString());
    EXPECT_EQ(std::wstring(rows[0].value.GetString()), value.GetString());
    EXPECT_EQ(std::wstring(rows[0].extra.GetString()), extra.GetString());
  }
}

// One entry typed into the row with that id. When refused is set, a message box is expected and
// the starting value has to survive.
struct TypedCase {
  UINT row;
  const wchar_t* typed;
  bool refused;
};

TEST_F(RecSettingsDlgTest, TypedValuesBreakingARuleShowRecordErrorAndKeepTheValue) {
  // Fractions of a minute are taken, and "inf" is refused although it parses as a float. The
  // pretrigger of 20 is wrong only in relation to the length of 10 set below.
  const TypedCase cases[] = {
      {R::kLength, L"-5", true},      {R::kLength, L"abc", true}, {R::kLength, L"2.5", false},
      {R::kLevel, L"0", true},        {R::kLevel, L"0.3", false}, {R::kLevel, L"inf", true},
      {R::kPretrigger, L"-1", true},  {R::kPretrigger, L"1", false},
      {R::kPretrigger, L"20", true},  // longer than the recording
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    AcqExtraParams trigger;
    // The level is checked only while the amplitude trigger is chosen, and this mode also brings
    // the rows the cases select.
    trigger.triggerMode = R::kAmplitude;
    // The starting values keep the rules and differ from the accepted entries, so a kept value
    // cannot be mistaken for a taken one.
    trigger.lengthMinutes = 10.0f;
    trigger.triggerLevel = 2.0f;
    trigger.pretriggerMinutes = 0.5f;
    RecSettingsDlg dialog;
    dialog.SetSettings(nullptr, &trigger);
    std::vector<ShownBox> boxes;
    std::vector<Step> steps = {[&] { dialog.SelectById(c.row); }, Key(VK_RETURN)};
    // Length and pretrigger open a choice list whose "user" entry leads to the typing window; the
    // level row opens that window directly.
    if (c.row != R::kLevel) steps.push_back(Pick(dialog, L"user"));
    for (const Step& s : Type(c.typed)) steps.push_back(s);
    if (c.refused) {
      // The box has to be noted and closed before the Left key below, which is meant for the
      // dialog.
      for (const Step& s : CloseBox(boxes)) steps.push_back(s);
    }
    steps.push_back(Key(VK_LEFT));
    // A refused entry does not block the dialog: it still closes with Save and hands back the old
    // value.
    ASSERT_TRUE(Run(dialog, steps));
    const AcqExtraParams& out = dialog.GetTrigger();
    // For "abc" this gives 0, which does no harm because a refused case expects the starting value
    // instead.
    const float typed = std::wcstof(c.typed, nullptr);
    const float expected = c.refused ? (c.row == R::kLength ? 10.0f : c.row == R::kLevel ? 2.0f : 0.5f) : typed;
    const float got = c.row == R::kLength ? out.lengthMinutes : c.row == R::kLevel ? out.triggerLevel : out.pretriggerMinutes;
    EXPECT_EQ(got, expected);
    if (c.refused) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, CString(L"Record Error"));
      EXPECT_FALSE(boxes[0].text.IsEmpty());
    }
  }
}

// A length the row cannot show as typed (and the float cannot hold to the minute) is refused
// with its limit; the row shows the length that is stored.
TEST_F(RecSettingsDlgTest, ATypedLengthBeyondTheLimitIsRefusedAndTheRowShowsTheStoredOne) {
  // stored is the length handed back after the run, while row is the text shown before the dialog
  // closes. Checking both catches a row that shows something other than what is kept.
  struct Case {
    const wchar_t* typed;
    float stored;
    const wchar_t* row;
    const wchar_t* box;  // null: taken
  };
  // A float holds whole numbers exactly up to 16777216, so the limit 9999999 is kept as typed,
  // while 99999999 would turn into 100000000. The entry 10000000 is the first whole number past
  // the limit.
  const Case cases[] = {
      {L"99999999", 10.0f, L"10", L"Time[minutes]: must be less or equal to 9999999"},
      {L"10000000", 10.0f, L"10", L"Time[minutes]: must be less or equal to 9999999"},
      {L"9999999", 9999999.0f, L"9999999", nullptr},
      {L"1440", 1440.0f, L"1440", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    AcqExtraParams trigger;
    trigger.lengthMinutes = 10.0f;
    RecSettingsDlg dialog;
    dialog.SetSettings(nullptr, &trigger);
    std::vector<ShownBox> boxes;
    std::wstring row;
    std::vector<Step> steps = {[&] { dialog.SelectById(R::kLength); }, Key(VK_RETURN), Pick(dialog, L"user")};
    for (const Step& s : Type(c.typed)) steps.push_back(s);
    if (c.box != nullptr) {
      for (const Step& s : CloseBox(boxes)) steps.push_back(s);
    }
    // Read after a possible box is closed and before Left ends the run, so this is the row as the
    // user sees it after the entry.
    steps.push_back([&] {
      for (const ShownRow& shown : Rows(dialog))
        if (shown.label == CString(L"Time[minutes]")) row = shown.value.GetString();
    });
    steps.push_back(Key(VK_LEFT));
    ASSERT_TRUE(Run(dialog, steps));
    EXPECT_EQ(dialog.GetTrigger().lengthMinutes, c.stored);
    EXPECT_EQ(row, c.row);
    if (c.box != nullptr) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, CString(L"Record Error"));
      EXPECT_EQ(boxes[0].text, CString(c.box));
    }
  }
}

TEST_F(RecSettingsDlgTest, ManuallyStoppedStoresZeroAndATakenChoiceIsCorrected) {
  AcqExtraParams trigger;
  trigger.lengthMinutes = 10.0f;
  trigger.triggerMode = R::kExternal;
  trigger.triggerLevel = 0.0f;  // allowed while the level trigger is not used
  // Zero-based, so 7 lies past the four AC channels of the single board.
  trigger.triggerChannel = 7;
  RecSettingsDlg dialog;
  dialog.SetSettings(nullptr, &trigger);
  std::vector<CString> lengths;
  std::vector<UINT> idsAfter;
  // Two choices are taken in one run. The second switches to the amplitude trigger, and the row
  // ids are read before Left to show that the list was rebuilt while still open.
  ASSERT_TRUE(Run(dialog, {[&] { dialog.SelectById(R::kLength); }, Key(VK_RETURN), [&] { lengths = ChoiceTexts(dialog); },
                           Pick(dialog, L"manually stopped"), [&] { dialog.SelectById(R::kStartTrigger); },
                           Key(VK_RETURN), Pick(dialog, L"amplitude"), [&] { idsAfter = RowIds(dialog); },
                           Key(VK_LEFT)}));
  // The current length of 10 is offered between the two fixed entries.
  EXPECT_EQ(lengths, (std::vector<CString>{L"manually stopped", L"10", L"user"}));
  EXPECT_EQ(dialog.GetTrigger().lengthMinutes, 0.0f);
  // The amplitude trigger makes the zero level and the channel past the board's wrong: both
  // are put right at once.
  EXPECT_EQ(dialog.GetTrigger().triggerMode, R::kAmplitude);
  EXPECT_EQ(dialog.GetTrigger().triggerLevel, 1.0f);
  EXPECT_EQ(dialog.GetTrigger().triggerChannel, 0);
  // Guards the step back of three from the end below, which needs at least that many ids.
  ASSERT_GE(idsAfter.size(), 3u);
  EXPECT_EQ(std::vector<UINT>(idsAfter.end() - 3, idsAfter.end()), (std::vector<UINT>{113, 112, 114}));
}

}  // namespace
}  // namespace pm::test
