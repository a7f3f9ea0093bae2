/*
 * Tests the arithmetic that turns a motor's line frequency, running speed, pole pairs and rotor
 * bars into the frequencies to look for, and then into measurement settings.
 * EvaluateMcsaFrequencies works first; its NeededRange goes to ChooseMcsaHighFrequency, and the
 * chosen range goes with the resolution to ChooseMcsaLines. Input that can't be evaluated sets a
 * flag and gives a resolution of 1.0, so the choosers still get usable numbers.
 */
#include "datamodel/records/McsaEvaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using m7100::ChooseMcsaHighFrequency;
using m7100::ChooseMcsaLines;
using m7100::EvaluateMcsaFrequencies;
using m7100::McsaEvaluation;

constexpr double kMaxLine = 1000.0;

void ExpectAllFinite(const McsaEvaluation& e) {
  for (double v : {e.synchronousSpeed, e.slipFrequency, e.polePassFrequency, e.lowerSideband, e.upperSideband,
                   e.barFrequency, e.resolution, e.NeededRange()})
    EXPECT_TRUE(std::isfinite(v)) << v;
}

TEST(McsaEvaluation, FourPoleMotorWithSlip) {
  // Synchronous speed is 50 / 2 = 25, slip is 25 - 24.5 = 0.5, and the pole pass frequency is the
  // slip times four poles, 2.0. The sidebands lie that far either side of the line, and the
  // resolution 0.125 is 2.0 / 16.
  const McsaEvaluation e = EvaluateMcsaFrequencies(50.0, 24.5, 2, 0, kMaxLine);
  EXPECT_FALSE(e.AnyFlag());
  EXPECT_DOUBLE_EQ(e.synchronousSpeed, 25.0);
  EXPECT_DOUBLE_EQ(e.slipFrequency, 0.5);
  EXPECT_DOUBLE_EQ(e.polePassFrequency, 2.0);
  EXPECT_DOUBLE_EQ(e.resolution, 0.125);
  EXPECT_DOUBLE_EQ(e.lowerSideband, 48.0);
  EXPECT_DOUBLE_EQ(e.upperSideband, 52.0);
  EXPECT_DOUBLE_EQ(e.NeededRange(), 100.0);  // max(2 * 50, 0.2 + 52)
  // Without rotor bars the values derived from them stay 0 too, instead of becoming 0 + 3 * 50 =
  // 150.
  EXPECT_EQ(e.barFrequency, 0.0);
  EXPECT_EQ(e.barPlus3Line, 0.0);

  // The starting values are not the expected ones, so a chooser that reports success without
  // writing is caught.
  float high = 12800.0f;
  ASSERT_TRUE(ChooseMcsaHighFrequency(e.NeededRange(), high));
  EXPECT_EQ(high, 100.0f);
  std::int32_t lines = 25600;
  ASSERT_TRUE(ChooseMcsaLines(high, e.resolution, lines));
  EXPECT_EQ(lines, 800);  // 100 / 800 = 0.125
}

TEST(McsaEvaluation, RotorBarFrequencies) {
  // 28 bars * 24.5 = 686, with the other values 50 and 150 either side.
  const McsaEvaluation e = EvaluateMcsaFrequencies(50.0, 24.5, 2, 28, kMaxLine);
  EXPECT_DOUBLE_EQ(e.barFrequency, 686.0);
  EXPECT_DOUBLE_EQ(e.barMinusLine, 636.0);
  EXPECT_DOUBLE_EQ(e.barMinus3Line, 536.0);
  EXPECT_DOUBLE_EQ(e.barPlusLine, 736.0);
  EXPECT_DOUBLE_EQ(e.barPlus3Line, 836.0);
}

TEST(McsaEvaluation, SlipTooSmallToResolveSetsTheSpeedFlag) {
  const McsaEvaluation e = EvaluateMcsaFrequencies(50.0, 49.99, 1, 0, kMaxLine);
  EXPECT_NEAR(e.polePassFrequency, 0.02, 1e-9);  // w would be 0.00125
  EXPECT_TRUE(e.speedTooHigh);
  EXPECT_FALSE(e.lineFrequencyInvalid);
  EXPECT_FALSE(e.speedMissing);
  EXPECT_EQ(e.resolution, 1.0);
  EXPECT_DOUBLE_EQ(e.NeededRange(), 100.0);  // sidebands do not count with a flag
}

struct FlagCase {
  const char* name;
  double line;
  double speed;
  int polePairs;
  bool invalid;
  bool missing;
  bool tooHigh;
};

class McsaFlags : public ::testing::TestWithParam<FlagCase> {};

// The line check comes before the speed check: with a line of 0.5 and two pole pairs the speed
// 24.0 is far above the synchronous 0.25, yet only the line flag is set.
TEST_P(McsaFlags, FlagsAndFallbackResolution) {
  const FlagCase& c = GetParam();
  const McsaEvaluation e = EvaluateMcsaFrequencies(c.line, c.speed, c.polePairs, 10, kMaxLine);
  EXPECT_EQ(e.lineFrequencyInvalid, c.invalid);
  EXPECT_EQ(e.speedMissing, c.missing);
  EXPECT_EQ(e.speedTooHigh, c.tooHigh);
  if (e.AnyFlag()) {
    EXPECT_EQ(e.resolution, 1.0);
  }
  // An invalid line frequency is not doubled: 1000.5 would ask for 2001 and NaN for nothing
  // usable, so the range falls back to 100.
  if (c.invalid) {
    EXPECT_EQ(e.NeededRange(), 100.0);
  }
  ExpectAllFinite(e);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, McsaFlags,
    ::testing::Values(FlagCase{"LineBelow1Hz", 0.5, 24.0, 2, true, false, false},
                      FlagCase{"LineAboveLimit", 1000.5, 24.0, 2, true, false, false},
                      FlagCase{"LineAtLimit", 1000.0, 400.0, 2, false, false, false},
                      FlagCase{"LineNaN", std::numeric_limits<double>::quiet_NaN(), 24.0, 2, true, false, false},
                      FlagCase{"SpeedNaN", 50.0, std::numeric_limits<double>::quiet_NaN(), 2, false, true, false},
                      FlagCase{"NoSpeed", 50.0, 0.0, 2, false, true, false},
                      FlagCase{"NegativeSpeed", 50.0, -3.0, 2, false, true, false},
                      FlagCase{"AtSynchronousSpeed", 50.0, 25.0, 2, false, false, true},
                      FlagCase{"AboveSynchronousSpeed", 50.0, 26.0, 2, false, false, true},
                      FlagCase{"ZeroPolePairs", 50.0, 24.0, 0, true, false, false},
                      FlagCase{"NegativePolePairs", 50.0, 24.0, -2, true, false, false}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST(McsaEvaluation, ZeroPolePairsDividesNothing) {
  const McsaEvaluation e = EvaluateMcsaFrequencies(50.0, 24.5, 0, 28, kMaxLine);
  EXPECT_TRUE(e.lineFrequencyInvalid);
  EXPECT_EQ(e.synchronousSpeed, 0.0);
  EXPECT_EQ(e.polePassFrequency, 0.0);
  EXPECT_EQ(e.NeededRange(), 100.0);
  std::int32_t lines = 0;
  ASSERT_TRUE(ChooseMcsaLines(100.0, e.resolution, lines));
  EXPECT_EQ(lines, 100);
}

TEST(McsaEvaluation, RangeAndLineTables) {
  struct RangeCase {
    double needed;
    bool found;
    float high;
  };
  // The smallest range that covers the need is chosen, so 12.5 stays and 12.6 moves to 25. Beyond
  // the largest, 25600, the result is false and the output keeps its 777.
  for (const RangeCase& c : {RangeCase{0.0, true, 12.5f}, RangeCase{12.5, true, 12.5f}, RangeCase{12.6, true, 25.0f},
                             RangeCase{100.0, true, 100.0f}, RangeCase{1600.1, true, 3200.0f},
                             RangeCase{25600.0, true, 25600.0f}, RangeCase{25600.5, false, 777.0f}}) {
    float high = 777.0f;
    EXPECT_EQ(ChooseMcsaHighFrequency(c.needed, high), c.found) << c.needed;
    EXPECT_EQ(high, c.high) << c.needed;
  }
  struct LinesCase {
    double range;
    double resolution;
    bool found;
    std::int32_t lines;
  };
  // The fewest lines that reach the resolution are chosen, as in 100 / 25 = 4. The last row would
  // need 25.6 million lines, more than the table offers, so lines stays 5.
  for (const LinesCase& c : {LinesCase{100.0, 1.0, true, 100}, LinesCase{100.0, 4.0, true, 25},
                             LinesCase{12800.0, 0.0078125, true, 1638400}, LinesCase{25600.0, 0.0078125, true, 3276800},
                             LinesCase{25600.0, 0.001, false, 5}}) {
    std::int32_t lines = 5;
    EXPECT_EQ(ChooseMcsaLines(c.range, c.resolution, lines), c.found) << c.range << " " << c.resolution;
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
