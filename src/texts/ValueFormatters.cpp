/*
 * Turns measured numbers, record fields and stored names into display text, and turns typed
 * entries back into numbers. Many formatters come as a pair: the one ending in To writes into the
 * caller's string, and its twin returns the same text by value, so a style is changed in one
 * place. Digit settings and unit coefficients are fetched at the time of the call. Values are held
 * in base units: frequency and speed formatters multiply by the configured coefficient, and the
 * parsers divide by it. The helpers in the unnamed namespaces hold rules that several formatters
 * share.
 */
#include "texts/ValueFormatters.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <ios>

#include "core/text/FileTexts.h"
#include "core/text/TextConversion.h"
#include "core/text/TextHelpers.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/sensors/SensorList.h"
#include "datamodel/sensors/Sensors.h"
#include "datamodel/units/Unit.h"
#include "files/ProjectItem.h"
#include "texts/NumberTexts.h"
#include "texts/TextTable.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "texts/NumberTexts.h"

namespace {

// The largest float held as a double, so double arguments are compared with it without being
// narrowed first. FormatFixed2OrDash and FormatPhase print a dash for this value.
constexpr double kLargestFloat = FLT_MAX;
constexpr int kMaxFixedDecimals = 100;

const InstrumentGlobals& Globals() { return GetInstrumentGlobals(); }

bool IsNoValueOrNotFinite(double x) { return m7100::IsUndefined(x) || !std::isfinite(x); }

CString Fixed(const wchar_t* format, double x) {
  CString out;
  out.Format(format, x);
  return out;
}

// "%.3f" without trailing zeros, point and comma.
CString Fixed3Trimmed(double x) {
  // Zeros have to go before the point: "12.500" becomes "12.5", while "3.000" becomes "3." and
  // then "3". Three decimals guarantee a point, which stops the first trim from eating zeros of
  // the whole part, so "100.000" ends as "100".
  CString out = Fixed(L"%.3f", x);
  out.TrimRight(L'0');
  out.TrimRight(L'.');
  out.TrimRight(L',');
  return out;
}

// Without a unit conversion two decimals, in a converted unit whole numbers.
CString McaText(float value, double coefficient) {
  // A coefficient of exactly 1 is the sign that no conversion is configured. With a coefficient of
  // 60, 24.98 becomes 1498.8 and prints as "1499"; with 1 it prints as "24.98".
  if (coefficient != 1.0) return Fixed(L"%.0f", value * coefficient);
  return Fixed(L"%.2f", value);
}

// Works on a copy, so lowering the case leaves the shared text table as it is.
CString LowerCaseSpeedWord(bool frequency) {
  CString word = frequency ? g_TextsMeasDlg.Frequency : g_TextsCommon.Speed;
  word.MakeLower();
  return word;
}

}  // namespace

// ---- With the global digit settings

CString FormatValueDefault(double x) {
  // After the digit count, the flags of FormatNumber are: trim zeros, exponent form for small
  // values, extra digits, forced plus sign. The calls below differ mainly in these, so check their
  // order when changing one.
  return FormatNumber(x, Globals().precisionGraph, false, Globals().smallNumVisible, false, false);
}

CString FormatDisplayValueEng(double x) { return FormatNumber(x, Globals().precisionGraph, false, true, true, false); }

CString FormatDisplayValueSigned(double x, bool forceSign) {
  return FormatNumber(x, Globals().precisionGraph, true, Globals().smallNumVisible, true, forceSign);
}

CString FormatGraphValueTrim(double x) { return FormatNumber(x, Globals().precisionStatus, true, true, true, false); }

void FormatRecFloatTo(CString& out, const float* value) {
  if (!value) {
    out = L"???";
    return;
  }
  FormatNumberTo(out, *value, Globals().precisionParams, true, true, true, false);
}

CString FormatRecFloat(const float* value) {
  CString out;
  FormatRecFloatTo(out, value);
  return out;
}

void FormatRecDoubleTo(CString& out, const double* value) {
  if (!value) {
    out = L"???";
    return;
  }
  FormatNumberTo(out, *value, Globals().precisionParams, true, false, false, false);
}

CString FormatRecDouble(const double* value) {
  CString out;
  FormatRecDoubleTo(out, value);
  return out;
}

CString FormatRecordLength(const float* minutes) {
  if (!minutes) return L"???";
  // Exactly 0 stands for a recording without a set length, so it is caught before number
  // formatting. A short length such as 0.5 still prints as a number.
  if (*minutes == 0.0f) return g_TextsRecordDlg.RequiredTimeManuallyStopped;
  return FormatNumber(*minutes, Globals().precisionParams, true, true, true, false);
}

void FormatSpeedChangeTo(CString& out, const float* speed) {
  if (!speed) {
    out = L"???";
    return;
  }
  // Scaled before formatting, so the digit count applies to the number the user sees, not to the
  // base unit.
  FormatNumberTo(out, *speed * GetSpeedUnitCoef(), Globals().precisionParams, false, true, true, false);
}

CString FormatProgressValue(const float* speed) {
  CString out;
  FormatSpeedChangeTo(out, speed);
  return out;
}

// ---- Fixed significant digits

void FormatDouble5To(CString& out, const double* value) {
  if (!value) {
    out = L"???";
    return;
  }
  FormatNumberTo(out, *value, 5, true, true, true, false);
}

CString FormatDouble5(const double* value) {
  CString out;
  FormatDouble5To(out, value);
  return out;
}

CString FormatDouble3(const double* value) {
  if (!value) return L"???";
  return FormatNumber(*value, 3, true, true, true, false);
}

void FormatFloat6To(CString& out, const float* value) {
  if (!value) {
    out = L"???";
    return;
  }
  FormatNumberTo(out, *value, 6, true, false, false, false);
}

CString FormatFloat6(const float* value) {
  CString out;
  FormatFloat6To(out, value);
  return out;
}

CString FormatOverValue(double x, const wchar_t* unit) {
  // Written as a negated comparison so that NaN also gives the empty text.
  if (!unit || !(x > 0.0)) return CString();
  CString out;
  // Nothing separates number and unit, so the unit text must bring its own leading space: " mm/s"
  // gives "over 2.5 mm/s".
  out.Format(L"%s %s%s", g_TextsCommon.Over, FormatNumber(x, 3, true, true, true, false), unit);
  return out;
}

// ---- Fixed printf formats

CString FormatIntText(int value) {
  CString out;
  FormatIntTo(out, value);
  return out;
}

void FormatIntTo(CString& out, int value) { out.Format(L"%d", value); }

void FormatUIntTo(CString& out, unsigned int value) { out.Format(L"%u", value); }

CString FormatFixed1(double x) { return Fixed(L"%.1f", x); }

CString FormatFixed2OrDash(double x) {
  // The negated comparison catches NaN, positive infinity and the largest float itself. Negative
  // infinity is below the limit and needs the separate test.
  if (!(x < kLargestFloat) || std::isinf(x)) return L"-";
  return Fixed(L"%.2f", x);
}

CString FormatPercent(BYTE percent) {
  CString out;
  FormatPercentTo(out, percent);
  return out;
}

// Values above 100 print unchanged, up to the 255 a BYTE can hold.
void FormatPercentTo(CString& out, BYTE percent) { out.Format(L"%d%%", percent); }

// The limit is 2^31 - 128, the largest float below 2^31, so the cast to int stays in range. NaN
// fails the comparison and also ends as a dash.
CString FormatRoundedTo5(float x) {
  // Only values that fit an int have a whole number to print.
  if (!(std::fabs(x) <= 2147483520.0f)) return L"-";
  const int whole = static_cast<int>(x);
  CString out;
  // The remainder takes the sign of the number, so negative values also move toward zero: -17.9 is
  // cut to -17, the remainder is -2, and -15 is printed.
  out.Format(L"%d", whole - whole % 5);
  return out;
}

CString FormatDoubledCount(WORD count) {
  CString out;
  FormatDoubledCountTo(out, count);
  return out;
}

// The count is promoted to int before doubling, so 40000 prints as 80000 instead of wrapping at 16
// bits.
void FormatDoubledCountTo(CString& out, WORD count) { out.Format(L"%d", 2 * count); }

CString FormatSeconds(int seconds) {
  CString out;
  out.Format(L"%d s", seconds);
  return out;
}

void FormatBalanceGradeTo(CString& out, const double* grade) {
  if (!grade) {
    out = L"???";
    return;
  }
  // The first test rejects NaN, negatives, 0 and positive values too small to be normal doubles.
  // The second is still needed for positive infinity and the no-value marker.
  if (!(*grade >= DBL_MIN) || IsNoValueOrNotFinite(*grade)) {
    out = L"-";
    return;
  }
  out.Format(L"G %.1f", *grade);
  TrimZerosAndPoint(out);
}

CString FormatBalanceGrade(const double* grade) {
  CString out;
  FormatBalanceGradeTo(out, grade);
  return out;
}

CString FormatPhase(double degrees) {
  // NaN and infinities fail the first test. The largest float is an ordinary finite double, so it
  // needs its own comparison to count as no value.
  if (!(std::fabs(degrees) < DBL_MAX) || degrees == kLargestFloat) return L"-";
  // Rounded to the tenth shown before it is wrapped, so that 359.96 and a rounding error
  // below 0 show as 0.0, never as 360.0 (adding 0.0 turns -0.0 into 0.0).
  double shown = Globals().NormalizePhase(std::round(degrees * 10.0) / 10.0 + 0.0);
  // Covers a phase range that leaves 360 in place: 359.96 is rounded to 3600 tenths, which is
  // 360.0, and is folded to 0 here.
  if (shown >= 360.0) shown -= 360.0;
  return Fixed(L"%+.1f", shown);
}

// ---- MCSA values

CString FormatMcaFloat(const float* frequency) {
  if (!frequency) return L"???";
  return McaText(*frequency, GetFrequencyUnitCoef());
}

CString FormatMcaSpeed(const float* speed) {
  if (!speed) return L"???";
  return McaText(*speed, GetSpeedUnitCoef());
}

CString FormatMcaRatio(const float* ratio) {
  if (!ratio) return L"???";
  if (!(*ratio > 0.0f)) return L"-";
  // The ratio is scaled with the speed coefficient as well: with a coefficient of 60, a ratio of
  // 0.5 prints as "30".
  return FormatMcaSpeed(ratio);
}

CString FormatMcaValue(double x, int decimals) {
  if (!(x > 0.0)) return L"-";
  CString out;
  // A negative precision would make printf fall back to six decimals, so it is raised to 0. The
  // upper bound keeps the text length limited.
  out.Format(L"%.*f", std::clamp(decimals, 0, kMaxFixedDecimals), x);
  return out;
}

// ---- Frequencies and speeds in the configured units

CString FormatFrequencyOrSpeed(const double* hz) {
  if (!hz) return L"???";
  // Only exactly 0 selects the word; NaN and negative values go on to FormatNumber.
  if (*hz == 0.0) return LowerCaseSpeedWord(false);
  return FormatNumber(*hz * GetFrequencyUnitCoef(), 3, true, true, true, false);
}

CString FormatFreqOrDetect(const float* hz) {
  if (!hz) return L"???";
  // NaN is treated like 0 and negative values here, so it gives the word and not a number.
  // FormatSpeedOrTacho and FormatLineFrequency test the same way.
  if (!(*hz > 0.0f)) return g_TextsMCADlg.detect;
  return Fixed3Trimmed(*hz * GetFrequencyUnitCoef());
}

CString FormatSpeedOrTacho(const float* speed) {
  if (!speed) return L"???";
  if (!(*speed > 0.0f)) return g_TextsMCADlg.tacho;
  return Fixed3Trimmed(*speed * GetSpeedUnitCoef());
}

void FormatSpeedNumberTo(CString& out, double x, int digits, bool trim) {
  FormatNumberTo(out, x * GetSpeedUnitCoef(), digits, trim, true, true, false);
}

CString FormatSpeedNumber(double x, int digits, bool trim) {
  CString out;
  FormatSpeedNumberTo(out, x, digits, trim);
  return out;
}

// The caller supplies the factor; the configured frequency unit is not applied here.
CString FormatLineFrequency(double factor, const double* value) {
  if (!value) return L"???";
  if (!(*value > 0.0)) return g_TextsGlobalDlg.PowerFrequencyUndef;
  return Fixed3Trimmed(*value * factor);
}

CString FormatSpeedSource(const CString& source, bool frequency) {
  CString out;
  out.Format(L"%s / %s", LowerCaseSpeedWord(frequency), source);
  return out;
}

void FormatSpeedSourceChannelTo(CString& out, const int* channel, bool frequency) {
  if (!channel) {
    out = L"???";
    return;
  }
  out.Format(L"%s / %d", LowerCaseSpeedWord(frequency), *channel);
}

CString FormatSpeedSourceChannel(const int* channel, bool frequency) {
  CString out;
  FormatSpeedSourceChannelTo(out, channel, frequency);
  return out;
}

// ---- Parsing entered texts

double ParseFrequency(const wchar_t* text) {
  if (!text) return 0.0;
  // Undoes the scaling of the frequency formatters: with a coefficient of 60, "1500" gives 25.
  // Parsing stops at the first character that does not belong to the number, so a unit typed after
  // it is ignored. The coefficient must not be 0.
  return std::wcstod(text, nullptr) / GetFrequencyUnitCoef();
}

double ParseSpeed(const wchar_t* text) {
  if (!text) return 0.0;
  return std::wcstod(text, nullptr) / GetSpeedUnitCoef();
}

float ParseFloat(const wchar_t* text) {
  if (!text) return 0.0f;
  return std::wcstof(text, nullptr);
}

// The assignment happens only after ParseUShort has returned, which is what keeps the old value on
// a refused text. Only the stream failure is turned into a message; other exceptions reach the
// caller. On success the message is not touched.
bool ParseUShortEntry(const wchar_t* text, WORD& value, CString& message) {
  try {
    value = ParseUShort(text);
    return true;
  } catch (const std::ios_base::failure&) {
    message = g_TextsMessages.InvalidValue;
    return false;
  }
}

bool ParsePoleCountEntry(const wchar_t* text, WORD& polePairs, CString& message) {
  WORD poles = 0;
  if (!ParseUShortEntry(text, poles, message)) return false;
  // Integer division drops an odd pole: 4 gives 2 pairs, 5 also gives 2, and 1 gives 0.
  polePairs = static_cast<WORD>(poles / 2);
  return true;
}

// ---- Names stored in the language's code page

CodedText MakeCodePageText(const CString& text) {
  CodedText coded;
  StoreCodePageText(text, coded);
  return coded;
}

void StoreCodePageText(const CString& text, CodedText& coded) { WideToCodePage(text, CurrentCodePage(), coded); }

// Decodes with the code page kept beside the bytes, not the current one, so a name stays readable
// after the language is switched.
void FormatStoredTextTo(CString& out, const CodedText& coded) {
  out.Empty();
  MultiByteToTextTo(coded.text.c_str(), coded.codePage, out);
}

CString FormatStoredText(const CodedText& coded) {
  CString out;
  FormatStoredTextTo(out, coded);
  return out;
}

namespace {

// The stored name of a record in its code page; "???" without a record.
template <class Record>
void StoredNameTo(CString& out, const Record* record, UINT codePage) {
  out.Empty();
  if (record == nullptr) out = kMissingText;
  else MultiByteToTextTo(record->name, codePage, out);
}

}  // namespace

void FormatItemNameTo(CString& out, const ProjectItem* item) {
  // The arguments are evaluated before StoredNameTo can test the pointer, so the item needs its
  // own null check here. The 0 is a mere filler, since a null item is never decoded.
  StoredNameTo(out, item, item != nullptr ? item->codePage : 0);
}
CString FormatItemName(const ProjectItem* item) { return ReturnText(FormatItemNameTo, item); }

// With three pointer overloads, a bare nullptr is ambiguous; the caller must pass a typed pointer.
void FormatSensorNameTo(CString& out, const AcSensor* sensor) { StoredNameTo(out, sensor, CP_UTF8); }
void FormatSensorNameTo(CString& out, const DcSensor* sensor) { StoredNameTo(out, sensor, CP_UTF8); }
void FormatSensorNameTo(CString& out, const Sensor* sensor) { StoredNameTo(out, sensor, CP_UTF8); }
CString FormatSensorName(const AcSensor* sensor) {
  CString out;
  FormatSensorNameTo(out, sensor);
  return out;
}
CString FormatSensorName(const DcSensor* sensor) {
  CString out;
  FormatSensorNameTo(out, sensor);
  return out;
}
CString FormatSensorName(const Sensor* sensor) {
  CString out;
  FormatSensorNameTo(out, sensor);
  return out;
}

// ---- Small texts

void FormatUtf8NameTo(CString& out, const char* utf8) {
  // The null test must come first, because the second condition reads the first character.
  if (utf8 == nullptr || *utf8 == '\0') out = g_TextsMeasDlg.UNDEF;
  else out = Utf8ToText(utf8);
}
CString FormatUtf8Name(const char* utf8) { return ReturnText(FormatUtf8NameTo, utf8); }

void FormatItemIdentityTo(CString& out, const ProjectItem* item) {
  if (item == nullptr) out = kMissingText;
  else out.Format(L"id: %d;prnt: %d;lvl: %d", item->id, item->parentId, item->node.nodeType);
}
CString FormatItemIdentity(const ProjectItem* item) { return ReturnText(FormatItemIdentityTo, item); }

// The brackets are added even when b is empty, which gives "a ()".
CString FormatBracketedPair(const CString& a, const CString& b) {
  CString out = a;
  out += L" (";
  out += b;
  out += L")";
  return out;
}

// ---- Deviations from references

namespace {

// Signed change relative to the base: 88 against 100 gives -1200 / 100 = -12. A zero base returns
// the no-value marker instead of dividing. The base is not tested for being undefined, so callers
// must do that first.
double PercentFrom(double value, double base) {
  if (base == 0.0 || m7100::IsUndefined(value) || !std::isfinite(value)) return m7100::UndefinedValue();
  return (value - base) * 100.0 / base;
}

}  // namespace

CString FormatPercentDeviation(const CString& label, double deviation) {
  CString text;
  // The percent sign follows in every case, so a label "L" without a value reads "L-%".
  text.Format(L"%s%s%%", label, FormatNumber(deviation, 0, true, false, false, true));
  return text;
}

// The R base comes before the L base in the parameters, but L is printed first. Both are doubles,
// so swapped arguments compile without complaint.
CString FormatPercentDeviations(double value, double rBase, double lBase) {
  CString result;
  if (m7100::IsDefined(lBase)) result = FormatPercentDeviation(L"L", PercentFrom(value, lBase));
  if (m7100::IsDefined(rBase)) result = JoinWithSeparator(L", ", result, FormatPercentDeviation(L"R", PercentFrom(value, rBase)));
  if (result.IsEmpty()) return result;
  // The leading space lets the caller append the result directly to a value text; the empty result
  // above adds nothing.
  return L" [" + result + L"]";
}
