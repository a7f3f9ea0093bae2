// Typed numbers: what is read, and that refused text leaves the stored value alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>

#include "controls/entry/TypedNumbers.h"
#include "settings/TextCatalogue.h"

namespace {

// The value is what the variable holds after the call: the parsed number, or the initial 99 if the
// text was refused.
struct IntCase {
  const wchar_t* text;
  bool ok;
  int value;
};

// Blanks around the number are allowed, anything else left over is not. The value counts and not
// the spelling: 1e3 is the whole number 1000 and is taken, 8.9 is refused and not cut to 8.
// 2147483647 is the largest int, and one more is refused instead of wrapping.
TEST(TypedNumbers, IntegersAreTheWholeTextOrRefused) {
  const IntCase cases[] = {
      {L"42", true, 42},          {L"  -7 ", true, -7},     {L"+3", true, 3},       {L"12abc", false, 99},
      {L"8.9", false, 99},        {L"1-5", false, 99},      {L"1e3", true, 1000},   {L"0x10", false, 99},
      {L"abc", false, 99},        {L"", false, 99},         {L"   ", false, 99},
      {L"-", false, 99},          {L"2147483647", true, 2147483647},
      {L"2147483648", false, 99}, {L"-99999999999", false, 99}, {L"nan", false, 99},
  };
  for (const IntCase& c : cases) {
    // No accepted text in the table stands for 99, so finding it afterwards shows that the
    // variable was not written.
    int value = 99;
    EXPECT_EQ(TryParseInt(value, c.text), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

struct DoubleCase {
  const wchar_t* text;
  bool ok;
  double value;
};

// The C library's own conversion would accept hexadecimal, infinity and nan, so these need a
// refusal of their own. 1e999 is well formed but too large for a double, and is refused like the
// other non-finite values.
TEST(TypedNumbers, DoublesRefuseTextWithoutANumberAndNonFiniteValues) {
  const DoubleCase cases[] = {
      {L"2.5", true, 2.5},     {L" -0.125", true, -0.125}, {L"1e3", true, 1000.0}, {L"3.5Hz", false, 7.0},
      {L"50x", false, 7.0},    {L"1-5", false, 7.0},       {L"0.25x", false, 7.0}, {L"1e", false, 7.0},
      {L"0x1p3", false, 7.0},  {L"infinity", false, 7.0},  {L"2.5 3", false, 7.0}, {L"--1", false, 7.0},
      {L"0", true, 0.0},       {L"abc", false, 7.0},       {L"", false, 7.0},      {L"nan", false, 7.0},
      {L"inf", false, 7.0},    {L"-inf", false, 7.0},      {L"1e999", false, 7.0}, {L".", false, 7.0},
  };
  for (const DoubleCase& c : cases) {
    double value = 7.0;
    EXPECT_EQ(TryParseDouble(value, c.text), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// 1e300 is a finite double but far above the largest float, about 3.4e38, so it has to be refused
// before it is narrowed. After both refusals the 0.25 read first is still there.
TEST(TypedNumbers, FloatsRefuseWhatAFloatCannotHold) {
  float value = 4.0f;
  EXPECT_TRUE(TryParseFloatText(value, L"0.25"));
  EXPECT_EQ(value, 0.25f);
  EXPECT_FALSE(TryParseFloatText(value, L"1e300"));
  EXPECT_FALSE(TryParseFloatText(value, L"x1"));
  EXPECT_EQ(value, 0.25f);
}

TEST(TypedNumbers, ScaledValuesAreDividedByTheUnitFactor) {
  // 600 CPM typed where one hertz shows as 60 CPM.
  float hertz = 1.0f;
  // 600 / 60 = 10. A factor of 0 is refused, as it cannot divide.
  EXPECT_TRUE(TryParseScaledFloatText(hertz, L"600", 60.0));
  EXPECT_EQ(hertz, 10.0f);
  EXPECT_FALSE(TryParseScaledFloatText(hertz, L"600", 0.0));
  EXPECT_FALSE(TryParseScaledFloatText(hertz, L"none", 60.0));
  // Both numbers are fine by themselves, but 1e30 / 1e-10 is 1e40, more than a float holds. The
  // range therefore has to be checked after the division.
  EXPECT_FALSE(TryParseScaledFloatText(hertz, L"1e30", 1e-10));
  EXPECT_EQ(hertz, 10.0f);
  double speed = 1.0;
  EXPECT_TRUE(TryParseScaledDoubleText(speed, L"1500", 60.0));
  EXPECT_EQ(speed, 25.0);
  EXPECT_FALSE(TryParseScaledDoubleText(speed, L"inf", 60.0));
  EXPECT_EQ(speed, 25.0);
}

// The limits follow the type of the variable: 0 to 65535 for the unsigned one, -32768 to 32767 for
// the signed one. A typed -1 must be refused and not wrap to 65535.
TEST(TypedNumbers, ShortsRefuseValuesOutsideSixteenBits) {
  std::uint16_t bars = 5;
  EXPECT_TRUE(TryParseShortText(bars, L"65535"));
  EXPECT_EQ(bars, 65535);
  EXPECT_FALSE(TryParseShortText(bars, L"65536"));
  EXPECT_FALSE(TryParseShortText(bars, L"-1"));
  EXPECT_FALSE(TryParseShortText(bars, L"bars"));
  EXPECT_EQ(bars, 65535);
  std::int16_t level = 0;
  EXPECT_TRUE(TryParseShortText(level, L"-32768"));
  EXPECT_EQ(level, -32768);
  EXPECT_FALSE(TryParseShortText(level, L"32768"));
  EXPECT_EQ(level, -32768);
}

// The one path of an entry with limits: the verdict and the refusal's text for the class of
// texts every entry is fed, against limits of either kind.
TEST(TypedNumbers, AnEntrysLimitsGiveTheVerdictAndTheRefusalNamesTheBrokenLimit) {
  // The refusals are the catalogue's texts, which a test run on its own has not registered yet.
  g_TextCatalogue.RegisterAll();
  // Both limits belong to the allowed range, so 3 and 255 themselves are taken. The last member
  // asks for whole numbers, which the second set of limits does not.
  const NumberLimits count{3.0, 255.0, true};
  const NumberLimits scale{0.0, 1.0, false};
  // The limits are judged before wholeness: 2.5 is reported as below 3, while 3.5 lies within the
  // limits and is refused as no valid number. Text too large for a double still has a direction,
  // so 1e999 is above and -1e999 below.
  struct Case {
    const wchar_t* text;
    const NumberLimits* limits;
    TypedNumberVerdict verdict;
    const wchar_t* refusal;
  };
  const Case cases[] = {
      {L"", &count, TypedNumberVerdict::kNoNumber, L"Components: invalid value"},
      {L"abc", &count, TypedNumberVerdict::kNoNumber, L"Components: invalid value"},
      {L"50x", &count, TypedNumberVerdict::kNoNumber, L"Components: invalid value"},
      {L"1-5", &count, TypedNumberVerdict::kNoNumber, L"Components: invalid value"},
      {L"nan", &count, TypedNumberVerdict::kNoNumber, L"Components: invalid value"},
      {L"3.5", &count, TypedNumberVerdict::kNoNumber, L"Components: invalid value"},
      {L"2.5", &count, TypedNumberVerdict::kBelow, L"Components: must be greater or equal to 3"},
      {L"-1", &count, TypedNumberVerdict::kBelow, L"Components: must be greater or equal to 3"},
      {L"2", &count, TypedNumberVerdict::kBelow, L"Components: must be greater or equal to 3"},
      {L"300", &count, TypedNumberVerdict::kAbove, L"Components: must be less or equal to 255"},
      {L"1e30", &count, TypedNumberVerdict::kAbove, L"Components: must be less or equal to 255"},
      {L"1e999", &count, TypedNumberVerdict::kAbove, L"Components: must be less or equal to 255"},
      {L"-1e999", &count, TypedNumberVerdict::kBelow, L"Components: must be greater or equal to 3"},
      {L"3", &count, TypedNumberVerdict::kTaken, L""},
      {L"255", &count, TypedNumberVerdict::kTaken, L""},
      {L"1.7", &scale, TypedNumberVerdict::kAbove, L"Components: must be less or equal to 1"},
      {L"0.25x", &scale, TypedNumberVerdict::kNoNumber, L"Components: invalid value"},
      {L"-0.001", &scale, TypedNumberVerdict::kBelow, L"Components: must be greater or equal to 0"},
      {L"0.25", &scale, TypedNumberVerdict::kTaken, L""},
  };
  for (const Case& c : cases) {
    double value = 42.0;
    const TypedNumberVerdict verdict = JudgeTypedNumber(c.text, *c.limits, value);
    EXPECT_EQ(verdict, c.verdict) << CString(c.text).str().size() << " " << static_cast<int>(verdict);
    // The refusal is also asked for when the number was taken, and must then be empty.
    EXPECT_EQ(TypedNumberRefusal(verdict, L"Components", *c.limits), CString(c.refusal));
    if (verdict != TypedNumberVerdict::kTaken) {
      EXPECT_EQ(value, 42.0);
    } else {
      // The accepted value must equal the library's conversion of the same text exactly, with no
      // rounding added on the way.
      EXPECT_EQ(value, std::wcstod(c.text, nullptr));
    }
  }
}

// Ten significant digits are kept: 1000000000 just fits without an exponent, and the largest float
// is rounded to 3.402823466e+38.
TEST(TypedNumbers, LimitsArePrintedAsTheNumberAUserWouldType) {
  EXPECT_EQ(FormatNumberLimit(255.0), CString(L"255"));
  EXPECT_EQ(FormatNumberLimit(-360.0), CString(L"-360"));
  EXPECT_EQ(FormatNumberLimit(1000000000.0), CString(L"1000000000"));
  EXPECT_EQ(FormatNumberLimit(0.001), CString(L"0.001"));
  EXPECT_EQ(FormatNumberLimit(0.05), CString(L"0.05"));
  EXPECT_EQ(FormatNumberLimit(3.4028234663852886e38), CString(L"3.402823466e+38"));
  // Limits are multiplied by the factor by which typed values are divided: 0.01 * 60 = 0.6 and
  // 1000 * 60 = 60000. They are thus shown in the unit the user types.
  const NumberLimits cpm = ScaledLimits(NumberLimits{0.01, 1000.0, false}, 60.0);
  EXPECT_EQ(FormatNumberLimit(cpm.lowest), CString(L"0.6"));
  EXPECT_EQ(FormatNumberLimit(cpm.highest), CString(L"60000"));
}

}  // namespace
