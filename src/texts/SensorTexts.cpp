/*
 * Builds the display texts for sensors, the channel rows of a definition, FRF formats, phase
 * directions, sensor axes and boards. The printing is done by functions that write into a given
 * CString; the returning twins run them through ReturnText or on a local string. Words come from
 * the global text tables, and board letters and tacho input numbers are shifted by the module
 * offset in the instrument globals, so the same arguments can give another text once those globals
 * change. Helpers in the anonymous namespace hold the wording that several labels share.
 */
#include "texts/SensorTexts.h"

#include <algorithm>
#include <initializer_list>

#include "core/text/TextConversion.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/IsoRecords.h"
#include "datamodel/sensors/Sensors.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"
#include "texts/ChannelTexts.h"
#include "texts/NumberTexts.h"
#include "texts/TextTable.h"
#include "texts/UnitTexts.h"

namespace {

constexpr int kLastBoardLetter = 25;  // 'Z'
// Upper limit for the field width a caller may ask for in FormatChannelNoOffsetTo; a width of 20
// is printed as 16.
constexpr int kMaxWidth = 16;
// Last valid index of the name table in FormatFrfFormatTo. The table has seven entries, so the two
// have to change together.
constexpr int kLastFrfFormat = 6;

// The cast folds the stored offset into 0 to 255, so the sums built on it never get a negative
// offset.
int BoardOffset() { return static_cast<BYTE>(GetInstrumentGlobals().moduleOffset); }

// ", 45°" for a mounting angle within -360 .. 360 degrees; nothing otherwise.
void AppendPosition(CString& out, const float& position) {
  // The test comes before the comma is added, so an invalid angle leaves the caller's text without
  // a trailing separator.
  if (!m7100::IsValidAngle(position)) return;
  out += L", ";
  out += FormatPosition(&position);
  out += L"\u00B0";
}

// A null unit name selects the "-" form. An empty name that is not null would print nothing after
// the slash, so callers have to pass null for "no unit".
void SensitivityLabelTo(CString& out, const wchar_t* unitName, const wchar_t* signalUnit) {
  const CString& word = g_TextsSensorDlg.Sensitivity;
  if (unitName) out.Format(L"%s [%s / %s]", word, signalUnit, unitName);
  else out.Format(L"%s [%s / -]", word, signalUnit);
}

// The input setting is asked on each call, so a label built after a change shows the new signal
// unit.
const wchar_t* DcSignalUnit() { return IsDcInputInMa() ? L"mA" : L"mV"; }

// The empty text for null is just a placeholder. Callers test the unit pointer again and pass
// nullptr on, since an empty name would lose the "-" in the label.
CString UnitNameOrNull(const m7100::Unit* unit) { return unit ? FormatUnit(unit) : CString(); }

bool IsOneOf(std::uint32_t t, std::initializer_list<std::uint32_t> list) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

void PhaseLabelTo(CString& out, int phase) { out.Format(L"%s %d", g_TextsMCADlg.Phase, phase); }

// Shared body of the short and the full axis name. A null name is treated like an empty one, and
// undefWhenEmpty decides whether that ends as an empty text or as the UNDEF word.
void SensorAxisNameTo(CString& out, const char* utf8Name, std::uint32_t axis, bool undefWhenEmpty) {
  out = Utf8ToText(utf8Name ? utf8Name : "");
  // Leaving here keeps an axis letter from standing alone without a sensor name.
  if (out.IsEmpty()) {
    if (undefWhenEmpty) out = g_TextsMeasDlg.UNDEF;
    return;
  }
  // The search runs on a lower-case copy so that the shown name keeps its own spelling. With axis
  // 4, "Pump" becomes "Pump triax Y", while "Triax 7" becomes "Triax 7 Y".
  CString lower = out;
  lower.MakeLower();
  const wchar_t* triax = lower.Find(L"triax") >= 0 ? L"" : L"triax ";
  // Axis codes outside 1 to 5, such as 0, leave the bare name.
  switch (axis) {
    case 1: out += L" A"; break;
    case 2: out += L" B"; break;
    case 3: out.AppendFormat(L" %sX", triax); break;
    case 4: out.AppendFormat(L" %sY", triax); break;
    case 5: out.AppendFormat(L" %sZ", triax); break;
    default: break;
  }
}

}  // namespace

// ---- Sensors

void FormatSensorSensitivityTo(CString& out, const AcSensor* sensor) {
  if (!sensor) {
    out = kMissingText;
    return;
  }
  out.Format(L"%s mV / %s, %s %s", FormatFloat5(&sensor->sensitivity), FormatUnit(&sensor->unit),
             g_TextsSensorDlg.Icp, sensor->icp ? g_TextsCommon.On : g_TextsCommon.Off);
  // The angle goes last because it may be missing; the text then simply ends with the ICP state.
  AppendPosition(out, sensor->position);
}
CString FormatSensorSensitivity(const AcSensor* sensor) { return ReturnText(FormatSensorSensitivityTo, sensor); }

void FormatSensorSensitivityDcTo(CString& out, const DcSensor* sensor) {
  if (!sensor) {
    out = kMissingText;
    return;
  }
  out.Format(L"%s mV / %s, %s mV", FormatFloat5(&sensor->sensitivity), FormatUnit(&sensor->unit),
             FormatFloat5(&sensor->offset));
  AppendPosition(out, sensor->position);
}
CString FormatSensorSensitivityDc(const DcSensor* sensor) { return ReturnText(FormatSensorSensitivityDcTo, sensor); }

void FormatSensitivityLabelTo(CString& out, const wchar_t* unitName) { SensitivityLabelTo(out, unitName, L"mV"); }
void FormatSensitivityLabelTo(CString& out, const m7100::Unit* unit) {
  // The name is held in a local because SensitivityLabelTo gets a raw pointer into it, which must
  // stay valid until the label is printed.
  const CString name = UnitNameOrNull(unit);
  SensitivityLabelTo(out, unit ? name.GetString() : nullptr, L"mV");
}
CString FormatSensitivityLabel(const wchar_t* unitName) {
  CString out;
  FormatSensitivityLabelTo(out, unitName);
  return out;
}
CString FormatSensitivityLabel(const m7100::Unit* unit) {
  CString out;
  FormatSensitivityLabelTo(out, unit);
  return out;
}

void FormatDcSensitivityLabelTo(CString& out, const wchar_t* unitName) {
  SensitivityLabelTo(out, unitName, DcSignalUnit());
}
void FormatDcSensitivityLabelTo(CString& out, const m7100::Unit* unit) {
  // Kept in a local for the same reason as in the mV label: the pointer handed on points into this
  // string.
  const CString name = UnitNameOrNull(unit);
  SensitivityLabelTo(out, unit ? name.GetString() : nullptr, DcSignalUnit());
}
CString FormatDcSensitivityLabel(const wchar_t* unitName) {
  CString out;
  FormatDcSensitivityLabelTo(out, unitName);
  return out;
}
CString FormatDcSensitivityLabel(const m7100::Unit* unit) {
  CString out;
  FormatDcSensitivityLabelTo(out, unit);
  return out;
}

CString FormatPositionLabel() { return g_TextsSensorDlg.Position; }
CString FormatDcGapChannelLabel() { return g_TextsSensorDlg.DcGapChannel; }

// ---- Channels of a definition

void FormatMeasDefChannelsTo(CString& out, const MeasDef& def, int width, const CString& separator) {
  out.Empty();
  // The second channel is looked up only after a first one is found, so a definition without a
  // first channel gives an empty text, never a lone separator.
  const std::uint8_t* first = def.GetChannelPtrConst();
  if (!first) return;
  const MeasType type = def.GetEffectiveMeasType();
  out = FormatChannelNumberByType(first, type, width);
  if (const std::uint8_t* second = def.GetSecondChannelPtrConst()) {
    out += separator;
    out += FormatChannelNumberByType(second, type, width);
  }
}
CString FormatMeasDefChannels(const MeasDef& def, int width, const CString& separator) {
  return ReturnText(FormatMeasDefChannelsTo, def, width, separator);
}

void FormatFirstChannelLabelTo(CString& out, const MeasDef& def) {
  const MeasType t = def.GetEffectiveMeasType();
  const TextsMeasDlg& m = g_TextsMeasDlg;
  // FormatMeasParamLabel makes the same choice for kMeasParamChannel. A type added to this list
  // has to be added there too, or the two labels differ.
  if (IsOneOf(t, {kMeasOrbit, kMeasSpectrum2, kMeasKlox2, kMeasCenterLine, kMeasSmax, kMeasPhaseShift,
                  kMeasFilteredOrbit, kMeasComplexSmax}))
    out = m.Channel1;
  else if (IsOneOf(t, {kMeasSpectrum, kMeasOrderSpectrum})) out = def.IsFullSpectrum() ? m.Channel1 : m.Channel;
  else if (t == kMeasFrf) out = m.FrespInput;
  else if (t == kMeasMcsa) PhaseLabelTo(out, 1);
  else out = m.Channel;
}
CString FormatFirstChannelLabel(const MeasDef& def) { return ReturnText(FormatFirstChannelLabelTo, def); }

void FormatSecondChannelLabelTo(CString& out, const MeasDef& def) {
  const MeasType t = def.GetEffectiveMeasType();
  if (t == kMeasFrf) out = g_TextsMeasDlg.FrespOutput;
  else if (t == kMeasMcsa) PhaseLabelTo(out, 2);
  else out = g_TextsMeasDlg.Channel2;
}
CString FormatSecondChannelLabel(const MeasDef& def) { return ReturnText(FormatSecondChannelLabelTo, def); }

void FormatThirdChannelLabelTo(CString& out, const MeasDef& def) {
  if (def.GetEffectiveMeasType() == kMeasMcsa) PhaseLabelTo(out, 3);
}
CString FormatThirdChannelLabel(const MeasDef& def) { return ReturnText(FormatThirdChannelLabelTo, def); }

// ---- Frequency responses and phases

void FormatFrfFormatTo(CString& out, const int* code, const FrfUnitSource* units) {
  // The range test guards the table access below: -1 and 7 both end here.
  if (!code || *code < 0 || *code > kLastFrfFormat) {
    out = kMissingText;
    return;
  }
  const TextsGraphPropertiesDlg& g = g_TextsGraphPropertiesDlg;
  // The order is the format code itself, so code 2 picks mobility. Pointers are stored so that no
  // text is copied to build the table.
  const CString* const names[] = {&g.default_,    &g.accelerance,         &g.mobility,        &g.compliance,
                                  &g.dynamicmass, &g.mechanicalimpedance, &g.dynamicstiffness};
  out = *names[*code];
  const FrfUnits picked = SelectFrfUnits(*code, m7100::Unit(), m7100::Unit(), units);
  if (picked.numerator.IsNone()) return;
  // The picked denominator stands before the slash and the numerator after it, which is the
  // "[second / first]" order the header describes.
  out.AppendFormat(L" [%s / %s]", FormatUnit(&picked.denominator), FormatUnit(&picked.numerator));
}
CString FormatFrfFormat(const int* code, const FrfUnitSource* units) {
  return ReturnText(FormatFrfFormatTo, code, units);
}

// The pointer carries three states: null for unknown, and the two directions.
void FormatPhaseDirectionTo(CString& out, const bool* againstRotation) {
  if (!againstRotation) {
    out = kMissingText;
    return;
  }
  const CString& word = *againstRotation ? g_TextsGlobalDlg.againstrotation : g_TextsGlobalDlg.withrotation;
  out.Format(L"%s (%s)", word, FormatPhaseSense(*againstRotation));
}
CString FormatPhaseDirection(const bool* againstRotation) {
  return ReturnText(FormatPhaseDirectionTo, againstRotation);
}

// Escapes keep the superscript letters independent of the encoding in which the source is read.
CString FormatPhaseSense(bool againstRotation) {
  return againstRotation ? L"\u00B0\u1D2C\u1D3F" : L"\u00B0\u1D42\u1D3F";
}
CString FormatPhaseSenseMark(bool againstRotation) { return againstRotation ? L"\u1D2C\u1D3F" : L"\u1D42\u1D3F"; }
CString FormatPhaseSenseShort(bool againstRotation) { return againstRotation ? L"\u00B0ar" : L"\u00B0wr"; }

// ---- Sensor axes

void FormatSensorAxisNameTo(CString& out, const char* utf8Name, std::uint32_t axis) {
  SensorAxisNameTo(out, utf8Name, axis, false);
}
CString FormatSensorAxisName(const char* utf8Name, std::uint32_t axis) {
  return ReturnText(FormatSensorAxisNameTo, utf8Name, axis);
}
void FormatSensorAxisNameFullTo(CString& out, const char* utf8Name, std::uint32_t axis) {
  SensorAxisNameTo(out, utf8Name, axis, true);
}
CString FormatSensorAxisNameFull(const char* utf8Name, std::uint32_t axis) {
  return ReturnText(FormatSensorAxisNameFullTo, utf8Name, axis);
}

// ---- Boards and tacho inputs

void FormatBoardLetterTo(CString& out, const int* board) {
  // Null is mapped to -1 so that one range test covers both a missing board and one beyond 'Z'.
  // Board 1 with an offset of 2 gives index 3, which is 'D'.
  const int index = board ? *board + BoardOffset() : -1;
  if (index < 0 || index > kLastBoardLetter) out = kMissingText;
  else out = CString(static_cast<wchar_t>(L'A' + index));
}
CString FormatBoardLetter(const int* board) { return ReturnText(FormatBoardLetterTo, board); }

void FormatBoardNameTo(CString& out, int board) {
  const InstrumentBoardCounts counts = GetBoardCounts();
  // The total board count applies when DC and tacho are multiplexed; otherwise just the base
  // boards decide between number and letter.
  const int boardCount = GetInstrumentGlobals().dcAndTachoMultiplexed ? counts.boardCount : counts.baseBoardCount;
  const int index = board + BoardOffset();
  const CString& label = g_TextsMenuSensors.TachoExternal;
  // The number form is one-based and has no upper limit; the range test matters for letters alone.
  // Board 0 with an offset of 3 reads 4 here and D in the letter form.
  if (boardCount < 2) out.Format(L"%s %d", label, index + 1);
  else if (index < 0 || index > kLastBoardLetter) out = kMissingText;
  else out.Format(L"%s %c", label, static_cast<wchar_t>(L'A' + index));
}
CString FormatBoardName(int board) { return ReturnText(FormatBoardNameTo, board); }

void FormatChannelNoOffsetTo(CString& out, const BYTE* channel, int width) {
  // The clamp turns a negative width into 0, because printf would take a negative one as left
  // alignment. Channel 4 with an offset of 1 and a width of 3 gives 4 + 1 + 1 = 6, printed as
  // "006".
  if (channel) out.Format(L"%0*d", std::clamp(width, 0, kMaxWidth), *channel + BoardOffset() + 1);
  else out = kMissingText;
}
CString FormatChannelNoOffset(const BYTE* channel, int width) {
  return ReturnText(FormatChannelNoOffsetTo, channel, width);
}
