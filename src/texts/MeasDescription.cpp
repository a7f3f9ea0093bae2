/*
 * Composes a one-line description of a measurement definition, such as its kind, channels, band
 * and sample or line count. The entry function clears the output, settles manual entries and
 * wrapper types, and leaves the rest to a switch that chains small appending steps on a builder.
 * Wrapper types call the entry function again for their inner type, one level deep. The result is
 * cut to the maximum length on every pass through the entry function. Most keywords are fixed
 * English, while a few words come from the text catalogue.
 */
#include "texts/MeasDescription.h"

#include <iterator>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/ChannelTexts.h"
#include "texts/EnumTexts.h"
#include "texts/FrequencyTexts.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/TextTable.h"
#include "texts/ValueFormatters.h"

namespace {

// Builds a description piece by piece; each method appends one block of the table of
// descriptions.
class DescriptionBuilder {
 public:
  // Keeps references only, so both objects must outlive the builder. The output is not cleared
  // here; the steps append to whatever it already holds.
  DescriptionBuilder(CString& out, const MeasDef& def) : out_(out), def_(def) {}

  DescriptionBuilder& Text(const wchar_t* text) {
    out_ += text;
    return *this;
  }
  DescriptionBuilder& Text(const CString& text) {
    out_ += text;
    return *this;
  }
  // "keyword ch:" followed by the first channel.
  DescriptionBuilder& Keyword(const wchar_t* keyword) { return Text(keyword).Text(L" ch:").Channel(FirstChannel()); }
  DescriptionBuilder& Channel(const std::uint8_t* channel) { return Text(FormatChannelNumber(channel, 1)); }
  DescriptionBuilder& SecondChannel(const wchar_t* separator) {
    return Text(separator).Channel(def_.GetSecondChannelPtrConst());
  }
  // Force is set in both overloads, so a limit of 0 prints "0" and not the word for none. The
  // pointer form also accepts null and then prints the missing text.
  DescriptionBuilder& Freq(const float* x) { return Text(FormatFreqPtrOrNone(x, true)); }
  DescriptionBuilder& Freq(double x) { return Text(FormatFreqOrNone(x, true)); }
  DescriptionBuilder& FreqRange(const float* low, const float* high) { return Freq(low).Text(L"-").Freq(high); }
  DescriptionBuilder& Unit() { return Text(GetFrequencyUnitText()); }
  DescriptionBuilder& Band() { return Text(FormatBandText(def_)); }
  // " R:" for a trigger-controlled count (of triggers), else " NS:" (of samples).
  DescriptionBuilder& Count() { return Text(def_.IsTriggerControlled() ? L" R:" : L" NS:").Number(SampleCount()); }
  // Writes " NS:" whatever the trigger control says, unlike Count, which switches to " R:".
  DescriptionBuilder& SampleCountBlock() { return Text(L" NS:").Number(SampleCount()); }
  DescriptionBuilder& Lines() { return Text(L" L:").Number(def_.GetLinesPtrConst()); }
  DescriptionBuilder& Orders();
  DescriptionBuilder& OrderPrefix();
  DescriptionBuilder& Fixed();
  DescriptionBuilder& Detection() { return Text(FormatDetectionType(def_.GetDetectionTypePtrConst())); }

  // The value goes through a variable argument list to "%d", so T must be an integer no wider than
  // int. A 64-bit or floating type would be read wrongly.
  template <class T>
  DescriptionBuilder& Number(const T* value) {
    if (value) out_.AppendFormat(L"%d", *value);
    else out_ += kMissingText;
    return *this;
  }

 private:
  const std::uint8_t* FirstChannel() const { return def_.GetChannelPtrConst(); }
  const std::int32_t* SampleCount() const { return def_.GetSampleCountPtrConst(); }

  CString& out_;
  const MeasDef& def_;
};

DescriptionBuilder& DescriptionBuilder::Orders() { return Text(FormatHarmonicRange(def_.GetOrderRangePtrConst())); }

// "2x " of the tracked order; nothing for a fixed frequency.
DescriptionBuilder& DescriptionBuilder::OrderPrefix() {
  // OrderPrefix and Fixed test the same flag in opposite senses, so a chain that calls both shows
  // exactly one of them: "2x " in front for a tracked order 2, or " f:50Hz" at the end for a fixed
  // frequency.
  if (def_.HasFixedFrequency()) return *this;
  const float* order = def_.GetOrderPtrConst();
  // The missing text is wrapped in a CString so that both branches of the conditional have the
  // same type.
  return Text(order ? FormatNumber(*order, 6, true, false, false, false) : CString(kMissingText)).Text(L"x ");
}

// " f:50Hz" of a fixed frequency; nothing while the order is tracked.
DescriptionBuilder& DescriptionBuilder::Fixed() {
  if (!def_.HasFixedFrequency()) return *this;
  return Text(L" f:").Text(FormatFrequencyOrSpeed(def_.GetFixedFrequencyPtrConst())).Unit();
}

const wchar_t* OctaveFractionText(const std::uint32_t* fraction) {
  static constexpr const wchar_t* kFractions[] = {L"1/1", L"1/3", L"1/12", L"1/24"};
  // The index is unsigned, so the upper bound check is enough; the order of the table is the
  // meaning of the stored value, for example 2 gives "1/12".
  if (!fraction || *fraction >= std::size(kFractions)) return kMissingText;
  return kFractions[*fraction];
}

// The word of the evaluation types 36 to 46, which precedes the source's id.
const wchar_t* EvaluationWord(MeasType type) {
  static constexpr const wchar_t* kWords[] = {
      L"severity1 from id ", L"long term avg from id ", L"iso mach from id ", L"unbalance from id ",
      L"looseness from id ", L"misalignment from id ",  L"other from id ",    L"med spec from id ",
      L"bear from id ",      L"severity2 from id ",     L"severity3 from id "};
  // Types outside the range give nullptr, which the caller turns into the missing text. Inside it
  // the offset from the first type is the index: type 39 is offset 3, "unbalance from id ". The
  // words must therefore stay in the order of the type numbers.
  if (type < kMeasSeverity1 || type > kMeasSeverity3) return nullptr;
  return kWords[type - kMeasSeverity1];
}

void DescribeSpectrum(DescriptionBuilder& b, const MeasDef& def) {
  const bool full = def.IsFullSpectrum();
  b.Keyword(full ? L"full spectrum" : L"spectrum");
  if (full) b.SecondChannel(L";");
  b.Text(L" R:");
  const float* high = def.GetHighFrequencyPtrConst();
  // With zoom the stored high frequency acts as a width added to the start: start 100 and high 50
  // print "100-150" in Hz. The pointer is tested here because it is dereferenced; a null one takes
  // the plain range, which prints the missing text for it.
  if (def.GetZoomFlag() && high) {
    const double start = def.GetStartFrequency();
    b.Freq(start).Text(L"-").Freq(start + *high);
  } else {
    b.FreqRange(def.GetLowFrequencyPtrConst(), high);
  }
  b.Unit().Lines();
}

void DescribeOrderSpectrum(DescriptionBuilder& b, const MeasDef& def) {
  const bool full = def.IsFullSpectrum();
  b.Keyword(full ? L"order full spectrum" : L"order spectrum");
  if (full) b.SecondChannel(L";");
  b.Lines();
}

void DescribeMcsa(DescriptionBuilder& b, const MeasDef& def) {
  b.Keyword(L"mcsa");
  const std::uint8_t* threePhase = def.GetMcsaThreePhasePtrConst();
  // The second and third channels appear only when the flag exists and is nonzero; otherwise the
  // text ends after the first channel.
  if (threePhase && *threePhase) b.SecondChannel(L";").Text(L";").Channel(def.GetThirdChannelPtrConst());
}

// A density or min/max definition: the prefix and the (cut) description of its inner type.
void DescribeWrapper(CString& out, const MeasDef& def, const wchar_t* prefix) {
  // A separate string is needed because FormatMeasDescription empties its output, which would
  // erase a prefix already written. Passing false makes it read innerType of the same definition.
  CString inner;
  FormatMeasDescription(inner, def, false);
  out = prefix;
  out += inner;
}

// Expects an empty output, since the builder only appends. The band limits fetched here may be
// null; the Freq steps print the missing text for them. A new measurement type needs its own case,
// or it falls to the default branch.
void DescribeOwnType(CString& out, const MeasDef& def, MeasType type) {
  DescriptionBuilder b(out, def);
  const float* low = def.GetLowFrequencyPtrConst();
  const float* high = def.GetHighFrequencyPtrConst();
  switch (type) {
    // The detection text takes the place of a keyword, so " ch:" and the channel are appended by
    // hand.
    case kMeasStat: b.Detection().Text(L" ch:").Channel(def.GetChannelPtrConst()).Band().Count(); break;
    case kMeasTime: b.Keyword(L"time").Band().Count(); break;
    case kMeasOrbit: b.Keyword(L"orbit").SecondChannel(L";").Band().Count(); break;
    case kMeasSpectrum: DescribeSpectrum(b, def); break;
    case kMeasSpectrum2:
      b.Keyword(L"spectrum").SecondChannel(L";").Text(L" R:").FreqRange(low, high).Unit().Lines();
      break;
    case kMeasSpeed: b.Text(L"speed"); break;
    case kMeasKlox:
      b.Text(L"KLOX ").Text(FormatKloxDetection(def.GetKloxDetectorPtrConst())).Text(L" ch:");
      b.Channel(def.GetChannelPtrConst()).Text(L" FS:").Freq(def.GetKloxSampleRatePtrConst()).Unit();
      b.SampleCountBlock();
      break;
    case kMeasKlox2:
      b.Keyword(L"klox").SecondChannel(L";").Text(L" FS:").Freq(def.GetKloxSampleRatePtrConst()).Unit();
      b.SampleCountBlock();
      break;
    case kMeasOrda: b.Keyword(L"orders").Text(L" ").Orders(); break;
    case kMeasAps: b.OrderPrefix().Keyword(L"amp+phase").Fixed(); break;
    // Only the upper limit is shown; the arrow separates the first channel from the second.
    case kMeasFrf: b.Keyword(L"frf").SecondChannel(L"->").Text(L" R:").Freq(high).Unit().Lines(); break;
    case kMeasEnvStat:
      b.Text(L"g-demod ").Detection().Text(L" ch:").Channel(def.GetChannelPtrConst()).Text(L" B:");
      // The envelope types read their own band limits from the definition, not the low and high
      // fetched above.
      b.FreqRange(def.GetEnvelopeLowFrequencyPtrConst(), def.GetEnvelopeHighFrequencyPtrConst());
      b.Unit().SampleCountBlock();
      break;
    case kMeasEnvSpectrum:
      b.Keyword(L"g-demod spectrum").Text(L" R:").Freq(def.GetEnvelopeSpectrumHighFrequencyPtrConst());
      b.Unit().Lines();
      break;
    case kMeasEnvTime:
      b.Keyword(L"g-demod time").Text(L" B:");
      b.FreqRange(def.GetEnvelopeLowFrequencyPtrConst(), def.GetEnvelopeHighFrequencyPtrConst());
      b.Unit().SampleCountBlock();
      break;
    case kMeasDc: b.Keyword(L"dc"); break;
    case kMeasCenterLine: b.Keyword(L"center line").SecondChannel(L";"); break;
    case kMeasSmax: b.Keyword(L"Smax").SecondChannel(L";").Band().Count(); break;
    // The braces confine the local string to this case; without them the later case labels would
    // jump past its initialization, which C++ forbids.
    case kMeasBinary: {
      CString number;
      FormatChannelNumber8To(number, def.GetChannelPtrConst(), 1);
      b.Text(L"binary input ch:").Text(number);
      break;
    }
    case kMeasOctave:
      b.Text(L"oct ").Text(OctaveFractionText(def.GetOctaveFractionPtrConst())).Text(L" R:");
      b.Text(FormatFreqBandRangeOf(def.GetOctaveRangePtrConst())).Unit().Text(L" ch:");
      b.Channel(def.GetChannelPtrConst());
      break;
    case kMeasSoundLevel: b.Keyword(L"L"); break;
    case kMeasEqSoundLevel: b.Keyword(L"Leq"); break;
    case kMeasCepstrum: b.Keyword(L"cepstrum").Text(L" R:").FreqRange(low, high).Unit().Lines(); break;
    case kMeasKovan: b.Keyword(L"kovan"); break;
    case kMeasPhaseShift: b.OrderPrefix().Keyword(L"phase shift").SecondChannel(L";").Fixed(); break;
    case kMeasRecord: b.Text(L"record"); break;
    case kMeasIrTemperature: b.Text(L"ir temperature"); break;
    case kMeasUltrasound: b.Text(L"ultrasound"); break;
    case kMeasFilteredOrbit: b.Keyword(L"filtered orbit").SecondChannel(L";").Text(L" ").Orders(); break;
    case kMeasOrderSpectrum: DescribeOrderSpectrum(b, def); break;
    case kMeasIrCamera: b.Text(g_TextsMeasDlg.DataTypeIRCamera); break;
    case kMeasImage: b.Text(g_TextsMeasDlg.DataTypeImage); break;
    case kMeasMcsa: DescribeMcsa(b, def); break;
    case kMeasComplexSmax: b.Keyword(L"complex Smax").SecondChannel(L";").Band().Count(); break;
    default:
      // The evaluation types have no case of their own and are described by a word and the
      // source's id. Any other unlisted type prints the missing text.
      if (const wchar_t* word = EvaluationWord(type)) b.Text(word).Number(def.GetSourceIdPtrConst());
      else b.Text(kMissingText);
      break;
  }
}

}  // namespace

void FormatMeasDescription(CString& out, const MeasDef& def, bool useOwnType) {
  out.Empty();
  if (def.IsManualEntry()) {
    out = g_TextsMeasDlg.ManualEntry;
  } else {
    const MeasType type = useOwnType ? def.type : def.innerType;
    // A wrapper inside a wrapper is no valid definition; it would describe itself forever.
    const bool nestedWrapper = !useOwnType && (type == kMeasDensity || type == kMeasMinMax);
    if (nestedWrapper) out = kMissingText;
    else if (type == kMeasDensity) DescribeWrapper(out, def, L"density - ");
    else if (type == kMeasMinMax) DescribeWrapper(out, def, L"min/max - ");
    else DescribeOwnType(out, def, type);
  }
  // Runs for the inner text too, and again after the prefix is added, so the prefix counts toward
  // the limit. An inner text of full length loses its last ten characters behind "density - ".
  out.Truncate(kMaxDescriptionLength);
}

CString FormatMeasDescriptionOf(const MeasDef& def, bool useOwnType) {
  return ReturnText(FormatMeasDescription, def, useOwnType);
}

void FormatFreqBandRange(CString& out, const std::uint32_t* range) {
  // The check guards both edge tables, which share one index and must each hold kCount entries.
  if (!range || *range >= OctaveBandEdgeTables::kCount) {
    out = kMissingText;
    return;
  }
  // Edges are printed with force, so an edge of 0 would show as "0". The unit is not included; the
  // octave case of DescribeOwnType appends it.
  out.Format(L"%s-%s", FormatFreqOrNone(OctaveBandEdgeTables::kLower[*range], true),
             FormatFreqOrNone(OctaveBandEdgeTables::kUpper[*range], true));
}

CString FormatFreqBandRangeOf(const std::uint32_t* range) { return ReturnText(FormatFreqBandRange, range); }
