/*
 * Checks CepstrumCalc through its public steps: Init fixes the block length, window and average
 * count, Compute takes one block, and GetMagnitude copies the result out. The inputs are signals
 * with a known answer, such as silence or a periodic pulse train, or fixed noise run through two
 * calculators that are then compared. Compute reads a full block, so each test hands it as many
 * samples as Init settled on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/spectra/CepstrumCalc.h"
#include "datamodel/measdef/WindowSetting.h"

namespace {

std::vector<double> Cepstrum(const CepstrumCalc& calc) {
  std::vector<double> out(static_cast<std::size_t>(calc.GetBlockLength()));
  calc.GetMagnitude(out.data(), calc.GetBlockLength());
  return out;
}

std::vector<double> PulseTrain(int n, int period) {
  std::vector<double> x(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; i += period) x[static_cast<std::size_t>(i)] = 1.0;
  return x;
}

}  // namespace

TEST(CepstrumCalc, BlockLengthFollowsTheLineTable) {
  struct Case {
    std::optional<int> lines;
    int length;
  };
  CepstrumCalc calc;
  // The length is the next power of two at or above 2.56 times the lines: 400 gives exactly 1024,
  // while 401 already needs 2048. Line counts that are absent, not positive or beyond the table
  // give 0.
  for (const Case& c : {Case{400, 1024}, Case{401, 2048}, Case{25, 64}, Case{3276801, 0}, Case{std::nullopt, 0},
                        Case{0, 0}, Case{-5, 0}}) {
    calc.Init(c.lines, nullptr, 1.0 / 1024, 0, 1.0, 1);
    EXPECT_EQ(calc.GetBlockLength(), c.length) << c.lines.value_or(-1);
  }
  // Without a length nothing is computed or read.
  calc.Compute(std::vector<double>(64, 1.0).data());
  double out = 7.0;
  calc.GetMagnitude(&out, 1);
  EXPECT_EQ(out, 7.0);
}

TEST(CepstrumCalc, ZeroBlockGivesZeroEverywhere) {
  CepstrumCalc calc;
  calc.Init(400, nullptr, 1.0 / 1024, 0, 1.0, 1);
  calc.Compute(std::vector<double>(1024, 0.0).data());
  // The logarithm of a zero spectrum must not reach the result as an infinity or NaN; either would
  // fail this comparison.
  for (double v : Cepstrum(calc)) ASSERT_NEAR(v, 0.0, 1e-9);
}

TEST(CepstrumCalc, PulseTrainPeaksAtMultiplesOfItsPeriod) {
  constexpr int kPeriod = 32;
  // The rectangular window weights every pulse alike, and 1024 holds exactly 32 periods of 32
  // samples, so the train has no break at the block's edge.
  const m7100::WindowSetting rectangular{20, m7100::WindowSetting::kRectangular};
  CepstrumCalc calc;
  calc.Init(400, &rectangular, 1.0 / 1024, 0, 2.5, 1);
  calc.Compute(PulseTrain(1024, kPeriod).data());
  const std::vector<double> c = Cepstrum(calc);
  // Below N/2 (the cepstrum is symmetric) every multiple of P stands well above every
  // other quefrency.
  double leastPeak = 1e300;
  double highestOther = 0.0;
  for (int q = 1; q < 512; ++q) {
    if (q % kPeriod == 0) {
      leastPeak = std::min(leastPeak, c[q]);
    } else {
      highestOther = std::max(highestOther, c[q]);
    }
  }
  // The smallest of the 15 peaks is set against the largest other value, so one weak multiple is
  // enough to fail.
  EXPECT_GT(leastPeak, 10.0 * highestOther);
  EXPECT_EQ(c[0], c[1]);  // line 0 takes line 1's value
}

TEST(CepstrumCalc, AverageCountOneGivesEachBlockItsOwnCepstrum) {
  std::mt19937 random(9);
  std::normal_distribution<double> normal;
  std::vector<double> first(1024), second(1024);
  for (double& v : first) v = normal(random);
  for (double& v : second) v = normal(random);
  const m7100::WindowSetting hanning;
  CepstrumCalc calc;
  calc.Init(400, &hanning, 1.0 / 1024, 0, 1.0, 1);
  calc.Compute(first.data());
  calc.Compute(second.data());
  CepstrumCalc fresh;
  fresh.Init(400, &hanning, 1.0 / 1024, 0, 1.0, 1);
  fresh.Compute(second.data());
  // Exact equality is intended: with a count of 1 nothing of the first block may remain, not even
  // a rounding difference.
  EXPECT_EQ(Cepstrum(calc), Cepstrum(fresh));

  // With a count of 2 the second block is averaged with the first, so it differs.
  CepstrumCalc averaged;
  averaged.Init(400, &hanning, 1.0 / 1024, 0, 1.0, 2);
  averaged.Compute(first.data());
  averaged.Compute(second.data());
  EXPECT_NE(Cepstrum(averaged), Cepstrum(fresh));
}
