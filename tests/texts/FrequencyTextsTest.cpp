/*
 * Pins how measured values, frequencies and band labels read in the configured units. Frequencies
 * are held in Hz and converted only for display, so the tests format in Hz first and then call
 * UseCpm to see the same numbers times 60. Values that stand for no reading, such as NaN or
 * FLT_MAX, must come out as a dash. The last test joins these parts into the band text of a whole
 * definition.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "texts/FrequencyTexts.h"
#include "texts/GlobalOptionsFixture.h"

namespace {

using m7100::Unit;
using m7100::kNoPrefix;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class FrequencyTextsTest : public pm::test::GlobalOptionsTest {
 protected:
  void UseCpm() { Options().frequencyUnit = 24; }  // 60 per Hz
};

// Each character is cut to one byte, so this suits ASCII texts only. A std::string is what the
// StartsWith matcher below works on.
std::string Narrow(const CString& text) {
  std::string s;
  for (wchar_t c : text.str()) s += static_cast<char>(c);
  return s;
}

TEST_F(FrequencyTextsTest, ValuesTakeTheDecimalsOfTheirUnit) {
  // With 4 digits a unit without a rule of its own shows 1.23456 as 1.235. Phase range 0 is -180
  // to 180 degrees, so 190 is shown as 190 - 360 = -170.
  Options().precisionGraph = 4;
  Options().phaseRange = 0;
  // The prefix counts as much as the unit: mm/s has a fixed single decimal, while m/s, the same
  // unit without prefix, falls back to the digits of the option.
  const struct {
    Unit unit;
    double x;
    const wchar_t* expected;
  } cases[] = {
      {Unit(8, kNoPrefix), 1.23456, L"1.23"},  // g
      {Unit(7, kNoPrefix), 1.23456, L"1.2"},   // m/s²
      {Unit(5, 5), 1.23456, L"1.2"},           // mm/s
      {Unit(6, kNoPrefix), 1.23456, L"1.235"}, // ips
      {Unit(2, 5), 1.23456, L"1.235"},         // mm
      {Unit(2, 6), 1.23456, L"1.2"},           // µm
      {Unit(4, kNoPrefix), 1.23456, L"1.23"},  // mil
      {Unit(3, kNoPrefix), 1.23456, L"1.2"},   // in
      {Unit(18, kNoPrefix), 1.23456, L"1.2"},  // gram
      {Unit(18, 3), 1.23456, L"1.235"},        // kg
      {Unit(26, kNoPrefix), 1.23456, L"1.235"},// oz
      {Unit(13, kNoPrefix), 1.23456, L"1.2"},  // Hz
      {Unit(25, kNoPrefix), 1.23456, L"1.2"},  // CPS
      {Unit(14, kNoPrefix), 1.23456, L"1"},    // RPM
      {Unit(24, kNoPrefix), 1.23456, L"1"},    // CPM
      {Unit(31, kNoPrefix), 190.0, L"-170.0"}, // degrees in -180 .. 180
      {Unit(32, kNoPrefix), 1.23456, L"1.235"},// % : the value digits decide
      {Unit(5, kNoPrefix), 1.23456, L"1.235"}, // m/s is no listed unit either
      {Unit(5, 5), DBL_MAX, L"-"},
      {Unit(5, 5), FLT_MAX, L"-"},
      {Unit(5, 5), kNaN, L"-"},
      {Unit(31, kNoPrefix), kNaN, L"-"},
      {Unit(32, kNoPrefix), -std::numeric_limits<double>::infinity(), L"-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatValueByUnit(c.x, c.unit), c.expected) << c.unit.id << "/" << c.unit.prefix << " " << c.x;
  }
}

// These decimals differ from those of FormatValueByUnit. For metric lengths they keep a resolution
// of one millimetre: none for mm, one for cm, two for dm and three for m.
TEST_F(FrequencyTextsTest, LengthsOfTheBalancingWindows) {
  EXPECT_EQ(FormatValueByUnit2(12.345, Unit(2, 5)), L"12");        // mm
  EXPECT_EQ(FormatValueByUnit2(12.345, Unit(2, 10)), L"12.3");     // cm
  EXPECT_EQ(FormatValueByUnit2(2.5, Unit(2, 9)), L"2.50");         // dm
  EXPECT_EQ(FormatValueByUnit2(12.345, Unit(2, kNoPrefix)), L"12.345");  // m
  EXPECT_EQ(FormatValueByUnit2(12.345, Unit(4, kNoPrefix)), L"12");      // mil
  EXPECT_EQ(FormatValueByUnit2(12.345, Unit(3, kNoPrefix)), L"12.3");    // in
  EXPECT_EQ(FormatValueByUnit2(2.5, Unit(36, kNoPrefix)), L"2.50");      // ft
  EXPECT_EQ(FormatValueByUnit2(2.5, Unit(39, kNoPrefix)), L"2.500");     // yd
  EXPECT_EQ(FormatValueByUnit2(12.345, Unit(18, 3)), L"12.345");         // kg: not a length
  EXPECT_EQ(FormatValueByUnit2(kNaN, Unit(2, 5)), L"-");
}

TEST_F(FrequencyTextsTest, UnitSystems) {
  const Unit mmPerS(5, 5), ips(6, kNoPrefix);
  Options().unitsType = 0;
  EXPECT_EQ(FormatUnitBySystem(mmPerS, ips), L"mm/s");
  EXPECT_DOUBLE_EQ(ConvertForUnitSystem(25.4, mmPerS, ips), 25.4);
  Options().unitsType = 1;
  EXPECT_EQ(FormatUnitBySystem(mmPerS, ips), L"ips");
  // 25.4 mm/s is one inch per second; the comparison allows for rounding in the conversion.
  EXPECT_NEAR(ConvertForUnitSystem(25.4, mmPerS, ips), 1.0, 1e-12);
}

TEST_F(FrequencyTextsTest, FrequenciesInTheConfiguredUnit) {
  const float twelveAndHalf = 12.5f;
  const std::int32_t setting = 400;
  // The flag tells whether zero is a real value; without it zero reads as a word.
  EXPECT_EQ(FormatFreqOrNone(0, false), L"none");
  EXPECT_EQ(FormatFreqOrNone(0, true), L"0");
  EXPECT_EQ(FormatFreqOrNone(12.50, false), L"12.5");
  EXPECT_EQ(FormatFreqOrNone(1000, false), L"1000");
  // The word depends on the value before rounding: 0.04 is not zero, so it reads 0 and not none.
  EXPECT_EQ(FormatFreqOrNone(0.04, false), L"0");
  EXPECT_EQ(FormatFreqOrNone(kNaN, false), L"-");
  EXPECT_EQ(FormatFreqOrNone(FLT_MAX, true), L"-");
  EXPECT_EQ(FormatFreqOrNone2(0, false), L"by fmax");
  EXPECT_EQ(FormatFreqOrNone2(10, false), L"10");
  EXPECT_EQ(FormatFreqPtrOrNone(nullptr, true), L"???");
  EXPECT_EQ(FormatFreqPtrOrNone2(nullptr, true), L"???");
  EXPECT_EQ(FormatFloat1Unit(&twelveAndHalf), L"12.5Hz");
  // The unit is added even when there is no value.
  EXPECT_EQ(FormatFloat1Unit(nullptr), L"???Hz");
  EXPECT_EQ(FormatFrequencySetting(&setting), L"400");
  EXPECT_EQ(FormatFrequencySetting(nullptr), L"???");

  UseCpm();
  EXPECT_EQ(FormatFreqOrNone(12.50, false), L"750");
  EXPECT_EQ(FormatFreqPtrOrNone(&twelveAndHalf, false), L"750");
  EXPECT_EQ(FormatFloat1Unit(&twelveAndHalf), L"750CPM");
  EXPECT_EQ(FormatFrequencySetting(&setting), L"24000");
}

TEST_F(FrequencyTextsTest, Labels) {
  Options().speedUnit = 14;
  EXPECT_EQ(FormatSpeedUnitLabel(L"Speed"), L"Speed [RPM]");
  EXPECT_EQ(FormatSamplingFreqLabel(), L"Sampling Frequency[Hz]");
  // Types 12 to 14 change both labels, but 4, 5, 11 and 22 change only the upper one. Other types,
  // even the unknown 99, get the plain band labels.
  const struct {
    std::uint32_t type;
    const wchar_t* upper;
    const wchar_t* lower;
  } cases[] = {
      {4, L"Range[Hz]", L"Band fmin[Hz]"},       {5, L"Range[Hz]", L"Band fmin[Hz]"},
      {11, L"Range[Hz]", L"Band fmin[Hz]"},      {22, L"Range[Hz]", L"Band fmin[Hz]"},
      {12, L"DEMOD fmax[Hz]", L"DEMOD fmin[Hz]"}, {13, L"DEMOD fmax[Hz]", L"DEMOD fmin[Hz]"},
      {14, L"DEMOD fmax[Hz]", L"DEMOD fmin[Hz]"}, {1, L"Band fmax[Hz]", L"Band fmin[Hz]"},
      {99, L"Band fmax[Hz]", L"Band fmin[Hz]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatBandLabel(c.type), c.upper) << c.type;
    EXPECT_EQ(FormatBandMinLabel(c.type), c.lower) << c.type;
  }
  UseCpm();
  EXPECT_EQ(FormatSamplingFreqLabel(), L"Sampling Frequency[CPM]");
  EXPECT_EQ(FormatBandLabel(13), L"DEMOD fmax[CPM]");
}

TEST_F(FrequencyTextsTest, BandOfADefinition) {
  // The sample rate is that of the band table: 2.56 x the first band (12.5 x 2^k Hz) at
  // least the upper frequency.
  MeasDef time;
  ASSERT_TRUE(time.SetType(kMeasTime));
  time.settings.time.lowFrequency = 0.0f;
  time.settings.time.highFrequency = 1000.0f;
  // The first band of at least 1000 Hz is 1600 Hz, and 2.56 x 1600 = 4096. An upper frequency of
  // 800 Hz is itself a band, so it gives 2048.
  EXPECT_EQ(Narrow(FormatBandText(time)), " B:0-1000Hz FS:4096Hz");
  time.settings.time.lowFrequency = 10.0f;
  time.settings.time.highFrequency = 800.0f;
  EXPECT_EQ(Narrow(FormatBandText(time)), " B:10-800Hz FS:2048Hz");

  // Zero means no upper limit. Only the start of the text is compared, which leaves the rate open.
  time.settings.time.highFrequency = 0.0f;
  EXPECT_THAT(Narrow(FormatBandText(time)), ::testing::StartsWith(" Bmin:10Hz FS:"));
  time.settings.time.lowFrequency = 0.0f;
  EXPECT_THAT(Narrow(FormatBandText(time)), ::testing::StartsWith(" B:none FS:"));

  // A type without a lower band frequency.
  MeasDef frf;
  ASSERT_TRUE(frf.SetType(kMeasFrf));
  frf.settings.frf.highFrequency = 800.0f;
  EXPECT_EQ(Narrow(FormatBandText(frf)), " B:?""?""?-800Hz FS:2048Hz");

  UseCpm();
  time.settings.time.lowFrequency = 10.0f;
  time.settings.time.highFrequency = 1000.0f;
  // The rate is found in Hz and converted last: 4096 x 60 = 245760.
  EXPECT_EQ(Narrow(FormatBandText(time)), " B:600-60000CPM FS:245760CPM");
}

}  // namespace
