/*
 * Turns a recording's channel and trigger records into list rows and takes the edits back.
 * FillRecorderRows binds the rows to the caller's own fields, so both records must outlive the
 * open list. Edits return on two paths: a picked choice is written to its field and the records
 * are then corrected, while a typed number is tried on a copy and dropped if a rule fails. Which
 * rows appear depends on the values, such as the trigger mode.
 */
#include "dialogs/RecSettingsDlgHelper.h"

#include <vector>

#include "boards/Instrument.h"
#include "controls/dialogs/MessageBoxes.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/units/Unit.h"
#include "controls/lists/ParamRows.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMessages.h"
#include "texts/ChannelTexts.h"
#include "texts/FrequencyTexts.h"
#include "texts/NumberTexts.h"
#include "texts/RecSettingTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValidationMessages.h"
#include "texts/ValueFormatters.h"

namespace {
// The sample-rate row offers no typed entry, so these are the rates a user can pick: 196608 is
// three times 65536, and from there each rate is half the one before, down to 64.
constexpr std::int32_t kRates[] = {196608, 65536, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128, 64};
// The longest recording a typed length may ask for: the largest whole count of minutes the
// row shows in full (about 19 years).
constexpr int kMaxLengthMinutes = 9999999;

int AcPerBoard() { return static_cast<int>(GetInstrument().acPerBoard); }
// An instrument without DC channels gives 0 here whatever dcPerBoard holds, so the loop over the
// DC rows adds none.
int DcPerBoard() { return GetInstrument().GetDcChannelCount() > 0 ? static_cast<int>(GetInstrument().dcPerBoard) : 0; }

CString OnOff(BYTE flag) {
  const bool on = flag != 0;
  return FormatOnOff(&on);
}

CString RateLabel() {
  CString label;
  label.Format(g_TextsRecordDlg.Fs, GetFrequencyUnitText());
  return label;
}

CString RateExtra(std::int32_t rate) {
  CString extra;
  extra.Format(L"%s=%s%s", g_TextsRecordDlg.FrequencyRange, FormatFrequencyNumber(FmaxOfSampleRate(rate), 6, true),
               GetFrequencyUnitText());
  return extra;
}

// The unit of the AC sensor on the trigger channel of the recording's board; empty without one.
CString LevelLabel(const ChannelSetup& channels, const AcqExtraParams& trigger) {
  // triggerChannel counts within its board, while sensors are numbered across the instrument: with
  // 4 inputs per board, channel 2 of board 1 is sensor 1 * 4 + 2 = 6.
  const int n = channels.tailWord * AcPerBoard() + trigger.triggerChannel;
  const AcSensor* sensor = n < GetInstrument().GetAcChannelCount() ? GetInstrument().GetAcSensor(n) : nullptr;
  CString label;
  label.Format(L"%s [%s]", g_TextsTrigDlg.TresholdLevel, sensor ? FormatUnit(&sensor->unit) : CString());
  return label;
}

// The formatter reads a whole record, so a temporary one carries just the mode to be named.
CString StartTriggerText(std::int32_t start) {
  AcqExtraParams settings;
  settings.triggerMode = start;
  return FormatRecParamValueOf(settings, RecSettingsDlgHelper::kStartTrigger);
}

// moduleOffset shifts the letters: with an offset of 2, board 0 gets the letter that board 2 has
// without one.
CString BoardLetter(std::int32_t board) {
  return FormatPlaneLetter(board + static_cast<BYTE>(GetInstrumentGlobals().moduleOffset));
}
}  // namespace

void RecSettingsDlgHelper::FillRecorderRows(ChannelSetup& channels, AcqExtraParams& trigger) {
  std::int32_t& board = BoardOf(channels);
  AddBoundRow(*this, RateLabel(), FormatFrequencySetting(&channels.sampleRate), kSampleRate, channels.sampleRate, true,
              RateExtra(channels.sampleRate));
  // On a single-board instrument the row still appears if the record names another board, which
  // lets the user see that and go back to board 0.
  if (GetBoardCounts().boardCount > 1 || board != 0) {
    AddBoundRow(*this, g_TextsRecordDlg.Group, BoardLetter(board), kGroup, board);
  }
  // These rows share one id, so only the bound field tells the inputs apart. The second bound
  // stops at the slots the record has.
  for (int c = 0; c < AcPerBoard() && c < kAcChannelSlots; ++c) {
    AddBoundRow(*this, FormatChannelName(c, board), OnOff(channels.acOn[c]), kAcChannel, channels.acOn[c]);
  }
  for (int c = 0; c < DcPerBoard() && c < kDcChannelSlots; ++c) {
    AddBoundRow(*this, FormatDcChannelName(c, board), OnOff(channels.dcOn[c]), kDcChannel, channels.dcOn[c]);
  }
  AddBoundRow(*this, g_TextsRecordDlg.TrigChannel, OnOff(channels.tachoOn), kTacho, channels.tachoOn);
  AddBoundRow(*this, g_TextsRecordDlg.RequiredTime, FormatRecordLength(&trigger.lengthMinutes), kLength,
              trigger.lengthMinutes);
  AddBoundRow(*this, g_TextsRecordDlg.RecTrigger, StartTriggerText(trigger.triggerMode), kStartTrigger,
              trigger.triggerMode);
  if (trigger.triggerMode == kAmplitude) {
    CString code;
    FormatChannelCodeTo(code, trigger.triggerChannel, board);
    AddBoundRow(*this, g_TextsTrigDlg.TresholdChannel, code, kLevelChannel, trigger.triggerChannel);
    AddBoundRow(*this, LevelLabel(channels, trigger), FormatRecFloat(&trigger.triggerLevel), kLevel,
                trigger.triggerLevel);
  }
  // A free-running start waits for no event, so there is nothing to record ahead of and the row is
  // left out.
  if (trigger.triggerMode != kFreerun) {
    AddBoundRow(*this, g_TextsRecordDlg.Pretrig, FormatRecFloat(&trigger.pretriggerMinutes), kPretrigger,
                trigger.pretriggerMinutes);
  }
}

void RecSettingsDlgHelper::FillRecorderChoices(UINT rowId, const ChannelSetup& channels) {
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kSampleRate:
      for (std::int32_t rate : kRates) AddChoice(menu, FormatFrequencySetting(&rate), rate);
      break;
    case kGroup:
      for (std::int32_t b = 0; b < GetBoardCounts().boardCount; ++b) AddChoice(menu, BoardLetter(b), b);
      break;
    case kAcChannel:
    case kDcChannel:
    case kTacho:
      for (BYTE on : {BYTE(1), BYTE(0)}) AddChoice(menu, OnOff(on), on);
      break;
    case kLength: {
      const float manual = 0.0f;
      const float tenMinutes = 10.0f;
      AddChoice(menu, FormatRecordLength(&manual), manual);
      AddChoice(menu, FormatRecFloat(&tenMinutes), tenMinutes);
      AddUserChoice(menu);
      break;
    }
    case kStartTrigger:
      for (std::int32_t start : {kFreerun, kExternal, kAmplitude}) AddChoice(menu, StartTriggerText(start), start);
      break;
    case kLevelChannel:
      // The value is the channel's number within its board; the board shows only in the code text.
      for (int c = 0; c < AcPerBoard() && c < kAcChannelSlots; ++c) {
        CString code;
        FormatChannelCodeTo(code, c, BoardOf(channels));
        AddChoice(menu, code, static_cast<BYTE>(c));
      }
      break;
    case kPretrigger: {
      const float none = 0.0f;
      AddChoice(menu, FormatRecFloat(&none), none);
      AddUserChoice(menu);
      break;
    }
    default:
      break;
  }
}

void RecSettingsDlgHelper::CheckRecorderValue(const CString& text, UINT rowId, const ChannelSetup& channels,
                                              AcqExtraParams& trigger) {
  AcqExtraParams copy = trigger;
  float* target = rowId == kLevel         ? &copy.triggerLevel
                  : rowId == kLength      ? &copy.lengthMinutes
                  : rowId == kPretrigger  ? &copy.pretriggerMinutes
                                          : nullptr;
  if (!target) return;
  // Text that holds no finite number would read as 0, which for the length means "stopped
  // by hand": it is refused instead.
  const CString label = FormatRecParamLabel(static_cast<int>(rowId));
  if (!TryParseFloatText(*target, text)) {
    ShowMessage(g_TextsMessages.RecordError, FormatInvalidValue(label, text));
    return;
  }
  // Beyond this the row would show the length in an exponent form the user did not type, and
  // the stored float would no longer hold every whole minute.
  if (rowId == kLength && copy.lengthMinutes > kMaxLengthMinutes) {
    // 10000000 is refused here and 9999999 passes. Both are below 2^24 = 16777216, so a float
    // holds them exactly and rounding does not blur the comparison.
    ShowMessage(g_TextsMessages.RecordError, FormatMustBeLessOrEqual(label, text, FormatInt(kMaxLengthMinutes)));
    return;
  }
  std::vector<CString> texts;
  // The copy is checked as a whole with the channel part, so the new number is judged together
  // with the other fields.
  if (!ValidateRecordingSetup(copy, channels, texts, false)) {
    ShowMessageLines(g_TextsMessages.RecordError, texts);
    return;
  }
  trigger = copy;
}

// The value must be in its field first, since the correction works on the records as they then
// stand. Unlike a typed number, a choice is not refused.
void RecSettingsDlgHelper::ApplyRecorderChoice(ChannelSetup& channels, AcqExtraParams& trigger) {
  TakeChoiceValue();
  CorrectRecordingSetup(trigger, channels);
}

// A null pointer keeps the dialog's present copy of that record.
void RecSettingsDlg::SetSettings(const ChannelSetup* channels, const AcqExtraParams* trigger) {
  if (channels) channels_ = *channels;
  if (trigger) trigger_ = *trigger;
}
