/*
 * Pins how numbers turn into display text, from the general formatter with its fixed and exponent
 * ranges to the wrappers for graphs, rotors, speeds, octave bands and fixed decimals. Cases that
 * change options or language texts run on the GlobalOptionsTest fixture, and the others hand over
 * what they need as arguments. Values that mean "no value", NaN and infinities mostly end as a
 * dash, while some wrappers put a word in its place. Within a test the options keep their last
 * setting, so the assertions depend on their order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsDialogs.h"
#include "texts/GlobalOptionsFixture.h"
#include "texts/NumberTexts.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using NumberTextsTest = pm::test::GlobalOptionsTest;

// The four flags stand in the order of FormatNumber's parameters. Rows are filled by position, so
// swapping two fields would still compile and silently test something else.
struct NumberCase {
  double x;
  int digits;
  bool trim, smallExponent, extraDigits, forceSign;
  const wchar_t* expected;
};

TEST(FormatNumber, EveryRangeOfTheFormatter) {
  // What digits counts depends on the range. From 1 up it is significant digits: 2.5 with 3 gives
  // "2.50". Below 1 it is decimals: 0.0123 with 3 gives "0.012", and extra digits bring back
  // "0.0123". In exponent form it is the digits of a mantissa from 1 to below 1000: 123456789 with
  // 4 gives "123.5e+06". The sign is settled after rounding, so -0.00012 with 3 prints "0" while
  // -0.0004 with 4 keeps its minus. For the smallest double, 1e-324 itself is not representable,
  // so dividing by that power of ten would fail.
  const NumberCase cases[] = {
      // Zero: n - 1 decimals, none when trimmed.
      {0.0, 4, false, true, true, false, L"0.000"},
      {0.0, 4, true, true, true, false, L"0"},
      {0.0, 4, false, true, true, true, L"+0.000"},
      {0.0, 4, true, true, true, true, L"+0"},
      // A negative value that rounds to zero, and negative zero, are zero: no "-0.000".
      {-0.0, 4, false, true, true, false, L"0.000"},
      {-0.0, 4, true, true, true, false, L"0"},
      {-0.0000123, 3, false, false, false, false, L"0.000"},
      {-0.0000123, 3, false, false, false, true, L"+0.000"},
      {-0.00012, 3, true, false, true, false, L"0"},
      {-0.0004, 4, false, false, false, false, L"-0.0004"},
      // The sign.
      {-0.5, 3, true, true, true, true, L"-0.5"},
      {0.5, 3, true, true, true, true, L"+0.5"},
      {0.5, 3, true, true, true, false, L"0.5"},
      // Fixed range 1 .. 10^7: the integer part is never cut.
      {1234.4, 3, true, true, true, false, L"1234"},
      {9999999.0, 3, true, true, true, false, L"9999999"},
      {2.0, 4, true, true, true, false, L"2"},
      {2.5, 3, true, true, true, false, L"2.5"},
      {2.5, 3, false, true, true, false, L"2.50"},
      {-12.345, 4, false, false, false, false, L"-12.35"},
      // Large values always take the exponent form, exponents in steps of three.
      {10000000.0, 3, true, false, false, false, L"10e+06"},
      {10000000.0, 3, false, false, false, false, L"10.0e+06"},
      {12345678.0, 3, true, true, true, false, L"12.3e+06"},
      {12345678.0, 3, true, true, true, true, L"+12.3e+06"},
      {123456789.0, 4, true, true, true, false, L"123.5e+06"},
      {1234567890.0, 4, true, true, true, false, L"1.235e+09"},
      {1.5e12, 3, true, true, true, false, L"1.5e+12"},
      {-2.5e100, 3, true, false, false, false, L"-25e+99"},
      // Just below 1: n decimals, one or two more with extra digits.
      {0.012345, 3, true, true, true, false, L"0.0123"},
      {0.0123, 3, true, true, false, false, L"0.012"},
      {0.0123, 3, true, true, true, false, L"0.0123"},
      {0.00123, 3, true, true, true, false, L"0.00123"},
      {0.00123, 3, true, true, false, false, L"0.001"},
      // Below 0.001: fixed unless the small-number exponent is asked for.
      {0.00012, 3, true, false, true, false, L"0"},
      {0.00012, 3, true, true, true, false, L"120e-06"},
      {0.0000123, 3, false, false, false, false, L"0.000"},
      {0.000012345, 3, true, true, true, false, L"12.3e-06"},
      {-0.000012345, 3, true, true, true, false, L"-12.3e-06"},
      {0.0000012345, 3, true, true, true, false, L"1.23e-06"},
      {2.5e-10, 3, false, true, true, false, L"250e-12"},
      // The smallest double still has a mantissa.
      {std::numeric_limits<double>::denorm_min(), 3, true, true, true, false, L"4.94e-324"},
  };
  for (const auto& c : cases) {
    // The message repeats each argument, because a failure inside the loop would otherwise not
    // tell which row it came from.
    EXPECT_EQ(FormatNumber(c.x, c.digits, c.trim, c.smallExponent, c.extraDigits, c.forceSign), c.expected)
        << c.x << " digits " << c.digits << " trim " << c.trim << " exp " << c.smallExponent << " extra "
        << c.extraDigits << " sign " << c.forceSign;
  }
}

TEST(FormatNumber, NoValueNaNAndInfinitiesPrintADash) {
  const double largestFloat = FLT_MAX;
  // FLT_MAX converts to double exactly, so it can be recognised as a marker in a double. NaN
  // compares false with everything, so it needs a test of its own and cannot be caught by a range
  // check.
  for (double x : {largestFloat, -largestFloat, DBL_MAX, -DBL_MAX, kInf, -kInf, kNaN}) {
    EXPECT_EQ(FormatNumber(x, 3, true, true, true, false), L"-") << x;
    // Forcing the sign must not put a plus in front of the dash.
    EXPECT_EQ(FormatNumber(x, 3, false, false, false, true), L"-") << x;
  }
  // One step below the largest float is a value.
  const double belowFloat = std::nextafter(FLT_MAX, 0.0f);
  // About 3.4028e38 is 340.28e36, so three digits give "340e+36". The markers are single values
  // and not the start of a forbidden range, as the far larger number in the next check shows.
  EXPECT_EQ(FormatNumber(belowFloat, 3, true, true, true, false), L"340e+36");
  EXPECT_EQ(FormatNumber(std::nextafter(DBL_MAX, 0.0), 3, true, true, true, false), L"180e+306");
}

TEST(FormatNumber, AbsurdDigitCountsAreHeldInRange) {
  // A negative count still leaves the integer part whole; 1234.56 is merely rounded to 1235.
  EXPECT_EQ(FormatNumber(1234.56, -5, false, false, false, false), L"1235");
  // Below 1 the count means decimals, so zero digits round 0.75 to a whole 1.
  EXPECT_EQ(FormatNumber(0.75, 0, false, false, false, false), L"1");
  EXPECT_EQ(FormatNumber(0.0, -1, false, false, false, false), L"0");
  // More digits than a double holds stop at twenty.
  EXPECT_EQ(FormatNumber(0.5, 1000, false, false, false, false), L"0.50000000000000000000");
  EXPECT_EQ(FormatNumber(0.5, std::numeric_limits<int>::max(), true, false, false, false), L"0.5");
  // The count has to be limited before any arithmetic such as n - 1, which would overflow for the
  // smallest int.
  EXPECT_EQ(FormatNumber(3e9, std::numeric_limits<int>::min(), false, false, false, false), L"3e+09");
}

TEST(FormatNumber, PrintsIntoTheGivenText) {
  // The old text is longer than the new one, so a leftover tail would show.
  CString out = L"old text that is longer";
  FormatNumberTo(out, 12345678.0, 3, true, true, true, false);
  EXPECT_EQ(out, L"12.3e+06");
  FormatNumberTo(out, kNaN, 3, true, true, true, false);
  EXPECT_EQ(out, L"-");
}

TEST_F(NumberTextsTest, GlobalDigitOptionsTakeEffectAtTheNextCall) {
  // FormatDisplayValue follows precisionGraph, while FormatGraphValue below follows
  // precisionStatus and smallNumVisible; the names do not pair up as one might expect.
  Options().precisionGraph = 3;
  EXPECT_EQ(FormatDisplayValue(0.000123), L"123e-06");
  EXPECT_EQ(FormatDisplayValue(3.14159), L"3.14");
  Options().precisionGraph = 5;
  EXPECT_EQ(FormatDisplayValue(3.14159), L"3.1416");

  Options().precisionStatus = 4;
  Options().smallNumVisible = false;
  EXPECT_EQ(FormatGraphValue(0.000123), L"0.0001");
  // Graph values keep their trailing zeros, unlike display values, so 2.0 at four digits is
  // "2.000".
  EXPECT_EQ(FormatGraphValue(2.0), L"2.000");
  Options().smallNumVisible = true;
  EXPECT_EQ(FormatGraphValue(0.000123), L"123.0e-06");
}

TEST_F(NumberTextsTest, SettingPointersAndTheirWords) {
  Options().precisionParams = 4;
  // The limit of 360 degrees is itself still a position. Anything beyond it and NaN give "undef",
  // which differs from the question marks for a null pointer.
  const float angle = 12.5f, wrong = 400.0f, edge = -360.0f, nan = std::nanf("");
  EXPECT_EQ(FormatPosition(nullptr), L"???");
  EXPECT_EQ(FormatPosition(&angle), L"12.5");
  EXPECT_EQ(FormatPosition(&edge), L"-360");
  EXPECT_EQ(FormatPosition(&wrong), L"undef");
  EXPECT_EQ(FormatPosition(&nan), L"undef");

  const float f = 1.234567f;
  const double d = 3.14159;
  EXPECT_EQ(FormatFloat5(nullptr), L"???");
  // Five digits although precisionParams is 4 here: this format has a fixed count.
  EXPECT_EQ(FormatFloat5(&f), L"1.2346");
  EXPECT_EQ(FormatDouble4(nullptr), L"???");
  EXPECT_EQ(FormatDouble4(&d), L"3.142");
}

TEST_F(NumberTextsTest, RotorValuesBelowTheSmallestNormalDouble) {
  // Half of DBL_MIN is a subnormal number above zero, so a plain x > 0 test would wrongly accept
  // it.
  for (double x : {0.0, -1.0, DBL_MIN / 2, kNaN}) {
    EXPECT_EQ(FormatRotorMass(x), L"-") << x;
    EXPECT_EQ(FormatRotorRadius(x), L"-") << x;
    EXPECT_EQ(FormatRotorSpeed(x), L"same as balancing speed") << x;
  }
  EXPECT_EQ(FormatRotorMass(2.5), L"2.5");
  EXPECT_EQ(FormatRotorRadius(0.1234), L"0.123");
  EXPECT_EQ(FormatRotorSpeed(1500.0), L"1500");
  // The no-value marker gives a dash here, whereas a speed of zero or less means the balancing
  // speed and gets the words.
  EXPECT_EQ(FormatRotorSpeed(DBL_MAX), L"-");
}

TEST_F(NumberTextsTest, SpeedAndFrequencyInTheConfiguredUnits) {
  // The second argument of FormatSpeedValue is the value that stands for "not set"; it is compared
  // with the first before any unit conversion matters.
  const float marker = -1.0f;
  EXPECT_EQ(FormatSpeedValue(marker, marker), L"undef");
  EXPECT_EQ(FormatSpeedValue(25.0f, marker), L"25");
  EXPECT_EQ(FormatFrequencyNumber(50.0, 3, true), L"50");
  Options().speedUnit = 14;      // RPM
  Options().frequencyUnit = 24;  // CPM
  // 25 Hz times 60 is 1500 RPM.
  EXPECT_EQ(FormatSpeedValue(25.0f, marker), L"1500");
  EXPECT_EQ(FormatFrequencyNumber(50.0, 3, true), L"3000");
  // Digits are counted after conversion: 0.5 Hz becomes 30, and three significant digits give
  // "30.0". Counted before, it would be treated as a number below 1.
  EXPECT_EQ(FormatFrequencyNumber(0.5, 3, false), L"30.0");
}

TEST(RoundToDigits, SignificantDigitsPrintedTrimmed) {
  // Rounding may carry into a new digit, as 999.6 becomes 1000. 5.25 is exact in binary and
  // therefore a true tie, which goes up to 5.3 and not to the even 5.2. A negative digit count
  // ends in "0", as does a value as small as 1e-300.
  const struct {
    double x;
    int digits;
    const wchar_t* expected;
  } cases[] = {
      {0.0, 3, L"0"},          {1234.0, 3, L"1230"},      {-1234.0, 3, L"-1230"},  {0.012345, 3, L"0.0123"},
      {999.6, 3, L"1000"},     {5.25, 2, L"5.3"},         {8000.0, 2, L"8000"},    {1e-300, 3, L"0"},
      {kNaN, 3, L"-"},         {kInf, 3, L"-"},           {DBL_MAX, 3, L"-"},      {2.5, -7, L"0"},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToDigits(c.x, c.digits), c.expected) << c.x << " " << c.digits;
}

TEST(FormatOctaveValue, BandCentresAndPreferredNumbers) {
  const struct {
    double x;
    const wchar_t* expected;
  } bands[] = {{630.0, L"630"}, {3.15, L"3.15"}, {5.25, L"5.3"}, {16.0, L"16"},
               {8000.0, L"8000"}, {12.5, L"12.5"}, {63.0, L"63"}, {kNaN, L"-"}};
  for (const auto& c : bands) EXPECT_EQ(FormatOctaveBandValue(c.x), c.expected) << c.x;

  // The mode selects the series to snap to: at mode 3, 1.18 goes to 1.25, while at mode 5, 1180
  // goes to the finer step 1120. The series repeats in each decade, so 9.9 can move up to 10 and
  // 0.0315 is found below 1. Mode 0 gives the same "5.3" as the band text.
  const struct {
    double x;
    int mode;
    const wchar_t* expected;
  } octaves[] = {
      {1.07, 3, L"1"},    {1.18, 3, L"1.25"}, {9.9, 3, L"10"},   {1000.0, 3, L"1000"}, {1.04, 25, L"1.03"}, {9.9, 24, L"9.9"}, {1180.0, 5, L"1120"},
      {0.0315, 3, L"0.0315"}, {31.5, 2, L"31.5"}, {5.25, 0, L"5.3"}, {kNaN, 3, L"-"},
  };
  for (const auto& c : octaves) EXPECT_EQ(FormatOctaveValue(c.x, c.mode), c.expected) << c.x << " " << c.mode;
}

TEST(FixedTexts, FormatsAndNoValue) {
  EXPECT_EQ(FormatFixedDigits(2.5, 2, true), L"2.5");
  EXPECT_EQ(FormatFixedDigits(2.0, 0, true), L"2");
  // When trimming, a negative count still leaves one decimal; without trimming, the next negative
  // count leaves none.
  EXPECT_EQ(FormatFixedDigits(2.26, -3, true), L"2.3");
  EXPECT_EQ(FormatFixedDigits(2.5, 2, false), L"2.50");
  EXPECT_EQ(FormatFixedDigits(2.7, -1, false), L"3");
  // 102 characters are one digit, the point and 100 decimals, the limit that keeps a huge count
  // from producing a huge text.
  EXPECT_EQ(FormatFixedDigits(1.0, 1000000, false).GetLength(), 102);

  EXPECT_EQ(FormatHalfStep(2.5f), L"2.5");
  EXPECT_EQ(FormatHalfStep(3.0f), L"3");
  EXPECT_EQ(FormatHalfStep(-0.5f), L"-0.5");

  EXPECT_EQ(FormatGainFactor(2.5), L"2.5x");
  EXPECT_EQ(FormatGainFactor(10.0), L"10x");
  EXPECT_EQ(FormatGainFactor(0.125), L"0.125x");

  // Two decimals apply below 1 and none from 1 on, so 250.4 is "250".
  EXPECT_EQ(FormatValueRange2(0.5), L"0.50");
  EXPECT_EQ(FormatValueRange2(1.0), L"1");
  EXPECT_EQ(FormatValueRange2(250.4), L"250");

  const double largestFloat = FLT_MAX;
  EXPECT_EQ(FormatFixed2(3.14159), L"3.14");
  EXPECT_EQ(FormatFixed2(-3.14159), L"-3.14");
  for (double x : {DBL_MAX, largestFloat, kNaN, kInf, -kInf}) {
    EXPECT_EQ(FormatFixed2(x), L"-") << x;
    EXPECT_EQ(FormatFixed3(x), L"-") << x;
    EXPECT_EQ(FormatFixed4(x), L"-") << x;
  }
  // Unlike FormatNumber, the fixed formats also treat a finite value beyond the float range as no
  // value.
  EXPECT_EQ(FormatFixed3(1e39), L"-");
  EXPECT_EQ(FormatFixed3(2.5), L"2.5");
  EXPECT_EQ(FormatFixed3(-1.25), L"-1.25");
  EXPECT_EQ(FormatFixed3(7.0), L"7");
  EXPECT_EQ(FormatFixed4(0.12345), L"0.1235");
}

TEST_F(NumberTextsTest, ALanguageSwitchChangesTheNextText) {
  const float wrong = 400.0f;
  EXPECT_EQ(FormatPosition(&wrong), L"undef");
  EXPECT_EQ(FormatRotorSpeed(0.0), L"same as balancing speed");
  // Changing the loaded text directly is enough, since the formatters fetch it at each call and
  // must not cache it.
  g_TextsSensorDlg.PositionUndef = L"nedef.";
  g_TextsBalancerRotorDlg.sameasbalancingspeed = L"wie Auswuchtdrehzahl";
  EXPECT_EQ(FormatPosition(&wrong), L"nedef.");
  EXPECT_EQ(FormatRotorSpeed(0.0), L"wie Auswuchtdrehzahl");
}

}  // namespace
