#include "engine/single/StethoscopeChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <complex>
#include <vector>

#include "analysis/filters/FilterCoefs.h"
#include "engine/single/UltrasoundValues.h"

namespace {

constexpr double kRate = 196608.0;
constexpr int kN = 4096;
const double kPi = std::acos(-1.0);

// |H| of a filter at f, from its own biquad taps (b0 b1 b2 a0 a1 a2 per section) and gains.
double Gain(const IirFilter& filter, double f) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / kRate);
  const std::complex<double> z2 = z1 * z1;
  std::complex<double> h = filter.inputGain * filter.outputGain;
  for (int s = 0; s < kBiquadSections; ++s) {
    const double* c = filter.coefficients + 6 * s;
    h *= (c[0] + c[1] * z1 + c[2] * z2) / (c[3] + c[4] * z1 + c[5] * z2);
  }
  return std::abs(h);
}

// Amplitude of the line at f in the series (a single-bin DFT, Hann window, scaled to the sine's amplitude).
double Line(const std::vector<double>& x, double f) {
  std::complex<double> sum = 0.0;
  double window = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * i / x.size());
    sum += w * x[i] * std::polar(1.0, -2.0 * kPi * f * i / kRate);
    window += w;
  }
  return 2.0 * std::abs(sum) / window;
}

class StethoscopeChannelTest : public ::testing::Test {
 protected:
  StethoscopeChannelTest() {
    SetFilterCoefFolder(L"" PM_COEF_DIR);
    chain_ = std::make_unique<StethoscopeChannel>(kN, kRate);
    chain_->input = block_.data();
  }
  // The next block of a sine of frequency f and amplitude a, its phase running on over blocks.
  void Sine(double f, double a) {
    for (int i = 0; i < kN; ++i) block_[i] = a * std::sin(2.0 * kPi * f * static_cast<double>(sample_ + i) / kRate);
    sample_ += kN;
  }
  double BandGain(double f) const { return Gain(chain_->GetHighPass(), f) * Gain(chain_->GetLowPass(), f); }

  std::vector<double> block_ = std::vector<double>(kN, 0.0);
  std::int64_t sample_ = 0;
  std::unique_ptr<StethoscopeChannel> chain_;
  UltrasoundValues result_;
};

TEST_F(StethoscopeChannelTest, AQuarterSecondIsTwelveBlocksAndTheFirstResultComesWithTheTwelfth) {
  EXPECT_EQ(chain_->GetAverageCount(), 12u);
  ASSERT_TRUE(chain_->GetHighPass().IsBuilt());
  ASSERT_TRUE(chain_->GetLowPass().IsBuilt());
  // Zero blocks: a silent period gives 0 everywhere, the crest factor (0/0) included.
  result_.peak = -1.0;
  result_.rms = -1.0;
  result_.crest = -1.0;
  for (int b = 1; b <= 12; ++b) {
    chain_->ProcessBlock(result_);
    if (b < 12) {
      EXPECT_EQ(result_.peak, -1.0) << b;
    }
  }
  EXPECT_EQ(result_.peak, 0.0);
  EXPECT_EQ(result_.rms, 0.0);
  EXPECT_EQ(result_.crest, 0.0);
}

TEST_F(StethoscopeChannelTest, APeriodHoldsTheLargestPeakAndTheQuadraticMeanOfTheBlockRms) {
  // Two periods to settle, then amplitudes 1 to 12; the result changes only at the period's end.
  for (int b = 0; b < 24; ++b) {
    Sine(40000.0, 6.0);
    chain_->ProcessBlock(result_);
  }
  const double g = BandGain(40000.0);
  EXPECT_NEAR(result_.crest, std::sqrt(2.0), 0.01 * std::sqrt(2.0));
  EXPECT_NEAR(result_.rms, 6.0 * g / std::sqrt(2.0), 0.01 * 6.0 * g / std::sqrt(2.0));
  const double settledPeak = result_.peak;
  double meanSquare = 0.0;
  for (int a = 1; a <= 12; ++a) {
    Sine(40000.0, a);
    chain_->ProcessBlock(result_);
    meanSquare += a * a / 12.0;
    if (a < 12) {
      EXPECT_EQ(result_.peak, settledPeak) << a;
    }
  }
  EXPECT_NEAR(result_.peak, 12.0 * g, 0.01 * 12.0 * g);
  const double rms = g * std::sqrt(meanSquare / 2.0);
  EXPECT_NEAR(result_.rms, rms, 0.01 * rms);
}

TEST_F(StethoscopeChannelTest, OutOfBandToneComesOutAtTheFiltersGain) {
  for (int b = 0; b < 24; ++b) {
    Sine(5000.0, 1.0);
    chain_->ProcessBlock(result_);
  }
  const double rms = BandGain(5000.0) / std::sqrt(2.0);
  EXPECT_NEAR(result_.rms, rms, 0.01 * rms);
  EXPECT_LT(BandGain(5000.0), 0.1 * BandGain(40000.0));
}

TEST_F(StethoscopeChannelTest, SeriesAreHandedOverEverySixteenBlocksAndTheMixMovesTheBandDown) {
  for (int b = 1; b <= 32; ++b) {
    Sine(40000.0, 1.0);
    chain_->ProcessBlock(result_);
    if (b < 16) {
      EXPECT_TRUE(result_.signal.empty()) << b;
      EXPECT_TRUE(result_.audio.empty()) << b;
    }
    if (b == 16) {
      ASSERT_EQ(result_.signal.size(), 65536u);
      ASSERT_EQ(result_.audio.size(), 65536u);
      result_.signal.clear();
      result_.audio.clear();
    }
  }
  ASSERT_EQ(result_.audio.size(), 65536u);
  // 40 kHz mixed with 35 kHz: lines at 5 and 75 kHz, nothing left at 40 kHz.
  const double g = BandGain(40000.0);
  const double low = Line(result_.audio, 5000.0);
  const double high = Line(result_.audio, 75000.0);
  EXPECT_NEAR(low, g / 2.0, 0.02 * g);
  EXPECT_NEAR(high, g / 2.0, 0.02 * g);
  EXPECT_LT(Line(result_.audio, 40000.0), 0.01 * std::min(low, high));
  EXPECT_NEAR(Line(result_.signal, 40000.0), g, 0.02 * g);
  // For the spectrum check with numpy (audio_spectrum_check.py).
  if (const char* out = std::getenv("PM_AUDIO_SERIES_OUT")) {
    std::FILE* file = std::fopen(out, "w");
    ASSERT_NE(file, nullptr);
    for (double v : result_.audio) std::fprintf(file, "%.17g\n", v);
    std::fclose(file);
  }
}

}  // namespace
