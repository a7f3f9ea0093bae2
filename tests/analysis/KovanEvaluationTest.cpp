// The speed-dependent limit curves and the KOVAN evaluation over the value block.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "analysis/limits/KovanEvaluation.h"
#include "analysis/limits/SpeedLimit.h"

namespace {

using Block = std::array<BYTE, 79>;

void Put(Block& block, std::size_t at, double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  for (std::size_t i = 0; i < 8; ++i) block[at + i] = static_cast<BYTE>(bits >> (8 * i));
}

double Get(const Block& block, std::size_t at) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(block[at + i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

TEST(SpeedLimitTest, Curves) {
  struct Case {
    double rpm;
    int curve;
    double coef;
    double expected;
  };
  const Case cases[] = {
      {400, 0, 1, 0.15},
      {400.5, 0, 1, 0.001227 * 400.5 - 0.34},
      {2300, 0, 2, 4.9642},
      {2301, 0, 1, 2.5},
      {12001, 0, 1, 2.5},
      {600, 0, 1, 0.3962},
      {50000, 1, 1, 1.5},
      {0, 1, 3, 0.45},
      {7000, 1, 1, 0.000204 * 7000 + 0.068},
      {7001, 1, 1, 1.5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(BrenkLimitAtSpeed(c.rpm, c.curve, c.coef), c.expected, 1e-12) << c.rpm << " " << c.curve;
  }
  // A speed that is none takes the last segment, whose slope 0 keeps it none.
  EXPECT_TRUE(std::isnan(BrenkLimitAtSpeed(NAN, 0, 1)));
  // The pieces do not meet exactly.
  EXPECT_NEAR(BrenkLimitAtSpeed(400.0001, 0, 1), 0.1508, 1e-6);
  EXPECT_NEAR(BrenkLimitAtSpeed(2300, 0, 1), 2.4821, 1e-12);
}

TEST(KovanEvaluationTest, LimitsAndBarsAtTheirBytePositions) {
  Block block{};
  block.fill(0xAB);
  const double rpm = 1500;
  const double l0 = BrenkLimitAtSpeed(rpm, 0, 1.0);
  const double l1 = BrenkLimitAtSpeed(rpm, 1, 2.0);
  Put(block, 0, 1.5 * l1);    // acceleration: half of 3 L
  Put(block, 8, 6 * l0);      // velocity: capped
  Put(block, 38, 0.0);        // share 1
  Put(block, 46, 3 * l0);     // share 2: full bar
  Put(block, 54, l0);         // share 3: a third
  Put(block, 62, -l0);        // share 4: negative gives no bar
  KovanSetLimitsAndBars(block, rpm, 1.0, 2.0);
  EXPECT_EQ(Get(block, 22), l0);
  EXPECT_EQ(Get(block, 30), l1);
  EXPECT_EQ(block[16], 255);
  EXPECT_EQ(block[17], 127);
  EXPECT_EQ(block[18], 0);
  EXPECT_EQ(block[19], 85);   // share 3 on bar 3
  EXPECT_EQ(block[20], 255);  // share 2 on bar 4
  EXPECT_EQ(block[21], 0);
  // Nothing beyond the evaluated fields is touched.
  for (std::size_t i = 70; i < block.size(); ++i) EXPECT_EQ(block[i], 0xAB) << i;

  std::array<BYTE, 69> shortBlock{};
  KovanSetLimitsAndBars(shortBlock, rpm, 1.0, 1.0);
  for (BYTE b : shortBlock) EXPECT_EQ(b, 0);
}

TEST(KovanEvaluationTest, SplitOfTheEnergies) {
  struct Case {
    double e1, e2, eH, total;
    double s1, s2, s3, s4;
  };
  const Case cases[] = {
      {9, 1, 0.5, 20, 9, 0, 10.5, 9.5},
      {9, 0.2, 0.3, 9.5, 9.5, 0, 0, 0},
      {1, 3, 0, 5, 0, 4, 0, 1},
      {9, 5, 0, 14, 9, 5, 14, 0},           // neither c1 nor c2 nor c3
      {9, 5, -10, 10, 9 + 5.0 / 9, -5, 0, 6},  // c2 without c1: e1 - S / 9
      {90, 41, 0, 100, 90, 41, 131, 0},     // total below T: share 4 is 0
  };
  for (const Case& c : cases) {
    double s1 = -1, s2 = -1, s3 = -1, s4 = -1;
    KovanSplitEnergies(c.e1, c.e2, c.eH, c.total, s1, s2, s3, s4);
    EXPECT_DOUBLE_EQ(s1, c.s1) << c.e1 << " " << c.e2 << " " << c.eH;
    EXPECT_DOUBLE_EQ(s2, c.s2) << c.e1 << " " << c.e2 << " " << c.eH;
    EXPECT_DOUBLE_EQ(s3, c.s3) << c.e1 << " " << c.e2 << " " << c.eH;
    EXPECT_DOUBLE_EQ(s4, c.s4) << c.e1 << " " << c.e2 << " " << c.eH;
  }
}

TEST(KovanEvaluationTest, SharesInPerCent) {
  Block block{};
  for (std::size_t at : {38u, 46u, 54u, 62u}) Put(block, at, 1.0);
  double p[4];
  KovanSharePercents(block, p[0], p[1], p[2], p[3]);
  for (double x : p) EXPECT_DOUBLE_EQ(x, 25.0);

  Put(block, 38, 3.0);
  Put(block, 46, 1.0);
  Put(block, 54, 0.0);
  Put(block, 62, 0.0);
  KovanSharePercents(block, p[0], p[1], p[2], p[3]);
  EXPECT_DOUBLE_EQ(p[0], 75.0);
  EXPECT_DOUBLE_EQ(p[1], 25.0);
  EXPECT_DOUBLE_EQ(p[3], 0.0);

  // No energy at all: no share instead of numbers that are none.
  Block empty{};
  for (double& x : p) x = 7.0;
  KovanSharePercents(empty, p[0], p[1], p[2], p[3]);
  for (double x : p) {
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_EQ(x, 0.0);
  }
}

}  // namespace
