#pragma once
// The house styles of printed values: numbers with the digit counts of the global
// options ("precision graph", "precision status", "precision params", "small num
// visible"), with fixed significant digits or in fixed printf formats; frequencies and
// speeds in the configured units; phases in the configured phase range; and the parsers
// of entered values. All significant-digit texts go through FormatNumber (NumberTexts.h)
// and print "-" for no value, NaN and infinities; members taking a pointer print "???"
// for null.
//
// Several names of the system do the same thing and are one function here:
// FormatDisplayValueNoTrim is FormatValueDefault; FormatRecFloat2 and FormatRecFloat3
// are FormatRecFloat, FormatRecFloatTo2 is FormatRecFloatTo; FormatRecDouble2 is
// FormatRecDouble; FormatRecFloat5 and FormatFloat5To3 are FormatFloat5 (NumberTexts.h);
// FormatIntTo2 is FormatIntTo.

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class ProjectItem;
struct AcSensor;
struct CodedText;
struct DcSensor;
struct Sensor;

// ---- With the global digit settings

// "precision graph" digits, untrimmed, exponent as "small num visible" says.
CString FormatValueDefault(double x);
// "precision graph" digits, untrimmed, always the exponent form below 0.001, extra digits.
CString FormatDisplayValueEng(double x);
// "precision graph" digits, trimmed, exponent as "small num visible" says, extra digits,
// a plus sign on request.
CString FormatDisplayValueSigned(double x, bool forceSign);
// "precision status" digits, trimmed, exponent form below 0.001, extra digits.
CString FormatGraphValueTrim(double x);
// Setting values: "precision params" digits, trimmed, exponent form, extra digits.
void FormatRecFloatTo(CString& out, const float* value);
CString FormatRecFloat(const float* value);
// The same digits, trimmed, fixed form below 0.001, no extra digits.
void FormatRecDoubleTo(CString& out, const double* value);
CString FormatRecDouble(const double* value);
// A recording length in minutes; 0 reads "manually stopped".
CString FormatRecordLength(const float* minutes);
// A speed in the configured speed unit with "precision params" digits, untrimmed.
void FormatSpeedChangeTo(CString& out, const float* speed);
CString FormatProgressValue(const float* speed);

// ---- Fixed significant digits

CString FormatDouble5(const double* value);
void FormatDouble5To(CString& out, const double* value);
CString FormatDouble3(const double* value);
// Six digits, trimmed, fixed form below 0.001, no extra digits.
CString FormatFloat6(const float* value);
void FormatFloat6To(CString& out, const float* value);
// "over 2.5 mm/s": empty when the unit is null or the value is not above 0.
CString FormatOverValue(double x, const wchar_t* unit);

// ---- Fixed printf formats

CString FormatIntText(int value);
void FormatIntTo(CString& out, int value);
// "%u": an unsigned value above the range of int prints as itself, not negative.
void FormatUIntTo(CString& out, unsigned int value);
CString FormatFixed1(double x);
// "-" from the largest float up (NaN and infinities too), else "%.2f".
CString FormatFixed2OrDash(double x);
CString FormatPercent(BYTE percent);
void FormatPercentTo(CString& out, BYTE percent);
// The value truncated to a whole number and then to a multiple of 5 toward zero (17.9
// gives 15); "-" for NaN and values beyond int.
CString FormatRoundedTo5(float x);
// Twice the count (a pole-pair count shown as poles).
CString FormatDoubledCount(WORD count);
void FormatDoubledCountTo(CString& out, WORD count);
CString FormatSeconds(int seconds);
// "G 6.3", "G 2"; "-" for 0, negative grades and no value.
CString FormatBalanceGrade(const double* grade);
void FormatBalanceGradeTo(CString& out, const double* grade);
// "%+.1f" of the angle in the configured phase range; "-" for no value.
CString FormatPhase(double degrees);

// ---- MCSA values

// Without a unit conversion "%.2f", in a converted unit "%.0f".
CString FormatMcaFloat(const float* frequency);
CString FormatMcaSpeed(const float* speed);
// "-" when not above 0, else as FormatMcaSpeed.
CString FormatMcaRatio(const float* ratio);
// "-" when not above 0, else "%.*f" with the decimals.
CString FormatMcaValue(double x, int decimals);

// ---- Frequencies and speeds in the configured units

// 0 Hz reads as the lower-case speed word (the frequency follows the speed).
CString FormatFrequencyOrSpeed(const double* hz);
// Not above 0: "detect"; else "%.3f" trimmed.
CString FormatFreqOrDetect(const float* hz);
// Not above 0: "tacho"; else "%.3f" in the speed unit, trimmed.
CString FormatSpeedOrTacho(const float* speed);
void FormatSpeedNumberTo(CString& out, double x, int digits, bool trim);
CString FormatSpeedNumber(double x, int digits, bool trim);
// Not above 0: "undef"; else "%.3f" of value x factor, trimmed.
CString FormatLineFrequency(double factor, const double* value);
// "frequency / source" or "speed / source".
CString FormatSpeedSource(const CString& source, bool frequency);
void FormatSpeedSourceChannelTo(CString& out, const int* channel, bool frequency);
CString FormatSpeedSourceChannel(const int* channel, bool frequency);

// ---- Parsing entered texts (numbers in the "C" form)

// The number at the start of the text (0 without one, or for null) in the configured
// unit, back in Hz / the base speed unit.
double ParseFrequency(const wchar_t* text);
double ParseSpeed(const wchar_t* text);
// The float at the start of the text; 0 without one, or for null.
float ParseFloat(const wchar_t* text);
// Entry callbacks of the parameter dialogs: an unsigned 16-bit number, and a pole count
// stored as the pole-pair count (half of it). A text holding no such number is refused:
// false, the value untouched and the message "invalid value".
bool ParseUShortEntry(const wchar_t* text, WORD& value, CString& message);
bool ParsePoleCountEntry(const wchar_t* text, WORD& polePairs, CString& message);

// ---- Names stored in the language's code page

CodedText MakeCodePageText(const CString& text);
void StoreCodePageText(const CString& text, CodedText& coded);
// Back to text from the stored code page (the ANSI code page when that one fails).
void FormatStoredTextTo(CString& out, const CodedText& coded);
CString FormatStoredText(const CodedText& coded);
// The same for an item's name in the item's code page and for a sensor's UTF-8 name;
// "???" for null.
void FormatItemNameTo(CString& out, const ProjectItem* item);
CString FormatItemName(const ProjectItem* item);
void FormatSensorNameTo(CString& out, const AcSensor* sensor);
void FormatSensorNameTo(CString& out, const DcSensor* sensor);
void FormatSensorNameTo(CString& out, const Sensor* sensor);
CString FormatSensorName(const AcSensor* sensor);
CString FormatSensorName(const DcSensor* sensor);
CString FormatSensorName(const Sensor* sensor);

// ---- Small texts

// A UTF-8 name; "undef" when it is null or empty.
void FormatUtf8NameTo(CString& out, const char* utf8);
CString FormatUtf8Name(const char* utf8);
// "id: 4;prnt: 3;lvl: 3": id, parent id and node type of an item (a debug text); "???"
// for null.
void FormatItemIdentityTo(CString& out, const ProjectItem* item);
CString FormatItemIdentity(const ProjectItem* item);
// "a (b)".
CString FormatBracketedPair(const CString& a, const CString& b);

// ---- Deviations from references

// " [L+5%, R-12%]": the value's deviations in whole percent from the L base and the R
// base, each only when that base is defined; a base of 0 gives the no-value text for its
// deviation. Empty when neither base is defined.
CString FormatPercentDeviations(double value, double rBase, double lBase);
// "R-12%": the label and the deviation as a signed whole number of percent.
CString FormatPercentDeviation(const CString& label, double deviation);
