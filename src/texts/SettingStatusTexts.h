#pragma once
// Texts of coded settings (flags, small counts, enumerations), of balancing runs and
// their messages, and of the status and error codes of measurements. Each text is a
// pair: FormatX returns a new CString, FormatXTo prints into a given one. A null pointer
// to a setting and a value outside its table give "???" (not translated); translated
// words are read from the text catalogue at each call.
//
// Where the program's own names of a pair collide (FormatComponentCountTo, which shows 0
// as "as plane 1", and FormatComponentCount, which shows it as "not used"), the missing
// twins carry a name of their own.

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

struct MeasTemplate;

// ---- Flags and counts

// "yes" / "no"; FormatOptionalYesNo is the same text.
void FormatYesNoTo(CString& out, const bool* value);
CString FormatYesNo(const bool* value);
inline CString FormatOptionalYesNo(const bool* value) { return FormatYesNo(value); }
// "on" / "off".
void FormatOnOffTo(CString& out, const bool* value);
CString FormatOnOff(const bool* value);
// A flag that must stay clear: false "no", true "???".
void FormatDisabledFlagTo(CString& out, const bool* value);
CString FormatDisabledFlag(const bool* value);
void FormatUseTachoTo(CString& out, const bool* value);
CString FormatUseTacho(const bool* value);
// 0 and 1 "off", 2 and above the number; negative counts "???".
void FormatCountOrOffTo(CString& out, const BYTE* count);
CString FormatCountOrOff(const BYTE* count);
void FormatCountOrOffTo(CString& out, const std::int32_t* count);
CString FormatCountOrOff(const std::int32_t* count);
// 0 "undef" (run-up length), else the number.
void FormatCountOrUndefTo(CString& out, const std::int32_t* count);
CString FormatCountOrUndef(const std::int32_t* count);
// The number ("%d").
void FormatUIntOrNullTo(CString& out, const std::uint32_t* value);
CString FormatUIntOrNull(const std::uint32_t* value);
void FormatUIntOrNullTo(CString& out, const std::int32_t* value);
CString FormatUIntOrNull(const std::int32_t* value);
CString FormatInt(int value);
CString FormatItemNumber(int value);
// "(N)" with the first character of the translated word "Notices"; empty when not set.
void FormatNoticesMarkTo(CString& out, bool set);
CString FormatNoticesMark(bool set);
// Components of a correction: 0 "as plane 1", 1 and 2 "not used", 3 and above the count.
void FormatComponentCountTo(CString& out, const BYTE* count);
CString FormatComponentCountAsPlane1(const BYTE* count);
// 0 to 2 "not used", 3 and above the count.
void FormatComponentCountNotUsedTo(CString& out, const BYTE* count);
CString FormatComponentCount(const BYTE* count);
// 1 "1", 2 "2"; other counts "???".
void FormatPlaneCountTo(CString& out, int planes);
CString FormatPlaneCount(int planes);

// ---- Enumerations (value: text)

void FormatRunupTimeUnitTo(CString& out, const int* unit);  // days, hours, minutes
CString FormatRunupTimeUnit(const int* unit);
void FormatRunupTimeModeTo(CString& out, const int* mode);  // relative, real time
CString FormatRunupTimeMode(const int* mode);
void FormatCalibQuantityTo(CString& out, const int* quantity);  // amplitude, frequency
CString FormatCalibQuantity(const int* quantity);
// 2 "octave", 10 "decade", any other value its number.
void FormatOctaveScaleTo(CString& out, const std::uint32_t* interval);
CString FormatOctaveScale(const std::uint32_t* interval);
void FormatKloxDetectionTo(CString& out, const std::uint32_t* detector);  // RMS, PEAK
CString FormatKloxDetection(const std::uint32_t* detector);
// 0 "L2", 1 "L∞", else "L?"; FormatNormNameOf spells the second "Linf".
void FormatNormNameTo(CString& out, int norm);
CString FormatNormName(int norm);
void FormatNormNameOfTo(CString& out, int norm);
CString FormatNormNameOf(int norm);
void FormatTrendAbscissaTo(CString& out, const int* abscissa);  // time, speed, regular
CString FormatTrendAbscissa(const int* abscissa);
void FormatDrawOrderTo(CString& out, const int* order);
CString FormatDrawOrder(const int* order);
void FormatSpectrumKindTo(CString& out, const int* kind);
CString FormatSpectrumKind(const int* kind);
// 0 "RMS", 1 "True 0-P", 2 "True P-P", 3 "Crest", 4 "Kurtosis", 5 "AVG", 6 "Scaled 0-P",
// 7 "Scaled P-P".
void FormatDetectionTypeTo(CString& out, const std::uint32_t* detection);
CString FormatDetectionType(const std::uint32_t* detection);
void FormatHarmonicKindTo(CString& out, const std::uint32_t* estimator);  // H1, H2, H3, PAS
CString FormatHarmonicKind(const std::uint32_t* estimator);
void FormatTrigEdgeTo(CString& out, const std::int32_t* edge);  // rising, falling
CString FormatTrigEdge(const std::int32_t* edge);
void FormatColorModeTo(CString& out, const int* mode);
CString FormatColorMode(const int* mode);
// 0 "black", 1 "white", 2 the caller's text.
void FormatBackgroundColorTo(CString& out, const int* scheme, const CString& userScheme);
CString FormatBackgroundColor(const int* scheme, const CString& userScheme);
void FormatCursorTypeTo(CString& out, const int* type);  // linear, maxs
CString FormatCursorType(const int* type);
// 0 "black", 0xFFFFFF "white".
void FormatButtonTextColorTo(CString& out, COLORREF color);
CString FormatButtonTextColor(COLORREF color);
// "old (KT9 I)", "old (KT9 II)", "new (PX6)".
void FormatInterfaceLookTo(CString& out, const int* look);
CString FormatInterfaceLook(const int* look);
void FormatLeftRightTo(CString& out, const int* side);  // right, left
CString FormatLeftRight(const int* side);
void FormatRotationTo(CString& out, const int* rotation);  // CW, CCW, undef
CString FormatRotation(const int* rotation);
void FormatBalancerModeTo(CString& out, const int* mode);
CString FormatBalancerMode(const int* mode);
void FormatRotorTypeTo(CString& out, const int* type);
CString FormatRotorType(const int* type);
// 1 "outer", any other value "inner".
void FormatRacewayTo(CString& out, const BYTE* race);
CString FormatRaceway(const BYTE* race);
void FormatBearingSourceKindTo(CString& out, const BYTE* kind);  // database, user, undef
CString FormatBearingSourceKind(const BYTE* kind);

// ---- Other texts of settings

// Subtype 0: the template's own (UTF-8) name; 1 to 15 the translated kind names.
void FormatSubtypeNameTo(CString& out, const MeasTemplate* measTemplate);
CString FormatSubtypeName(const MeasTemplate* measTemplate);
// "speed / 1024" or "frequency / 1024": the lower-cased word and 4 << lineCode lines.
void FormatSpeedOrFreqSourceTo(CString& out, BYTE lineCode, bool speed);
CString FormatSpeedOrFreqSource(BYTE lineCode, bool speed);

// ---- Labels and lists

CString FormatTrigEdgeLabel();
// The texts joined by "\n" (none after the last).
void FormatTextListTo(CString& out, const std::vector<CString>* texts);
CString FormatTextList(const std::vector<CString>* texts);
// Each text as "\t", the text, "\n".
void FormatIndentedTextListTo(CString& out, const std::vector<CString>* texts);
CString FormatIndentedTextList(const std::vector<CString>* texts);

// ---- Balancing runs and messages

// run 0 "Initial Run"; 1 .. trials "Trial Run" (numbered when there are several);
// above "Correction Run n"; a negative run "???".
void FormatRunNameTo(CString& out, int run, int trialRuns);
CString FormatRunName(int run, int trialRuns);
// "Correction Weight n" (n = run - trials + 1); "???" for a run before the last trial run.
void FormatCorrectionWeightNameTo(CString& out, int run, int trialRuns);
CString FormatCorrectionWeightName(int run, int trialRuns);
// With the flag: "Point A: message" / "Plane 1: message"; without it the message alone.
void FormatPointMessageTo(CString& out, const CString& message, bool withPoint, int point);
CString FormatPointMessage(const CString& message, bool withPoint, int point);
void FormatPlaneMessageTo(CString& out, const CString& message, bool withPlane, int plane);
CString FormatPlaneMessage(const CString& message, bool withPlane, int plane);
CString FormatAmplitudeError(bool withPoint, int point);
CString FormatDynamicFactorError(bool withPoint, int point);
CString FormatSpeedChangeError(bool withPoint, int point);
CString FormatSpeedError(bool withPoint, int point);
CString FormatUndefinedValues(bool withPoint, int point);
CString FormatPhaseUnstable(bool withPoint, int point);
CString FormatTrialLowEffect(bool withPlane, int plane);
CString FormatTrialNotDefined(bool withPlane, int plane);
// One text per set flag, in the balancer's order of importance; "Unknown Error" last
// for negative flags.
std::vector<CString> CollectBalancerErrors(std::int32_t flags);

// ---- Status and error texts

// Empty at low speed; else high speed, ICP error, overload, in this order; else empty.
void FormatSpeedStatusTo(CString& out, DWORD status);
CString FormatSpeedStatus(DWORD status);
// The status of a balancing run from its status word and speed: at low speed "Low speed"
// while the speed is above 0, "No speed" otherwise; else as FormatSpeedStatus.
void FormatRunStatusTo(CString& out, DWORD status, double speed);
CString FormatRunStatus(DWORD status, double speed);
// Error codes of a measurement start.
void FormatMeasErrorTextTo(CString& out, int code);
CString FormatMeasErrorText(int code);
// Errors of a data buffer: 0 to 10, codes above 10 as 10.
void FormatBufferErrorTextTo(CString& out, int code);
CString FormatBufferErrorText(int code);
