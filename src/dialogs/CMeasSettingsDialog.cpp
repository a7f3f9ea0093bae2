/*
 * Shows the trigger and run-up options of one block as rows, offers choices for them and checks
 * typed values. RunMeasSettingsDialog hands the block to SetSettings, which must come before
 * DoModal because the rows, choices and checks all read block_, limits_ and board_. FillRows binds
 * its rows to fields of the copy block_, FillChoices supplies entries whose bytes go into those
 * fields, and CheckValue parses typed text and stores it there. The caller's block is overwritten
 * only after DoModal returns true, so a cancelled run leaves it as it was.
 */
#include "dialogs/CMeasSettingsDialog.h"

#include <cfloat>
#include <algorithm>
#include <cmath>

#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "controls/dialogs/MessageBoxes.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/units/Unit.h"
#include "controls/lists/ParamRows.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/ChannelTexts.h"
#include "texts/EnumTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {
// The largest finite float stands for "no maximum speed".
constexpr float kNoMaxSpeed = FLT_MAX;

// Exact float comparison is enough here: the "undefined" choice puts this very constant into the
// field, with no arithmetic in between.
CString SpeedOrUndef(float speed, float undefined) {
  return speed == undefined ? g_TextsMeasDlg.UNDEF : FormatSpeedNumber(speed, 3, true);
}

CString TrigModeText(std::uint32_t mode) {
  const int value = static_cast<int>(mode);
  return FormatTrigMode(&value);
}

CString YesNoText(std::uint8_t flag) {
  const bool value = flag != 0;
  return FormatYesNo(&value);
}

CString ChannelText(std::uint8_t channel) { return FormatChannelNumber(&channel, 0); }

// T has to be as wide as the bound field, since the entry carries sizeof(T) bytes and a taken
// choice writes them into the field.
template <class T>
void AddYesNoChoices(ModalParamSubmenu& menu) {
  for (T flag : {T(1), T(0)}) AddChoice(menu, YesNoText(flag), flag);
}
}  // namespace

// The range is checked on the double, before narrowing. With FLT_MAX as maximum, a larger number
// is refused instead of overflowing in the cast. Both bounds are themselves accepted, and target
// stays untouched on each refusal.
bool ParseSpeedInRange(float& target, const CString& label, const CString& text, double minimum, double maximum) {
  double speed = 0.0;
  if (!TryParseScaledDoubleText(speed, text, GetSpeedUnitCoef())) {
    ShowInvalidValue(label, text);
    return false;
  }
  if (speed > maximum) {
    ShowMustBeLessOrEqual(label, text, FormatSpeedNumber(maximum, 3, true));
    return false;
  }
  if (speed < minimum) {
    ShowMustBeGreaterOrEqual(label, text, FormatSpeedNumber(minimum, 3, true));
    return false;
  }
  target = static_cast<float>(speed);
  return true;
}

// The block is copied, but limits and board stay plain pointers that the dialog does not own, so
// both must outlive its run. Either may be null: the checks then use fixed limits, and the sensor
// lookups find nothing.
void CMeasSettingsDialog::SetSettings(const MeasPlaceOptions& block, const MeasDefLimits* limits, BoardConfig* board) {
  block_ = block;
  limits_ = limits;
  board_ = board;
}

bool CMeasSettingsDialog::SeveralBoards() const { return GetInstrument().GetBoardRecordCount() > 1; }

// The unit belongs to the sensor on the current threshold channel, so the label depends on that
// row's value. Without a board or a sensor it reads "name [-]".
CString CMeasSettingsDialog::LabelWithSensorUnit(const CString& name) const {
  const AcSensor* sensor = board_ ? board_->GetAcSensor(block_.thresholdChannel) : nullptr;
  CString label;
  label.Format(L"%s [%s]", name, sensor ? FormatUnit(&sensor->unit) : CString(L"-"));
  return label;
}

CString CMeasSettingsDialog::SpeedRangeLabel(const CString& name) const {
  CString label;
  label.Format(L"%s [%s]", name, GetSpeedUnitText());
  return label;
}

void CMeasSettingsDialog::FillRows() {
  // This comes before the rows are built because the amplitude source is not offered with several
  // boards. It changes the copy itself, so confirming the dialog without any edit still returns
  // freerun.
  if (SeveralBoards() && block_.trigger == kAmplitude) block_.trigger = kFreerun;
  const TextsTrigDlg& t = g_TextsTrigDlg;
  const std::uint32_t runup = block_.runUpMode;
  const bool amplitude = block_.trigger == kAmplitude;
  const bool tacho = block_.useAmplitudeTacho != 0;

  AddBoundRow(*this, t.AnalyzerTriggerMode, TrigModeText(block_.triggerMode), kAnalyzerTriggerMode,
              block_.triggerMode);
  AddBoundRow(*this, t.RunupTriggerMode, FormatRunupTriggerMode(&block_.runUpMode), kRunupTriggerMode,
              block_.runUpMode);
  CString speedLabel;
  speedLabel.Format(t.RunupSpeed, GetSpeedUnitText());
  // The speed and time steps follow the run-up mode: kRunupSpeed enables only this row, kRunupTime
  // only the next one, kRunupTimeOrSpeed both, and other modes neither.
  AddBoundRow(*this, speedLabel, FormatProgressValue(&block_.runUpSpeed), kSpeedChange, block_.runUpSpeed, runup == kRunupSpeed || runup == kRunupTimeOrSpeed);
  AddBoundRow(*this, t.RunupTime, FormatRecFloat(&block_.runUpTime), kTimeChange, block_.runUpTime,
              runup == kRunupTime || runup == kRunupTimeOrSpeed);
  AddBoundRow(*this, SpeedRangeLabel(t.RunupMinimumSpeed), SpeedOrUndef(block_.runUpMinSpeed, 0.0f), kMinSpeed,
              block_.runUpMinSpeed);
  AddBoundRow(*this, SpeedRangeLabel(t.RunupMaximumSpeed), SpeedOrUndef(block_.runUpMaxSpeed, kNoMaxSpeed), kMaxSpeed,
              block_.runUpMaxSpeed);
  AddBoundRow(*this, t.Trigger, FormatTriggerMode(&block_.trigger), kTriggerSource, block_.trigger);
  // With several boards these rows are left out, but their fields in block_ keep their values. On
  // one board, channel and level serve both the amplitude trigger and the amplitude tacho,
  // hysteresis only the tacho, negative averaging only the trigger. With an external trigger and
  // the tacho on, for example, channel, level and hysteresis are enabled and negative averaging is
  // greyed.
  if (!SeveralBoards()) {
    AddBoundRow(*this, t.UseAmplTacho, YesNoText(block_.useAmplitudeTacho), kUseAmplitudeTacho,
                block_.useAmplitudeTacho);
    AddBoundRow(*this, t.TresholdChannel, ChannelText(block_.thresholdChannel), kLevelChannel,
                block_.thresholdChannel, amplitude || tacho);
    AddBoundRow(*this, LabelWithSensorUnit(t.TresholdLevel), FormatRecFloat(&block_.thresholdLevel), kLevel,
                block_.thresholdLevel, amplitude || tacho);
    AddBoundRow(*this, LabelWithSensorUnit(t.AmplTachoHysteresis), FormatRecFloat(&block_.amplitudeTachoHysteresis),
                kHysteresis, block_.amplitudeTachoHysteresis, tacho);
    AddBoundRow(*this, t.NegativeAveraging, YesNoText(block_.negativeAveraging), kNegativeAveraging,
                block_.negativeAveraging, amplitude);
  }
  AddBoundRow(*this, t.Pretrig, FormatInt(block_.preTrigger), kPretrigger, block_.preTrigger,
              block_.trigger != kFreerun);
}

// The value type of each entry matters, because its bytes are written into the bound field:
// uint32_t for the modes and sources, int32_t for the pretrigger, float for speeds, uint8_t for
// channel and flags. Rows without a case get no entries.
void CMeasSettingsDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  switch (rowId) {
    case kAnalyzerTriggerMode:
      for (std::uint32_t mode : {1u, 0u}) AddChoice(menu, TrigModeText(mode), mode);
      break;
    case kRunupTriggerMode:
      for (std::uint32_t mode = 0; mode <= 5; ++mode) AddChoice(menu, FormatRunupTriggerMode(&mode), mode);
      break;
    case kTriggerSource: {
      const TachoSensor* sensor = board_ ? board_->GetTachoSensor() : nullptr;
      // The tacho source needs a sensor giving exactly one pulse per rotation. Otherwise its entry
      // is still listed, but disabled.
      const bool tachoUsable = sensor && sensor->pulsesPerRotation == 1.0;
      for (std::uint32_t source : {kFreerun, kExternal, kManual, kManualSequential, kAmplitude, kTacho}) {
        // Matches the fallback to freerun in FillRows; the two conditions have to stay the same.
        if (source == kAmplitude && SeveralBoards()) continue;
        AddChoice(menu, FormatTriggerMode(&source), source, source != kTacho || tachoUsable);
      }
      break;
    }
    case kPretrigger:
      for (std::int32_t percent : {100, 50, 25, 10, 0, -10, -25, -50, -100}) AddChoice(menu, FormatInt(percent), percent);
      AddUserChoice(menu);
      break;
    case kLevelChannel: {
      const int count = static_cast<int>(GetInstrument().acPerBoard);
      // Channels are stored from 0 in one byte. The bound of 256 keeps the cast from wrapping, as
      // channel 256 would become 0 again.
      for (int c = 0; c < count && c < 256; ++c) AddChoice(menu, ChannelText(static_cast<std::uint8_t>(c)), static_cast<std::uint8_t>(c));
      break;
    }
    case kMinSpeed:
      // Must be the same constant that FillRows passes to SpeedOrUndef for this row, or the choice
      // would show as a number. The same holds for kNoMaxSpeed below.
      AddChoice(menu, g_TextsMeasDlg.UNDEF, 0.0f);
      AddUserChoice(menu);
      break;
    case kMaxSpeed:
      AddChoice(menu, g_TextsMeasDlg.UNDEF, kNoMaxSpeed);
      AddUserChoice(menu);
      break;
    case kUseAmplitudeTacho:
    case kNegativeAveraging:
      AddYesNoChoices<std::uint8_t>(menu);
      break;
    default:
      break;
  }
}

// Both limits are inclusive. Without limits_ the range is -100 to 100, so "-100" is stored and
// "-101" is refused with a message naming -100.
void CMeasSettingsDialog::CheckPretrigger(const CString& text) {
  const std::int32_t lowest = limits_ ? limits_->furtherInt1 : -100;
  const std::int32_t highest = limits_ ? limits_->furtherInt2 : 100;
  int percent = 0;
  if (!TryParseInt(percent, text)) {
    ShowInvalidValue(g_TextsTrigDlg.Pretrig, text);
  } else if (percent < lowest) {
    ShowMustBeGreaterOrEqual(g_TextsTrigDlg.Pretrig, text, FormatInt(lowest));
  } else if (percent > highest) {
    ShowMustBeLessOrEqual(g_TextsTrigDlg.Pretrig, text, FormatInt(highest));
  } else {
    block_.preTrigger = percent;
  }
}

// Each branch writes to block_ only once the text has been accepted; a refusal shows a message and
// keeps the former value. Row ids without a case are ignored.
void CMeasSettingsDialog::CheckValue(const CString& text, UINT rowId) {
  const TextsTrigDlg& t = g_TextsTrigDlg;
  float value = 0.0f;
  switch (rowId) {
    case kPretrigger:
      CheckPretrigger(text);
      return;
    case kMinSpeed:
      ParseSpeedInRange(block_.runUpMinSpeed, SpeedRangeLabel(t.RunupMinimumSpeed), text, 0.0, kNoMaxSpeed);
      return;
    case kMaxSpeed:
      ParseSpeedInRange(block_.runUpMaxSpeed, SpeedRangeLabel(t.RunupMaximumSpeed), text, 0.0, kNoMaxSpeed);
      return;
    case kLevel: {
      double level = 0.0;
      // The limits of a billion either way lie well inside the float range, so the cast below
      // cannot overflow.
      if (TakeTypedNumber(t.TresholdLevel, text, kThresholdLevelLimits, level)) {
        block_.thresholdLevel = static_cast<float>(level);
      }
      return;
    }
    case kSpeedChange: {
      // The least step is compared after the unit conversion, so it is in the base unit and not in
      // the unit shown.
      const float least = limits_ ? limits_->furtherFloat2 : 0.01f;
      if (!TryParseScaledFloatText(value, text, GetSpeedUnitCoef())) {
        ShowInvalidValue(t.RunupSpeed, text);
        return;
      }
      // The sign is dropped and a step that is too small is raised without a message. With the
      // fallback least of 0.01, a converted -5 is stored as 5 and 0.001 as 0.01.
      block_.runUpSpeed = std::max(std::fabs(value), least);
      return;
    }
    case kTimeChange: {
      const float least = limits_ ? limits_->furtherFloat3 : 0.1f;
      if (!TryParseFloatText(value, text)) {
        ShowInvalidValue(t.RunupTime, text);
        return;
      }
      // Same rule as for the speed step: with the fallback of 0.1, typing -2 stores 2 and typing 0
      // stores 0.1.
      block_.runUpTime = std::max(std::fabs(value), least);
      return;
    }
    case kHysteresis:
      if (!TryParseFloatText(value, text)) {
        ShowInvalidValue(t.AmplTachoHysteresis, text);
      } else if (value <= 0.0f) {
        ShowMustBeGreaterThan(t.AmplTachoHysteresis, text, FormatInt(0));
      } else {
        block_.amplitudeTachoHysteresis = value;
      }
      return;
    default:
      return;
  }
}

bool RunMeasSettingsDialog(MeasPlaceOptions& block) {
  CMeasSettingsDialog dialog;
  dialog.SetSettings(block, &g_MeasDefLimits, GetInstrument().GetBoard(0));
  if (!dialog.DoModal(false)) return false;
  block = dialog.GetSettings();
  return true;
}
