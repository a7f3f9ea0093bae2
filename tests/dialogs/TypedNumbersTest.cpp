// Typed numbers: what is read, and that refused text leaves the stored value alone.

#include <gtest/gtest.h>

#include <cstdint>

#include "dialogs/TypedNumbers.h"

namespace {

// The value field is what the target must hold after the call: the parsed number when ok is true,
// otherwise the 99 it was seeded with.
struct IntCase {
  const wchar_t* text;
  bool ok;
  int value;
};

TEST(TypedNumbers, IntegersAreReadFromTheStartOrRefused) {
  const IntCase cases[] = {
      {L"42", true, 42},          {L"  -7", true, -7},      {L"+3", true, 3},       {L"12abc", true, 12},
      {L"8.9", true, 8},          {L"abc", false, 99},      {L"", false, 99},       {L"   ", false, 99},
      {L"-", false, 99},          {L"2147483647", true, 2147483647},
      {L"2147483648", false, 99}, {L"-99999999999", false, 99}, {L"nan", false, 99},
  };
  for (const IntCase& c : cases) {
    // Seeded afresh for each case, so a number left by the case before cannot pass for an
    // untouched target.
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

// The seed here is 7.0, which no accepted text yields. 1e999 is well formed but overflows a
// double, so it is refused along with the spelled-out infinities.
TEST(TypedNumbers, DoublesRefuseTextWithoutANumberAndNonFiniteValues) {
  const DoubleCase cases[] = {
      {L"2.5", true, 2.5},     {L" -0.125", true, -0.125}, {L"1e3", true, 1000.0}, {L"3.5Hz", true, 3.5},
      {L"0", true, 0.0},       {L"abc", false, 7.0},       {L"", false, 7.0},      {L"nan", false, 7.0},
      {L"inf", false, 7.0},    {L"-inf", false, 7.0},      {L"1e999", false, 7.0}, {L".", false, 7.0},
  };
  for (const DoubleCase& c : cases) {
    double value = 7.0;
    EXPECT_EQ(TryParseDouble(value, c.text), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(TypedNumbers, FloatsRefuseWhatAFloatCannotHold) {
  float value = 4.0f;
  EXPECT_TRUE(TryParseFloatText(value, L"0.25"));
  EXPECT_EQ(value, 0.25f);
  // 1e300 fits a double but lies far beyond the largest float, about 3.4e38. The check after the
  // next refusal covers both, as 0.25 must survive them.
  EXPECT_FALSE(TryParseFloatText(value, L"1e300"));
  EXPECT_FALSE(TryParseFloatText(value, L"x1"));
  EXPECT_EQ(value, 0.25f);
}

TEST(TypedNumbers, ScaledValuesAreDividedByTheUnitFactor) {
  // 600 CPM typed where one hertz shows as 60 CPM.
  float hertz = 1.0f;
  EXPECT_TRUE(TryParseScaledFloatText(hertz, L"600", 60.0));
  EXPECT_EQ(hertz, 10.0f);
  EXPECT_FALSE(TryParseScaledFloatText(hertz, L"600", 0.0));
  EXPECT_FALSE(TryParseScaledFloatText(hertz, L"none", 60.0));
  // The range check has to apply to the quotient: 1e30 fits a float, but 1e30 / 1e-10 = 1e40 does
  // not.
  EXPECT_FALSE(TryParseScaledFloatText(hertz, L"1e30", 1e-10));
  EXPECT_EQ(hertz, 10.0f);
  double speed = 1.0;
  EXPECT_TRUE(TryParseScaledDoubleText(speed, L"1500", 60.0));
  EXPECT_EQ(speed, 25.0);
  EXPECT_FALSE(TryParseScaledDoubleText(speed, L"inf", 60.0));
  EXPECT_EQ(speed, 25.0);
}

TEST(TypedNumbers, ShortsRefuseValuesOutsideSixteenBits) {
  std::uint16_t bars = 5;
  EXPECT_TRUE(TryParseShortText(bars, L"65535"));
  EXPECT_EQ(bars, 65535);
  EXPECT_FALSE(TryParseShortText(bars, L"65536"));
  EXPECT_FALSE(TryParseShortText(bars, L"-1"));
  EXPECT_FALSE(TryParseShortText(bars, L"bars"));
  EXPECT_EQ(bars, 65535);
  // The limits follow the type of the target: 32768 lies within the unsigned range used above, yet
  // is one too many for a signed target.
  std::int16_t level = 0;
  EXPECT_TRUE(TryParseShortText(level, L"-32768"));
  EXPECT_EQ(level, -32768);
  EXPECT_FALSE(TryParseShortText(level, L"32768"));
  EXPECT_EQ(level, -32768);
}

}  // namespace
