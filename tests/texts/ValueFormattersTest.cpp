#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/text/FileTexts.h"
#include "core/text/TextConversion.h"
#include "datamodel/sensors/SensorList.h"
#include "datamodel/sensors/Sensors.h"
#include "files/ProjectItem.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/ValueFormatters.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/ValueFormatters.h"

namespace {

// Used in place of ordinary inputs to show that such values end in a fixed text and not in
// whatever the runtime library prints for them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class ValueFormattersTest : public pm::test::GlobalOptionsTest {
 protected:
  // Sets both units because speeds and frequencies are converted by separate options. 25 Hz then
  // reads 1500, while tests that skip this call see plain Hz.
  void UseRpmAndCpm() {
    Options().speedUnit = 14;      // RPM, 60 per Hz
    Options().frequencyUnit = 24;  // CPM, 60 per Hz
  }
};

TEST_F(ValueFormattersTest, GlobalDigitSettings) {
  Options().precisionGraph = 3;
  // With small numbers hidden, 0.000123 falls below the three digits and prints as zero: "0.000"
  // with padding, "0" where trailing zeros are trimmed.
  Options().smallNumVisible = false;
  EXPECT_EQ(FormatValueDefault(0.000123), L"0.000");
  EXPECT_EQ(FormatDisplayValueSigned(0.000123, false), L"0");
  // The same value now switches to an exponent that is a multiple of three and keeps its digits:
  // 123e-06. Larger values such as 0.0123 stay in plain notation.
  Options().smallNumVisible = true;
  EXPECT_EQ(FormatValueDefault(0.000123), L"123e-06");
  EXPECT_EQ(FormatValueDefault(2.0), L"2.00");
  EXPECT_EQ(FormatDisplayValueSigned(0.000123, false), L"123e-06");
  // The second argument asks for a plus sign on positive values.
  EXPECT_EQ(FormatDisplayValueSigned(0.5, true), L"+0.5");
  EXPECT_EQ(FormatDisplayValueSigned(0.0123, false), L"0.0123");

  // Turned off again to show that the next formatters use the exponent whatever this option says.
  Options().smallNumVisible = false;
  EXPECT_EQ(FormatDisplayValueEng(0.000123), L"123e-06");
  EXPECT_EQ(FormatDisplayValueEng(0.012), L"0.0120");
  // The status precision of 2 has no effect on the trimmed graph value, which still shows the
  // three digits 123.
  Options().precisionStatus = 2;
  EXPECT_EQ(FormatGraphValueTrim(0.000123), L"123e-06");
  EXPECT_EQ(FormatGraphValueTrim(2.0), L"2");

  Options().precisionParams = 3;
  const float f = 1.2345f, tiny = 0.000123f;
  const double d = 0.000123;
  EXPECT_EQ(FormatRecFloat(&f), L"1.23");
  // The float form keeps tiny values readable with an exponent, while the double form follows the
  // hidden-small-numbers option and gives "0" for the same number.
  EXPECT_EQ(FormatRecFloat(&tiny), L"123e-06");
  EXPECT_EQ(FormatRecDouble(&d), L"0");
  Options().precisionParams = 5;
  EXPECT_EQ(FormatRecFloat(&f), L"1.2345");
  // The old content makes it visible that a null pointer also overwrites the target instead of
  // leaving it as it was.
  CString out = L"old";
  FormatRecFloatTo(out, nullptr);
  EXPECT_EQ(out, L"???");
  FormatRecDoubleTo(out, nullptr);
  EXPECT_EQ(out, L"???");
  EXPECT_EQ(FormatRecFloat(nullptr), L"???");
}

TEST_F(ValueFormattersTest, RecordLengthAndSpeedChange) {
  Options().precisionParams = 3;
  // A length of 0 means the record is stopped by hand and is shown in words.
  const float zero = 0.0f, length = 12.5f, speed = 25.0f;
  EXPECT_EQ(FormatRecordLength(&zero), L"manually stopped");
  EXPECT_EQ(FormatRecordLength(&length), L"12.5");
  EXPECT_EQ(FormatRecordLength(nullptr), L"???");
  // Progress values keep three digits, so 25 reads "25.0". After the switch to RPM, 25 × 60 = 1500
  // needs no decimals.
  EXPECT_EQ(FormatProgressValue(&speed), L"25.0");
  UseRpmAndCpm();
  EXPECT_EQ(FormatProgressValue(&speed), L"1500");
  CString out;
  FormatSpeedChangeTo(out, nullptr);
  EXPECT_EQ(out, L"???");
}

TEST_F(ValueFormattersTest, FixedSignificantDigits) {
  const double pi = 3.14159265, zero = 0.0;
  const float tiny = 0.000123f;
  // The digit counts are significant digits, not decimals: five digits of pi are 3.1416, and six
  // digits are enough to write 0.000123 without an exponent.
  EXPECT_EQ(FormatDouble5(&pi), L"3.1416");
  EXPECT_EQ(FormatDouble3(&pi), L"3.14");
  EXPECT_EQ(FormatDouble3(&zero), L"0");
  EXPECT_EQ(FormatFloat6(&tiny), L"0.000123");
  EXPECT_EQ(FormatDouble5(nullptr), L"???");
  EXPECT_EQ(FormatDouble3(nullptr), L"???");
  EXPECT_EQ(FormatFloat6(nullptr), L"???");
  CString out;
  FormatDouble5To(out, &pi);
  EXPECT_EQ(out, L"3.1416");
  FormatFloat6To(out, nullptr);
  EXPECT_EQ(out, L"???");

  EXPECT_EQ(FormatOverValue(2.5, L"mm/s"), L"over 2.5mm/s");
  // An overrun exists only above zero, so zero, a negative value, NaN or a missing unit gives an
  // empty text that can be appended without a check.
  EXPECT_EQ(FormatOverValue(0.0, L"mm/s"), L"");
  EXPECT_EQ(FormatOverValue(-1.0, L"mm/s"), L"");
  EXPECT_EQ(FormatOverValue(kNaN, L"mm/s"), L"");
  EXPECT_EQ(FormatOverValue(2.5, nullptr), L"");
}

TEST_F(ValueFormattersTest, FixedPrintfFormats) {
  CString out;
  EXPECT_EQ(FormatIntText(-12), L"-12");
  FormatIntTo(out, std::numeric_limits<int>::min());
  EXPECT_EQ(out, L"-2147483648");
  FormatUIntTo(out, std::numeric_limits<unsigned int>::max());
  EXPECT_EQ(out, L"4294967295");
  EXPECT_EQ(FormatFixed1(2.26), L"2.3");
  EXPECT_EQ(FormatFixed2OrDash(1.5), L"1.50");
  // FLT_MAX and DBL_MAX are both treated as "no value". They remain different numbers once the
  // float is widened to double, so each has to be recognized.
  const double largestFloat = FLT_MAX;
  for (double x : {largestFloat, DBL_MAX, kNaN, kInf, -kInf}) EXPECT_EQ(FormatFixed2OrDash(x), L"-") << x;
  EXPECT_EQ(FormatPercent(50), L"50%");
  FormatPercentTo(out, 255);
  EXPECT_EQ(out, L"255%");
  EXPECT_EQ(FormatSeconds(30), L"30 s");
  EXPECT_EQ(FormatDoubledCount(2), L"4");
  // Doubling 65535 gives 131070, which no longer fits in 16 bits, so the product has to be formed
  // in a wider type.
  FormatDoubledCountTo(out, 65535);
  EXPECT_EQ(out, L"131070");

  const struct {
    float x;
    // Values go to the multiple of five nearer zero, not to the closest one: 17.9 gives 15
    // although 20 is closer, and -17.9 gives -15. 1e20 doesn't fit an int and is shown as a dash,
    // like NaN.
    const wchar_t* expected;
  } fives[] = {{17.9f, L"15"}, {-17.9f, L"-15"}, {4.9f, L"0"}, {20.0f, L"20"}, {1e20f, L"-"},
               {std::nanf(""), L"-"}, {-INFINITY, L"-"}};
  for (const auto& c : fives) EXPECT_EQ(FormatRoundedTo5(c.x), c.expected) << c.x;
}

TEST_F(ValueFormattersTest, BalanceGrades) {
  // Whether a grade exists is decided before rounding: 0.04 is above zero and so prints "G 0",
  // while an exact 0 prints a dash. One decimal is kept and a trailing zero dropped, so 2.0 reads
  // "G 2".
  const double largestFloat = FLT_MAX;
  const struct {
    double grade;
    const wchar_t* expected;
  } cases[] = {{6.3, L"G 6.3"}, {2.0, L"G 2"},   {40.0, L"G 40"}, {100.0, L"G 100"}, {0.04, L"G 0"},
               {0.0, L"-"},     {-1.0, L"-"},    {DBL_MAX, L"-"}, {largestFloat, L"-"}, {kNaN, L"-"},
               {kInf, L"-"}};
  for (const auto& c : cases) EXPECT_EQ(FormatBalanceGrade(&c.grade), c.expected) << c.grade;
  EXPECT_EQ(FormatBalanceGrade(nullptr), L"???");
  CString out;
  FormatBalanceGradeTo(out, &cases[0].grade);
  EXPECT_EQ(out, L"G 6.3");
}

TEST_F(ValueFormattersTest, PhasesInTheConfiguredRange) {
  // Range 1 runs from 0 up to 360, so -30 becomes 330. Range 0 runs from -180 to 180, so 190
  // becomes 190 - 360 = -170, while 180 itself keeps its plus sign.
  Options().phaseRange = 1;
  EXPECT_EQ(FormatPhase(-30.0), L"+330.0");
  EXPECT_EQ(FormatPhase(190.0), L"+190.0");
  EXPECT_EQ(FormatPhase(0.0), L"+0.0");
  // What rounds to 360.0 shows as 0.0.
  for (double x : {-2e-15, -0.0, -0.04, 359.96, 360.0}) EXPECT_EQ(FormatPhase(x), L"+0.0") << x;
  // -0.06 wraps to 359.94 and rounds to 359.9, just below the point where -0.04 wraps to 359.96
  // and would round up to a full turn.
  EXPECT_EQ(FormatPhase(-0.06), L"+359.9");
  Options().phaseRange = 0;
  EXPECT_EQ(FormatPhase(-30.0), L"-30.0");
  EXPECT_EQ(FormatPhase(190.0), L"-170.0");
  EXPECT_EQ(FormatPhase(180.0), L"+180.0");
  const double largestFloat = FLT_MAX;
  for (double x : {DBL_MAX, largestFloat, kNaN, kInf, -kInf}) EXPECT_EQ(FormatPhase(x), L"-") << x;
}

TEST_F(ValueFormattersTest, McsaValues) {
  // Decimals shrink as the value grows: 50 prints "50.00", but after the factor of 60 it prints
  // "3000". The ratio is converted like a frequency, 0.5 × 60 = 30, and has no meaning at or below
  // zero.
  const float f = 50.0f, zero = 0.0f, negative = -2.0f, ratio = 0.5f;
  EXPECT_EQ(FormatMcaFloat(&f), L"50.00");
  EXPECT_EQ(FormatMcaSpeed(&f), L"50.00");
  EXPECT_EQ(FormatMcaRatio(&ratio), L"0.50");
  UseRpmAndCpm();
  EXPECT_EQ(FormatMcaFloat(&f), L"3000");
  EXPECT_EQ(FormatMcaSpeed(&f), L"3000");
  EXPECT_EQ(FormatMcaRatio(&ratio), L"30");
  EXPECT_EQ(FormatMcaRatio(&zero), L"-");
  EXPECT_EQ(FormatMcaRatio(&negative), L"-");
  EXPECT_EQ(FormatMcaFloat(nullptr), L"???");
  EXPECT_EQ(FormatMcaSpeed(nullptr), L"???");
  EXPECT_EQ(FormatMcaRatio(nullptr), L"???");
  EXPECT_EQ(FormatMcaValue(0.0, 2), L"-");
  EXPECT_EQ(FormatMcaValue(kNaN, 2), L"-");
  EXPECT_EQ(FormatMcaValue(1.234, 2), L"1.23");
  // A negative number of decimals is treated as none instead of reaching the format.
  EXPECT_EQ(FormatMcaValue(1.234, -4), L"1");
}

TEST_F(ValueFormattersTest, FrequenciesAndSpeedsInTheConfiguredUnits) {
  const double zero = 0.0, hz = 50.0, line = 49.9996;
  const float fZero = 0.0f, fNeg = -1.0f, fHz = 12.5f, fHalf = 0.5f;
  // Zero, and for the detect text also a negative value, doesn't stand for a frequency but for a
  // way of finding one, so a word is printed in its place.
  EXPECT_EQ(FormatFrequencyOrSpeed(&zero), L"speed");
  EXPECT_EQ(FormatFrequencyOrSpeed(&hz), L"50");
  EXPECT_EQ(FormatFrequencyOrSpeed(nullptr), L"???");
  EXPECT_EQ(FormatFreqOrDetect(&fNeg), L"detect");
  EXPECT_EQ(FormatFreqOrDetect(&fZero), L"detect");
  EXPECT_EQ(FormatFreqOrDetect(&fHz), L"12.5");
  EXPECT_EQ(FormatSpeedOrTacho(&fZero), L"tacho");
  EXPECT_EQ(FormatSpeedOrTacho(&fHz), L"12.5");
  EXPECT_EQ(FormatLineFrequency(1.0, &zero), L"undef");
  // Rounding hides the small error of a measured line frequency: 49.9996 reads "50".
  EXPECT_EQ(FormatLineFrequency(1.0, &line), L"50");
  // The factor is passed in by the caller and not taken from the options, so 60 gives 3000 while
  // the options are still in Hz.
  EXPECT_EQ(FormatLineFrequency(60.0, &hz), L"3000");
  EXPECT_EQ(FormatLineFrequency(1.0, nullptr), L"???");
  EXPECT_EQ(FormatSpeedNumber(25.0, 3, true), L"25");

  UseRpmAndCpm();
  EXPECT_EQ(FormatFrequencyOrSpeed(&hz), L"3000");
  EXPECT_EQ(FormatFreqOrDetect(&fHalf), L"30");
  EXPECT_EQ(FormatSpeedOrTacho(&fHz), L"750");
  EXPECT_EQ(FormatSpeedNumber(25.0, 3, true), L"1500");
  CString out = L"old";
  // The last argument chooses trimming. Without it the four digits are kept, so 0.5 × 60 reads
  // "30.00" and not "30".
  FormatSpeedNumberTo(out, 0.5, 4, false);
  EXPECT_EQ(out, L"30.00");

  EXPECT_EQ(FormatSpeedSource(L"AC1", false), L"speed / AC1");
  EXPECT_EQ(FormatSpeedSource(L"AC1", true), L"frequency / AC1");
  const int channel = 3;
  EXPECT_EQ(FormatSpeedSourceChannel(&channel, true), L"frequency / 3");
  EXPECT_EQ(FormatSpeedSourceChannel(nullptr, true), L"???");
  FormatSpeedSourceChannelTo(out, &channel, false);
  EXPECT_EQ(out, L"speed / 3");
}

TEST_F(ValueFormattersTest, ParsingEnteredValues) {
  // Entries are read in the display unit and returned in Hz, so the same "60" means 60 before the
  // switch and 1 after it.
  EXPECT_DOUBLE_EQ(ParseFrequency(L"60"), 60.0);
  UseRpmAndCpm();
  EXPECT_DOUBLE_EQ(ParseFrequency(L"60"), 1.0);
  // Leading spaces and text after the number are skipped, and that text isn't read as a unit. An
  // entry with no number in it gives 0, which callers can't tell from a typed zero.
  EXPECT_DOUBLE_EQ(ParseFrequency(L" 90.5 CPM"), 90.5 / 60.0);
  EXPECT_DOUBLE_EQ(ParseFrequency(L"abc"), 0.0);
  EXPECT_DOUBLE_EQ(ParseFrequency(nullptr), 0.0);
  EXPECT_DOUBLE_EQ(ParseSpeed(L"1500"), 25.0);
  EXPECT_DOUBLE_EQ(ParseSpeed(nullptr), 0.0);
  EXPECT_FLOAT_EQ(ParseFloat(L" 2.5x"), 2.5f);
  EXPECT_FLOAT_EQ(ParseFloat(L"x"), 0.0f);
  EXPECT_FLOAT_EQ(ParseFloat(nullptr), 0.0f);
  // 1e40 is beyond the float range of about 3.4e38 and becomes infinity instead of being cut to
  // the largest float.
  EXPECT_TRUE(std::isinf(ParseFloat(L"1e40")));
}

TEST_F(ValueFormattersTest, EntryCallbacksRefuseTextsWithoutANumber) {
  // The value starts at a number that no entry produces, so a write or a missing write shows up.
  WORD value = 7;
  CString message;
  EXPECT_TRUE(ParseUShortEntry(L"4", value, message));
  EXPECT_EQ(value, 4);
  EXPECT_TRUE(ParseUShortEntry(L" 65535 poles", value, message));
  EXPECT_EQ(value, 65535);
  EXPECT_TRUE(message.IsEmpty());

  // Poles are entered but pole pairs are stored, halved as integers: both 4 and 5 give 2.
  WORD pairs = 9;
  EXPECT_TRUE(ParsePoleCountEntry(L"4", pairs, message));
  EXPECT_EQ(pairs, 2);
  EXPECT_TRUE(ParsePoleCountEntry(L"5", pairs, message));
  EXPECT_EQ(pairs, 2);

  // A refused entry must leave the old value alone and fill in the message. 70000 and -1 are
  // refused because they don't fit 16 bits. The cast gives null the same type as the strings,
  // without which the list would have no common element type.
  for (const wchar_t* bad : {L"abc", L"", L"70000", L"-1", static_cast<const wchar_t*>(nullptr)}) {
    value = 7;
    pairs = 9;
    message.Empty();
    EXPECT_FALSE(ParseUShortEntry(bad, value, message)) << (bad ? bad : L"null");
    EXPECT_EQ(value, 7);
    EXPECT_EQ(message, L"invalid value");
    message.Empty();
    EXPECT_FALSE(ParsePoleCountEntry(bad, pairs, message));
    EXPECT_EQ(pairs, 9);
    EXPECT_EQ(message, L"invalid value");
  }
}

TEST_F(ValueFormattersTest, NamesInTheLanguageCodePage) {
  // Stored text is a pair of bytes and the code page they were written in, so it can be read back
  // after the language changes. In 1252 the letter ü is the single byte FC.
  const CodedText western = MakeCodePageText(L"M\u00fcller");
  EXPECT_EQ(western.codePage, 1252u);
  EXPECT_EQ(western.text, "M\xfcller");
  EXPECT_EQ(FormatStoredText(western), L"M\u00fcller");

  SetCurrentCodePage(1250);
  CodedText central;
  StoreCodePageText(L"\u0141\u00f3d\u017a", central);
  // Set back before the text is read, so that writing and reading happen under different code
  // pages.
  SetCurrentCodePage(1252);
  EXPECT_EQ(central.codePage, 1250u);
  // The literal is split because d is also a hex digit: written in one piece, "\xf3d" would be
  // read as one longer escape.
  EXPECT_EQ(central.text, "\xa3\xf3" "d\x9f");
  // The stored code page decides, not the current one.
  CString out = L"old";
  FormatStoredTextTo(out, central);
  EXPECT_EQ(out, L"\u0141\u00f3d\u017a");
  EXPECT_EQ(FormatStoredText(CodedText()), L"");
}

TEST_F(ValueFormattersTest, ItemAndSensorNamesFromTheirStoredForms) {
  ProjectItem item;
  item.SetName("\xa3\xf3" "d\x9f", 1250);  // in the item's own code page, not the current one
  EXPECT_EQ(FormatItemName(&item), L"\u0141\u00f3d\u017a");
  CString out = L"old";
  FormatItemNameTo(out, nullptr);
  EXPECT_EQ(out, L"???");
  EXPECT_EQ(FormatItemName(nullptr), L"???");

  // The three sensor types hold their names as UTF-8 in fixed character arrays. The micro sign and
  // the Greek mu look alike but are different characters, and each must survive as itself.
  AcSensor ac;
  std::strcpy(ac.name, "Probe \xc2\xb5m");
  DcSensor dc;
  std::strcpy(dc.name, "Gap \xce\xbcm");
  Sensor listed;
  std::strcpy(listed.name, "Accel \xe2\x82\xac");
  EXPECT_EQ(FormatSensorName(&ac), L"Probe \u00b5m");
  EXPECT_EQ(FormatSensorName(&dc), L"Gap \u03bcm");
  EXPECT_EQ(FormatSensorName(&listed), L"Accel \u20ac");
  // The cast tells the compiler which sensor type is meant; a bare nullptr carries no type to
  // choose an overload by.
  EXPECT_EQ(FormatSensorName(static_cast<const AcSensor*>(nullptr)), L"???");
  FormatSensorNameTo(out, static_cast<const Sensor*>(nullptr));
  EXPECT_EQ(out, L"???");
}

TEST_F(ValueFormattersTest, SmallTexts) {
  EXPECT_EQ(FormatUtf8Name("Pump \xc3\xa4"), L"Pump \u00e4");
  EXPECT_EQ(FormatUtf8Name(""), L"undef");
  EXPECT_EQ(FormatUtf8Name(nullptr), L"undef");

  ProjectItem item;
  // Making the item a measurement puts it on level 3, which is the "lvl" in the text below.
  item.MakeMeasurement();
  item.id = 12;
  item.parentId = 7;
  EXPECT_EQ(FormatItemIdentity(&item), L"id: 12;prnt: 7;lvl: 3");
  EXPECT_EQ(FormatItemIdentity(nullptr), L"???");

  EXPECT_EQ(FormatBracketedPair(L"Fan", L"100 mV / g"), L"Fan (100 mV / g)");
  // Empty parts aren't dropped: the space and the brackets remain.
  EXPECT_EQ(FormatBracketedPair(L"", L""), L" ()");
}

TEST_F(ValueFormattersTest, ALanguageSwitchChangesTheWords) {
  const double zero = 0.0;
  EXPECT_EQ(FormatFrequencyOrSpeed(&zero), L"speed");
  // The word is assigned with a capital but appears in lower case, because the formatters lower it
  // for use inside a text. Assigning the fields directly also shows that words are read at each
  // call and not remembered.
  g_TextsCommon.Speed = L"Drehzahl";
  g_TextsCommon.Over = L"\u00fcber";
  g_TextsMessages.InvalidValue = L"ung\u00fcltiger Wert";
  EXPECT_EQ(FormatFrequencyOrSpeed(&zero), L"drehzahl");
  EXPECT_EQ(FormatSpeedSource(L"AC1", false), L"drehzahl / AC1");
  EXPECT_EQ(FormatOverValue(2.5, L"g"), L"\u00fcber 2.5g");
  WORD value = 0;
  CString message;
  EXPECT_FALSE(ParseUShortEntry(L"x", value, message));
  EXPECT_EQ(message, L"ung\u00fcltiger Wert");
}

}  // namespace
