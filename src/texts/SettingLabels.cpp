/*
 * Turns the settings of a measurement definition into texts: the label, the current value, the
 * lower and the upper bound, and messages about broken rules. Four switches over the same setting
 * codes produce the first four, and FormatSettingViolation joins their results into a sentence.
 * The effective measurement type steers the wording of labels and the choice of limits, while the
 * definition supplies the values. A code that a switch does not know gives kMissingText, so a new
 * setting needs a case in each switch whose text is to be shown. The small helpers at the top deal
 * with null pointers and number forms.
 */
#include "texts/SettingLabels.h"

#include <cstdint>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SettingViolation.h"
#include "datamodel/units/Unit.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "texts/DateTexts.h"
#include "texts/EnumTexts.h"
#include "texts/FrequencyTexts.h"
#include "texts/MeasDescription.h"
#include "texts/MeasNames.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/TextTable.h"
#include "texts/UnitTexts.h"
#include "texts/ValidationMessages.h"
#include "texts/ValueFormatters.h"

namespace {

// A reference and not a copy, so texts loaded into the table later are seen here as well.
const TextsMeasDlg& MD = g_TextsMeasDlg;

// This relies on the order of the enumeration: a type inserted between the two ends counts as an
// envelope type.
bool IsEnvelopeType(MeasType t) { return t >= kMeasEnvStat && t <= kMeasEnvTime; }

// ---- Value helpers

// The channel number as the dialogs show it: index + k x board offset + 1, with k the
// inputs per board of the definition's kind (binary inputs 8, speed 1, others 4).
void ChannelNumberTo(CString& out, int index, const MeasDef& def) {
  // Binary is tested before speed, so it wins if both apply. For a definition that is neither,
  // index 2 with an offset of 1 gives 2 + 4 * 1 + 1 = 7.
  const int perBoard = def.IsBinary() ? 8 : (def.IsSpeed() ? 1 : 4);
  const int offset = static_cast<std::uint8_t>(GetInstrumentGlobals().moduleOffset);
  // The minimum width of 1 means that no leading zeros appear.
  out.Format(L"%0*d", 1, index + perBoard * offset + 1);
}

// Takes the zero-based index as the definition holds it; the step to a one-based number is left to
// ChannelNumberTo.
void ChannelTo(CString& out, const std::uint8_t* channel, const MeasDef& def) {
  if (channel == nullptr)
    out = kMissingText;
  else
    ChannelNumberTo(out, *channel, def);
}

// T has to be an integer that fits "%d" when passed as a variable argument. Narrower types are
// promoted to int, but a 64-bit count or a float would not match the format.
template <class T>
void IntTo(CString& out, const T* value) {
  if (value == nullptr)
    out = kMissingText;
  else
    out.Format(L"%d", *value);
}

void YesNoTo(CString& out, bool yes) { out = yes ? g_TextsCommon.Yes : g_TextsCommon.No; }

// Any non-zero flag counts as yes. Null stays distinct from no, so a definition without the flag
// shows kMissingText.
template <class T>
void FlagTo(CString& out, const T* flag) {
  if (flag == nullptr)
    out = kMissingText;
  else
    YesNoTo(out, *flag != 0);
}

// Setting values: the parameter digits, trimmed, exponent form, extra digits.
void ParamNumberTo(CString& out, double x) {
  // The number of digits is read from the instrument globals at each call, so bounds follow a
  // change of that setting.
  FormatNumberTo(out, x, GetInstrumentGlobals().precisionParams, true, true, true, false);
}

// Orders: six digits, trimmed, fixed form.
void OrderNumberTo(CString& out, double x) { FormatNumberTo(out, x, 6, true, false, false, false); }

void MultiplierTo(CString& out, const float* value) {
  if (value == nullptr) {
    out = kMissingText;
    return;
  }
  // Rounding to three decimals comes before the trimming, so 1.23456 is already "1.235" when the
  // zeros are looked at. The fixed format also makes sure there is a decimal point in the text to
  // be trimmed.
  out.Format(L"%.3f", *value);
  TrimZerosAndPoint(out);
}

// With a highest order of 10 the text is "1-10", or "1/2, 1-10" when half orders are included.
void OrderRangeTo(CString& out, const OrderRange* range) {
  if (range == nullptr)
    out = kMissingText;
  else if (range->halfOrders != 0)
    out.Format(L"1/2, 1-%d", range->highestOrder);
  else
    out.Format(L"1-%d", range->highestOrder);
}

// A count of 0 or 1 means that nothing is averaged and shows the Off word; from 2 on the count
// itself is printed.
void AveragesTo(CString& out, const std::uint32_t* averages) {
  if (averages == nullptr)
    out = kMissingText;
  else if (*averages > 1)
    out.Format(L"%d", *averages);
  else
    out = g_TextsCommon.Off;
}

// The doubled percent sign prints a single one, so 50 gives "50%".
void OverlapTo(CString& out, const std::uint8_t* overlap) {
  if (overlap == nullptr)
    out = kMissingText;
  else
    out.Format(L"%d%%", *overlap);
}

void WeightingTo(CString& out, const std::uint32_t* weighting) {
  if (weighting == nullptr) {
    out = kMissingText;
    return;
  }
  // FormatFreqWeightingTo is given the address of an int, so the unsigned code is converted into a
  // local instead of casting the pointer.
  const int code = static_cast<int>(*weighting);
  FormatFreqWeightingTo(out, &code);
}

// Zero stands for an unknown number of bars and is shown as the UNDEF word. The bound functions
// print through this helper too, so a bound of 0 reads the same way.
void RotorBarsTo(CString& out, const std::int32_t* bars) {
  if (bars == nullptr)
    out = kMissingText;
  else if (*bars == 0)
    out = MD.UNDEF;
  else
    out.Format(L"%d", *bars);
}

// The count passed in is half of what is shown: 2 pole pairs read as 4 poles.
void DoubledTo(CString& out, const std::int32_t* count) {
  if (count == nullptr)
    out = kMissingText;
  else
    out.Format(L"%d", 2 * *count);
}

// A label holding "%s" for the unit.
void WithUnitTo(CString& out, const CString& label, const CString& unit) { out.Format(label, unit); }

// The label itself becomes the format string here, so it must hold one "%s" for the unit and no
// other format specifier. Labels without the placeholder go through BracketedTo instead.
void FrequencyLabelTo(CString& out, const CString& label) { WithUnitTo(out, label, GetFrequencyUnitText()); }

// "label [unit]".
void BracketedTo(CString& out, const CString& label, const CString& unit) { out.Format(L"%s [%s]", label, unit); }

// ---- Bound helpers

void FrequencyBoundTo(CString& out, const float* bound) { FormatFreqPtrOrNoneTo(out, bound, true); }

// Brings an optional value of some integer type into the int32 pointer the print helpers take. On
// success the result points at the caller's holder, which must therefore outlive it. For null the
// holder stays untouched and the result is null, which the helpers print as kMissingText.
template <class T>
void OptionalInt(const T* value, std::int32_t& holder, const std::int32_t*& out) {
  if (value == nullptr) {
    out = nullptr;
    return;
  }
  holder = static_cast<std::int32_t>(*value);
  out = &holder;
}

}  // namespace

// ---- Labels

void FormatMeasParamLabel(CString& out, int setting, const MeasDef& def) {
  // Taken once, since the channel and frequency rows below are named differently from type to
  // type.
  const MeasType t = def.GetEffectiveMeasType();
  switch (setting) {
    case kMeasParamType: out = MD.DataType; return;
    case kMeasParamInnerType: out = MD.DataSubtype; return;
    case kMeasParamDuration:
      // Each shortcut is printed twice to form the entry pattern: with "h" and "m" the label ends
      // in "[hh:mm]".
      out.Format(L"%s [%s%s:%s%s]", MD.Duration, g_TextsCommon.HourShortcut, g_TextsCommon.HourShortcut,
                 g_TextsCommon.MinuteShortcut, g_TextsCommon.MinuteShortcut);
      return;
    case kMeasParamDetection:
    case kMeasParamDetectionOption: out = MD.Detect; return;
    case kMeasParamChannel: {
      // The flag pointer may be null, which counts as no full spectrum. The type lists here match
      // those of FormatFirstChannelLabelTo and have to be kept in step with them.
      const std::uint8_t* full = def.GetFullSpectrumFlagPtrConst();
      if (t == kMeasFrf)
        out = MD.FrespInput;
      else if (t == kMeasMcsa)
        out = g_TextsMCADlg.Phase + L" 1";
      else if (t == kMeasSpectrum || t == kMeasOrderSpectrum)
        out = full != nullptr && *full != 0 ? MD.Channel1 : MD.Channel;
      else if (t == kMeasOrbit || t == kMeasSpectrum2 || t == kMeasKlox2 || t == kMeasCenterLine || t == kMeasSmax ||
               t == kMeasPhaseShift || t == kMeasFilteredOrbit || t == kMeasComplexSmax)
        out = MD.Channel1;
      else
        out = MD.Channel;
      return;
    }
    case kMeasParamSecondChannel:
      if (t == kMeasFrf)
        out = MD.FrespOutput;
      else if (t == kMeasMcsa)
        out = g_TextsMCADlg.Phase + L" 2";
      else
        out = MD.Channel2;
      return;
    case kMeasParamThirdChannel:
      // Other types leave out as it was. A caller that reuses a string has to empty it first or
      // use the returning twin.
      if (t == kMeasMcsa) out = g_TextsMCADlg.Phase + L" 3";
      return;
    case kMeasParamLowFrequency:
    case kMeasParamKloxLowFrequency:
    // For envelope types this limit belongs to the demodulation band and gets the demodulation
    // label. The plain Fmin label then goes to the setting in the next case, so the two rows can
    // be told apart.
    case kMeasParamEnvelopeLowFrequency: FrequencyLabelTo(out, IsEnvelopeType(t) ? MD.DemodFmin : MD.Fmin); return;
    case kMeasParamEnvelopedLowFrequency: FrequencyLabelTo(out, MD.Fmin); return;
    case kMeasParamHighFrequency:
    case kMeasParamEnvelopeHighFrequency:
      // These four types call their upper limit the range. The others fall through to the
      // demodulation label for envelope types or to the plain Fmax.
      if (t == kMeasSpectrum || t == kMeasSpectrum2 || t == kMeasFrf || t == kMeasCepstrum)
        FrequencyLabelTo(out, MD.Range);
      else
        FrequencyLabelTo(out, IsEnvelopeType(t) ? MD.DemodFmax : MD.Fmax);
      return;
    case kMeasParamEnvelopedRange: FrequencyLabelTo(out, MD.Range); return;
    case kMeasParamZoom: out = MD.ZoomSpec; return;
    case kMeasParamCentreFrequency: FrequencyLabelTo(out, MD.CenterFreq); return;
    case kMeasParamKloxSampling: FrequencyLabelTo(out, MD.KloxFs); return;
    // The same count is named after triggers when the definition is controlled by them.
    case kMeasParamSamples: out = def.IsTriggerControlled() ? MD.Triggers : MD.Samples; return;
    case kMeasParamLines: out = MD.Lines; return;
    case kMeasParamAveragingType:
    case kMeasParamAveragingMode: out = MD.AvgType; return;
    case kMeasParamAverages: out = MD.Avg; return;
    case kMeasParamOverlap: out = MD.Overlap; return;
    case kMeasParamUnit: out = MD.Unit; return;
    case kMeasParamOrderRange:
    case kMeasParamOrders: out = MD.Orders; return;
    case kMeasParamOrder: out = MD.Order; return;
    case kMeasParamResolution:
    case kMeasParamRevolutions: out = MD.Resolution; return;
    case kMeasParamResultType: out = MD.FrespResultType; return;
    case kMeasParamWindow:
    case kMeasParamSecondWindow: out = MD.Win; return;
    case kMeasParamWindowShift:
    // The unit is fixed to milliseconds here, and FormatMeasParamMaximum scales the block duration
    // by 1000 for the bound of this setting.
    case kMeasParamSecondWindowShift: out.Format(L"%s[ms]", MD.WinShift); return;
    case kMeasParamWindowLength:
    case kMeasParamSecondWindowLength: out.Format(L"%s[ms]", MD.WinLength); return;
    case kMeasParamTriggerControl: out = MD.TriggerControled; return;
    case kMeasParamManualEntry: out = MD.ManualEntry; return;
    case kMeasParamOctaveFraction: out = MD.OctResolution; return;
    // The label is an ordinary argument here, not the format string, so it needs no placeholder
    // for the unit.
    case kMeasParamOctaveRange: out.Format(L"%s[%s]", MD.OctFreqRange, GetFrequencyUnitText()); return;
    case kMeasParamWeighting: out = MD.OctFrequencyWeighting; return;
    case kMeasParamEqLevelInterval: out = MD.EqLevelTime; return;
    case kMeasParamFrequency:
      // The unit is added just for a definition with a fixed frequency; otherwise the bare word
      // stands.
      if (def.HasFixedFrequency())
        out.Format(L"%s[%s]", MD.Frequency, GetFrequencyUnitText());
      else
        out = MD.Frequency;
      return;
    case kMeasParamFullSpectrum: out = MD.FullSpectrum; return;
    // Writes nothing on purpose of the code itself: out keeps its old text, and the returning twin
    // gives an empty one.
    case kMeasParamUnlabelled: return;
    case kMeasParamPoles: out = g_TextsMCADlg.Poles; return;
    case kMeasParamRotorBars: out = g_TextsMCADlg.RotorBars; return;
    case kMeasParamLineFrequency: BracketedTo(out, g_TextsMCADlg.LineFreq, GetFrequencyUnitText()); return;
    case kMeasParamSpeedFrequency: BracketedTo(out, g_TextsMCADlg.SpeedFreq, GetSpeedUnitText()); return;
    case kMeasParamThreePhase: out = g_TextsMCADlg._3Phases; return;
    case kMeasParamVelocityLowFrequency: BracketedTo(out, g_TextsKovanDlg.Velfmin, GetFrequencyUnitText()); return;
    case kMeasParamAccelerationLowFrequency:
      BracketedTo(out, g_TextsKovanDlg.Accfmin, GetFrequencyUnitText());
      return;
    case kMeasParamVelocityMultiplier: out = g_TextsKovanDlg.VelLimitsMultiplier; return;
    case kMeasParamAccelerationMultiplier: out = g_TextsKovanDlg.AccLimitsMultiplier; return;
    case kMeasParamInterval: out = MD.Interval; return;
    case kMeasParamBandsPerInterval: {
      std::uint32_t interval = 0;
      const bool known = def.GetDensityInterval(interval);
      // The interval is trusted only if the definition reports one. A value of 2 is an octave and
      // 10 a decade; another ratio, or an unknown one, gets the general wording.
      if (known && interval == 2)
        out = MD.BandsPerOctave;
      else if (known && interval == 10)
        out = MD.BandsPerDecade;
      else
        out = MD.BandsPerInterval;
      return;
    }
    case kMeasParamSamplingFrequency: FrequencyLabelTo(out, MD.SamplingFreq); return;
    default: out = kMissingText; return;
  }
}

// Starts from a fresh string, so the cases that write nothing come back as an empty text.
CString FormatMeasParamLabelOf(int setting, const MeasDef& def) {
  return ReturnText(FormatMeasParamLabel, setting, def);
}

// ---- Values

void FormatMeasParamValue(CString& out, int setting, const MeasDef& def, bool alwaysPrint) {
  // Shared by the poles and rotor bars cases. The holder sits at function level because the
  // pointer set by OptionalInt refers to it until the text is printed.
  std::int32_t holder = 0;
  const std::int32_t* whole = nullptr;
  switch (setting) {
    // The stored type is shown as it is, whereas labels and limits go by the effective type, so
    // the two need not name the same type.
    case kMeasParamType: FormatMeasTypeName(out, &def.type); return;
    case kMeasParamInnerType: FormatMeasTypeName(out, &def.innerType); return;
    case kMeasParamDetection: FormatDetectionTypeTo(out, def.GetDetectionTypePtrConst()); return;
    case kMeasParamChannel: ChannelTo(out, def.GetChannelPtrConst(), def); return;
    case kMeasParamSecondChannel: ChannelTo(out, def.GetSecondChannelPtrConst(), def); return;
    case kMeasParamThirdChannel: ChannelTo(out, def.GetThirdChannelPtrConst(), def); return;
    // alwaysPrint is passed on unchanged by the cases that use FormatFreqPtrOrNoneTo; the other
    // cases take no notice of it.
    case kMeasParamLowFrequency: FormatFreqPtrOrNoneTo(out, def.GetLowFrequencyPtrConst(), alwaysPrint); return;
    case kMeasParamKloxLowFrequency:
      FormatFreqPtrOrNoneTo(out, def.GetKloxFilterFrequencyPtrConst(), alwaysPrint);
      return;
    case kMeasParamEnvelopeLowFrequency:
      FormatFreqPtrOrNoneTo(out, def.GetEnvelopeLowFrequencyPtrConst(), alwaysPrint);
      return;
    case kMeasParamEnvelopedLowFrequency:
      FormatFreqPtrOrNoneTo(out, def.GetEnvelopeSpectrumLowFrequencyPtrConst(), alwaysPrint);
      return;
    case kMeasParamHighFrequency: FormatFreqPtrOrNoneTo(out, def.GetHighFrequencyPtrConst(), alwaysPrint); return;
    case kMeasParamEnvelopeHighFrequency:
      FormatFreqPtrOrNoneTo(out, def.GetEnvelopeHighFrequencyPtrConst(), alwaysPrint);
      return;
    case kMeasParamEnvelopedRange:
      FormatFreqPtrOrNoneTo(out, def.GetEnvelopeSpectrumHighFrequencyPtrConst(), alwaysPrint);
      return;
    case kMeasParamZoom: YesNoTo(out, def.GetZoomFlag()); return;
    // This frequency comes by value, so there is no null to handle, and the print flag is fixed to
    // true whatever the caller asked for.
    case kMeasParamCentreFrequency: FormatFreqOrNoneTo(out, def.GetZoomCenterFrequency(), true); return;
    case kMeasParamKloxSampling: FormatFreqPtrOrNoneTo(out, def.GetKloxSampleRatePtrConst(), alwaysPrint); return;
    case kMeasParamSamples: IntTo(out, def.GetSampleCountPtrConst()); return;
    case kMeasParamLines: IntTo(out, def.GetLinesPtrConst()); return;
    case kMeasParamAverages: AveragesTo(out, def.GetAverageCountPtrConst()); return;
    case kMeasParamOverlap: OverlapTo(out, def.GetOverlapPtrConst()); return;
    case kMeasParamUnit: FormatUnitTo(out, def.GetUnitConst()); return;
    case kMeasParamOrderRange: OrderRangeTo(out, def.GetOrderRangePtrConst()); return;
    case kMeasParamOrder: {
      const float* order = def.GetOrderPtrConst();
      // The null test is needed here because OrderNumberTo takes a plain number and has no text
      // for a missing one.
      if (order == nullptr)
        out = kMissingText;
      else
        OrderNumberTo(out, *order);
      return;
    }
    case kMeasParamResolution: IntTo(out, def.GetRevolutionCountPtrConst()); return;
    case kMeasParamResultType: FormatHarmonicKindTo(out, def.GetFrfEstimatorPtrConst()); return;
    case kMeasParamWindow: FormatWindowTo(out, def.GetWindowKindPtrConst()); return;
    case kMeasParamSecondWindow: FormatWindowTo(out, def.GetSecondWindowKindPtrConst()); return;
    case kMeasParamWindowShift: FormatRecFloatTo(out, def.GetWindowShiftPtrConst()); return;
    case kMeasParamWindowLength: FormatRecFloatTo(out, def.GetWindowLengthPtrConst()); return;
    case kMeasParamSecondWindowShift: FormatRecFloatTo(out, def.GetSecondWindowShiftPtrConst()); return;
    case kMeasParamSecondWindowLength: FormatRecFloatTo(out, def.GetSecondWindowLengthPtrConst()); return;
    case kMeasParamTriggerControl: out = def.IsTriggerControlled() ? g_TextsCommon.On : g_TextsCommon.Off; return;
    case kMeasParamOctaveFraction: FormatOctaveBandwidthTo(out, def.GetOctaveFractionPtrConst()); return;
    case kMeasParamOctaveRange: FormatFreqBandRange(out, def.GetOctaveRangePtrConst()); return;
    case kMeasParamWeighting: WeightingTo(out, def.GetWeightingPtrConst()); return;
    case kMeasParamEqLevelInterval: IntTo(out, def.GetEqLevelIntervalPtrConst()); return;
    case kMeasParamFrequency: out = FormatFrequencyOrSpeed(def.GetFixedFrequencyPtrConst()); return;
    case kMeasParamFullSpectrum: FlagTo(out, def.GetFullSpectrumFlagPtrConst()); return;
    case kMeasParamPoles:
      // Two steps: the stored number is widened to int32, then doubled from pairs to poles. A
      // definition without it passes null through both and shows kMissingText.
      OptionalInt(def.GetMcsaPolePairsPtrConst(), holder, whole);
      DoubledTo(out, whole);
      return;
    case kMeasParamRotorBars:
      // Null and zero stay apart here: no such setting gives kMissingText, while a stored 0 gives
      // the UNDEF word.
      OptionalInt(def.GetMcsaCountBPtrConst(), holder, whole);
      RotorBarsTo(out, whole);
      return;
    case kMeasParamLineFrequency: out = FormatFreqOrDetect(def.GetMcsaSupplyFrequencyPtrConst()); return;
    case kMeasParamSpeedFrequency: out = FormatSpeedOrTacho(def.GetMcsaSpeedPtrConst()); return;
    case kMeasParamThreePhase: FlagTo(out, def.GetMcsaThreePhasePtrConst()); return;
    case kMeasParamVelocityLowFrequency:
      // Both low frequencies of this group are printed like the other frequency settings, so they
      // obey alwaysPrint too.
      FormatFreqPtrOrNoneTo(out, def.GetKovanFrequencyAPtrConst(), alwaysPrint);
      return;
    case kMeasParamAccelerationLowFrequency:
      FormatFreqPtrOrNoneTo(out, def.GetKovanFrequencyBPtrConst(), alwaysPrint);
      return;
    case kMeasParamVelocityMultiplier: MultiplierTo(out, def.GetKovanValueAPtrConst()); return;
    case kMeasParamAccelerationMultiplier: MultiplierTo(out, def.GetKovanValueBPtrConst()); return;
    case kMeasParamSamplingFrequency:
      FormatFreqPtrOrNoneTo(out, def.GetSamplingFrequencyPtrConst(), alwaysPrint);
      return;
    default: out = kMissingText; return;
  }
}

CString FormatMeasParamValueOf(int setting, const MeasDef& def, bool alwaysPrint) {
  return ReturnText(FormatMeasParamValue, setting, def, alwaysPrint);
}

// ---- Bounds

void FormatMeasParamMinimum(CString& out, int setting, const MeasDef& def, const MeasDefLimits* limits) {
  // Has to come before the reference below is bound, since that dereferences the pointer.
  if (limits == nullptr) {
    out = kMissingText;
    return;
  }
  const MeasDefLimits& l = *limits;
  // Many limits differ by type, so the type goes to the getters. The limits read straight from a
  // field are the same for each type.
  const MeasType t = def.GetEffectiveMeasType();
  switch (setting) {
    case kMeasParamDuration: out = FormatDuration(static_cast<int>(l.minDuration)); return;
    case kMeasParamLowFrequency: FrequencyBoundTo(out, l.GetMinBandLowFrequency(t)); return;
    case kMeasParamKloxLowFrequency: FrequencyBoundTo(out, l.GetMinKloxLowFrequency(t)); return;
    case kMeasParamEnvelopeLowFrequency: FrequencyBoundTo(out, l.GetMinDemodLowFrequency(t)); return;
    case kMeasParamEnvelopedLowFrequency: FrequencyBoundTo(out, l.GetMinEnvelopedLowFrequency(t)); return;
    case kMeasParamHighFrequency: FrequencyBoundTo(out, l.GetMinBandHighFrequency(t)); return;
    case kMeasParamEnvelopeHighFrequency:
    case kMeasParamEnvelopedRange: FrequencyBoundTo(out, l.GetMinDemodHighFrequency(t)); return;
    // A plain field is passed by its address, so it is printed by the same helper as the limits
    // that come from a getter as pointers.
    case kMeasParamCentreFrequency: FrequencyBoundTo(out, &l.minCentreFrequency); return;
    case kMeasParamSamples: out.Format(L"%d", l.minTriggerCount); return;
    case kMeasParamOrder: OrderNumberTo(out, l.minOrder); return;
    case kMeasParamResolution: out.Format(L"%d", l.minResolution); return;
    case kMeasParamWindowLength:
    case kMeasParamSecondWindowLength: ParamNumberTo(out, l.minWindowTime); return;
    // Uses the same formatter as the value of this setting, so bound and value read alike when
    // they meet in one message.
    case kMeasParamFrequency: out = FormatFrequencyOrSpeed(&l.minFrequency); return;
    // Doubled like the value in FormatMeasParamValue: a limit of 1 pair reads "2". Without this
    // the bound and the value would be in different units.
    case kMeasParamPoles: out.Format(L"%d", 2 * l.minPoles); return;
    case kMeasParamRotorBars: {
      // RotorBarsTo takes an int32 pointer, so the limit is copied into a local of that type. A
      // lower limit of 0 prints as the UNDEF word.
      const std::int32_t bars = l.minRotorBars;
      RotorBarsTo(out, &bars);
      return;
    }
    case kMeasParamVelocityLowFrequency: FrequencyBoundTo(out, &l.minVelocityLowFrequency); return;
    case kMeasParamAccelerationLowFrequency: FrequencyBoundTo(out, &l.minBandLowFrequency); return;
    case kMeasParamBandsPerInterval: out.Format(L"%d", l.minBandsPerInterval); return;
    default: out = kMissingText; return;
  }
}

CString FormatMeasParamMinimumOf(int setting, const MeasDef& def, const MeasDefLimits* limits) {
  return ReturnText(FormatMeasParamMinimum, setting, def, limits);
}

void FormatMeasParamMaximum(CString& out, int setting, const MeasDef& def, const MeasDefLimits* limits) {
  // The test applies to each setting, even to the window shift, whose bound is worked out from the
  // definition and not from the limits.
  if (limits == nullptr) {
    out = kMissingText;
    return;
  }
  const MeasDefLimits& l = *limits;
  const MeasType t = def.GetEffectiveMeasType();
  switch (setting) {
    case kMeasParamDuration: out = FormatDuration(static_cast<int>(l.maxDuration)); return;
    case kMeasParamChannel:
    case kMeasParamSecondChannel: {
      const std::uint8_t* count = l.GetChannelCount(t);
      // The limit is a count, while ChannelNumberTo takes an index, hence the minus 1. A count of
      // 8 with an offset of 0 gives index 7 and the text "8". Without a count for this type, the
      // number of the first channel is shown.
      ChannelNumberTo(out, count != nullptr ? *count - 1 : 0, def);
      return;
    }
    // Both settings share one upper limit here, although FormatMeasParamMinimum asks a separate
    // getter for each.
    case kMeasParamLowFrequency:
    case kMeasParamKloxLowFrequency: FrequencyBoundTo(out, l.GetMaxBandLowFrequency(t)); return;
    case kMeasParamEnvelopeLowFrequency: FrequencyBoundTo(out, l.GetMaxDemodLowFrequency(t)); return;
    case kMeasParamEnvelopedLowFrequency: FrequencyBoundTo(out, l.GetMaxEnvelopedLowFrequency(t)); return;
    case kMeasParamHighFrequency: FrequencyBoundTo(out, l.GetMaxBandHighFrequency(t)); return;
    case kMeasParamEnvelopeHighFrequency: FrequencyBoundTo(out, l.GetMaxDemodHighFrequency(t)); return;
    case kMeasParamCentreFrequency: FrequencyBoundTo(out, &l.maxCentreFrequency); return;
    case kMeasParamSamples: out.Format(L"%d", l.maxTriggerCount); return;
    case kMeasParamOverlap: OverlapTo(out, l.GetMaxOverlap(t)); return;
    case kMeasParamOrder: OrderNumberTo(out, l.maxOrder); return;
    case kMeasParamResolution: out.Format(L"%d", l.maxResolution); return;
    case kMeasParamWindowShift:
    // The bound is the length of one block of this definition, scaled by 1000 to fit the label in
    // milliseconds: 0.25 gives 250.
    case kMeasParamSecondWindowShift: ParamNumberTo(out, def.GetBlockDuration() * 1000.0); return;
    case kMeasParamFrequency: out = FormatFrequencyOrSpeed(&l.maxFrequency); return;
    // Pairs to poles again, as for the value and the minimum.
    case kMeasParamPoles: out.Format(L"%d", 2 * l.maxPoles); return;
    case kMeasParamRotorBars: {
      // Copied for the pointer argument, as in the minimum.
      const std::int32_t bars = l.maxRotorBars;
      RotorBarsTo(out, &bars);
      return;
    }
    // The formatter is the one used for the value, so both sides of a message have the same form
    // and unit.
    case kMeasParamLineFrequency: out = FormatFreqOrDetect(&l.maxLineFrequency); return;
    case kMeasParamSpeedFrequency: out = FormatSpeedOrTacho(&l.maxSpeedFrequency); return;
    case kMeasParamVelocityLowFrequency: FrequencyBoundTo(out, &l.maxVelocityLowFrequency); return;
    case kMeasParamAccelerationLowFrequency: FrequencyBoundTo(out, &l.maxBandLowFrequency); return;
    case kMeasParamBandsPerInterval: out.Format(L"%d", l.maxBandsPerInterval); return;
    default: out = kMissingText; return;
  }
}

CString FormatMeasParamMaximumOf(int setting, const MeasDef& def, const MeasDefLimits* limits) {
  return ReturnText(FormatMeasParamMaximum, setting, def, limits);
}

// ---- Violations

void FormatSettingViolation(CString& out, const SettingViolation& violation, const MeasDef& def,
                            const MeasDefLimits* limits) {
  // The label is built at once because each known kind of violation uses it. The other parts are
  // lambdas, so they are formatted just for the kinds that need them, and setting2 is read solely
  // where a second setting takes part.
  const CString label = FormatMeasParamLabelOf(violation.setting, def);
  // Asks for the value with alwaysPrint set, whatever the dialogs use elsewhere.
  const auto value = [&] { return FormatMeasParamValueOf(violation.setting, def, true); };
  // Limits may be null: the bound then reads kMissingText and the message is still put together.
  const auto minimum = [&] { return FormatMeasParamMinimumOf(violation.setting, def, limits); };
  const auto maximum = [&] { return FormatMeasParamMaximumOf(violation.setting, def, limits); };
  const auto secondLabel = [&] { return FormatMeasParamLabelOf(violation.setting2, def); };
  switch (violation.kind) {
    case kViolationNotAllowed: out = FormatInvalidValue(label, value()); return;
    case kViolationGreaterThan: out = FormatMustBeGreaterThan(label, value(), minimum()); return;
    case kViolationLessThan: out = FormatMustBeLessThan(label, value(), maximum()); return;
    case kViolationAtMost: out = FormatMustBeLessOrEqual(label, value(), maximum()); return;
    case kViolationAtLeast: out = FormatMustBeGreaterOrEqual(label, value(), minimum()); return;
    // Compares two settings by their labels and shows neither value, so the text names the rule
    // rather than the numbers.
    case kViolationBelowSecond: out.Format(L"%s %s %s", label, g_TextsMessages.MustBeLessThan, secondLabel()); return;
    // This rule has a fixed bound, so the text "0" is passed and the limits are not asked.
    case kViolationPositive: out = FormatMustBeGreaterThan(label, value(), L"0"); return;
    case kViolationNotNegative: out = FormatMustBeGreaterOrEqual(label, value(), L"0"); return;
    // The value is left empty because the comparison is between two settings; the second label
    // takes the place of the bound.
    case kViolationNotBelowSecond: out = FormatMustBeGreaterOrEqual(label, L"", secondLabel()); return;
    case kViolationFourTimes:
      // The roles are swapped here: the second setting is the subject, and the first one is the
      // side multiplied by 4. For settings A and B the message says that B must be at least 4 * A.
      out.Format(L"%s %s 4 * %s", secondLabel(), g_TextsMessages.MustBeGreaterOrEqTo, label);
      return;
    // An unknown kind writes nothing, so the given string keeps its content.
    default: return;
  }
}

CString FormatSettingViolationOf(const SettingViolation& violation, const MeasDef& def, const MeasDefLimits* limits) {
  return ReturnText(FormatSettingViolation, violation, def, limits);
}

void FormatSettingViolations(std::vector<CString>& texts, const std::vector<SettingViolation>& violations,
                             const MeasDef& def, const MeasDefLimits* limits) {
  // Adds to the end without clearing, so texts from earlier calls stay. Each violation adds one
  // entry in the given order, even an unknown kind, which keeps the new entries in step with the
  // violations.
  for (const SettingViolation& violation : violations) texts.push_back(FormatSettingViolationOf(violation, def, limits));
}
