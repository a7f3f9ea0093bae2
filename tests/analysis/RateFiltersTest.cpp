// Rate conversion by powers of two, the 0.1 Hz DC remover and the coefficient-file filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "FilterTestHelpers.h"
#include "analysis/fft/PowerOfTwo.h"
#include "analysis/filters/Downsampler.h"
#include "analysis/filters/IirFilter.h"
#include "analysis/filters/RateBiquad.h"
#include "analysis/filters/Upsampler.h"

TEST(RateConversion, PowersOfTwo) {
  int out = -1;
  EXPECT_TRUE(DivideByPowerOfTwo(48, 3, out));
  EXPECT_EQ(out, 6);
  out = -1;
  EXPECT_FALSE(DivideByPowerOfTwo(20, 3, out));  // 5 is odd
  EXPECT_FALSE(DivideByPowerOfTwo(0, 1, out));
  EXPECT_FALSE(DivideByPowerOfTwo(8, -1, out));
  EXPECT_EQ(out, -1);
  EXPECT_TRUE(MultiplyByPowerOfTwo(3, 4, out));
  EXPECT_EQ(out, 48);
  EXPECT_FALSE(MultiplyByPowerOfTwo(3, -1, out));
  EXPECT_FALSE(MultiplyByPowerOfTwo(1 << 20, 12, out));
}

TEST(RateConversion, DownAndUpReturnsTheSine) {
  for (int k = 1; k <= 3; ++k) {
    const int n = 8192, m = n >> k;
    Downsampler down;
    Upsampler up;
    down.Init(k);
    up.Init(k);
    std::vector<double> in(n), low(n), back(n);
    pm::test::SineSource sine{1.0, 1000.0, 65536.0};
    double peak = 0.0;
    for (int block = 0; block < 6; ++block) {
      sine.Fill(in.data(), n);
      ASSERT_TRUE(down.Process(in.data(), n, low.data(), m)) << k;
      ASSERT_TRUE(up.Process(low.data(), m, back.data(), n)) << k;
      if (block >= 2)
        for (double x : back) peak = std::max(peak, std::abs(x));
    }
    EXPECT_NEAR(peak, 1.0, 0.01) << k;
  }
}

TEST(RateConversion, UpsamplerKeepsTheLevelAndRefusesWrongLengths) {
  Upsampler up;
  up.Init(1);
  std::vector<double> in(512, 1.0), out(1024);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(up.Process(in.data(), 512, out.data(), 1024));
  EXPECT_NEAR(out[1000], 0.99931, 0.0007);
  EXPECT_FALSE(up.Process(in.data(), 512, out.data(), 1000));  // cannot hold the doubled length
  Downsampler down;
  down.Init(2);
  std::vector<double> low(1024);  // the output holds the input before it shrinks
  EXPECT_FALSE(down.Process(out.data(), 1022, low.data(), 255));  // 511 is odd
  EXPECT_FALSE(down.Process(out.data(), 1023, low.data(), 255));
  EXPECT_FALSE(down.Process(out.data(), 1024, low.data(), 255));  // gives 256
  EXPECT_TRUE(down.Process(out.data(), 1024, low.data(), 256));
}

// The sound output hands the converters an output array of the final length alone (m values).
TEST(RateConversion, TheConvertersWriteNoFurtherThanTheFinalLength) {
  constexpr double kUntouched = -12345.0;
  for (int k = 1; k <= 3; ++k) {
    const int n = 1024, m = n >> k;
    std::vector<double> in(n, 0.5), out(n, kUntouched);
    Downsampler down;
    down.Init(k);
    ASSERT_TRUE(down.Process(in.data(), n, out.data(), m)) << k;
    EXPECT_TRUE(std::all_of(out.begin() + m, out.end(), [](double v) { return v == kUntouched; })) << k;
    std::vector<double> wide(static_cast<std::size_t>(n) << (k + 1), kUntouched);
    Upsampler up;
    up.Init(k);
    ASSERT_TRUE(up.Process(in.data(), n, wide.data(), n << k)) << k;
    EXPECT_TRUE(std::all_of(wide.begin() + (n << k), wide.end(), [](double v) { return v == kUntouched; })) << k;
  }
}

// The largest difference of a converter's output from a sine of the input's frequency delayed by the filters'
// half lengths: 58 samples at the higher rate of every step. It holds the gain over the pass band, the delay
// and what the stop bands leave of folds and images (what a sine of another frequency leaves, for expected 0).
struct RateCase {
  int stages;
  double frequency;  // cycles per input sample
  bool inBand;       // false: the expected output is 0
};

double WorstDeviation(bool down, const RateCase& c) {
  constexpr int kIn = 4096;
  const int scale = 1 << c.stages;
  const int outLength = down ? kIn / scale : kIn * scale;
  Downsampler downsampler;
  Upsampler upsampler;
  downsampler.Init(c.stages);
  upsampler.Init(c.stages);
  pm::test::SineSource sine{1.0, c.frequency, 1.0};
  std::vector<double> in(kIn), out(static_cast<std::size_t>(outLength));
  // Input samples per output sample, and the delay in input samples.
  const double step = down ? scale : 1.0 / scale;
  const double delay = down ? 58.0 * (scale - 1) : 58.0 * (1.0 - 1.0 / scale);
  double worst = 0.0;
  for (int block = 0; block < 4; ++block) {
    sine.Fill(in.data(), kIn);
    const bool ok = down ? downsampler.Process(in.data(), kIn, out.data(), outLength)
                         : upsampler.Process(in.data(), kIn, out.data(), outLength);
    if (!ok) return 1e9;
    if (block < 2) continue;  // the delay lines filled
    for (int j = 0; j < outLength; ++j) {
      const double t = (static_cast<double>(block) * outLength + j) * step - delay;
      const double expected = c.inBand ? std::sin(2.0 * pm::test::kPi * c.frequency * t) : 0.0;
      worst = std::max(worst, std::abs(out[static_cast<std::size_t>(j)] - expected));
    }
  }
  return worst;
}

TEST(RateConversion, HalvingsAndDoublingsKeepTheBandFlatTheirDelayAndStopFoldsAndImages) {
  // Gain within 0.01 % from near 0 Hz to 0.39 x the lower rate, folds and images 90 dB down.
  for (int k = 1; k <= 4; ++k) {
    const double lower = 1.0 / (1 << k);  // the output rate of the halvings, in cycles per input sample
    for (double f : {0.002, 0.1, 0.25, 0.39}) {
      EXPECT_LT(WorstDeviation(true, {k, f * lower, true}), 1e-4) << "down " << k << " x " << f;
      EXPECT_LT(WorstDeviation(false, {k, f, true}), 1e-4) << "up " << k << " x " << f;
    }
    // What the last halving folds onto its band (0.8 of its rate), and what each halving before it folds onto
    // the band of the ones after it.
    for (double fold = 0.8; fold * lower < 0.5; fold = 2.0 * fold + 0.2)
      EXPECT_LT(WorstDeviation(true, {k, fold * lower, false}), 3e-5) << "fold " << k << " x " << fold;
  }
}

TEST(RateBiquad, ATenthOfAHertzIsThreeDecibelsDownAtEveryBoardRate) {
  for (int rate : {32768, 65536, 196608}) {
    RateBiquad filter;
    const int n = rate * 40;  // four periods; the corner's time constant is 1.6 s
    std::vector<double> samples(static_cast<std::size_t>(n));
    pm::test::SineSource sine{1.0, 0.1, static_cast<double>(rate)};
    sine.Fill(samples.data(), n);
    filter.InitForChannel(samples.data(), n, rate);
    filter.FilterBuffer();
    const double peak =
        std::abs(*std::max_element(samples.begin() + n / 2, samples.end(),
                                   [](double a, double b) { return std::abs(a) < std::abs(b); }));
    EXPECT_NEAR(pm::test::Db(peak), -3.0, 0.1) << rate;
  }
}

class IirFilterTest : public ::testing::Test {
 protected:
  IirFilterTest() { SetFilterCoefFolder(pm::test::CommittedCoefFolder()); }
};

TEST_F(IirFilterTest, GainsAndRefusals) {
  IirFilter filter;
  EXPECT_FALSE(filter.InitLowPass(65536, 30000.0f));
  EXPECT_FALSE(filter.InitLowPass(65536, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(filter.InitHighPass(65536, -3.0f, 0, 1.0, 1.0));
  ASSERT_TRUE(filter.InitHighPass(32768, 10.0f, 2, 1.0, 0.25));
  BiquadCoefs coefs;
  ASSERT_EQ(ReadCoefSection(pm::test::CommittedCoefFolder() + L"/IIHP.txt", 20.0f, true, coefs), CoefReadResult::kOk);
  EXPECT_DOUBLE_EQ(filter.outputGain, coefs.outputGain * 0.25 * 4);
  EXPECT_EQ(filter.integrationGain, 0.25);
  ASSERT_TRUE(filter.InitLowPass(16384, 1000.0f));
  EXPECT_TRUE(filter.IsBuilt());
}

TEST_F(IirFilterTest, AFilterThatCouldNotLoadPassesSamplesThrough) {
  SetFilterCoefFolder(L"/nonexistent-coef-folder");
  IirFilter filter;
  EXPECT_FALSE(filter.InitHighPass(65536, 10.0f, 1, 1.0, 1.0));
  std::vector<double> in = {1, 2, 3}, out(3, 0.0);
  filter.Filter(in.data(), out.data(), 3);
  EXPECT_EQ(out, in);
  filter.FilterInPlace(in.data(), 3);
  EXPECT_EQ(in, (std::vector<double>{1, 2, 3}));
}

TEST_F(IirFilterTest, FiltersLikeTheStageItMirrors) {
  IirFilter filter;
  ASSERT_TRUE(filter.InitLowPass(65536, 1000.0f));
  std::vector<double> block(8192);
  double peak = 0.0;
  pm::test::SineSource sine{1.0, 4000.0, 65536.0};
  for (int i = 0; i < 4; ++i) {
    sine.Fill(block.data(), 8192);
    filter.FilterInPlace(block.data(), 8192);
    if (i >= 2)
      for (double x : block) peak = std::max(peak, std::abs(x));
  }
  EXPECT_LT(pm::test::Db(peak), -55.0);
}
