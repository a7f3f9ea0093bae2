#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "analysis/spectra/SpectrumEnergy.h"
#include "analysis/spectra/SpectrumEnergyShares.h"
#include "core/values/ValueFunctions.h"

namespace {

const double kNone = m7100::UndefinedValue();

double Squares(const std::vector<double>& v, int first, int last) {
  double sum = 0.0;
  for (int i = first; i <= last; ++i) sum += v[i] * v[i];
  return sum;
}

// Line i holds i + 1, so that every band has its own energy.
std::vector<double> Ramp(int n) {
  std::vector<double> v(n);
  std::iota(v.begin(), v.end(), 1.0);
  return v;
}

}  // namespace

TEST(SpectrumEnergyShares, SpeedsOfFourLinesOrLessHaveNoValue) {
  const std::vector<double> v = Ramp(100);
  SpectrumEnergyShares shares;
  shares.Compute(v.data(), 100, 50.0, 0.0, 2.5, 10.0, 10.0, 1.0, 5);
  EXPECT_TRUE(shares.computed);
  for (double x : {shares.subSynchronousRms, shares.subSynchronousPercent, shares.harmonicsRms, shares.harmonicsPercent,
                   shares.restRms, shares.restPercent, shares.secondHarmonicsRms, shares.secondHarmonicsPercent}) {
    EXPECT_EQ(x, kNone);
  }
}

TEST(SpectrumEnergyShares, HalfWidthKeepsTheFirstTwoBandsApart) {
  struct Case {
    double speed;
    int halfWidth;  // after the reduction
  };
  const std::vector<double> v = Ramp(200);
  const double total = Squares(v, 0, 199);
  // 25 Hz keeps n = 5 (30 < 45); 10 Hz reduces it to 4 (14 < 16).
  for (const Case& c : {Case{25.0, 5}, Case{10.0, 4}}) {
    SpectrumEnergyShares shares;
    shares.Compute(v.data(), 200, std::sqrt(total), 0.0, 1.0, c.speed, 0.0, 1.0, 5);
    const int line = static_cast<int>(c.speed);
    const double sub = Squares(v, 0, line - c.halfWidth - 1);
    double harmonics = 0.0;
    for (int k = 1; k * line < 200; ++k) {
      harmonics += Squares(v, k * line - c.halfWidth, std::min(k * line + c.halfWidth, 199));
    }
    EXPECT_NEAR(shares.subSynchronousRms, std::sqrt(sub), 1e-9) << c.speed;
    EXPECT_NEAR(shares.harmonicsRms, std::sqrt(harmonics), 1e-9) << c.speed;
    EXPECT_NEAR(shares.restRms, std::sqrt(total - harmonics - sub), 1e-9) << c.speed;
    EXPECT_NEAR(shares.subSynchronousPercent + shares.harmonicsPercent + shares.restPercent, 100.0, 1e-9);
    EXPECT_EQ(shares.secondHarmonicsRms, kNone);
  }
  // The sub-synchronous band of 25 Hz is lines 0..19.
  SpectrumEnergyShares shares;
  shares.Compute(v.data(), 200, std::sqrt(total), 0.0, 1.0, 25.0, 0.0, 1.0, 5);
  EXPECT_NEAR(shares.subSynchronousPercent, Squares(v, 0, 19) / total * 100.0, 1e-9);
}

TEST(SpectrumEnergyShares, PureFirstHarmonicIsAllHarmonics) {
  std::vector<double> v(100, 0.0);
  v[20] = 3.0;
  SpectrumEnergyShares shares;
  // Line 20 at 0.5 Hz spacing is 10 Hz; the second frequency 7 Hz has no line.
  shares.Compute(v.data(), 100, 3.0, 0.0, 0.5, 10.0, 7.0, 1.0, 2);
  EXPECT_DOUBLE_EQ(shares.harmonicsPercent, 100.0);
  EXPECT_DOUBLE_EQ(shares.harmonicsRms, 3.0);
  EXPECT_EQ(shares.subSynchronousPercent, 0.0);
  EXPECT_EQ(shares.restPercent, 0.0);
  EXPECT_EQ(shares.secondHarmonicsRms, 0.0);
  EXPECT_EQ(shares.secondHarmonicsPercent, 0.0);
  // Every part is clipped to the total the caller gives.
  shares.Compute(v.data(), 100, 1.0, 0.0, 0.5, 10.0, 7.0, 1.0, 2);
  EXPECT_DOUBLE_EQ(shares.harmonicsRms, 1.0);
  EXPECT_DOUBLE_EQ(shares.harmonicsPercent, 100.0);
}

TEST(SpectrumEnergyShares, ZeroTotalGivesZeroRmsAndNoPercentages) {
  const std::vector<double> v(100, 0.0);
  SpectrumEnergyShares shares;
  shares.Compute(v.data(), 100, 0.0, 0.0, 1.0, 10.0, 20.0, 1.0, 2);
  for (double x : {shares.subSynchronousRms, shares.harmonicsRms, shares.restRms, shares.secondHarmonicsRms}) {
    EXPECT_EQ(x, 0.0);
  }
  for (double x :
       {shares.subSynchronousPercent, shares.harmonicsPercent, shares.restPercent, shares.secondHarmonicsPercent}) {
    EXPECT_EQ(x, kNone);
  }
}

TEST(SpectrumEnergy, HarmonicSumsAndTheKovanProfile) {
  const std::vector<double> v = Ramp(60);
  const SpectrumEnergy energy(v.data(), 60, 2.0, 0.0, 1.0);
  // Harmonics of 20 Hz at lines 20 and 40 (60 is beyond), one line each side.
  EXPECT_DOUBLE_EQ(energy.HarmonicSum(20.0, 1), (Squares(v, 19, 21) + Squares(v, 39, 41)) / 2.0);
  // From a start of 25 Hz the series begins at k = trunc(25 / 20) = 1, whose line -5 is
  // skipped.
  const SpectrumEnergy shifted(v.data(), 60, 1.0, 25.0, 1.0);
  EXPECT_DOUBLE_EQ(shifted.HarmonicSum(20.0, 0), Squares(v, 15, 15) + Squares(v, 35, 35) + Squares(v, 55, 55));
  for (double f : {0.0, -3.0, std::nan("")}) EXPECT_EQ(energy.HarmonicSum(f, 1), 0.0);
  EXPECT_EQ(energy.HarmonicSum(20.0, -1), 0.0);
  EXPECT_EQ(SpectrumEnergy(v.data(), 60, 1.0, -1.0, 1.0).HarmonicSum(20.0, 1), 0.0);

  double total = 0, first = 0, second = 0, higher = 0;
  energy.HarmonicEnergies(5.0, total, first, second, higher);
  EXPECT_DOUBLE_EQ(total, Squares(v, 0, 59) / 2.0);
  EXPECT_DOUBLE_EQ(first, Squares(v, 3, 7) / 2.0);
  EXPECT_DOUBLE_EQ(second, Squares(v, 8, 12) / 2.0);
  double expected = 0.0;
  for (int k = 3; k <= 7; ++k) expected += Squares(v, 5 * k - 2, 5 * k + 2) / 2.0;
  EXPECT_DOUBLE_EQ(higher, expected);
  energy.HarmonicEnergies(0.0, total, first, second, higher);
  EXPECT_EQ(first + second + higher, 0.0);
}

// A harmonic whose band lies wholly beyond either end of the spectrum was not measured: it
// carries no energy, not that of the end line its band would be clamped to. A band that
// sticks out only in part keeps its lines inside.
TEST(SpectrumEnergy, KovanHarmonicsOutsideTheSpectrumCarryNoEnergy) {
  const std::vector<double> v = Ramp(60);  // lines 0 .. 59, 1 Hz apart
  struct Case {
    double start;
    double f;
    double first;
    double second;
    double higher;
  };
  const Case cases[] = {
      // 3x at 45 (lines 43..47), 4x at 60 (58..59 inside), 5x to 7x beyond the last line.
      {0.0, 15.0, Squares(v, 13, 17), Squares(v, 28, 32), Squares(v, 43, 47) + Squares(v, 58, 59)},
      // From 40 Hz: 1x (line -25) and 2x (line -10) lie below line 0; 3x to 6x at lines
      // 5, 20, 35, 50; 7x at line 65 beyond.
      {40.0, 15.0, 0.0, 0.0, Squares(v, 3, 7) + Squares(v, 18, 22) + Squares(v, 33, 37) + Squares(v, 48, 52)},
      // 1x at line -1: its band -3..1 keeps lines 0 and 1.
      {40.0, 39.0, Squares(v, 0, 1), Squares(v, 36, 40), 0.0},
  };
  for (const Case& c : cases) {
    const SpectrumEnergy energy(v.data(), 60, 1.0, c.start, 1.0);
    double total = 0, first = 0, second = 0, higher = 0;
    energy.HarmonicEnergies(c.f, total, first, second, higher);
    EXPECT_DOUBLE_EQ(total, Squares(v, 0, 59)) << c.start << " " << c.f;
    EXPECT_DOUBLE_EQ(first, c.first) << c.start << " " << c.f;
    EXPECT_DOUBLE_EQ(second, c.second) << c.start << " " << c.f;
    EXPECT_DOUBLE_EQ(higher, c.higher) << c.start << " " << c.f;
  }
}
