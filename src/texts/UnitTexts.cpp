/*
 * Builds the captions shown for units, value axes, detections and quantities. The functions ending
 * in To do the work, and their twins wrap them through ReturnText; FormatUnitTo supplies the unit
 * symbol that labels, ratios and value captions are put together from. Detection and quantity
 * words come from static row tables that hold addresses of catalogue members, so the tables stay
 * valid when the catalogue's texts change. The default detection is read from the global settings
 * at the time of the call.
 */
#include "texts/UnitTexts.h"

#include "core/text/TranslatedTexts.h"
#include "datamodel/signals/SignalUnit.h"
#include "datamodel/units/Unit.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/TextTable.h"

namespace {

constexpr int kDecibelMode = m7100::SignalUnit::kModeDecibels;
// A decibel reference or scale: three digits, trimmed, with exponent.
CString ReferenceText(double x) { return FormatNumber(x, 3, true, true, true, false); }

// A given unitText wins even when it is an empty string; just a null pointer falls back to the
// unit's own symbol.
CString UnitNameOrText(const m7100::Unit* unit, const wchar_t* unitText) {
  return unitText ? CString(unitText) : FormatUnit(unit);
}

}  // namespace

// ---- Unit names

void FormatUnitTo(CString& out, const m7100::Unit* unit) {
  if (!unit) {
    out = kMissingText;
    return;
  }
  out = unit->ToWString();
  // The empty test must come before out[0] is looked at. A symbol such as "1/s" becomes " 1/s",
  // and the blank is carried into captions built from it.
  if (out.IsEmpty()) out = kNoValueText;
  else if (out[0] >= L'0' && out[0] <= L'9') out.Insert(0, L' ');
}
CString FormatUnit(const m7100::Unit* unit) { return ReturnText(FormatUnitTo, unit); }

void FormatUnitOrSameAsMeasTo(CString& out, const m7100::Unit* unit) {
  if (unit && unit->id == m7100::kUnitNone) out = g_TextsGraphPropertiesDlg.sameAsMeas;
  else FormatUnitTo(out, unit);
}
CString FormatUnitOrSameAsMeas(const m7100::Unit* unit) { return ReturnText(FormatUnitOrSameAsMeasTo, unit); }

void FormatUnitLongNameTo(CString& out, const m7100::Unit* unit) {
  // The id indexes kUnitNameTexts below, so the range has to be checked before that lookup.
  if (!unit || unit->id > m7100::kMaxUnitId) {
    out = kMissingText;
    return;
  }
  if (unit->id == m7100::kUnitNone) {
    out.Empty();
    return;
  }
  // A user unit returns here with its short text, before prefix words and superscripts are
  // applied. FormatUnitLabelTo then finds both names equal and prints the name once.
  if (unit->IsUser()) {
    FormatUnitTo(out, unit);
    return;
  }
  const CString name = TranslatedUnitNames.Get(unit->id, m7100::kUnitNameTexts[unit->id].defaultText);
  // "No prefix" is a code of its own and is tested before the range check that guards the index
  // into kPrefixNameTexts.
  if (unit->prefix == m7100::kNoPrefix) {
    out = name;
  } else if (unit->prefix < m7100::kPrefixCount) {
    out = TranslatedPrefixNames.Get(unit->prefix, kPrefixNameTexts[unit->prefix]);
    out += name;
  } else {
    out = kMissingText;
    return;
  }
  out.Replace(L"^2", L"\u00B2");
  out.Replace(L"^3", L"\u00B3");
}
CString FormatUnitLongName(const m7100::Unit* unit) { return ReturnText(FormatUnitLongNameTo, unit); }

void FormatUnitLabelTo(CString& out, const m7100::Unit* unit) {
  const CString longName = FormatUnitLongName(unit);
  const CString shortName = FormatUnit(unit);
  if (longName == shortName) out = longName;
  else out.Format(L"%s [%s]", longName, shortName);
}
CString FormatUnitLabel(const m7100::Unit* unit) { return ReturnText(FormatUnitLabelTo, unit); }

void FormatLanguageNameTo(CString& out, const std::int32_t* unitId) {
  if (!unitId || *unitId < 0 || static_cast<std::uint32_t>(*unitId) > m7100::kMaxUnitId) {
    out = kMissingText;
    return;
  }
  out = m7100::GetUnitTableEntry(static_cast<std::uint32_t>(*unitId)).display;
  if (out.IsEmpty()) out = kMissingText;
}
CString FormatLanguageName(const std::int32_t* unitId) { return ReturnText(FormatLanguageNameTo, unitId); }

void FormatLabelWithUnitTo(CString& out, const CString& label, const m7100::Unit* unit) {
  if (unit) out.Format(L"%s [%s]", label, FormatUnit(unit));
  else out.Format(L"%s [-]", label);
}
CString FormatLabelWithUnit(const CString& label, const m7100::Unit* unit) {
  return ReturnText(FormatLabelWithUnitTo, label, unit);
}

void FormatUnitRatioTo(CString& out, const m7100::Unit* unit) {
  if (unit) out.Format(L"%s / %s", FormatUnit(unit), ReferenceText(unit->GetDbReference()));
  else out.Empty();
}
CString FormatUnitRatio(const m7100::Unit* unit) { return ReturnText(FormatUnitRatioTo, unit); }

// ---- Signal units and axes

void FormatAxisUnitTo(CString& out, const m7100::SignalUnit* signalUnit) {
  if (!signalUnit) {
    out = kMissingText;
    return;
  }
  const m7100::Unit reference = signalUnit->GetReferenceUnit();
  // An undefined reference unit marks a plain quantity, whose unit is then taken from the
  // denominator. Otherwise the caption is the ratio of the reference unit to the numerator unit.
  // ToWString is used directly, so FormatUnitTo's "-" and leading blank do not appear on axes.
  const bool singleUnit = reference.IsNone();
  CString caption;
  if (singleUnit) caption = signalUnit->GetDenominatorUnit().ToWString();
  else caption.Format(L"%s / %s", reference.ToWString(), signalUnit->GetNumeratorUnit().ToWString());
  // Detector 0 has to be skipped: FormatDetectionV would replace it with the default detection and
  // print a word for it.
  if (signalUnit->GetDetector() != 0) {
    caption += L' ';
    caption += FormatDetectionV(signalUnit->GetDetector());
  }
  if (signalUnit->GetMode() != kDecibelMode) {
    out = caption;
    return;
  }
  // A single unit's levels are taken against its reference, which the caption names; a
  // ratio of two units (a response) is taken against 1 of that ratio.
  if (singleUnit) {
    // The reference is added after the detection word, so mm/s with RMS and a scale of 1e-09 gives
    // "dB (mm/s RMS / 1e-09)".
    caption += L" / ";
    caption += ReferenceText(signalUnit->GetScale());
  }
  out.Format(L"dB (%s)", caption);
}
CString FormatAxisUnit(const m7100::SignalUnit* signalUnit) { return ReturnText(FormatAxisUnitTo, signalUnit); }

void FormatValueUnitTo(CString& out, const m7100::Unit* unit, const int* detection, const int* mode, bool leaveEmpty,
                       bool decibel, bool withReference, const wchar_t* unitText) {
  // Clearing first lets the early returns below leave an empty text. As out is emptied before
  // unitText is read, unitText must not point into out.
  out.Empty();
  if (leaveEmpty) return;
  if (decibel || (mode && *mode == kDecibelMode)) {
    // The decibel branch ends without a detection word. It also comes before the null test on the
    // unit, so decibel values without a unit still show "dB", while linear ones show nothing.
    if (unit && withReference)
      out.Format(L"dB (%s / %s)", UnitNameOrText(unit, unitText), ReferenceText(unit->GetDbReference()));
    else out = L"dB";
    return;
  }
  if (!unit) return;
  out = UnitNameOrText(unit, unitText);
  if (detection) {
    out += L' ';
    out += FormatDetectionV(PickValidMode(*detection));
  }
}
CString FormatValueUnit(const m7100::Unit* unit, const int* detection, const int* mode, bool leaveEmpty, bool decibel,
                        bool withReference, const wchar_t* unitText) {
  return ReturnText(FormatValueUnitTo, unit, detection, mode, leaveEmpty, decibel, withReference, unitText);
}

void FormatGlissLabelTo(CString& out, const m7100::Unit* unit, const std::uint32_t* detectionType,
                        const wchar_t* unitText) {
  out.Empty();
  if (!unit) return;
  out = UnitNameOrText(unit, unitText);
  if (detectionType) {
    out += L' ';
    out += FormatDetectionType(detectionType);
  }
}
CString FormatGlissLabel(const m7100::Unit* unit, const std::uint32_t* detectionType, const wchar_t* unitText) {
  return ReturnText(FormatGlissLabelTo, unit, detectionType, unitText);
}

void FormatDetectionTo(CString& out, const int* code) {
  if (!code) {
    out = kMissingText;
    return;
  }
  int detection = *code;
  if (detection == 0) detection = GetSpecSettings().detect;
  static constexpr TextRow kRows[] = {
      {1, g_TextsMeasDlg.Detect0P}, {2, g_TextsMeasDlg.DetectPP}, {3, g_TextsMeasDlg.DetectRMS}};
  TableTextTo(out, kRows, detection);
}
CString FormatDetection(const int* code) { return ReturnText(FormatDetectionTo, code); }
CString FormatDetectionV(int code) { return FormatDetection(&code); }

// Both arguments of the two-parameter overload are plain integers, so the compiler would not
// notice a swap: the default detection goes first, the code to check second.
int PickValidMode(int code) { return PickValidMode(GetSpecSettings().detect, code); }

// ---- Quantities

void FormatQuantityNameTo(CString& out, int quantity) {
  const TextsCommon& c = g_TextsCommon;
  static constexpr TextRow kRows[] = {
      {0, kNoValueText},     {1, kNoValueText},      {2, c.DisplacementLength}, {3, c.Velocity},
      {4, c.Acceleration},   {5, c.Temperature},     {6, c.Voltage},            {7, c.Speed},
      {8, c.Mass},           {9, c.Time},            {10, c.Pressure},          {11, c.Force},
      {12, c.Power},         {13, c.Current},        {14, c.Angle},             {15, L""},
      {16, c.Area},          {17, c.Volume},         {18, c.VolumetricFlow},    {19, c.Torque},
      {20, c.Energy},        {22, g_TextsBalancer.Unbalance}};
  TableTextTo(out, kRows, quantity);
}
CString FormatQuantityName(int quantity) { return ReturnText(FormatQuantityNameTo, quantity); }

