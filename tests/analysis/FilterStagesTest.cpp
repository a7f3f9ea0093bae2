// The stages of the filter tree: what each records of the signal it delivers, and that it filters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "FilterTestHelpers.h"
#include "analysis/filters/FilterTables.h"
#include "analysis/filters/FilterDecimator.h"
#include "analysis/filters/FilterInterpolator.h"
#include "analysis/filters/IirStage.h"
#include "core/MainLogCapture.h"

namespace {

// The group delays of the decimation and interpolation low-passes, in samples at their higher rate.
constexpr int kHalfBy2 = kDecimateBy2TapCount / 2;
// Both tap counts are odd, so integer halving gives the index of the middle tap, and with
// symmetric taps that index is the whole delay in samples.
constexpr int kHalfBy3 = kDecimateBy3TapCount / 2;

// A root stage over a block of its own.
struct Root : FilterStage {
  // lowPass starts at the full rate, twice what the signal can hold, so the root itself does not
  // narrow the band a child records. output points into samples, so a copied Root would still
  // point at the block of the one it was copied from.
  Root(int rate, int n, int num = 1, int den = 1) {
    spec.rate = rate;
    spec.lowPass = static_cast<float>(rate);
    ratioNum = num;
    ratioDen = den;
    samples.assign(static_cast<std::size_t>(n), 0.0);
    output = samples.data();
    length = n;
  }
  std::vector<double> samples;
};

class FilterStages : public ::testing::Test {
 protected:
  // The folder is set through a free function and outlives a test. Setting it again for each test
  // undoes the missing folder that one of them sets.
  FilterStages() { SetFilterCoefFolder(pm::test::CommittedCoefFolder()); }
};

// The expected gain is read from the same table the stage uses, so a test states only the factor
// on top of it and still holds when the table's numbers change.
double TableOutputGain(const wchar_t* file, float f) {
  BiquadCoefs coefs;
  EXPECT_EQ(ReadCoefSection(pm::test::CommittedCoefFolder() + L"/" + file, f, true, coefs), CoefReadResult::kOk);
  return coefs.outputGain;
}

}  // namespace

TEST_F(FilterStages, HighPassRefusesNothingToDoAndBadCutOffsUntouched) {
  Root root(65536, 64);
  // NaN needs its own case because it compares false with everything: a plain cutOff <= 0 check
  // would let it through.
  for (float cutOff : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    IirStage stage;
    EXPECT_FALSE(stage.InitHighPass(&root, cutOff, 0, 1.0, 1.0)) << cutOff;
    EXPECT_FALSE(stage.built);
    EXPECT_EQ(stage.parent, nullptr);
    EXPECT_EQ(stage.spec.highPass, 0.0f);
  }
}

TEST_F(FilterStages, IntegrationThreeIsLoggedAndThrown) {
  Root root(65536, 64);
  pm::test::MainLogCapture log;
  IirStage stage;
  EXPECT_THROW(stage.InitHighPass(&root, 10.0f, 3, 1.0, 1.0), std::runtime_error);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back(), "HP I ERR");
}

TEST_F(FilterStages, IntegrationGainsAreCorrectedByTheRate) {
  struct Case {
    int rate;
    int integration;
    const wchar_t* file;
    double factor;  // of the table's output gain
  };
  // The two factors differ from each other and from 1, so a stage that takes the wrong one, or
  // none, gives a wrong gain. f1 belongs to single integration and f2 to double.
  const double f1 = 1000.0, f2 = 0.5;
  // The sections are made for 65536 Hz. At 32768 Hz a 10 Hz cut-off is looked up as 65536 / 32768
  // * 10 = 20 Hz, and each integration must be doubled because a sample lasts twice as long: 2 f1
  // for one integration, 4 f2 for two. Without integration the table's gain stands unchanged.
  for (const Case& c : {Case{65536, 1, L"IHP.txt", f1}, Case{32768, 1, L"IHP.txt", 2 * f1},
                        Case{32768, 2, L"IIHP.txt", 4 * f2}, Case{65536, 0, L"HP.txt", 1.0}}) {
    Root root(c.rate, 64);
    IirStage stage;
    ASSERT_TRUE(stage.InitHighPass(&root, 10.0f, c.integration, f1, f2));
    EXPECT_TRUE(stage.built);
    EXPECT_EQ(stage.spec.highPass, 10.0f);
    EXPECT_EQ(stage.spec.integration, c.integration);
    EXPECT_DOUBLE_EQ(stage.outputGain, TableOutputGain(c.file, 65536.0f / c.rate * 10.0f) * c.factor) << c.rate;
    EXPECT_EQ(stage.length, 64);
  }
}

TEST_F(FilterStages, LowPassNeedsTheRateAboveTwoAndAHalfTimesTheCutOff) {
  // 2500 Hz is exactly 2.5 times the 1000 Hz cut-off and is refused, so the bound itself is
  // excluded; 2560 Hz is 2.56 times and passes.
  for (auto [rate, cutOff, ok] : {std::tuple{2500, 1000.0f, false}, std::tuple{2560, 1000.0f, true},
                                  std::tuple{65536, 0.0f, false}, std::tuple{65536, -5.0f, false},
                                  std::tuple{65536, std::numeric_limits<float>::quiet_NaN(), false}}) {
    Root root(rate, 64);
    IirStage stage;
    EXPECT_EQ(stage.InitLowPass(&root, cutOff), ok) << rate << " " << cutOff;
    EXPECT_EQ(stage.built, ok);
  }
}

TEST_F(FilterStages, MissingCoefficientFolderIsThrownOutOfInit) {
  SetFilterCoefFolder(L"/nonexistent-coef-folder");
  Root root(65536, 64);
  IirStage stage;
  pm::test::MainLogCapture log;
  // The cut-offs and rate are ones the stage accepts elsewhere, so what fails here is the reading
  // of the file. That throws, whereas a bad cut-off only returns false.
  EXPECT_THROW(stage.InitLowPass(&root, 1000.0f), std::runtime_error);
  EXPECT_THROW(stage.InitHighPass(&root, 10.0f, 1, 1.0, 1.0), std::runtime_error);
  EXPECT_FALSE(stage.built);
}

TEST_F(FilterStages, IirStageFiltersWithItsGainsBlockAfterBlock) {
  // A 40 Hz sine through a 1 Hz high-pass with single integration at 8192 Hz: amplitude / (2 pi f).
  const int rate = 8192, n = 1024;
  Root root(rate, n);
  IirStage stage;
  ASSERT_TRUE(stage.InitHighPass(&root, 1.0f, 1, 1.0, 1.0));
  pm::test::SineSource sine{1.0, 40.0, static_cast<double>(rate)};
  double peak = 0.0;
  // The 64 blocks last 8 s. The first 48, or 6 s, let the 1 Hz high-pass settle, and the peak is
  // taken over the last 2 s, which hold 80 periods of the sine.
  for (int block = 0; block < 64; ++block) {
    sine.Fill(root.output, n);
    stage.Process();
    if (block >= 48)
      for (int i = 0; i < n; ++i) peak = std::max(peak, std::abs(stage.output[i]));
  }
  // The integrated amplitude is about 1 / (2 pi 40) = 0.004; multiplying it back makes the
  // tolerance a relative 1 %.
  EXPECT_NEAR(peak * 2 * pm::test::kPi * 40.0, 1.0, 0.01);
}

TEST_F(FilterStages, DecimatorsAndInterpolatorsRecordRateRatioDelayAndBand) {
  struct Case {
    bool decimate;
    int rate, num, den, factor;
    int outRate, outNum, outDen, delay;
    float lowPass;
  };
  // The delay is half the taps times the ratio at the higher rate: a decimator takes its input's
  // ratio (3/1 gives kHalfBy2 * 3), an interpolator its output's (1/2 gives kHalfBy2 / 2). The
  // band is the lower rate / 2.56, so 32768 Hz gives 12800 Hz, except at the top rate.
  const Case cases[] = {
      {true, 65536, 1, 1, 2, 32768, 2, 1, kHalfBy2, 12800.0f},
      {true, 196608, 1, 1, 3, 65536, 3, 1, kHalfBy3, 25600.0f},
      {true, 393216, 1, 1, 2, 196608, 2, 1, kHalfBy2, 90000.0f},  // the top band is 90000 Hz, not 76800
      {true, 65536, 3, 1, 2, 32768, 6, 1, kHalfBy2 * 3, 12800.0f},  // delay scaled to channel samples
      {false, 32768, 2, 1, 2, 65536, 1, 1, kHalfBy2, 12800.0f},
      {false, 65536, 1, 1, 2, 131072, 1, 2, kHalfBy2 / 2, 25600.0f},  // in integers
  };
  for (const Case& c : cases) {
    // 12288 divides by both 2 and 3, so neither factor is refused for an uneven block.
    Root root(c.rate, 12288, c.num, c.den);
    // A stage records the smaller of its parent's band and its own limit: 30000 Hz against 12800
    // Hz gives 12800 Hz.
    root.spec.lowPass = 30000.0f;
    FilterStage* out = nullptr;
    FilterDecimator decimator;
    FilterInterpolator interpolator;
    if (c.decimate) {
      ASSERT_TRUE(decimator.Init(&root, c.factor));
      out = decimator.Output();
      EXPECT_EQ(out->length, 12288 / c.factor);
    } else {
      ASSERT_TRUE(interpolator.Init(&root, c.factor));
      out = interpolator.Output();
      EXPECT_EQ(out->length, 12288 * c.factor);
    }
    EXPECT_EQ(out->spec.rate, c.outRate) << c.rate;
    EXPECT_EQ(out->ratioNum, c.outNum) << c.rate;
    EXPECT_EQ(out->ratioDen, c.outDen) << c.rate;
    EXPECT_EQ(out->delay, c.delay) << c.rate;
    EXPECT_EQ(out->spec.lowPass, std::min(30000.0f, c.lowPass)) << c.rate;
  }
}

// Putting two zeros after each sample cuts the mean to a third. Scaling the samples by 3 restores
// it, so a low-pass of unit gain behind this stage gives back the old level.
TEST_F(FilterStages, SampleUpKeepsTheLevelByTheFactor) {
  Root root(65536, 4);
  for (double& x : root.samples) x = 1.0;
  SampleUpStage up;
  ASSERT_TRUE(up.Init(&root, 3));
  up.Process();
  const std::vector<double> got(up.output, up.output + up.length);
  EXPECT_EQ(got, (std::vector<double>{3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0}));
}

// 8192 / 3 is not whole, so the output length would have to vary from block to block; 24576 / 3 =
// 8192 is whole. The refusal returns false and logs the block length.
TEST_F(FilterStages, ADecimatorThatWouldNotFillItsBlockEvenlyIsRefused) {
  pm::test::MainLogCapture log;
  Root odd(196608, 8192);
  FilterDecimator refused;
  EXPECT_FALSE(refused.Init(&odd, 3));
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines().back().find("8192"), std::string::npos) << log.Lines().back();
  Root even(196608, 24576);
  FilterDecimator accepted;
  EXPECT_TRUE(accepted.Init(&even, 3));
  EXPECT_EQ(accepted.Output()->length, 8192);
}

TEST_F(FilterStages, DecimatedSineKeepsItsLevelAndAliasesAreGone) {
  // 1 kHz passes a decimation by 3 then 2 (65536 -> 10922); 20 kHz, far above the new band, does not.
  for (auto [frequency, expected] : {std::pair{1000.0, 1.0}, std::pair{20000.0, 0.0}}) {
    Root root(65536, 6144);
    FilterDecimator by3, by2;
    ASSERT_TRUE(by3.Init(&root, 3));
    ASSERT_TRUE(by2.Init(by3.Output(), 2));
    pm::test::SineSource sine{1.0, frequency, 65536.0};
    double peak = 0.0;
    for (int block = 0; block < 8; ++block) {
      sine.Fill(root.output, root.length);
      by3.Process();
      by2.Process();
      // The first two blocks are left out because the FIR filters start there without earlier
      // samples, and the onset of the sine would disturb the peak.
      if (block >= 2)
        for (int i = 0; i < by2.Output()->length; ++i) peak = std::max(peak, std::abs(by2.Output()->output[i]));
    }
    EXPECT_NEAR(peak, expected, 0.002) << frequency;
  }
}

// The comparison is exact, not within a tolerance, so the decimator must round as the two separate
// stages do. Changing the order of the sums in just one of the paths can break it.
TEST_F(FilterStages, ADecimatorGivesExactlyWhatItsLowPassAndSampleDownGive) {
  for (int factor : {2, 3}) {
    Root root(196608, 6144);
    FilterDecimator decimator;
    ASSERT_TRUE(decimator.Init(&root, factor));
    FirStage fir;
    SampleDownStage down;
    fir.Init(&root, factor);
    // Both paths hang on the same root, so one Fill feeds them alike. down reads the output of fir
    // and must run after it.
    down.Init(&fir, factor);
    pm::test::SineSource sine{1.0, 3000.0, 196608.0};
    for (int block = 0; block < 3; ++block) {
      sine.Fill(root.output, root.length);
      // 97 is a multiple of neither 2 nor 3, so the bumps fall on kept and on dropped sample
      // positions alike.
      for (int i = 0; i < root.length; i += 97) root.output[i] += 0.5;  // something off the sine
      decimator.Process();
      fir.Process();
      down.Process();
      for (int i = 0; i < down.length; ++i) ASSERT_EQ(decimator.Output()->output[i], down.output[i]) << factor << " " << i;
    }
  }
}
