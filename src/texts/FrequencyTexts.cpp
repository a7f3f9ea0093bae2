/*
 * Turns numbers into display text, choosing decimals by the value's unit or scaling hertz to the
 * configured frequency unit, and builds the labels and band texts that carry that unit. Each
 * print-into function replaces the whole of its output string, and the returning twin hands the
 * same function to ReturnText, so a change belongs in the print-into form. Frequency texts meet in
 * one helper that scales, rejects numbers without a value, prints one decimal and trims. Unit
 * system, precision and wording come from global settings read at each call, so the same number
 * can print differently after a settings change.
 */
#include "texts/FrequencyTexts.h"

#include <cmath>

#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/NumberTexts.h"
#include "texts/TextTable.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

using m7100::kNoPrefix;

constexpr std::uint32_t kPrefixKilo = 3;
constexpr std::uint32_t kPrefixMilli = 5;
constexpr std::uint32_t kPrefixMicro = 6;
constexpr std::uint32_t kPrefixDeci = 9;
constexpr std::uint32_t kPrefixCenti = 10;

enum UnitId : std::uint32_t {
  kMeter = 2,
  kInch = 3,
  kMil = 4,
  kMeterPerSecond = 5,
  kIps = 6,
  kMeterPerSecond2 = 7,
  kGAcceleration = 8,
  kHertz = 13,
  kRpm = 14,
  kGram = 18,
  kCpm = 24,
  kCps = 25,
  kOunce = 26,
  kDegree = 31,
  kFoot = 36,
  kYard = 39,
};

// One table row: the format applies only when both id and prefix match, so metre with milli and
// metre with micro need separate rows.
struct UnitFormat {
  std::uint32_t id;
  std::uint32_t prefix;
  const wchar_t* format;
};

// First match wins; degrees are handled before the table.
constexpr UnitFormat kValueFormats[] = {
    {kGAcceleration, kNoPrefix, L"%.2f"}, {kMeterPerSecond2, kNoPrefix, L"%.1f"}, {kMeterPerSecond, kPrefixMilli, L"%.1f"},
    {kIps, kNoPrefix, L"%.3f"},           {kMeter, kPrefixMilli, L"%.3f"},        {kMeter, kPrefixMicro, L"%.1f"},
    {kMil, kNoPrefix, L"%.2f"},           {kInch, kNoPrefix, L"%.1f"},            {kGram, kNoPrefix, L"%.1f"},
    {kGram, kPrefixKilo, L"%.3f"},        {kOunce, kNoPrefix, L"%.3f"},           {kHertz, kNoPrefix, L"%.1f"},
    {kCps, kNoPrefix, L"%.1f"},           {kRpm, kNoPrefix, L"%.0f"},             {kCpm, kNoPrefix, L"%.0f"},
};

// Searched before kValueFormats by FormatValueByUnit2To, so its rows override that table. A metre
// value with the milli prefix, 12.3456, prints "12" here but "12.346" there.
constexpr UnitFormat kLengthFormats[] = {
    {kMeter, kPrefixMilli, L"%.0f"}, {kMeter, kPrefixCenti, L"%.1f"}, {kMeter, kPrefixDeci, L"%.2f"},
    {kMeter, kNoPrefix, L"%.3f"},    {kMil, kNoPrefix, L"%.0f"},      {kInch, kNoPrefix, L"%.1f"},
    {kFoot, kNoPrefix, L"%.2f"},     {kYard, kNoPrefix, L"%.3f"},
};

// Returns the format of the first matching row, or nullptr when the unit is not in the table;
// callers use nullptr as the signal to fall back.
template <std::size_t N>
const wchar_t* FormatOfUnit(const UnitFormat (&table)[N], const m7100::Unit& unit) {
  for (const UnitFormat& row : table) {
    if (unit.Is(row.id, row.prefix)) return row.format;
  }
  return nullptr;
}

// The undefined marker is tested apart from infinity and NaN because it need not be either of
// them.
bool HasNoValue(double x) { return m7100::IsUndefined(x) || !std::isfinite(x); }

// Removes trailing '0', then '.', then ',' characters.
void TrimFrequencyText(CString& text) {
  // The order matters: zeros go first and stop at the decimal separator, which is removed next, so
  // "100.0" becomes "100." and then "100". The text must contain a decimal part; a bare "100"
  // would shrink to "1".
  text.TrimRight(L'0');
  text.TrimRight(L'.');
  text.TrimRight(L',');
}

// x in Hz shown in the configured frequency unit with one decimal, trimmed.
void FrequencyTextTo(CString& out, double x) {
  // Both numbers are tested: scaling can turn the undefined marker into an ordinary number, and a
  // finite x can overflow when multiplied. With a factor of 60, 25 Hz gives 1500.0 and prints
  // "1500".
  const double shown = x * GetFrequencyUnitCoef();
  if (HasNoValue(x) || HasNoValue(shown)) {
    out = kNoValueText;
    return;
  }
  out.Format(L"%.1f", shown);
  TrimFrequencyText(out);
}

// The word stands only for an exact zero without force. With force a zero prints as "0", and NaN
// compares unequal to zero, so it takes the first branch and ends as the no-value text.
void FreqOrWordTo(CString& out, double x, bool force, const CString& word) {
  if (x != 0.0 || force) FrequencyTextTo(out, x);
  else out = word;
}

void FreqPtrOrWordTo(CString& out, const float* x, bool force, const CString& word) {
  if (x) FreqOrWordTo(out, *x, force, word);
  else out = kMissingText;
}

bool IsEnvelopeType(std::uint32_t t) { return t == kMeasEnvStat || t == kMeasEnvSpectrum || t == kMeasEnvTime; }

}  // namespace

// ---- Values by unit

void FormatValueByUnitTo(CString& out, double x, const m7100::Unit& unit) {
  // The no-value test comes first so that neither the phase text nor a printf format receives such
  // a number. Units outside the table end in the general number text with the configured graph
  // precision.
  if (HasNoValue(x)) {
    out = kNoValueText;
  } else if (unit.Is(kDegree, kNoPrefix)) {
    out = FormatPhase(x);
  } else if (const wchar_t* format = FormatOfUnit(kValueFormats, unit)) {
    out.Format(format, x);
  } else {
    FormatNumberTo(out, x, GetInstrumentGlobals().precisionGraph, false, true, true, false);
  }
}
CString FormatValueByUnit(double x, const m7100::Unit& unit) { return ReturnText(FormatValueByUnitTo, x, unit); }

void FormatValueByUnit2To(CString& out, double x, const m7100::Unit& unit) {
  // A number without a value is passed on even when a length format exists, because
  // FormatValueByUnitTo writes the no-value text.
  const wchar_t* format = FormatOfUnit(kLengthFormats, unit);
  if (format && !HasNoValue(x)) out.Format(format, x);
  else FormatValueByUnitTo(out, x, unit);
}
CString FormatValueByUnit2(double x, const m7100::Unit& unit) { return ReturnText(FormatValueByUnit2To, x, unit); }

// Gives only the unit's name. The number beside it has to go through ConvertForUnitSystem, which
// tests the same global setting, so that number and name agree.
CString FormatUnitBySystem(const m7100::Unit& metric, const m7100::Unit& imperial) {
  return FormatUnit(GetInstrumentGlobals().unitsType == m7100::SystemImperial ? &imperial : &metric);
}

double ConvertForUnitSystem(double x, const m7100::Unit& from, const m7100::Unit& to) {
  if (GetInstrumentGlobals().unitsType != m7100::SystemImperial) return x;
  // Preset to x, so the input comes back should the conversion leave its output untouched.
  double converted = x;
  m7100::ConvertAmplitude(x, converted, &from, &to, nullptr, nullptr);
  return converted;
}

// ---- Frequencies

void FormatFreqOrNoneTo(CString& out, double x, bool force) { FreqOrWordTo(out, x, force, g_TextsMeasDlg.FminNone); }
CString FormatFreqOrNone(double x, bool force) { return ReturnText(FormatFreqOrNoneTo, x, force); }

void FormatFreqPtrOrNoneTo(CString& out, const float* x, bool force) {
  FreqPtrOrWordTo(out, x, force, g_TextsMeasDlg.FminNone);
}
CString FormatFreqPtrOrNone(const float* x, bool force) { return ReturnText(FormatFreqPtrOrNoneTo, x, force); }

void FormatFreqOrNone2To(CString& out, double x, bool force) { FreqOrWordTo(out, x, force, g_TextsMeasDlg.byfmax); }
CString FormatFreqOrNone2(double x, bool force) { return ReturnText(FormatFreqOrNone2To, x, force); }

void FormatFreqPtrOrNone2To(CString& out, const float* x, bool force) {
  FreqPtrOrWordTo(out, x, force, g_TextsMeasDlg.byfmax);
}
CString FormatFreqPtrOrNone2(const float* x, bool force) { return ReturnText(FormatFreqPtrOrNone2To, x, force); }

void FormatFloat1UnitTo(CString& out, const float* x) {
  if (x) FrequencyTextTo(out, *x);
  else out = kMissingText;
  // Appended in both cases, so a null pointer still shows the unit after the missing text.
  out += GetFrequencyUnitText();
}
CString FormatFloat1Unit(const float* x) { return ReturnText(FormatFloat1UnitTo, x); }

void FormatFrequencySettingTo(CString& out, const std::int32_t* x) {
  if (!x) {
    out = kMissingText;
    return;
  }
  const double factor = GetFrequencyUnitCoef();
  // With factor 1 the integer is printed directly and must not be trimmed, since 100 would lose
  // its zeros. With any other factor the "%.1f" text has a decimal part and can be trimmed.
  if (factor == 1.0) {
    out.Format(L"%d", *x);
    return;
  }
  out.Format(L"%.1f", *x * factor);
  TrimFrequencyText(out);
}
CString FormatFrequencySetting(const std::int32_t* x) { return ReturnText(FormatFrequencySettingTo, x); }

// ---- Labels

void FormatSpeedUnitLabelTo(CString& out, const CString& label) {
  out.Format(L"%s [%s]", label, GetSpeedUnitText());
}
CString FormatSpeedUnitLabel(const CString& label) { return ReturnText(FormatSpeedUnitLabelTo, label); }

CString FormatSamplingFreqLabel() {
  CString out;
  // The catalogue text itself is the format string, so every translation must keep exactly one
  // string placeholder for the unit.
  out.Format(g_TextsRecordDlg.Fs, GetFrequencyUnitText());
  return out;
}

void FormatBandLabelTo(CString& out, std::uint32_t measType) {
  const TextsMeasDlg& m = g_TextsMeasDlg;
  const bool range = measType == kMeasSpectrum || measType == kMeasSpectrum2 || measType == kMeasFrf ||
                     measType == kMeasCepstrum;
  // Refers to the catalogue entry without copying it; like the sampling label, the chosen text
  // serves as a format with one place for the unit.
  const CString& format = range ? m.Range : IsEnvelopeType(measType) ? m.DemodFmax : m.Fmax;
  out.Format(format, GetFrequencyUnitText());
}
CString FormatBandLabel(std::uint32_t measType) { return ReturnText(FormatBandLabelTo, measType); }

void FormatBandMinLabelTo(CString& out, std::uint32_t measType) {
  const TextsMeasDlg& m = g_TextsMeasDlg;
  out.Format(IsEnvelopeType(measType) ? m.DemodFmin : m.Fmin, GetFrequencyUnitText());
}
CString FormatBandMinLabel(std::uint32_t measType) { return ReturnText(FormatBandMinLabelTo, measType); }

// ---- Band of a definition

void FormatBandTextTo(CString& out, const MeasDef& def) {
  const float* low = def.GetLowFrequencyPtrConst();
  const float* high = def.GetHighFrequencyPtrConst();
  const CString unit = GetFrequencyUnitText();
  if (high && *high != 0.0f) {
    out = L" B:";
    out += FormatFreqPtrOrNone(low, true);
    out += L'-';
    out += FormatFreqOrNone(*high, false);
    out += unit;
  } else if (low && *low > 0.0f) {
    // Reached when the upper limit is null or zero, so only the positive lower limit is shown.
    out = L" Bmin:";
    out += FormatFreqPtrOrNone(low, true);
    out += unit;
  } else {
    out = L" B:";
    out += g_TextsMeasDlg.FminNone;
  }
  out += L" FS:";
  out += FormatFreqOrNone(def.GetSampleRate(), false);
  out += unit;
}
CString FormatBandText(const MeasDef& def) { return ReturnText(FormatBandTextTo, def); }
