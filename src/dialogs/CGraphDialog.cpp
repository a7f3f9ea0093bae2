/*
 * Turns a measurement definition into rows of settings, showing only those that the definition
 * has. SetMeasurementSetup stores the setup and the dialog's flags; each FillRows first calls
 * Prepare, which corrects the accepted setup, copies it to the working one and decides whether
 * rows can be edited. The row builders then ask the definition for a pointer to each setting: null
 * means no row, otherwise the row is bound to that address. GetMeasurementSetup hands back the
 * accepted setup, so changes held only in the working copy are not returned and are lost at the
 * next FillRows.
 */
#include "dialogs/CGraphDialog.h"

#include <cmath>

#include "boards/Instrument.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/units/Unit.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsModules.h"
#include "texts/ChannelTexts.h"
#include "texts/DateTexts.h"
#include "texts/EnumTexts.h"
#include "texts/FrequencyTexts.h"
#include "texts/NumberTexts.h"
#include "texts/SettingLabels.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {
// Being a reference, this shows the texts as they are at the time of use, including any change
// after start-up.
const TextsMeasDlg& MD = g_TextsMeasDlg;

CString YesNo(bool yes) { return yes ? g_TextsCommon.Yes : g_TextsCommon.No; }

// "t = 0.5 s": a duration in seconds with the parameter digits.
CString SecondsText(const wchar_t* format, double seconds) {
  // The format goes straight to Format with a single string argument, so it has to contain exactly
  // one %s. AddBlockRows passes a bare "%s" to get the number alone.
  CString text;
  text.Format(format, FormatNumber(seconds, GetInstrumentGlobals().precisionParams, true, true, true, false));
  return text;
}

// Gives the number without its unit; callers that want the unit append GetFrequencyUnitText, which
// belongs to the same coefficient.
CString FrequencyNumber(double hz) {
  return FormatNumber(hz * GetFrequencyUnitCoef(), GetInstrumentGlobals().precisionParams, true, true, true, false);
}

bool IsStat(MeasType t) { return t == kMeasStat || t == kMeasEnvStat; }
}  // namespace

CGraphDialog::CGraphDialog() = default;
CGraphDialog::~CGraphDialog() = default;

// Resets all state that depends on the setup, including the two hide flags, so a caller that hides
// the type or the channels has to do it after this call. The limits are kept as a pointer, not
// copied, and must outlive their use in Prepare; null skips the clamping there. The boards are
// reset too unless keepBoards is set.
void CGraphDialog::SetMeasurementSetup(const MeasurementSetup& setup, const MeasDefLimits* limits, bool viewOnly,
                                       bool allChannelsAllowed, bool octaveOnly, bool keepBoards) {
  viewing_ = viewOnly ? 1 : 0;
  SetViewOnly(viewOnly);
  accepted_ = setup;
  limits_ = limits;
  allChannelsAllowed_ = allChannelsAllowed ? 1 : 0;
  manualEntry_ = setup.definition.source == kManualEntrySource ? 1 : 0;
  allChannels_ = 0;
  octaveOnly_ = octaveOnly ? 1 : 0;
  hideType_ = 0;
  hideChannels_ = 0;
  if (!keepBoards) GetInstrument().ResetBoards();
}

void CGraphDialog::GetMeasurementSetup(MeasurementSetup& setup, BYTE* allChannelsOut) const {
  setup = accepted_;
  // The caller may pass null if it does not need the flag. Where the all-channels option is not
  // allowed, the answer is 0 whatever the member holds.
  if (allChannelsOut) *allChannelsOut = allChannelsAllowed_ ? allChannels_ : 0;
}

std::vector<m7100::Unit> CGraphDialog::SensorUnits() const { return GetInstrument().GetDefChannelUnits(Def()); }

void CGraphDialog::Prepare() {
  // The corrections are made on the accepted setup before it is copied, so they reach the caller
  // even when the user changes nothing.
  MeasDef& accepted = accepted_.definition;
  if (!octaveOnly_) {
    // Exponential averaging belongs to the octave lists only.
    if (std::uint32_t* mode = accepted.GetAveragingModePtr(); mode && *mode == 2) *mode = 0;
    // Some definitions keep the averaging as a mode and others as a spectrum code, so both forms
    // are checked; in each of them 2 is replaced by 0.
    if (std::uint32_t* code = accepted.GetSpectrumAveragingPtr(); code && *code == 2) *code = 0;
  }
  if (limits_) {
    const std::vector<m7100::Unit> units = GetInstrument().GetDefChannelUnits(accepted);
    // These pointers refer to elements of units, so that vector has to stay alive and unchanged
    // until the clamping call returns.
    std::vector<const m7100::Unit*> inputs;
    for (const m7100::Unit& unit : units) inputs.push_back(&unit);
    limits_->ClampLowFrequencyForIntegration(accepted.GetEffectiveMeasType(), accepted.GetLowFrequencyPtr(),
                                             accepted.GetUnitConst(), inputs);
  }
  working_ = accepted_;
  const std::uint32_t source = Def().source;
  // Rows are greyed out for a setup from any other source, except those added as always enabled.
  // In view mode nothing is greyed out by this flag; the list was told about viewing through
  // SetViewOnly.
  editable_ = source == 0 || source == kManualEntrySource || viewing_;
}

// Label and row id come from the same parameter id, and the address and size have to describe the
// field that the text was made from. With alwaysEnabled the row stays usable even when the source
// locks the others.
void CGraphDialog::AddDefRowText(UINT id, const CString& value, void* field, unsigned size, bool alwaysEnabled,
                                 const CString& extra) {
  AddItem(FormatMeasParamLabelOf(static_cast<int>(id), Def()), value, id, field, field, size, CString(), extra, 0,
          editable_ || alwaysEnabled);
}

void CGraphDialog::AddDefRow(UINT id, void* field, unsigned size, bool alwaysEnabled, const CString& extra) {
  AddDefRowText(id, FormatMeasParamValueOf(static_cast<int>(id), Def(), false), field, size, alwaysEnabled, extra);
}

void CGraphDialog::FillRows() {
  Prepare();
  MeasDef& def = Def();
  if (!hideType_) {
    CString state;
    // The trigger state comes from the board that the definition uses; without such a board the
    // column stays empty.
    if (BoardConfig* board = GetInstrument().GetDefBoard(def)) state = FormatGraphParam(&board->run.trigger, &board->run.triggerMode);
    AddDefRow(kMeasParamType, &def.type, sizeof def.type, false, state);
  }
  if (IsRecording()) {
    // A recording has its own set of rows, so none of the measurement rows below are added.
    FillRecorderRows(def.settings.record.recording, def.settings.record.extra);
    return;
  }
  AddTypeRows();
  // With manual entry on, only the unit matters besides the type rows, and the list ends here.
  if (AddManualEntryRows()) return;
  // Three phases need three inputs, so the row is left out on boards with two AC channels or
  // fewer.
  if (std::uint8_t* three = def.GetMcsaThreePhasePtr(); three && GetInstrument().acPerBoard > 2) {
    AddDefRow(kMeasParamThreePhase, three, 1, true);
  }
  AddChannelRows();
  if (m7100::Unit* unit = def.GetUnit()) {
    // A user-defined unit appears as the general word for it, with the actual unit in the extra
    // column.
    const CString value = unit->IsUser() ? MD.USER : FormatMeasParamValueOf(kMeasParamUnit, def, false);
    AddDefRowText(kMeasParamUnit, value, unit, sizeof *unit, false, unit->IsUser() ? FormatUnit(unit) : CString());
  }
  if (std::uint32_t* detection = def.GetDetectionTypePtr()) AddDefRow(kMeasParamDetection, detection, 4);
  if (std::uint32_t* klox = def.GetKloxDetectorPtr()) {
    AddDefRowText(kMeasParamDetectionOption, FormatKloxDetection(klox), klox, 4);
  }
  if (std::uint32_t* estimator = def.GetFrfEstimatorPtr()) AddDefRow(kMeasParamResultType, estimator, 4);
  if (std::uint32_t* fraction = def.GetOctaveFractionPtr()) AddDefRow(kMeasParamOctaveFraction, fraction, 4);
  if (std::int32_t* interval = def.GetEqLevelIntervalPtr()) AddDefRow(kMeasParamEqLevelInterval, interval, 4);
  if (std::uint32_t* range = def.GetOctaveRangePtr()) AddDefRow(kMeasParamOctaveRange, range, 4);
  if (std::uint32_t* weighting = def.GetWeightingPtr()) {
    const std::uint32_t* range = def.GetOctaveRangePtrConst();
    // In an octave measurement the weighting row disappears once a range other than 0 is set; with
    // range 0, or no range at all, it stays. Other measurement types show it whenever the
    // definition has a weighting.
    if (def.GetEffectiveMeasType() != kMeasOctave || !range || *range == 0) {
      AddDefRow(kMeasParamWeighting, weighting, 4);
    }
  }
  AddBandRows();
  AddBlockRows();
  AddAveragingRows();
  AddOrderRows();
  AddMcsaKovanAndEvaluationRows();
}

void CGraphDialog::AddTypeRows() {
  MeasDef& def = Def();
  // This tests the outer type, because density and min-max wrap another measurement whose type is
  // edited in the last row here. Interval and bands per interval are for density only, the
  // duration for both.
  if (def.type != kMeasDensity && def.type != kMeasMinMax) return;
  if (std::uint32_t* duration = def.GetDensityDurationPtr()) {
    AddDefRowText(kMeasParamDuration, FormatDuration(static_cast<int>(*duration)), duration, 4);
  }
  if (def.type == kMeasDensity) {
    if (std::uint32_t* interval = def.GetDensityIntervalPtr()) {
      AddDefRowText(kMeasParamInterval, FormatOctaveScale(interval), interval, 4);
    }
    if (std::uint32_t* bands = def.GetDensityBandsPerIntervalPtr()) {
      AddDefRowText(kMeasParamBandsPerInterval, FormatInt(static_cast<int>(*bands)), bands, 4);
    }
  }
  AddDefRow(kMeasParamInnerType, &def.innerType, sizeof def.innerType);
}

bool CGraphDialog::AddManualEntryRows() {
  MeasDef& def = Def();
  const bool manual = manualEntry_ != 0;
  // The switch is offered for DC measurements, and also whenever manual entry is already on, so
  // that it can be turned off again. The row edits the manualEntry_ flag, not the source in the
  // definition.
  if (manual || def.GetEffectiveMeasType() == kMeasDc) {
    AddDefRowText(kMeasParamManualEntry, YesNo(manual), &manualEntry_, 1);
  }
  if (!manual) return false;
  if (m7100::Unit* unit = def.GetUnit()) {
    const CString value = unit->IsUser() ? MD.USER : FormatMeasParamValueOf(kMeasParamUnit, def, false);
    AddDefRowText(kMeasParamUnit, value, unit, sizeof *unit, false, unit->IsUser() ? FormatUnit(unit) : CString());
  }
  return true;
}

// Returns a remark only for MCSA, which needs a current sensor: a channel past the last AC input
// or without a sensor is invalid, and a sensor whose unit does not convert to ampere is improper.
// An empty text means there is nothing to report.
CString CGraphDialog::GetSensorCheckText(const MeasDef& def, std::uint8_t channel) {
  if (def.GetEffectiveMeasType() != kMeasMcsa) return CString();
  Instrument& instrument = GetInstrument();
  const AcSensor* sensor = channel < instrument.GetAcChannelCount() ? instrument.GetAcSensor(channel) : nullptr;
  if (!sensor) return g_TextsCommon.Invalid;
  if (!m7100::AreUnitsCompatible(&sensor->unit, &m7100::kUnitAmpere, false, false)) {
    return g_TextsSpeedDetection.ImproperSensor;
  }
  return CString();
}

void CGraphDialog::AddChannelRows() {
  MeasDef& def = Def();
  std::uint8_t* first = def.GetChannelPtr();
  // A speed measurement on the only board's first input has nothing to choose.
  if (GetInstrument().GetBoardRecordCount() == 1 && def.GetEffectiveMeasType() == kMeasSpeed && first && *first == 0) {
    // Clearing the flag matters because GetMeasurementSetup would otherwise return a choice that
    // no longer has a row. The return also skips the window rows.
    allChannels_ = 0;
    return;
  }
  const bool channels = !hideChannels_;
  if (channels && first && allChannelsAllowed_ && def.GetChannelCount() <= 2) {
    AddItem(MD.AllChannels, allChannels_ ? MD.AllChannelsYes : MD.AllChannelsNo, kAllChannelsRow, &allChannels_,
            &allChannels_, 1);
  } else {
    allChannels_ = 0;
  }
  // While all channels are measured the single channel rows remain visible but cannot be edited.
  // That is why channelRow calls AddItem itself instead of AddDefRow, which knows nothing of this
  // condition.
  const bool enabled = editable_ && !allChannels_;
  auto channelRow = [&](UINT id, std::uint8_t* channel) {
    AddItem(FormatMeasParamLabelOf(static_cast<int>(id), def), FormatMeasParamValueOf(static_cast<int>(id), def, false),
            id, channel, channel, 1, CString(), GetSensorCheckText(def, *channel), 0, enabled);
  };
  if (channels && first) channelRow(kMeasParamChannel, first);
  // Each window follows the channel it applies to, hence the alternating calls. Hiding the
  // channels does not hide the windows.
  AddWindowRows(false);
  if (std::uint8_t* second = def.GetSecondChannelPtr(); channels && second) channelRow(kMeasParamSecondChannel, second);
  AddWindowRows(true);
  if (std::uint8_t* third = def.GetThirdChannelPtr(); channels && third) channelRow(kMeasParamThirdChannel, third);
}

void CGraphDialog::AddWindowRows(bool second) {
  MeasDef& def = Def();
  m7100::WindowSetting* window = second ? def.GetSecondWindowPtr() : def.GetWindowPtr();
  if (!window) return;
  const UINT base = second ? kMeasParamSecondWindow : kMeasParamWindow;
  AddDefRow(base, &window->kind, 4);
  // The ids of shift and length are taken as the two directly after the window id, for both
  // windows, so the parameter enumeration has to keep them in that order. Windows without an
  // editable shift or length give null and get no row.
  if (float* shift = window->GetEditableShift()) AddDefRow(base + 1, shift, 4);
  if (float* length = window->GetEditableLength()) AddDefRow(base + 2, length, 4);
}

// Picks the remark for the highest frequency: nothing if the sampling frequency has a row of its
// own, else the sample rate, and for order spectra without a fixed rate the lowest speed that can
// be measured.
CString CGraphDialog::HighFrequencyExtra() const {
  const MeasDef& def = Def();
  if (def.GetSamplingFrequencyPtrConst()) return CString();
  const int rate = def.GetSampleRate();
  CString extra;
  if (rate >= 1) {
    extra.Format(L"fs = %s %s", FrequencyNumber(rate), GetFrequencyUnitText());
    return extra;
  }
  const int linesPerOrder = def.GetOrdspecLinesPerOrder();
  if (linesPerOrder <= 0) return extra;
  int low = 0;
  int high = 0;
  def.GetAcquisitionSampleRate(low, high);
  // With 8 lines per order and a high rate of 65536 this gives 8 * 524288 / 4194304 = 1.0, shown
  // as 60.00 if the speed coefficient is 60. The 8.0 makes the product a double, so large rates
  // cannot overflow an int. A tacho sensor with a higher minimum speed replaces the result.
  double lowest = linesPerOrder * (high * 8.0) / 4194304.0;
  if (const TachoSensor* tacho = GetInstrument().GetFirstTachoSensor(); tacho && tacho->minSpeed > lowest) {
    lowest = tacho->minSpeed;
  }
  CString speed;
  speed.Format(L"%.2f", lowest * GetSpeedUnitCoef());
  extra.Format(L"%s = %s %s", g_TextsError.LoSpeed, speed, GetSpeedUnitText());
  return extra;
}

void CGraphDialog::AddBandRows() {
  MeasDef& def = Def();
  const MeasType t = def.GetEffectiveMeasType();
  bool zoomRow = false;
  if (std::uint8_t* zoom = def.GetNonZoomFlagPtr(); zoom && t == kMeasSpectrum && !def.IsFullSpectrum()) {
    AddDefRow(kMeasParamZoom, zoom, 1);
    zoomRow = true;
  }
  // The centre frequency makes sense only beside a zoom row that was actually added, so zoomRow is
  // tested as well as the flag itself.
  if (float* centre = def.GetZoomCenterFrequencyPtr(); centre && zoomRow && def.GetZoomFlag()) {
    AddDefRow(kMeasParamCentreFrequency, centre, 4);
  }
  if (float* klox = def.GetKloxFilterFrequencyPtr()) AddDefRow(kMeasParamKloxLowFrequency, klox, 4);
  if (float* envelope = def.GetEnvelopeLowFrequencyPtr()) AddDefRow(kMeasParamEnvelopeLowFrequency, envelope, 4);
  if (float* low = def.GetLowFrequencyPtr()) AddDefRow(kMeasParamLowFrequency, low, 4);
  if (float* envelopeHigh = def.GetEnvelopeHighFrequencyPtr()) {
    CString fs;
    fs.Format(L"fs = %s %s", FrequencyNumber(def.GetSampleRate()), GetFrequencyUnitText());
    AddDefRow(kMeasParamEnvelopeHighFrequency, envelopeHigh, 4, false, fs);
  }
  if (float* high = def.GetHighFrequencyPtr()) AddDefRow(kMeasParamHighFrequency, high, 4, false, HighFrequencyExtra());
  if (float* sampling = def.GetSamplingFrequencyPtr()) {
    CString value;
    CString extra;
    // A stored 0 means that no rate was chosen: the row shows the rate the definition arrives at,
    // with a remark that it follows from the highest frequency. A chosen rate is shown as it is,
    // and a decimation of 4 adds "4x" after the oversampling text.
    if (*sampling == 0.0f) {
      value = FrequencyNumber(def.GetSampleRate());
      extra = MD.byfmax;
    } else {
      value = FormatFreqPtrOrNone(sampling, false);
      if (def.GetDecimation() >= 2) extra.Format(L"%s: %dx", MD.oversampling, def.GetDecimation());
    }
    // For the statistic types the row is locked as soon as a highest frequency is set; with that
    // at zero the rate can be edited.
    const bool enabled = editable_ && (!IsStat(t) || !def.HasNonZeroHighFrequency());
    AddItem(FormatMeasParamLabelOf(kMeasParamSamplingFrequency, def), value, kMeasParamSamplingFrequency, sampling,
            sampling, 4, CString(), extra, 0, enabled);
  }
  if (float* range = def.GetEnvelopeSpectrumHighFrequencyPtr()) AddDefRow(kMeasParamEnvelopedRange, range, 4);
  if (float* kloxRate = def.GetKloxSampleRatePtr()) AddDefRow(kMeasParamKloxSampling, kloxRate, 4);
}

void CGraphDialog::AddBlockRows() {
  MeasDef& def = Def();
  if (std::uint8_t* trigger = def.GetTriggerControlPtr()) AddDefRow(kMeasParamTriggerControl, trigger, 1);
  if (std::int32_t* samples = def.GetSampleCountPtr()) {
    // Under trigger control no block time is shown beside the sample count.
    const CString extra = def.IsTriggerControlled() ? CString() : SecondsText(L"t = %s s", def.GetBlockDuration());
    AddDefRow(kMeasParamSamples, samples, 4, false, extra);
  }
  if (std::int32_t* lines = def.GetLinesPtr()) {
    const double duration = def.GetBlockDuration();
    CString extra;
    // Guards the division, since the line spacing is the inverse of the block time: 0.5 s gives 2
    // Hz, before conversion to the shown unit.
    if (duration != 0.0) {
      extra.Format(L"t = %s s,df = %s %s", SecondsText(L"%s", duration), FrequencyNumber(1.0 / duration),
                   GetFrequencyUnitText());
    }
    AddDefRow(kMeasParamLines, lines, 4, false, extra);
  }
  if (float* orders = def.GetMaxOrderPtr()) {
    CString value;
    // The integer division rounds the display down to a multiple of 5, so 42 is shown as 40. The
    // stored value is not changed.
    value.Format(L"%d", static_cast<int>(*orders) / 5 * 5);
    CString extra;
    extra.Format(L"t = %d %s", def.GetOrdspecLinesPerOrder(), g_TextsCommon.revs);
    AddDefRowText(kMeasParamOrders, value, orders, 4, false, extra);
  }
  if (OrderRange* range = def.GetOrderRangePtr()) AddDefRow(kMeasParamOrderRange, range, sizeof *range);
}

void CGraphDialog::AddAveragingRows() {
  MeasDef& def = Def();
  if (def.type == kMeasMinMax || !def.IsAveragedBlocks()) return;
  if (std::uint32_t* mode = def.GetAveragingModePtr()) {
    const int value = static_cast<int>(*mode);
    AddDefRowText(kMeasParamAveragingType, FormatAveragingType(&value), mode, 4);
  }
  if (std::uint32_t* code = def.GetSpectrumAveragingPtr()) {
    int value = static_cast<int>(*code);
    CString text;
    // With zoom on, the spectrum code is translated to an averaging mode to find its wording. This
    // affects the text only, as the row stays bound to the untranslated code.
    if (def.GetZoomFlag()) {
      value = static_cast<int>(MeasDef::AveragingModeFromSpectrum(*code));
      text = FormatAveragingType(&value);
    } else {
      text = FormatAveragingTypeFor(&value, true);
    }
    // Label and row id are passed separately here, while AddDefRowText would use one id for both.
    // The field holds a spectrum code, not the mode edited by the row above.
    AddItem(FormatMeasParamLabelOf(kMeasParamAveragingType, def), text, 24, code, code, 4, CString(), CString(), 0,
            editable_);
  }
  if (std::uint32_t* option = def.GetStaticOptionPtr()) {
    const int value = static_cast<int>(*option);
    AddDefRowText(kMeasParamAveragingMode, FormatAveragingTypeOf(&value), option, 4);
  }
  if (std::uint32_t* averages = def.GetAverageCountPtr()) {
    CString extra;
    const double total = def.GetMeasurementDuration(0);
    if (total != 0.0) extra = SecondsText(L"total t = %s s", total);
    AddDefRow(kMeasParamAverages, averages, 4, false, extra);
  }
  if (std::uint8_t* overlap = def.GetOverlapPtr()) {
    if (def.IsOverlapApplicable(0)) {
      AddDefRow(kMeasParamOverlap, overlap, 1);
    } else {
      // Where overlap does not apply, a locked "0%" is displayed and the stored overlap is left
      // alone, so it shows up again when it becomes applicable.
      AddItem(FormatMeasParamLabelOf(kMeasParamOverlap, def), L"0%", kMeasParamOverlap, overlap, overlap, 1,
              CString(), CString(), 0, false);
    }
  }
}

void CGraphDialog::AddOrderRows() {
  MeasDef& def = Def();
  if (double* fixed = def.GetFixedFrequencyPtr()) {
    // Only a positive value is a fixed frequency; otherwise the order refers to the measured speed
    // and the row says so.
    const CString value = *fixed > 0.0 ? FormatFrequencyNumber(*fixed, 3, true) : g_TextsCommon.Speed;
    AddDefRowText(kMeasParamFrequency, value, fixed, sizeof *fixed);
  }
  if (float* order = def.GetOrderPtr()) {
    const CString value = FormatMeasParamValueOf(kMeasParamOrder, def, false);
    CString extra;
    if (const std::uint32_t* revolutions = def.GetRevolutionCountPtrConst(); revolutions && *revolutions > 0) {
      const double n = static_cast<double>(*revolutions);
      // Over n revolutions only multiples of 1/n can be resolved. For order 1.3 and 8 revolutions,
      // 10.4 rounds to 10 and 10 / 8 = 1.25 is offered as the nearest. The texts are compared, not
      // the numbers, so a difference too small to be displayed adds no remark.
      const double reachable = std::round(n * static_cast<double>(*order)) / n;
      const CString reachableText = FormatNumber(reachable, 6, true, false, false, false);
      if (reachableText != value) extra.Format(L"%s = %s", MD.nearestpossible, reachableText);
    }
    AddDefRowText(kMeasParamOrder, value, order, 4, false, extra);
  }
  if (std::uint32_t* revolutions = def.GetRevolutionCountPtr()) {
    // Names what the resolution divides: the speed if no fixed frequency exists or it is zero,
    // otherwise the frequency. Speed with 8 revolutions reads as the speed text followed by "/ 8".
    const CString what = def.HasZeroFixedFrequency() || !def.GetFixedFrequencyPtrConst() ? g_TextsCommon.Speed : MD.Frequency;
    CString value;
    value.Format(L"%s / %d", what, static_cast<int>(*revolutions));
    CString extra;
    extra.Format(L"t = %d %s", static_cast<int>(*revolutions), g_TextsCommon.revs);
    AddDefRowText(kMeasParamResolution, value, revolutions, 4, false, extra);
  }
  if (std::uint8_t* full = def.GetFullSpectrumFlagPtr()) AddDefRow(kMeasParamFullSpectrum, full, 1, true);
}

void CGraphDialog::AddMcsaKovanAndEvaluationRows() {
  MeasDef& def = Def();
  // These MCSA rows are always enabled, so they can still be adjusted when the source of the setup
  // locks the rest. The size of 2 matches the 16-bit fields.
  if (std::int16_t* poles = def.GetMcsaPolePairsPtr()) AddDefRow(kMeasParamPoles, poles, 2, true);
  if (std::int16_t* bars = def.GetMcsaCountBPtr()) AddDefRow(kMeasParamRotorBars, bars, 2, true);
  if (float* supply = def.GetMcsaSupplyFrequencyPtr()) {
    CString value;
    CString extra;
    // A positive supply frequency was set explicitly and is shown as a number. Otherwise the extra
    // column tells which channel it is taken from, unless the sensor check has something to
    // report, which then takes that place.
    if (*supply > 0.0f) {
      value.Format(L"%.3f", *supply * GetFrequencyUnitCoef());
    } else {
      value = FormatMeasParamValueOf(kMeasParamLineFrequency, def, false);
      if (const std::uint8_t* channel = def.GetChannelPtrConst()) {
        extra = GetSensorCheckText(def, *channel);
        if (extra.IsEmpty()) extra.Format(L"%s %s", g_TextsMCADlg.from, FormatAcChannelByIndex(*channel));
      }
    }
    AddDefRowText(kMeasParamLineFrequency, value, supply, 4, true, extra);
  }
  if (float* speed = def.GetMcsaSpeedPtr()) {
    CString value;
    // The speed follows the same pattern as the supply frequency, with the speed coefficient and
    // without a remark on its origin.
    if (*speed > 0.0f) {
      value.Format(L"%.3f", *speed * GetSpeedUnitCoef());
    } else {
      value = FormatMeasParamValueOf(kMeasParamSpeedFrequency, def, false);
    }
    AddDefRowText(kMeasParamSpeedFrequency, value, speed, 4, true);
  }
  if (def.IsKovan()) {
    if (float* velocity = def.GetKovanFrequencyAPtr()) AddDefRow(kMeasParamVelocityLowFrequency, velocity, 4);
    // The multipliers stay editable whatever the source, while the two low frequencies follow
    // editable_ like ordinary rows.
    if (float* velocityFactor = def.GetKovanValueAPtr()) AddDefRow(kMeasParamVelocityMultiplier, velocityFactor, 4, true);
    if (float* acceleration = def.GetKovanFrequencyBPtr()) AddDefRow(kMeasParamAccelerationLowFrequency, acceleration, 4);
    if (float* accelerationFactor = def.GetKovanValueBPtr()) {
      AddDefRow(kMeasParamAccelerationMultiplier, accelerationFactor, 4, true);
    }
  }
  if (std::uint32_t* source = def.GetSourceIdPtr()) {
    AddItem(L"Source Id", FormatInt(static_cast<int>(*source)), kSourceIdRow, source, source, 4);
  }
  // Only the text is rounded; the row is bound to the full double. Warning and danger use six
  // digits, and Ref100 uses the digits set in the global options.
  auto levelRow = [&](const wchar_t* label, UINT id, double* value, bool globalDigits) {
    const CString text = globalDigits ? FormatNumber(*value, GetInstrumentGlobals().precisionParams, true, true, true, false)
                                      : FormatNumber(*value, 6, true, false, false, false);
    AddItem(label, text, id, value, value, sizeof *value);
  };
  if (double* warning = def.GetWarningLevelPtr()) levelRow(L"Warning", kWarningRow, warning, false);
  if (double* danger = def.GetDangerLevelPtr()) levelRow(L"Danger", kDangerRow, danger, false);
  if (double* ref = def.GetRef100Ptr()) levelRow(L"Ref100", kRef100Row, ref, true);
}
