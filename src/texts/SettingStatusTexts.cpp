/*
 * Turns coded settings, balancing runs, messages and status codes into display text. Plain
 * enumerations go through a small table of code and text rows, handed to SettingTextTo with a
 * pointer or to TableTextTo with a value; texts that contain a number or depend on a priority
 * among conditions use if chains instead. As a rule the FormatXTo function does the work on the
 * caller's string, and its returning twin hands that function and its arguments to ReturnText. The
 * functions keep no state of their own beyond constant tables, but their output depends on the
 * shared text catalogue globals.
 */
#include "texts/SettingStatusTexts.h"

#include "analysis/MeasTemplate.h"
#include "core/text/TextConversion.h"
#include "core/text/TextHelpers.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/records/MeasStatus.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"
#include "texts/TextTable.h"

namespace {

// Prints a count as "%d" from `from` on and uses the rows below it.
template <class T>
void CountTextTo(CString& out, const T* count, std::int64_t from, std::span<const TextRow> rows) {
  if (count && static_cast<std::int64_t>(*count) >= from) out.Format(L"%d", *count);
  else SettingTextTo(out, count, rows);
}

// Has no table because each value, 0 and negative ones included, is shown as a number; a null
// pointer is the one case that gives the missing text.
template <class T>
void NumberTo(CString& out, const T* value) {
  if (value) out.Format(L"%d", *value);
  else out = kMissingText;
}

void FormatNormTo(CString& out, int norm, const wchar_t* infinity) {
  if (norm == 0) out = L"L2";
  else if (norm == 1) out = infinity;
  else out = L"L?";
}

}  // namespace

// ---- Flags and counts

void FormatYesNoTo(CString& out, const bool* value) {
  // The table is a compile-time constant while the words are read from the catalogue at each call,
  // so a row has to refer to its catalogue entry and must not hold a copy of the word. The bool is
  // matched as a number: true finds key 1, false finds key 0.
  static constexpr TextRow kRows[] = {{1, g_TextsCommon.Yes}, {0, g_TextsCommon.No}};
  SettingTextTo(out, value, kRows);
}
CString FormatYesNo(const bool* value) { return ReturnText(FormatYesNoTo, value); }

void FormatOnOffTo(CString& out, const bool* value) {
  static constexpr TextRow kRows[] = {{1, g_TextsCommon.On}, {0, g_TextsCommon.Off}};
  SettingTextTo(out, value, kRows);
}
CString FormatOnOff(const bool* value) { return ReturnText(FormatOnOffTo, value); }

void FormatDisabledFlagTo(CString& out, const bool* value) {
  static constexpr TextRow kRows[] = {{0, g_TextsCommon.No}};
  SettingTextTo(out, value, kRows);
}
CString FormatDisabledFlag(const bool* value) { return ReturnText(FormatDisabledFlagTo, value); }

void FormatUseTachoTo(CString& out, const bool* value) {
  static constexpr TextRow kRows[] = {{1, g_TextsKovanDlg.UseTachoYes}, {0, g_TextsKovanDlg.UseTachoNo}};
  SettingTextTo(out, value, kRows);
}
CString FormatUseTacho(const bool* value) { return ReturnText(FormatUseTachoTo, value); }

namespace {
constexpr TextRow kCountOffRows[] = {{0, g_TextsCommon.Off}, {1, g_TextsCommon.Off}};
}  // namespace

void FormatCountOrOffTo(CString& out, const BYTE* count) { CountTextTo(out, count, 2, kCountOffRows); }
CString FormatCountOrOff(const BYTE* count) {
  // FormatCountOrOffTo is overloaded, so its bare name cannot be deduced as a template argument.
  // The lambda's parameter type picks the BYTE overload.
  return ReturnText([](CString& out, const BYTE* c) { FormatCountOrOffTo(out, c); }, count);
}
void FormatCountOrOffTo(CString& out, const std::int32_t* count) { CountTextTo(out, count, 2, kCountOffRows); }
CString FormatCountOrOff(const std::int32_t* count) {
  return ReturnText([](CString& out, const std::int32_t* c) { FormatCountOrOffTo(out, c); }, count);
}

void FormatCountOrUndefTo(CString& out, const std::int32_t* count) {
  // Unlike FormatCountOrOffTo, this prints negative counts as they are: -5 gives "-5". The else
  // branch is reached for 0 and for null, and the table call tells the two apart.
  if (count && *count != 0) out.Format(L"%d", *count);
  else {
    static constexpr TextRow kRows[] = {{0, g_TextsRunupGlobals.LengthUndef}};
    SettingTextTo(out, count, kRows);
  }
}
CString FormatCountOrUndef(const std::int32_t* count) {
  return ReturnText([](CString& out, const std::int32_t* c) { FormatCountOrUndefTo(out, c); }, count);
}

void FormatUIntOrNullTo(CString& out, const std::uint32_t* value) { NumberTo(out, value); }
CString FormatUIntOrNull(const std::uint32_t* value) {
  // The lambda selects the unsigned overload, as the bare name would be ambiguous between the two
  // pointer types.
  return ReturnText([](CString& out, const std::uint32_t* v) { FormatUIntOrNullTo(out, v); }, value);
}
void FormatUIntOrNullTo(CString& out, const std::int32_t* value) { NumberTo(out, value); }
CString FormatUIntOrNull(const std::int32_t* value) {
  return ReturnText([](CString& out, const std::int32_t* v) { FormatUIntOrNullTo(out, v); }, value);
}

CString FormatInt(int value) {
  CString out;
  out.Format(L"%d", value);
  return out;
}
CString FormatItemNumber(int value) { return FormatInt(value); }

void FormatNoticesMarkTo(CString& out, bool set) {
  // Clearing first matters because out may still hold the caller's earlier text, and the unset
  // case returns straight after.
  out.Empty();
  if (!set) return;
  const CString& word = g_TextsMenuProject.Notices;
  out = L"(";
  // The test keeps word[0] from reading an empty catalogue entry; the result is then "()".
  if (!word.IsEmpty()) out.AppendChar(word[0]);
  out.AppendChar(L')');
}
CString FormatNoticesMark(bool set) { return ReturnText(FormatNoticesMarkTo, set); }

void FormatComponentCountTo(CString& out, const BYTE* count) {
  // The rows end at 2 and the numbers start at 3, so the two have to change together. A count of 0
  // reads "as plane 1", 2 reads "not used" and 4 prints "4".
  static constexpr TextRow kRows[] = {{0, g_TextsBalancerBasicDlg.ComponentsAsPlane1},
                                      {1, g_TextsBalancerBasicDlg.ComponentsNone},
                                      {2, g_TextsBalancerBasicDlg.ComponentsNone}};
  CountTextTo(out, count, 3, kRows);
}
// The twin of FormatComponentCountTo is this function and not FormatComponentCount, which uses the
// "not used" wording for 0. Swapping them changes the text for a count of 0 and nothing else.
CString FormatComponentCountAsPlane1(const BYTE* count) { return ReturnText(FormatComponentCountTo, count); }

void FormatComponentCountNotUsedTo(CString& out, const BYTE* count) {
  static constexpr TextRow kRows[] = {{0, g_TextsBalancerBasicDlg.ComponentsNone},
                                      {1, g_TextsBalancerBasicDlg.ComponentsNone},
                                      {2, g_TextsBalancerBasicDlg.ComponentsNone}};
  CountTextTo(out, count, 3, kRows);
}
CString FormatComponentCount(const BYTE* count) { return ReturnText(FormatComponentCountNotUsedTo, count); }

void FormatPlaneCountTo(CString& out, int planes) {
  static constexpr TextRow kRows[] = {{1, L"1"}, {2, L"2"}};
  TableTextTo(out, kRows, planes);
}
CString FormatPlaneCount(int planes) { return ReturnText(FormatPlaneCountTo, planes); }

// ---- Enumerations

void FormatRunupTimeUnitTo(CString& out, const int* unit) {
  static constexpr TextRow kRows[] = {{0, g_TextsRunupGlobalsTimeUnits.Days},
                                      {1, g_TextsRunupGlobalsTimeUnits.Hours},
                                      {2, g_TextsRunupGlobalsTimeUnits.Minutes}};
  SettingTextTo(out, unit, kRows);
}
CString FormatRunupTimeUnit(const int* unit) { return ReturnText(FormatRunupTimeUnitTo, unit); }

void FormatRunupTimeModeTo(CString& out, const int* mode) {
  static constexpr TextRow kRows[] = {{0, g_TextsRunupGlobals.TrendTimeAxeRelative},
                                      {1, g_TextsRunupGlobals.TrendTimeAxeRealTime}};
  SettingTextTo(out, mode, kRows);
}
CString FormatRunupTimeMode(const int* mode) { return ReturnText(FormatRunupTimeModeTo, mode); }

void FormatCalibQuantityTo(CString& out, const int* quantity) {
  // These two words are literals and stay in English whatever language the catalogue holds.
  static constexpr TextRow kRows[] = {{0, L"amplitude"}, {1, L"frequency"}};
  SettingTextTo(out, quantity, kRows);
}
CString FormatCalibQuantity(const int* quantity) { return ReturnText(FormatCalibQuantityTo, quantity); }

void FormatOctaveScaleTo(CString& out, const std::uint32_t* interval) {
  static constexpr TextRow kRows[] = {{2, g_TextsMeasDlg.octave}, {10, g_TextsMeasDlg.decade}};
  if (interval && *interval != 2 && *interval != 10) out.Format(L"%d", *interval);
  else SettingTextTo(out, interval, kRows);
}
CString FormatOctaveScale(const std::uint32_t* interval) { return ReturnText(FormatOctaveScaleTo, interval); }

void FormatKloxDetectionTo(CString& out, const std::uint32_t* detector) {
  static constexpr TextRow kRows[] = {{0, L"RMS"}, {1, L"PEAK"}};
  SettingTextTo(out, detector, kRows);
}
CString FormatKloxDetection(const std::uint32_t* detector) { return ReturnText(FormatKloxDetectionTo, detector); }

// Uses the infinity sign, so the text needs a font and an encoding that can carry it;
// FormatNormNameOfTo gives the same answer in plain ASCII.
void FormatNormNameTo(CString& out, int norm) { FormatNormTo(out, norm, L"L\u221E"); }
CString FormatNormName(int norm) { return ReturnText(FormatNormNameTo, norm); }
void FormatNormNameOfTo(CString& out, int norm) { FormatNormTo(out, norm, L"Linf"); }
CString FormatNormNameOf(int norm) { return ReturnText(FormatNormNameOfTo, norm); }

void FormatTrendAbscissaTo(CString& out, const int* abscissa) {
  static constexpr TextRow kRows[] = {{0, g_TextsGraphPropertiesDlg.AxeZTime},
                                      {1, g_TextsGraphPropertiesDlg.AxeZSpeed},
                                      {2, g_TextsGraphPropertiesDlg.AxeZRegular}};
  SettingTextTo(out, abscissa, kRows);
}
CString FormatTrendAbscissa(const int* abscissa) { return ReturnText(FormatTrendAbscissaTo, abscissa); }

void FormatDrawOrderTo(CString& out, const int* order) {
  static constexpr TextRow kRows[] = {{0, g_TextsGraphPropertiesDlg.OrderZFirstInFront},
                                      {1, g_TextsGraphPropertiesDlg.OrderZLastInFront}};
  SettingTextTo(out, order, kRows);
}
CString FormatDrawOrder(const int* order) { return ReturnText(FormatDrawOrderTo, order); }

void FormatSpectrumKindTo(CString& out, const int* kind) {
  static constexpr TextRow kRows[] = {{0, g_TextsGraphPropertiesDlg.AmplitudeSpectrum},
                                      {1, g_TextsGraphPropertiesDlg.PowerSpectrum},
                                      {2, g_TextsGraphPropertiesDlg.AmplitudeSpectralDensity},
                                      {3, g_TextsGraphPropertiesDlg.PowerSpectralDensity},
                                      {4, g_TextsGraphPropertiesDlg.EnergySpectralDensity}};
  SettingTextTo(out, kind, kRows);
}
CString FormatSpectrumKind(const int* kind) { return ReturnText(FormatSpectrumKindTo, kind); }

void FormatDetectionTypeTo(CString& out, const std::uint32_t* detection) {
  static constexpr TextRow kRows[] = {
      {0, g_TextsMeasDlg.DetectRMS},      {1, g_TextsMeasDlg.DetectTrue0P},   {2, g_TextsMeasDlg.DetectTruePP},
      {3, g_TextsMeasDlg.DetectCrest},    {4, g_TextsMeasDlg.DetectKurtosis}, {5, g_TextsMeasDlg.DetectAvg},
      {6, g_TextsMeasDlg.DetectScaled0P}, {7, g_TextsMeasDlg.DetectScaledPP}};
  SettingTextTo(out, detection, kRows);
}
CString FormatDetectionType(const std::uint32_t* detection) { return ReturnText(FormatDetectionTypeTo, detection); }

void FormatHarmonicKindTo(CString& out, const std::uint32_t* estimator) {
  static constexpr TextRow kRows[] = {{0, g_TextsMeasDlg.FrespResultTypeH1},
                                      {1, g_TextsMeasDlg.FrespResultTypeH2},
                                      {2, g_TextsMeasDlg.FrespResultTypeH3},
                                      {3, g_TextsMeasDlg.FrespResultTypePAS}};
  SettingTextTo(out, estimator, kRows);
}
CString FormatHarmonicKind(const std::uint32_t* estimator) { return ReturnText(FormatHarmonicKindTo, estimator); }

void FormatTrigEdgeTo(CString& out, const std::int32_t* edge) {
  static constexpr TextRow kRows[] = {{0, g_TextsTachoSensorDlg.TrigEdgeRising},
                                      {1, g_TextsTachoSensorDlg.TrigEdgeFalling}};
  SettingTextTo(out, edge, kRows);
}
CString FormatTrigEdge(const std::int32_t* edge) { return ReturnText(FormatTrigEdgeTo, edge); }

void FormatColorModeTo(CString& out, const int* mode) {
  static constexpr TextRow kRows[] = {{0, g_TextsIRCamera.ColorSpectrumColored},
                                      {1, g_TextsIRCamera.ColorSpectrumBaW}};
  SettingTextTo(out, mode, kRows);
}
CString FormatColorMode(const int* mode) { return ReturnText(FormatColorModeTo, mode); }

void FormatBackgroundColorTo(CString& out, const int* scheme, const CString& userScheme) {
  // This table cannot be static like the others, because row 2 refers to the caller's string. A
  // static one would be filled at the first call and go on using that first caller's text.
  const TextRow rows[] = {
      {0, g_TextsGlobalDlg.ColorSchemeBlack}, {1, g_TextsGlobalDlg.ColorSchemeWhite}, {2, userScheme}};
  SettingTextTo(out, scheme, rows);
}
CString FormatBackgroundColor(const int* scheme, const CString& userScheme) {
  return ReturnText(FormatBackgroundColorTo, scheme, userScheme);
}

void FormatCursorTypeTo(CString& out, const int* type) {
  static constexpr TextRow kRows[] = {{0, g_TextsGlobalDlg.CursorTypeLinear}, {1, g_TextsGlobalDlg.CursorTypeMaxs}};
  SettingTextTo(out, type, kRows);
}
CString FormatCursorType(const int* type) { return ReturnText(FormatCursorTypeTo, type); }

void FormatButtonTextColorTo(CString& out, COLORREF color) {
  // White has the same value in either byte order of the colour channels. The match is exact, so a
  // near white such as 0xFEFFFF finds no row.
  static constexpr TextRow kRows[] = {{0, g_TextsGlobalDlg.ButtonTextColorBlack},
                                      {0xFFFFFF, g_TextsGlobalDlg.ButtonTextColorWhite}};
  TableTextTo(out, kRows, color);
}
CString FormatButtonTextColor(COLORREF color) { return ReturnText(FormatButtonTextColorTo, color); }

void FormatInterfaceLookTo(CString& out, const int* look) {
  if (!look || *look < 0 || *look > 2) {
    out = kMissingText;
    return;
  }
  switch (*look) {
    // Looks 0 and 1 share one translated word, and the suffix in brackets is what tells them
    // apart.
    case 0: out.Format(L"%s (KT9 I)", g_TextsGlobalDlg.InterfaceStyleOld); break;
    case 1: out.Format(L"%s (KT9 II)", g_TextsGlobalDlg.InterfaceStyleOld); break;
    default: out.Format(L"%s (PX6)", g_TextsGlobalDlg.InterfaceStyleNew); break;
  }
}
CString FormatInterfaceLook(const int* look) { return ReturnText(FormatInterfaceLookTo, look); }

void FormatLeftRightTo(CString& out, const int* side) {
  // Code 0 is right and 1 is left, the reverse of the order in the function's name.
  static constexpr TextRow kRows[] = {{0, g_TextsBalancerBasicDlg.LookRight}, {1, g_TextsBalancerBasicDlg.LookLeft}};
  SettingTextTo(out, side, kRows);
}
CString FormatLeftRight(const int* side) { return ReturnText(FormatLeftRightTo, side); }

void FormatRotationTo(CString& out, const int* rotation) {
  static constexpr TextRow kRows[] = {{0, g_TextsBalancerBasicDlg.RotationCW},
                                      {1, g_TextsBalancerBasicDlg.RotationCCW},
                                      {2, g_TextsBalancerBasicDlg.RotationUndef}};
  SettingTextTo(out, rotation, kRows);
}
CString FormatRotation(const int* rotation) { return ReturnText(FormatRotationTo, rotation); }

void FormatBalancerModeTo(CString& out, const int* mode) {
  static constexpr TextRow kRows[] = {{0, g_TextsBalancerBasicDlg.MeasmodeOnlineMeter},
                                      {1, g_TextsBalancerBasicDlg.MeasmodeSingle}};
  SettingTextTo(out, mode, kRows);
}
CString FormatBalancerMode(const int* mode) { return ReturnText(FormatBalancerModeTo, mode); }

void FormatRotorTypeTo(CString& out, const int* type) {
  // Seven codes share four texts: 0 and 2 are intermediate, 1 and 6 overhung, 3 outside, 4 and 5
  // undefined. The rows are grouped by text and not by code, so they must be looked up by key and
  // never by position. The text cannot be turned back into a code.
  static constexpr TextRow kRows[] = {
      {0, g_TextsBalancerBasicDlg.ImageIntermediateRotor}, {2, g_TextsBalancerBasicDlg.ImageIntermediateRotor},
      {1, g_TextsBalancerBasicDlg.ImageOverhungRotor},     {6, g_TextsBalancerBasicDlg.ImageOverhungRotor},
      {3, g_TextsBalancerBasicDlg.ImageOutsideRotors},     {4, g_TextsBalancerBasicDlg.ImageUndef},
      {5, g_TextsBalancerBasicDlg.ImageUndef}};
  SettingTextTo(out, type, kRows);
}
CString FormatRotorType(const int* type) { return ReturnText(FormatRotorTypeTo, type); }

void FormatRacewayTo(CString& out, const BYTE* race) {
  if (!race) out = kMissingText;
  else if (*race == 1) out = g_TextsBearingSettingsDlg.RotationRaceOut;
  else out = g_TextsBearingSettingsDlg.RotationRaceIn;
}
CString FormatRaceway(const BYTE* race) { return ReturnText(FormatRacewayTo, race); }

void FormatBearingSourceKindTo(CString& out, const BYTE* kind) {
  static constexpr TextRow kRows[] = {
      {0, g_TextsBearingSettingsDlg.BearingTypeDatabase}, {1, g_TextsMeasDlg.USER}, {2, g_TextsMeasDlg.UNDEF}};
  SettingTextTo(out, kind, kRows);
}
CString FormatBearingSourceKind(const BYTE* kind) { return ReturnText(FormatBearingSourceKindTo, kind); }

// ---- Other texts of settings

void FormatSubtypeNameTo(CString& out, const MeasTemplate* measTemplate) {
  if (!measTemplate) {
    out = kMissingText;
    return;
  }
  // General templates carry a name of their own, stored as UTF-8, which has to be converted to
  // wide text. They must be handled before the table, which has no row for subtype 0.
  if (measTemplate->IsGeneral()) {
    out = Utf8ToText(measTemplate->name.c_str());
    return;
  }
  const TextsSubtypes& s = g_TextsSubtypes;
  // A constexpr table may use s because the reference is bound to a global object, whose address
  // is a constant. Binding s to a catalogue chosen at run time would stop this from compiling.
  static constexpr TextRow kRows[] = {
      {1, s.SPEED},          {2, s.ISO_RMS},       {3, s.BEARING_RMS},    {4, s.LBEARING_RMS}, {5, s.OVERALL_RMS},
      {6, s.ISO_0P},         {7, s.BEARING_0P},    {8, s.LBEARING_0P},    {9, s.OVERALL_0P},   {10, s.ISO_TIME},
      {11, s.BEARING_TIME},  {12, s.LBEARING_TIME}, {13, s.OVERALL_TIME}, {14, s.ISO_SPEC},    {15, s.OVERALL_SPEC}};
  TableTextTo(out, kRows, measTemplate->GetSubtype());
}
CString FormatSubtypeName(const MeasTemplate* measTemplate) { return ReturnText(FormatSubtypeNameTo, measTemplate); }

void FormatSpeedOrFreqSourceTo(CString& out, BYTE lineCode, bool speed) {
  // The label is a copy on purpose of the next step: MakeLower changes the string in place, and
  // through a reference it would alter the catalogue for all later users.
  CString label = speed ? g_TextsCommon.Speed : g_TextsMeasDlg.Frequency;
  label.MakeLower();
  // The line count is 4 shifted left by the code, so code 8 gives 4 << 8 = 1024 and a text such as
  // "speed / 1024".
  out.Format(L"%s / %d", label, LineCountFromCode(lineCode));
}
CString FormatSpeedOrFreqSource(BYTE lineCode, bool speed) {
  return ReturnText(FormatSpeedOrFreqSourceTo, lineCode, speed);
}

// ---- Labels and lists

CString FormatTrigEdgeLabel() { return g_TextsTachoSensorDlg.TrigEdge; }

void FormatTextListTo(CString& out, const std::vector<CString>* texts) {
  if (texts) out = JoinTexts(*texts, L"\n");
  else out = kMissingText;
}
CString FormatTextList(const std::vector<CString>* texts) { return ReturnText(FormatTextListTo, texts); }

void FormatIndentedTextListTo(CString& out, const std::vector<CString>* texts) {
  if (!texts) {
    out = kMissingText;
    return;
  }
  out.Empty();
  for (const CString& text : *texts) {
    out += L'\t';
    out += text;
    // The line break follows the last text too, unlike in FormatTextListTo, so further lines can
    // be appended directly.
    out += L'\n';
  }
}
CString FormatIndentedTextList(const std::vector<CString>* texts) {
  return ReturnText(FormatIndentedTextListTo, texts);
}

// ---- Balancing runs and messages

void FormatRunNameTo(CString& out, int run, int trialRuns) {
  const TextsBalancer& b = g_TextsBalancer;
  // Runs are numbered through: the initial run, then the trial runs, then the corrections. With
  // trialRuns = 2, runs 1 and 2 are "Trial Run 1" and "Trial Run 2", and run 3 is "Correction Run
  // 1" from 3 - 2. With trialRuns = 1, run 1 is "Trial Run" without a number. The tests build on
  // each other, so the single trial case has to stay ahead of the numbered one.
  if (run < 0) out = kMissingText;
  else if (run == 0) out = b.InitialRunx;
  else if (run <= trialRuns && trialRuns == 1) out = b.TrialRunx;
  else if (run <= trialRuns) out.Format(L"%s %d", b.TrialRunx, run);
  else out.Format(L"%s %d", b.CorrectionRunx, run - trialRuns);
}
CString FormatRunName(int run, int trialRuns) { return ReturnText(FormatRunNameTo, run, trialRuns); }

void FormatCorrectionWeightNameTo(CString& out, int run, int trialRuns) {
  // The first correction weight belongs to the last trial run, hence the + 1. With trialRuns = 2,
  // run 2 gives weight 1 and run 3 weight 2; weight n thus has the number of the correction run
  // that follows it in FormatRunNameTo.
  if (run < trialRuns) out = kMissingText;
  else out.Format(L"%s %d", g_TextsBalancer.CorrectionWeightx, run - trialRuns + 1);
}
CString FormatCorrectionWeightName(int run, int trialRuns) {
  return ReturnText(FormatCorrectionWeightNameTo, run, trialRuns);
}

void FormatPointMessageTo(CString& out, const CString& message, bool withPoint, int point) {
  // Points count from 0 and are shown as letters: 0 is A, 2 is C. The letters end at 25, Z, and
  // larger or negative values give other characters, as there is no range check.
  if (withPoint) out.Format(L"%s %c: %s", g_TextsBalancer.Point, static_cast<wchar_t>(L'A' + point), message);
  else out = message;
}
CString FormatPointMessage(const CString& message, bool withPoint, int point) {
  return ReturnText(FormatPointMessageTo, message, withPoint, point);
}

void FormatPlaneMessageTo(CString& out, const CString& message, bool withPlane, int plane) {
  // Planes also count from 0 but are shown as numbers from 1, so plane 0 reads as 1. Callers pass
  // the index and must not add 1 themselves.
  if (withPlane) out.Format(L"%s %d: %s", g_TextsBalancer.Plane, plane + 1, message);
  else out = message;
}
CString FormatPlaneMessage(const CString& message, bool withPlane, int plane) {
  return ReturnText(FormatPlaneMessageTo, message, withPlane, plane);
}

CString FormatAmplitudeError(bool withPoint, int point) {
  return FormatPointMessage(g_TextsBalancerError.AmplitudeError, withPoint, point);
}
CString FormatDynamicFactorError(bool withPoint, int point) {
  return FormatPointMessage(g_TextsBalancerError.DynamicFactorError, withPoint, point);
}
CString FormatSpeedChangeError(bool withPoint, int point) {
  // Speed and SpeedError are two separate catalogue messages, for flags 0x2 and 0x10 in
  // CollectBalancerErrors; this one uses the former.
  return FormatPointMessage(g_TextsBalancerError.Speed, withPoint, point);
}
CString FormatSpeedError(bool withPoint, int point) {
  return FormatPointMessage(g_TextsBalancerError.SpeedError, withPoint, point);
}
CString FormatUndefinedValues(bool withPoint, int point) {
  return FormatPointMessage(g_TextsBalancerError.UndefVals, withPoint, point);
}
CString FormatPhaseUnstable(bool withPoint, int point) {
  return FormatPointMessage(g_TextsBalancerError.UnstableOrUndefPhase, withPoint, point);
}
CString FormatTrialLowEffect(bool withPlane, int plane) {
  return FormatPlaneMessage(g_TextsBalancerError.TrialLowEffect, withPlane, plane);
}
CString FormatTrialNotDefined(bool withPlane, int plane) {
  return FormatPlaneMessage(g_TextsBalancerError.TrialNotDefined, withPlane, plane);
}

std::vector<CString> CollectBalancerErrors(std::int32_t flags) {
  const TextsBalancerError& e = g_TextsBalancerError;
  // The row order sets the order of the output and differs from the bit order. Flags 0x14 give
  // SpeedError (0x10) before TrialNotDefined (0x4), and 0x8 comes after 0x80. Sorting the rows by
  // bit would change which message a user reads first. The rows hold references, so a text is
  // copied when it is added to the result and not before.
  const struct {
    std::uint32_t bit;
    const CString& text;
  } kOrder[] = {{0x1, e.UndefVals},    {0x2, e.Speed},
                {0x10, e.SpeedError},  {0x4, e.TrialNotDefined},
                {0x20, e.DynamicFactorError}, {0x40, e.UnstableOrUndefPhase},
                {0x80, e.AmplitudeError}, {0x8, e.TrialLowEffect},
                {0x100, e.PlanesNotSeparated}};
  std::vector<CString> texts;
  // The unsigned copy keeps the sign bit out of the bit tests; the signed original is still needed
  // for the test after the loop.
  const auto bits = static_cast<std::uint32_t>(flags);
  for (const auto& entry : kOrder) {
    if (bits & entry.bit) texts.push_back(entry.text);
  }
  // A negative value has its top bit set, which no row covers. It adds to the texts found above
  // and does not replace them: -1 gives all nine and then the unknown error. A positive bit
  // without a row, such as 0x200, adds nothing.
  if (flags < 0) texts.push_back(g_TextsError.Unknown);
  return texts;
}

// ---- Status and error texts

void FormatSpeedStatusTo(CString& out, DWORD status) {
  // Low speed is tested first and hides the conditions below it, so a status with both low speed
  // and overload gives an empty text. Of several other conditions, the first in this chain is
  // shown.
  if (m7100::IsLowSpeed(status)) out.Empty();
  else if (m7100::IsHighSpeed(status)) out = g_TextsError.HiSpeed;
  else if (m7100::HasIcpError(status)) out = g_TextsError.Icp;
  else if (m7100::HasOverload(status)) out = g_TextsError.Overload;
  else out.Empty();
}
CString FormatSpeedStatus(DWORD status) { return ReturnText(FormatSpeedStatusTo, status); }

void FormatRunStatusTo(CString& out, DWORD status, double speed) {
  // Low speed has to be handled here, since FormatSpeedStatusTo would leave the text empty for it.
  // The measured speed then decides the wording: 12.5 gives the low speed text, while 0, a
  // negative value or NaN gives the no speed text, as they all fail the comparison.
  if (!m7100::IsLowSpeed(status)) FormatSpeedStatusTo(out, status);
  else if (speed > 0.0) out = g_TextsError.LoSpeed;
  else out = g_TextsError.NoSpeed;
}
CString FormatRunStatus(DWORD status, double speed) { return ReturnText(FormatRunStatusTo, status, speed); }

void FormatMeasErrorTextTo(CString& out, int code) {
  constexpr int kSetupError = 4;
  constexpr int kInitFirst = 17;
  constexpr int kLastInit = 16;
  constexpr int kMemory = 19;
  constexpr int kFirstUnknown = 20;
  if (code == kSetupError) out = g_TextsError.SetupError;
  else if (code == kInitFirst) out.Format(L"%s (1)", g_TextsDeviceMsg.Init);
  else if (code >= 0 && code <= kLastInit) out.Format(L"%s (2)", g_TextsDeviceMsg.Init);
  else if (code == kMemory) out = g_TextsError.Memory;
  else if (code >= kFirstUnknown) out = g_TextsError.Unknown;
  else out = kMissingText;
}
CString FormatMeasErrorText(int code) { return ReturnText(FormatMeasErrorTextTo, code); }

void FormatBufferErrorTextTo(CString& out, int code) {
  // The limit comes from the size of the text array, so it follows when texts are added.
  constexpr int kLast = static_cast<int>(TextsBufferError::kTextsCount) - 1;
  if (code < 0) out = kMissingText;
  else out = g_TextsBufferError.Texts[code > kLast ? kLast : code];
}
CString FormatBufferErrorText(int code) { return ReturnText(FormatBufferErrorTextTo, code); }
