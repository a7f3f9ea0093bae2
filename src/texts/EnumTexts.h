#pragma once
// Texts of choice settings of the parameter dialogs, graph properties and module pages,
// of counts with a special word, and the fixed labels of some parameter rows. A member
// takes a pointer to its setting: null and a value outside the member's table give "???"
// (not translated). Translated words are read from the text catalogue at each call; the
// fixed words ("synchronized", "1/3", the weighting letters ...) never change. Each text
// is a pair: FormatX returns a new CString, FormatXTo prints into a given one.
//
// Texts that are one with a text of SettingStatusTexts.h are not repeated here: the on/off
// rows (FormatOnOff2, FormatOnOff3, FormatOnOff4 are FormatOnOff) and the bearing race
// (FormatRaceway).

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "texts/SettingStatusTexts.h"

struct OrderRange;
namespace m7100 {
struct Unit;
}

// ---- Choice settings

void FormatSpectrumDisplayTo(CString& out, const int* display);  // continuous, discrete
CString FormatSpectrumDisplay(const int* display);
void FormatSpectrumDisplay3To(CString& out, const int* display);  // continuous, discrete, both
CString FormatSpectrumDisplay3(const int* display);
inline CString FormatOnOff2(const bool* value) { return FormatOnOff(value); }
inline CString FormatOnOff3(const bool* value) { return FormatOnOff(value); }
inline CString FormatOnOff4(const bool* value) { return FormatOnOff(value); }
void FormatAutoUserTo(CString& out, const bool* user);  // false "auto", true "user"
CString FormatAutoUser(const bool* user);
void FormatScaleModeTo(CString& out, const int* mode);  // max, auto, user
CString FormatScaleMode(const int* mode);
void FormatAxisScaleTo(CString& out, const int* scale);  // lin, log, dB
CString FormatAxisScale(const int* scale);
void FormatMachineSupportTo(CString& out, const BYTE* support);  // rigid, flexible
CString FormatMachineSupport(const BYTE* support);
void FormatMachineGroupTo(CString& out, const BYTE* group);  // undef, 1 to 4
CString FormatMachineGroup(const BYTE* group);
void FormatOctaveBandwidthTo(CString& out, const unsigned* bandwidth);  // 1/1, 1/3, 1/12, 1/24
CString FormatOctaveBandwidth(const unsigned* bandwidth);
void FormatFreqWeightingTo(CString& out, const int* weighting);  // none, A, B, C, D
CString FormatFreqWeighting(const int* weighting);
void FormatPhaseRangeTo(CString& out, const unsigned* range);  // -180°;180°, 0°;360°
CString FormatPhaseRange(const unsigned* range);
void FormatUpdateModeTo(CString& out, const unsigned* mode);  // fast, real time
CString FormatUpdateMode(const unsigned* mode);
void FormatResumeModeTo(CString& out, const unsigned* mode);  // continue, begin, again, ask
CString FormatResumeMode(const unsigned* mode);
void FormatTriggerSourceTo(CString& out, const int* source);  // freerun, external, amplitude
CString FormatTriggerSource(const int* source);
void FormatBalancerFlagTo(CString& out, const bool* remove);  // add (mount), remove (drill)
CString FormatBalancerFlag(const bool* remove);
// single, retrig, asap, time, speed, manual, synchronized, time or speed.
void FormatAnalyzerTriggerModeTo(CString& out, const unsigned* mode);
CString FormatAnalyzerTriggerMode(const unsigned* mode);
// asap, manual, speed, time, time or speed, asap all.
void FormatRunupTriggerModeTo(CString& out, const unsigned* mode);
CString FormatRunupTriggerMode(const unsigned* mode);
// freerun, external, manual, amplitude, tacho, manual sequential.
void FormatTriggerModeTo(CString& out, const unsigned* mode);
CString FormatTriggerMode(const unsigned* mode);
void FormatTrigModeTo(CString& out, const int* mode);  // single, retrig
CString FormatTrigMode(const int* mode);
void FormatNextRecordModeTo(CString& out, const unsigned* mode);  // start, start next
CString FormatNextRecordMode(const unsigned* mode);
void FormatAveragingTypeTo(CString& out, const int* type);  // linear, peak hold, exponential
CString FormatAveragingType(const int* type);
// With sync set also 3 "time synchro"; without it the value is taken as a spectrum
// averaging code (MeasDef::AveragingModeFromSpectrum) first.
void FormatAveragingTypeForTo(CString& out, const int* type, bool sync);
CString FormatAveragingTypeFor(const int* type, bool sync);
inline CString FormatAveragingTypeSync(const int* type, bool sync) { return FormatAveragingTypeFor(type, sync); }
void FormatAveragingTypeOfTo(CString& out, const int* type);  // linear, maximum, minimum, median
CString FormatAveragingTypeOf(const int* type);
inline CString FormatStatKind(const int* type) { return FormatAveragingTypeOf(type); }
void FormatCursorModeTo(CString& out, const unsigned* mode);  // single, harmonic, sideband, delta
CString FormatCursorMode(const unsigned* mode);
void FormatCursorKindTo(CString& out, const int* kind);  // single, periodic, delta
CString FormatCursorKind(const int* kind);
void FormatWindowTo(CString& out, const unsigned* window);  // hanning ... flat top
CString FormatWindow(const unsigned* window);
void FormatTimeAxisUnitTo(CString& out, const int* unit);  // time unit, degrees
CString FormatTimeAxisUnit(const int* unit);
void FormatUnitSystemTo(CString& out, const unsigned* system);  // metric, imperial, both
CString FormatUnitSystem(const unsigned* system);
void FormatApsViewTo(CString& out, const int* view);
CString FormatApsView(const int* view);
void FormatOrbitKindTo(CString& out, const int* kind);  // orbit, orders
CString FormatOrbitKind(const int* kind);
// 0 "orbit" ("center line" for the center-line type 16), 1 "AB", 2 "XY".
void FormatOrbitAxesTo(CString& out, std::uint32_t measType, const int* axes);
CString FormatOrbitAxes(std::uint32_t measType, const int* axes);
void FormatFrfViewTo(CString& out, const int* view);
CString FormatFrfView(const int* view);
// The two parts of the primary cursor of a frequency-response view in the view mode.
void FormatFrfPartATo(CString& out, int viewMode, const BYTE* part);
CString FormatFrfPartA(int viewMode, const BYTE* part);
void FormatFrfPartBTo(CString& out, int viewMode, const BYTE* part);
CString FormatFrfPartB(int viewMode, const BYTE* part);
void FormatPhaseShiftViewTo(CString& out, const int* view);  // linear, polar
CString FormatPhaseShiftView(const int* view);
void FormatSpecViewTo(CString& out, const unsigned* view);  // amplitude, cascade, spectrograph, phase
CString FormatSpecView(const unsigned* view);
void FormatSpecView3To(CString& out, const int* view);  // amplitude, time, phase
CString FormatSpecView3(const int* view);
void FormatValueOrTrendTo(CString& out, const int* display);  // value, trend
CString FormatValueOrTrend(const int* display);
void FormatLinearCircularTo(CString& out, const int* view);  // linear, circular
CString FormatLinearCircular(const int* view);
// The translated name of a measurement subtype 0 (GENERAL) to 15.
void FormatMeasSubtypeTo(CString& out, unsigned subtype);
CString FormatMeasSubtype(unsigned subtype);

// ---- Numbers with a special word

// Negative "???", 0 "default", else the number.
void FormatCountOrDefaultTo(CString& out, const int* count);
CString FormatCountOrDefault(const int* count);
// 0 "undef", else the number (a 16-bit count).
void FormatCountOrUndefTo(CString& out, const std::uint16_t* count);
CString FormatCountOrUndef(const std::uint16_t* count);
// 0 "auto", else the number.
void FormatCountOrUndef2To(CString& out, const int* count);
CString FormatCountOrUndef2(const int* count);
// Above 0 the number, else "undef".
void FormatPositiveOrUndefTo(CString& out, int value);
CString FormatPositiveOrUndef(int value);
// 0 "1/2", else the number.
void FormatHalfOrIntTo(CString& out, int value);
CString FormatHalfOrInt(int value);
// "1/2, 1-10" with the half orders, else "1-10".
void FormatHarmonicRangeTo(CString& out, const OrderRange* range);
CString FormatHarmonicRange(const OrderRange* range);
// The ISO machine class byte (group in bits 0 to 5, 5 and above counting as 0; flexible
// foundation in bit 6): "Group2, Flexible", or "not used" without a group.
void FormatIsoMachineClassTo(CString& out, const BYTE* machineClass);
CString FormatIsoMachineClass(const BYTE* machineClass);

// ---- Fixed labels

CString FormatIcpLabel();
CString FormatFoundationLabel();
CString FormatGroupLabel();
CString FormatPulsesLabel();
CString FormatPretrigLabel();
CString FormatRunupTriggerLabel();
CString FormatTimeChangeLabel();
CString FormatAmplTrigChannelLabel();
CString FormatTrigLevelLabel();
CString FormatAnalyzerTriggerLabel();
CString FormatTriggerSourceLabel();
CString FormatUnitColumnLabel();

// ---- Labels with a unit

// "Speed Change[RPM]" with the speed unit text.
void FormatSpeedChangeLabelTo(CString& out);
CString FormatSpeedChangeLabel();
// "Power/Line Frequency[unit]" of the given unit text; the print-into form uses the
// frequency unit text.
CString FormatLineFrequencyLabel(const wchar_t* unitText);
void FormatLineFrequencyLabelTo(CString& out);
// "Ampl Trig Level [unit]"; "Ampl Trig Level [-]" without a unit.
void FormatAmplTrigLevelLabelTo(CString& out, const wchar_t* unitText);
CString FormatAmplTrigLevelLabel(const wchar_t* unitText);
void FormatAmplTrigLevelLabelTo(CString& out, const m7100::Unit* unit);
CString FormatAmplTrigLevelLabel(const m7100::Unit* unit);
// "Offset [mV]", or "Offset [mA]" when DC inputs measure current.
void FormatDcOffsetLabelTo(CString& out);
CString FormatDcOffsetLabel();

// ---- Trigger summary

// "freerun, single": the trigger source (by the FormatTriggerMode table) and the
// analyser trigger mode.
void FormatGraphParamTo(CString& out, const unsigned* triggerSource, const unsigned* triggerMode);
CString FormatGraphParam(const unsigned* triggerSource, const unsigned* triggerMode);
