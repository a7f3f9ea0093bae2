/*
 * Turns setting values into the words shown for them, and builds labels and short summaries.
 * Choices are small tables pairing a value with its text, which are handed to SettingTextTo
 * together with a pointer to the setting. Functions ending in To write into the caller's string;
 * their counterparts return a new string, in many cases by passing the writing function to
 * ReturnText. Several settings look alike but are numbered differently, so a value must go to the
 * function for its own setting. Numbers with a special word, labels with units and the trigger
 * summary are composed by hand after the tables.
 */
#include "texts/EnumTexts.h"

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/OrderRange.h"
#include "datamodel/units/Unit.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/TextTable.h"
#include "texts/UnitTexts.h"

namespace {

// Short names for the text groups used below. As references bound to global objects they may
// appear in the constexpr tables.
const TextsGraphPropertiesDlg& GP = g_TextsGraphPropertiesDlg;
const TextsMeasDlg& MD = g_TextsMeasDlg;
const TextsTrigDlg& TD = g_TextsTrigDlg;
const TextsGlobalDlg& GD = g_TextsGlobalDlg;
const TextsRecordDlg& RD = g_TextsRecordDlg;

// Shared by FormatAveragingTypeTo, which hides row 3, and FormatAveragingTypeForTo, which shows it
// when sync is set.
constexpr TextRow kAveragingRows[] = {
    {0, MD.AvgTypeLinear}, {1, MD.AvgTypePeakHold}, {2, MD.AvgTypeExponential}, {3, MD.AvgTypeTimeSynchro}};
// Must equal the key of the AvgTypeTimeSynchro row above, because FormatAveragingTypeTo filters by
// this number.
constexpr int kTimeSynchro = 3;

// "label [unit]", or "label [-]" without a unit.
void LabelWithUnitTextTo(CString& out, const CString& label, const wchar_t* unitText) {
  if (unitText) out.Format(L"%s [%s]", label, unitText);
  else out.Format(L"%s [-]", label);
}

}  // namespace

// ---- Choice settings

void FormatSpectrumDisplayTo(CString& out, const int* display) {
  static constexpr TextRow kRows[] = {{0, GP.GraphLinesContinuous}, {1, GP.GraphLinesDiscrete}};
  SettingTextTo(out, display, kRows);
}
// The returning form hands the writing function and its arguments to ReturnText. The pairs below
// that do the same need a table changed in one place only, and both forms follow.
CString FormatSpectrumDisplay(const int* display) { return ReturnText(FormatSpectrumDisplayTo, display); }

// Keys 0 and 1 agree with FormatSpectrumDisplayTo; key 2, for both kinds of display, exists only
// here.
void FormatSpectrumDisplay3To(CString& out, const int* display) {
  static constexpr TextRow kRows[] = {
      {0, GP.GraphLinesContinuous}, {1, GP.GraphLinesDiscrete}, {2, GP.GraphLinesBoth}};
  SettingTextTo(out, display, kRows);
}
CString FormatSpectrumDisplay3(const int* display) { return ReturnText(FormatSpectrumDisplay3To, display); }

// The flag serves as the key: false is 0, the automatic scale, and true is 1, the fixed one.
void FormatAutoUserTo(CString& out, const bool* user) {
  static constexpr TextRow kRows[] = {{0, GP.ScaleAuto}, {1, GP.ScaleFix}};
  SettingTextTo(out, user, kRows);
}
CString FormatAutoUser(const bool* user) { return ReturnText(FormatAutoUserTo, user); }

// Numbered differently from FormatAutoUserTo: 1 is automatic here but fixed there, and 2 is fixed
// here. The two settings can't share a table.
void FormatScaleModeTo(CString& out, const int* mode) {
  static constexpr TextRow kRows[] = {{0, GP.ScaleMax}, {1, GP.ScaleAuto}, {2, GP.ScaleFix}};
  SettingTextTo(out, mode, kRows);
}
CString FormatScaleMode(const int* mode) { return ReturnText(FormatScaleModeTo, mode); }

void FormatAxisScaleTo(CString& out, const int* scale) {
  static constexpr TextRow kRows[] = {{0, GP.AxeLinear}, {1, GP.AxeLogaritmic}, {2, GP.AxeDb}};
  SettingTextTo(out, scale, kRows);
}
CString FormatAxisScale(const int* scale) { return ReturnText(FormatAxisScaleTo, scale); }

// Takes a plain 0 or 1. The machine class byte holds the same choice as bit 0x40, which
// FormatIsoMachineClassTo decodes, so that packed byte must not be passed here.
void FormatMachineSupportTo(CString& out, const BYTE* support) {
  static constexpr TextRow kRows[] = {{0, g_TextsIsoSettingsDlg.FoundationRigid},
                                      {1, g_TextsIsoSettingsDlg.FoundationFlexible}};
  SettingTextTo(out, support, kRows);
}
CString FormatMachineSupport(const BYTE* support) { return ReturnText(FormatMachineSupportTo, support); }

// Takes the bare group number, with 0 for an undefined group. FormatIsoMachineClassTo reads a byte
// that carries the foundation as well and prints 0 as not used.
void FormatMachineGroupTo(CString& out, const BYTE* group) {
  static constexpr TextRow kRows[] = {
      {0, g_TextsIsoSettingsDlg.GroupUndef}, {1, L"1"}, {2, L"2"}, {3, L"3"}, {4, L"4"}};
  SettingTextTo(out, group, kRows);
}
CString FormatMachineGroup(const BYTE* group) { return ReturnText(FormatMachineGroupTo, group); }

// The value is an index and not the denominator: 2 stands for 1/12 and 3 for 1/24.
void FormatOctaveBandwidthTo(CString& out, const unsigned* bandwidth) {
  static constexpr TextRow kRows[] = {{0, L"1/1"}, {1, L"1/3"}, {2, L"1/12"}, {3, L"1/24"}};
  SettingTextTo(out, bandwidth, kRows);
}
CString FormatOctaveBandwidth(const unsigned* bandwidth) { return ReturnText(FormatOctaveBandwidthTo, bandwidth); }

// The letters are literals and read the same in each language; only the word for no weighting
// comes from the dialog texts.
void FormatFreqWeightingTo(CString& out, const int* weighting) {
  static constexpr TextRow kRows[] = {
      {0, MD.OctFrequencyWeightingNone}, {1, L"A"}, {2, L"B"}, {3, L"C"}, {4, L"D"}};
  SettingTextTo(out, weighting, kRows);
}
CString FormatFreqWeighting(const int* weighting) { return ReturnText(FormatFreqWeightingTo, weighting); }

// The degree sign is written as an escape, so the text does not depend on the encoding the source
// is saved in.
void FormatPhaseRangeTo(CString& out, const unsigned* range) {
  static constexpr TextRow kRows[] = {{0, L"-180\u00B0;180\u00B0"}, {1, L"0\u00B0;360\u00B0"}};
  SettingTextTo(out, range, kRows);
}
CString FormatPhaseRange(const unsigned* range) { return ReturnText(FormatPhaseRangeTo, range); }

void FormatUpdateModeTo(CString& out, const unsigned* mode) {
  static constexpr TextRow kRows[] = {{0, GD.RecPlaySpeedFast}, {1, GD.RecPlaySpeedRealTime}};
  SettingTextTo(out, mode, kRows);
}
CString FormatUpdateMode(const unsigned* mode) { return ReturnText(FormatUpdateModeTo, mode); }

void FormatResumeModeTo(CString& out, const unsigned* mode) {
  static constexpr TextRow kRows[] = {{0, GD.RecAnalysisStartContinue},
                                      {1, GD.RecAnalysisStartBegin},
                                      {2, GD.RecAnalysisStartAgain},
                                      {3, GD.RecAnalysisStartAsk}};
  SettingTextTo(out, mode, kRows);
}
CString FormatResumeMode(const unsigned* mode) { return ReturnText(FormatResumeModeTo, mode); }

// Amplitude is 2 here but 3 in FormatTriggerModeTo, where 2 is manual. Only 0 and 1 mean the same
// in both tables.
void FormatTriggerSourceTo(CString& out, const int* source) {
  static constexpr TextRow kRows[] = {
      {0, RD.RecTriggerFreerun}, {1, RD.RecTriggerExternal}, {2, RD.RecTriggerAmplitude}};
  SettingTextTo(out, source, kRows);
}
CString FormatTriggerSource(const int* source) { return ReturnText(FormatTriggerSourceTo, source); }

void FormatBalancerFlagTo(CString& out, const bool* remove) {
  static constexpr TextRow kRows[] = {{0, g_TextsBalancerBasicDlg.add}, {1, g_TextsBalancerBasicDlg.remove}};
  SettingTextTo(out, remove, kRows);
}
CString FormatBalancerFlag(const bool* remove) { return ReturnText(FormatBalancerFlagTo, remove); }

// Keys 0 and 1 are the single and retrigger modes of FormatTrigModeTo; run-up modes start at 2.
// Key 6 is a literal, so it stays English whatever the language of the other texts.
void FormatAnalyzerTriggerModeTo(CString& out, const unsigned* mode) {
  static constexpr TextRow kRows[] = {{0, TD.TrigmodeSingle},  {1, TD.TrigmodeRetrig},   {2, TD.RunupModeAsap},
                                      {3, TD.RunupModeTime},   {4, TD.RunupModeSpeed},   {5, TD.RunupModeManual},
                                      {6, L"synchronized"},    {7, TD.RunupModeTimeOrSpeed}};
  SettingTextTo(out, mode, kRows);
}
CString FormatAnalyzerTriggerMode(const unsigned* mode) { return ReturnText(FormatAnalyzerTriggerModeTo, mode); }

// Only key 3, the time mode, agrees with FormatAnalyzerTriggerModeTo. The others differ: 4 is time
// or speed here and speed there, and RunupModeAsap is 0 here and 2 there. A value has to be mapped
// before it moves from one setting to the other.
void FormatRunupTriggerModeTo(CString& out, const unsigned* mode) {
  static constexpr TextRow kRows[] = {{0, TD.RunupModeAsap}, {1, TD.RunupModeManual},      {2, TD.RunupModeSpeed},
                                      {3, TD.RunupModeTime}, {4, TD.RunupModeTimeOrSpeed}, {5, TD.RunupModeAsapAll}};
  SettingTextTo(out, mode, kRows);
}
CString FormatRunupTriggerMode(const unsigned* mode) { return ReturnText(FormatRunupTriggerModeTo, mode); }

// FormatGraphParamTo uses this table for the first half of its summary, so a changed text shows
// there too.
void FormatTriggerModeTo(CString& out, const unsigned* mode) {
  static constexpr TextRow kRows[] = {{0, TD.TriggerFreerun},   {1, TD.TriggerExternal}, {2, TD.TriggerManual},
                                      {3, TD.TriggerAmplitude}, {4, TD.TriggerTacho},
                                      {5, TD.TriggerManualSequential}};
  SettingTextTo(out, mode, kRows);
}
CString FormatTriggerMode(const unsigned* mode) { return ReturnText(FormatTriggerModeTo, mode); }

void FormatTrigModeTo(CString& out, const int* mode) {
  static constexpr TextRow kRows[] = {{0, TD.TrigmodeSingle}, {1, TD.TrigmodeRetrig}};
  SettingTextTo(out, mode, kRows);
}
CString FormatTrigMode(const int* mode) { return ReturnText(FormatTrigModeTo, mode); }

void FormatNextRecordModeTo(CString& out, const unsigned* mode) {
  static constexpr TextRow kRows[] = {{0, GD.RouteSTARTButtonStart}, {1, GD.RouteSTARTButtonStartNext}};
  SettingTextTo(out, mode, kRows);
}
CString FormatNextRecordMode(const unsigned* mode) { return ReturnText(FormatNextRecordModeTo, mode); }

// Time-synchronous averaging is shown as missing here although the table has a row for it;
// FormatAveragingTypeForTo with sync set is the way to get its name. The null test comes first
// because the comparison reads *type.
void FormatAveragingTypeTo(CString& out, const int* type) {
  if (type && *type == kTimeSynchro) out = kMissingText;
  else SettingTextTo(out, type, kAveragingRows);
}
CString FormatAveragingType(const int* type) { return ReturnText(FormatAveragingTypeTo, type); }

void FormatAveragingTypeForTo(CString& out, const int* type, bool sync) {
  // Null takes this branch as well, since the conversion below reads *type. With sync set the
  // value is looked up unconverted, so 3 shows its name.
  if (!type || sync) {
    SettingTextTo(out, type, kAveragingRows);
    return;
  }
  // Without sync the value is a spectrum averaging type and is converted to an averaging mode
  // before the lookup. If the conversion gives 3, FormatAveragingTypeTo writes kMissingText.
  const int mode = static_cast<int>(MeasDef::AveragingModeFromSpectrum(static_cast<std::uint32_t>(*type)));
  FormatAveragingTypeTo(out, &mode);
}
CString FormatAveragingTypeFor(const int* type, bool sync) { return ReturnText(FormatAveragingTypeForTo, type, sync); }

// Only key 0, linear, agrees with kAveragingRows: 1 is maximum here and peak hold there, 3 is
// median here and time synchro there.
void FormatAveragingTypeOfTo(CString& out, const int* type) {
  static constexpr TextRow kRows[] = {
      {0, MD.AvgTypeLinear}, {1, MD.AvgTypeMaximum}, {2, MD.AvgTypeMinimum}, {3, MD.AvgTypeMedian}};
  SettingTextTo(out, type, kRows);
}
CString FormatAveragingTypeOf(const int* type) { return ReturnText(FormatAveragingTypeOfTo, type); }

// Has a sideband cursor at 2, which moves delta to 3. FormatCursorKindTo has no sideband and puts
// delta at 2, so the two numberings can't be mixed.
void FormatCursorModeTo(CString& out, const unsigned* mode) {
  static constexpr TextRow kRows[] = {
      {0, GP.CursorTypeSingle}, {1, GP.CursorTypeHarm}, {2, GP.CursorTypeSideband}, {3, GP.CursorTypeDelta}};
  SettingTextTo(out, mode, kRows);
}
CString FormatCursorMode(const unsigned* mode) { return ReturnText(FormatCursorModeTo, mode); }

void FormatCursorKindTo(CString& out, const int* kind) {
  static constexpr TextRow kRows[] = {{0, GP.CursorTypeSingle}, {1, GP.CursorTypePeriodic}, {2, GP.CursorTypeDelta}};
  SettingTextTo(out, kind, kRows);
}
CString FormatCursorKind(const int* kind) { return ReturnText(FormatCursorKindTo, kind); }

// Hanning has key 0, so a setting left at zero reads as Hanning and not as rectangular.
void FormatWindowTo(CString& out, const unsigned* window) {
  static constexpr TextRow kRows[] = {{0, MD.WinHanning},
                                      {1, MD.WinRectangular},
                                      {2, MD.WinTransient},
                                      {3, MD.WinExponential},
                                      {4, MD.WinFlatTop}};
  SettingTextTo(out, window, kRows);
}
CString FormatWindow(const unsigned* window) { return ReturnText(FormatWindowTo, window); }

void FormatTimeAxisUnitTo(CString& out, const int* unit) {
  static constexpr TextRow kRows[] = {{0, GP.timeunit}, {1, GP.degrees}};
  SettingTextTo(out, unit, kRows);
}
CString FormatTimeAxisUnit(const int* unit) { return ReturnText(FormatTimeAxisUnitTo, unit); }

void FormatUnitSystemTo(CString& out, const unsigned* system) {
  static constexpr TextRow kRows[] = {{0, GD.UnitsMetric}, {1, GD.UnitsImperial}, {2, GD.UnitsBoth}};
  SettingTextTo(out, system, kRows);
}
CString FormatUnitSystem(const unsigned* system) { return ReturnText(FormatUnitSystemTo, system); }

void FormatApsViewTo(CString& out, const int* view) {
  static constexpr TextRow kRows[] = {{0, GP.ApsViewSingle}, {1, GP.ApsViewAps_t}, {2, GP.ApsViewAp_s},
                                      {3, GP.ApsViewAd_s},   {4, GP.ApsViewPolar}, {5, GP.ApsView3D}};
  SettingTextTo(out, view, kRows);
}
CString FormatApsView(const int* view) { return ReturnText(FormatApsViewTo, view); }

// The second text is borrowed from the measurement dialog texts, so a change made there shows here
// too.
void FormatOrbitKindTo(CString& out, const int* kind) {
  static constexpr TextRow kRows[] = {{0, GP.OrbitViewOrbit}, {1, MD.DataTypeOrda}};
  SettingTextTo(out, kind, kRows);
}
CString FormatOrbitKind(const int* kind) { return ReturnText(FormatOrbitKindTo, kind); }

// Only key 0 depends on the measurement type: kMeasCenterLine shows the center line text, any
// other type the orbit text. Keys 1 and 2 read the same for all types.
void FormatOrbitAxesTo(CString& out, std::uint32_t measType, const int* axes) {
  const CString& first = measType == kMeasCenterLine ? GP.CenterLineViewCenterline : GP.OrbitViewOrbit;
  // Built on each call because first depends on measType. A static table would keep the choice
  // made by the first call for all later ones.
  const TextRow rows[] = {{0, first}, {1, GP.OrbitViewAB}, {2, GP.OrbitViewXY}};
  SettingTextTo(out, axes, rows);
}
CString FormatOrbitAxes(std::uint32_t measType, const int* axes) {
  return ReturnText(FormatOrbitAxesTo, measType, axes);
}

void FormatFrfViewTo(CString& out, const int* view) {
  static constexpr TextRow kRows[] = {{0, GP.FrespViewAmplPhase}, {1, GP.FrespViewRealImag}, {2, GP.FrespViewNyquist},
                                      {3, GP.FrespViewAmpl},      {4, GP.FrespViewPhase},    {5, GP.FrespViewCoh},
                                      {6, GP.FrespViewTime},      {7, GP.FrespViewAmplitudes}};
  SettingTextTo(out, view, kRows);
}
CString FormatFrfView(const int* view) { return ReturnText(FormatFrfViewTo, view); }

// Names one part of a frequency response for the given view. Part 2 is coherence in any view and
// is therefore tested before viewMode. Otherwise part 1 is the second quantity and any other value
// the first: viewMode 1 with part 1 gives the imaginary part, viewMode 0 with part 1 the phase.
void FormatFrfPartATo(CString& out, int viewMode, const BYTE* part) {
  if (!part) out = kMissingText;
  else if (*part == 2) out = GP.PrimaryCursorCoh;
  else if (viewMode == 1) out = *part == 1 ? GP.PrimaryCursorImag : GP.PrimaryCursorReal;
  else out = *part == 1 ? GP.PrimaryCursorPhase : GP.PrimaryCursorAmpl;
}
CString FormatFrfPartA(int viewMode, const BYTE* part) { return ReturnText(FormatFrfPartATo, viewMode, part); }

// The counterpart of FormatFrfPartATo without a coherence case: part 2 falls in with any value but
// 1, giving the A text in viewMode 1 and the X text in the other views.
void FormatFrfPartBTo(CString& out, int viewMode, const BYTE* part) {
  if (!part) out = kMissingText;
  else if (viewMode == 1) out = *part == 1 ? GP.PrimaryCursorB : GP.PrimaryCursorA;
  else out = *part == 1 ? GP.PrimaryCursorY : GP.PrimaryCursorX;
}
CString FormatFrfPartB(int viewMode, const BYTE* part) { return ReturnText(FormatFrfPartBTo, viewMode, part); }

void FormatPhaseShiftViewTo(CString& out, const int* view) {
  static constexpr TextRow kRows[] = {{0, GP.PhaseShiftViewLinear}, {1, GP.PhaseShiftViewPolar}};
  SettingTextTo(out, view, kRows);
}
CString FormatPhaseShiftView(const int* view) { return ReturnText(FormatPhaseShiftViewTo, view); }

// Phase is 3 here but 2 in FormatSpecView3To, and 1 is the waterfall here but the time view there.
void FormatSpecViewTo(CString& out, const unsigned* view) {
  static constexpr TextRow kRows[] = {
      {0, GP.SpecViewAmplitude}, {1, GP.SpecViewWaterfall}, {2, GP.SpecViewFlat}, {3, GP.SpecViewPhase}};
  SettingTextTo(out, view, kRows);
}
CString FormatSpecView(const unsigned* view) { return ReturnText(FormatSpecViewTo, view); }

void FormatSpecView3To(CString& out, const int* view) {
  static constexpr TextRow kRows[] = {{0, GP.SpecViewAmplitude}, {1, GP.SpecViewTime}, {2, GP.SpecViewPhase}};
  SettingTextTo(out, view, kRows);
}
CString FormatSpecView3(const int* view) { return ReturnText(FormatSpecView3To, view); }

void FormatValueOrTrendTo(CString& out, const int* display) {
  static constexpr TextRow kRows[] = {{0, GP.DisplayValue}, {1, GP.DisplayTrend}};
  SettingTextTo(out, display, kRows);
}
CString FormatValueOrTrend(const int* display) { return ReturnText(FormatValueOrTrendTo, display); }

void FormatLinearCircularTo(CString& out, const int* view) {
  static constexpr TextRow kRows[] = {{0, GP.TimeViewLinear}, {1, GP.TimeViewCircular}};
  SettingTextTo(out, view, kRows);
}
CString FormatLinearCircular(const int* view) { return ReturnText(FormatLinearCircularTo, view); }

// Takes the subtype by value, so there is no null case, and goes to TableTextTo instead of
// SettingTextTo.
void FormatMeasSubtypeTo(CString& out, unsigned subtype) {
  const TextsSubtypes& s = g_TextsSubtypes;
  // Keys run in blocks: 2 to 5 RMS, 6 to 9 0P, 10 to 13 TIME, each in the order ISO, BEARING,
  // LBEARING, OVERALL. The SPEC block has only ISO and OVERALL, at 14 and 15, so a key can't be
  // computed from block and kind there.
  static constexpr TextRow kRows[] = {
      {0, s.GENERAL},        {1, s.SPEED},         {2, s.ISO_RMS},       {3, s.BEARING_RMS},   {4, s.LBEARING_RMS},
      {5, s.OVERALL_RMS},    {6, s.ISO_0P},        {7, s.BEARING_0P},    {8, s.LBEARING_0P},   {9, s.OVERALL_0P},
      {10, s.ISO_TIME},      {11, s.BEARING_TIME}, {12, s.LBEARING_TIME}, {13, s.OVERALL_TIME}, {14, s.ISO_SPEC},
      {15, s.OVERALL_SPEC}};
  TableTextTo(out, kRows, subtype);
}
CString FormatMeasSubtype(unsigned subtype) { return ReturnText(FormatMeasSubtypeTo, subtype); }

// ---- Numbers with a special word

void FormatCountOrDefaultTo(CString& out, const int* count) {
  // The null test must precede the read of *count. Negative counts are shown as missing too, 0 as
  // the word for default, and 5 as "5".
  if (!count || *count < 0) out = kMissingText;
  else if (*count == 0) out = g_TextsCommon.Default;
  else out.Format(L"%d", *count);
}
CString FormatCountOrDefault(const int* count) { return ReturnText(FormatCountOrDefaultTo, count); }

// The count is unsigned, so only null and 0 need a case of their own.
void FormatCountOrUndefTo(CString& out, const std::uint16_t* count) {
  if (!count) out = kMissingText;
  else if (*count == 0) out = MD.UNDEF;
  else out.Format(L"%d", *count);
}
CString FormatCountOrUndef(const std::uint16_t* count) {
  return ReturnText([](CString& out, const std::uint16_t* c) { FormatCountOrUndefTo(out, c); }, count);
}

// Here 0 stands for automatic and prints that word, unlike FormatCountOrUndefTo, where 0 is
// undefined. A negative count prints as a number.
void FormatCountOrUndef2To(CString& out, const int* count) {
  if (!count) out = kMissingText;
  else if (*count == 0) out = g_TextsRunupGlobals.TrendLengthMinutesAuto;
  else out.Format(L"%d", *count);
}
CString FormatCountOrUndef2(const int* count) { return ReturnText(FormatCountOrUndef2To, count); }

// Zero and negative values both give the undefined text, so the caller can't tell them apart in
// the result.
void FormatPositiveOrUndefTo(CString& out, int value) {
  if (value > 0) out.Format(L"%d", value);
  else out = MD.UNDEF;
}
CString FormatPositiveOrUndef(int value) { return ReturnText(FormatPositiveOrUndefTo, value); }

// 0 stands for the half order, which an int can't hold; other values print as they are.
void FormatHalfOrIntTo(CString& out, int value) {
  if (value == 0) out = L"1/2";
  else out.Format(L"%d", value);
}
CString FormatHalfOrInt(int value) { return ReturnText(FormatHalfOrIntTo, value); }

void FormatHarmonicRangeTo(CString& out, const OrderRange* range) {
  // Both formats take the same single number, so one argument list serves either. With
  // highestOrder 5 the text is "1/2, 1-5" with half orders and "1-5" without.
  if (!range) out = kMissingText;
  else out.Format(range->halfOrders ? L"1/2, 1-%d" : L"1-%d", range->highestOrder);
}
CString FormatHarmonicRange(const OrderRange* range) { return ReturnText(FormatHarmonicRangeTo, range); }

// Decodes a packed byte: the low six bits are the group, bit 0x40 the flexible foundation. For
// example 0x42 gives group 2 with a flexible foundation and 0x02 the same group with a rigid one.
// Bit 0x80 belongs to neither mask and has no effect on the text.
void FormatIsoMachineClassTo(CString& out, const BYTE* machineClass) {
  if (!machineClass) {
    out = kMissingText;
    return;
  }
  constexpr BYTE kGroupBits = 0x3F;
  constexpr BYTE kFlexibleBit = 0x40;
  constexpr int kLastGroup = 4;
  const int group = *machineClass & kGroupBits;
  const TextsIsoSettingsDlg& iso = g_TextsIsoSettingsDlg;
  // Group 0 and groups from 5 up read as not used, whatever the foundation bit says; 0x40 alone is
  // therefore not used.
  if (group < 1 || group > kLastGroup) {
    out = iso.NotUsed;
    return;
  }
  // Needs its own copy, because UpperFirstChars changes the string it is given and the shared text
  // must stay as it is.
  CString foundation = (*machineClass & kFlexibleBit) ? iso.FoundationFlexible : iso.FoundationRigid;
  UpperFirstChars(foundation, 1);
  out.Format(L"%s%d, %s", iso.Group, group, foundation);
}
CString FormatIsoMachineClass(const BYTE* machineClass) { return ReturnText(FormatIsoMachineClassTo, machineClass); }

// ---- Fixed labels

CString FormatIcpLabel() { return g_TextsSensorDlg.Icp; }
CString FormatFoundationLabel() { return g_TextsIsoSettingsDlg.Foundation; }
// The same word precedes the group number in FormatIsoMachineClassTo, so a new text for it changes
// both places.
CString FormatGroupLabel() { return g_TextsIsoSettingsDlg.Group; }
CString FormatPulsesLabel() { return g_TextsTachoSensorDlg.TachoPulsesPerRotation; }
CString FormatPretrigLabel() { return TD.Pretrig; }
CString FormatRunupTriggerLabel() { return TD.RunupTriggerMode; }
CString FormatTimeChangeLabel() { return TD.RunupTime; }
CString FormatAmplTrigChannelLabel() { return TD.TresholdChannel; }
// This comes from the tacho sensor texts. The level of the amplitude trigger has a label of its
// own, TD.TresholdLevel, in FormatAmplTrigLevelLabelTo.
CString FormatTrigLevelLabel() { return g_TextsTachoSensorDlg.TrigLevel; }
CString FormatAnalyzerTriggerLabel() { return TD.AnalyzerTriggerMode; }
CString FormatTriggerSourceLabel() { return TD.Trigger; }
CString FormatUnitColumnLabel() { return g_TextsSensorDlg.Unit; }

// ---- Labels with a unit

void FormatSpeedChangeLabelTo(CString& out) { out.Format(TD.RunupSpeed, GetSpeedUnitText()); }
// The writing form above uses TD.RunupSpeed itself as the format. Its text must therefore hold
// exactly one %s, for the speed unit, and a percent sign meant literally has to be doubled.
CString FormatSpeedChangeLabel() { return ReturnText(FormatSpeedChangeLabelTo); }

// No blank stands before the bracket, unlike in LabelWithUnitTextTo. Null and an empty unit both
// give empty brackets; the null test keeps a null pointer out of Format.
CString FormatLineFrequencyLabel(const wchar_t* unitText) {
  CString out;
  out.Format(L"%s[%s]", GD.PowerFrequency, unitText ? unitText : L"");
  return out;
}
// Here the returning form does the work and this one assigns its result, with the current
// frequency unit filled in.
void FormatLineFrequencyLabelTo(CString& out) { out = FormatLineFrequencyLabel(GetFrequencyUnitText()); }

void FormatAmplTrigLevelLabelTo(CString& out, const wchar_t* unitText) {
  LabelWithUnitTextTo(out, TD.TresholdLevel, unitText);
}
// FormatAmplTrigLevelLabelTo is overloaded, so its bare name can't tell a template such as
// ReturnText which function is meant; a local string does the job instead. A literal nullptr as
// argument would be ambiguous between the two overloads, so callers need a typed pointer.
CString FormatAmplTrigLevelLabel(const wchar_t* unitText) {
  CString out;
  FormatAmplTrigLevelLabelTo(out, unitText);
  return out;
}
void FormatAmplTrigLevelLabelTo(CString& out, const m7100::Unit* unit) {
  // The name is kept in a local because GetString returns a pointer into it, which must stay valid
  // until the label is formatted. A temporary inside the conditional would be gone too early.
  const CString name = unit ? FormatUnit(unit) : CString();
  // A missing unit is passed on as nullptr and not as the empty name, which makes the label end in
  // "[-]" instead of "[]".
  LabelWithUnitTextTo(out, TD.TresholdLevel, unit ? name.GetString() : nullptr);
}
CString FormatAmplTrigLevelLabel(const m7100::Unit* unit) {
  CString out;
  FormatAmplTrigLevelLabelTo(out, unit);
  return out;
}

void FormatDcOffsetLabelTo(CString& out) {
  // Both formats take the same label; only the fixed unit differs, chosen anew on each call by the
  // DC input setting.
  out.Format(IsDcInputInMa() ? L"%s [mA]" : L"%s [mV]", g_TextsSensorDlg.Offset);
}
CString FormatDcOffsetLabel() { return ReturnText(FormatDcOffsetLabelTo); }

// ---- Trigger summary

void FormatGraphParamTo(CString& out, const unsigned* triggerSource, const unsigned* triggerMode) {
  // The first pointer is read by the table of FormatTriggerModeTo, not by that of
  // FormatTriggerSourceTo, and the second by the analyzer table. With source 1 and mode 0 the text
  // is TriggerExternal, a comma and TrigmodeSingle. Swapping the arguments would still compile, as
  // both are pointers to unsigned, but would give wrong words.
  out.Format(L"%s, %s", FormatTriggerMode(triggerSource), FormatAnalyzerTriggerMode(triggerMode));
}
CString FormatGraphParam(const unsigned* triggerSource, const unsigned* triggerMode) {
  return ReturnText(FormatGraphParamTo, triggerSource, triggerMode);
}
