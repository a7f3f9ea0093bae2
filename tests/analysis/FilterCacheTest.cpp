// The filter tree of a channel: which stages requests share, what they get, and the order blocks run in.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "FilterTestHelpers.h"
#include "analysis/filters/FilterCache.h"
#include "analysis/filters/FilterTables.h"

namespace {

// The group delays of the decimation and interpolation low-passes, in samples at their higher rate.
constexpr int kHalfBy2 = kDecimateBy2TapCount / 2;
constexpr int kHalfBy3 = kDecimateBy3TapCount / 2;

class FilterCacheTest : public ::testing::Test {
 protected:
  FilterCacheTest() { SetFilterCoefFolder(pm::test::CommittedCoefFolder()); }

  void Init(int rate, int length = 24576) {
    samples_.assign(static_cast<std::size_t>(length), 0.0);
    cache_.Init(&record_, rate, 1, samples_.data(), length);
  }

  FilterRequest Request(int rate) const {
    FilterRequest request;
    request.channel = 1;
    request.rate = rate;
    return request;
  }

  FilterStage* Stage(const FilterRequest& request) {
    FilterStage* out = nullptr;
    EXPECT_TRUE(cache_.GetStage(request, out));
    return out;
  }

  std::size_t Decimators() const { return cache_.decimators.decimators.size(); }

  BoardBlockRecord record_;
  std::vector<double> samples_;
  FilterCache cache_;
};

}  // namespace

TEST_F(FilterCacheTest, DecimatorsAreSharedAlongTheirFactors) {
  Init(65536);
  FilterStage* quarter = Stage(Request(16384));
  EXPECT_EQ(Decimators(), 2u);
  EXPECT_EQ(quarter->spec.rate, 16384);
  EXPECT_EQ(Stage(Request(16384)), quarter);
  EXPECT_EQ(Decimators(), 2u);
  FilterStage* half = Stage(Request(32768));
  EXPECT_EQ(half, cache_.decimators.decimators[0]->Output());
  EXPECT_EQ(quarter->parent->parent, half);  // sample-down, low-pass, then the first decimator's output
  EXPECT_EQ(Stage(Request(65536)), &cache_.root);
}

TEST_F(FilterCacheTest, ThreesComeFirstAndUnreachableRatesCreateNothing) {
  Init(196608);
  EXPECT_EQ(Stage(Request(65536))->ratioNum, 3);
  EXPECT_EQ(Decimators(), 1u);
  FilterStage* half = Stage(Request(32768));
  EXPECT_EQ(Decimators(), 2u);
  EXPECT_EQ(half->ratioNum, 6);
  EXPECT_EQ(half->delay, kHalfBy3 + kHalfBy2 * 3);
  FilterStage* out = half;
  EXPECT_FALSE(cache_.GetStage(Request(60000), out));
  EXPECT_EQ(out, half);
  EXPECT_EQ(Decimators(), 2u);
  FilterRequest other = Request(65536);
  other.channel = 0;
  EXPECT_FALSE(cache_.GetStage(other, out));
  EXPECT_EQ(out, half);
}

TEST_F(FilterCacheTest, HighPassAndLowPassStagesByTheirKeys) {
  Init(65536);
  FilterRequest request = Request(65536);
  request.integration = 1;
  EXPECT_EQ(Stage(request), &cache_.root);  // no high-pass without its cut-off, integration or not
  EXPECT_TRUE(cache_.highPassStages.empty());

  struct Case {
    float lowPass;
    bool stage;
  };
  for (const Case& c : {Case{25600.0f, true}, Case{26214.4f, false}, Case{30000.0f, false}, Case{0.0f, false}}) {
    FilterRequest low = Request(65536);
    low.lowPass = c.lowPass;
    EXPECT_EQ(Stage(low) != &cache_.root, c.stage) << c.lowPass;
  }
  EXPECT_EQ(cache_.lowPassStages.size(), 1u);

  // An integrating request reads the integration's correction below its own high-pass; the two integrations
  // share the decimator, and each correction adds its half length to the delay, in channel samples.
  FilterRequest single = Request(32768);
  single.highPass = 10.0f;
  single.integration = 1;
  FilterRequest twice = single;
  twice.integration = 2;
  FilterStage* a = Stage(single);
  FilterStage* b = Stage(twice);
  EXPECT_NE(a, b);
  ASSERT_EQ(cache_.highPassStages.size(), 2u);
  ASSERT_EQ(cache_.integrationStages.size(), 2u);
  EXPECT_EQ(a, cache_.integrationStages[0].get());
  EXPECT_EQ(b, cache_.integrationStages[1].get());
  EXPECT_EQ(a->parent, cache_.highPassStages[0].get());
  EXPECT_EQ(b->parent, cache_.highPassStages[1].get());
  EXPECT_EQ(a->parent->parent, b->parent->parent);
  EXPECT_EQ(Decimators(), 1u);
  EXPECT_EQ(a->parent->delay, kHalfBy2);
  EXPECT_EQ(a->delay, kHalfBy2 + kIntegrationTapCount / 2 * 2);
  EXPECT_EQ(a->spec.integration, 1);
  EXPECT_EQ(a->spec.highPass, 10.0f);
  EXPECT_EQ(Stage(single), a);
  EXPECT_EQ(cache_.integrationStages.size(), 2u);

  // The low-pass of an integrating request hangs below the correction; a plain high-pass gets none.
  FilterRequest banded = single;
  banded.lowPass = 1000.0f;
  EXPECT_EQ(Stage(banded)->parent, a);
  FilterRequest plain = single;
  plain.integration = 0;
  FilterStage* plainStage = Stage(plain);
  ASSERT_EQ(cache_.highPassStages.size(), 3u);
  EXPECT_EQ(plainStage, cache_.highPassStages[2].get());
  EXPECT_EQ(cache_.integrationStages.size(), 2u);
}

TEST_F(FilterCacheTest, IntegrationCorrectionsOfTheTopRateAreLonger) {
  Init(196608);
  FilterRequest top = Request(196608);
  top.highPass = 10.0f;
  top.integration = 2;
  FilterStage* stage = Stage(top);
  EXPECT_EQ(stage->delay, kTopIntegrationTapCount / 2);
  FilterRequest band = Request(65536);
  band.highPass = 10.0f;
  band.integration = 2;
  EXPECT_EQ(Stage(band)->delay, kHalfBy3 + kIntegrationTapCount / 2 * 3);
  // Below an envelope detector too.
  FilterRequest envelope = Request(65536);
  envelope.envelope = true;
  envelope.envelopeRate = 4096;
  envelope.envelopeLowPass = 4096.0f;
  envelope.envelopeHighPass = 2.0f;
  envelope.envelopeIntegration = 1;
  FilterStage* detected = Stage(envelope);
  ASSERT_EQ(cache_.envelopeStages.size(), 1u);
  ASSERT_EQ(cache_.envelopeStages[0]->integrationStages.size(), 1u);
  EXPECT_EQ(detected, cache_.envelopeStages[0]->integrationStages[0].get());
  EXPECT_EQ(detected->parent, cache_.envelopeStages[0]->highPassStages[0].get());
}

TEST_F(FilterCacheTest, EnvelopeRequestsShareTheDetectorAndDifferBelowIt) {
  Init(65536);
  FilterRequest first = Request(65536);
  first.highPass = 500.0f;
  first.lowPass = 10000.0f;
  first.envelope = true;
  first.envelopeRate = 4096;
  first.envelopeLowPass = 4096.0f;
  FilterRequest second = first;
  second.envelopeHighPass = 2.0f;
  FilterStage* a = Stage(first);
  FilterStage* b = Stage(second);
  ASSERT_EQ(cache_.envelopeStages.size(), 1u);
  EnvelopeStage& envelope = *cache_.envelopeStages[0];
  EXPECT_EQ(a->spec.envelopeRate, 4096);
  EXPECT_TRUE(a->spec.envelope);
  EXPECT_EQ(b->parent, a);  // the envelope high-pass hangs from the decimated detector output
  EXPECT_EQ(envelope.highPassStages.size(), 1u);
  EXPECT_EQ(cache_.highPassStages.size(), 1u);
  EXPECT_EQ(cache_.lowPassStages.size(), 1u);
  EXPECT_FLOAT_EQ(cache_.GetSettleTime(), 1.5f);  // 3 / 2 Hz
}

TEST_F(FilterCacheTest, ResampleFormDecimatesToTheBandAndInterpolatesBack) {
  Init(65536);
  FilterRequest request = Request(65536);
  request.resample = true;
  request.lowPass = 1000.0f;
  FilterStage* out = Stage(request);
  EXPECT_EQ(Decimators(), 4u);  // 65536 -> 4096, the rate of the 1600 Hz band
  ASSERT_EQ(cache_.interpolatorChains.size(), 1u);
  EXPECT_EQ(cache_.interpolatorChains[0]->interpolators.size(), 4u);
  EXPECT_EQ(cache_.interpolatorChains[0]->head->spec.rate, 4096);
  EXPECT_EQ(out->spec.rate, 65536);
  EXPECT_EQ(out->ratioNum, 1);
  EXPECT_EQ(out->ratioDen, 1);
  EXPECT_EQ(out->delay, 2 * kHalfBy2 * (1 + 2 + 4 + 8));
  EXPECT_TRUE(cache_.lowPassStages.empty());
}

TEST_F(FilterCacheTest, SettleTimeIsThreeTimeConstantsOfTheLowestHighPass) {
  Init(65536);
  EXPECT_EQ(cache_.GetSettleTime(), 0.0f);
  for (float f : {10.0f, 2.0f}) {
    FilterRequest request = Request(65536);
    request.highPass = f;
    Stage(request);
  }
  EXPECT_FLOAT_EQ(cache_.GetSettleTime(), 1.5f);
}

TEST_F(FilterCacheTest, ABlockRunsDecimatorsBeforeTheStagesBelowThem) {
  Init(65536, 4096);
  FilterRequest request = Request(32768);
  request.highPass = 10.0f;
  FilterStage* out = Stage(request);
  // The same chain built by hand and run in order.
  FilterStage root;
  root.spec.rate = 65536;
  root.output = samples_.data();
  root.length = 4096;
  FilterDecimator decimator;
  decimator.Init(&root, 2);
  IirStage highPass;
  highPass.InitHighPass(decimator.Output(), 10.0f, 0, 1.0, 1.0);
  pm::test::SineSource sine{1.0, 300.0, 65536.0};
  for (int block = 0; block < 3; ++block) {
    sine.Fill(samples_.data(), 4096);
    cache_.ProcessBlock();
    decimator.Process();
    highPass.Process();
    for (int i = 0; i < out->length; ++i) ASSERT_EQ(out->output[i], highPass.output[i]) << block << " " << i;
  }
}

TEST_F(FilterCacheTest, ZoomTurnsTheCentreIntoAConstantPhasor) {
  Init(65536, 4096);
  FilterRequest request = Request(65536);
  request.zoom = true;
  request.zoomCentre = 6400.0;
  request.zoomRate = 2048;
  FilterStage* re = nullptr;
  FilterStage* im = nullptr;
  ASSERT_TRUE(cache_.GetZoomStage(request, re, im));
  EXPECT_EQ(re->spec.rate, 2048);
  EXPECT_EQ(re->length, 128);
  EXPECT_TRUE(re->spec.zoom);
  FilterStage* re2 = nullptr;
  FilterStage* im2 = nullptr;
  ASSERT_TRUE(cache_.GetZoomStage(request, re2, im2));
  EXPECT_EQ(re2, re);
  EXPECT_EQ(cache_.zoomStages.size(), 1u);

  const double a = 2.0, theta = 0.7;
  const double gain = std::pow(std::accumulate(kDecimateBy2Taps, kDecimateBy2Taps + kDecimateBy2TapCount, 0.0), 5);
  long long n = 0;
  for (int block = 0; block < 12; ++block) {
    for (int i = 0; i < 4096; ++i, ++n) samples_[i] = a * std::cos(2 * pm::test::kPi * 6400.0 * n / 65536 + theta);
    cache_.ProcessBlock();
    if (block < 4) continue;  // the chains' delay lines fill
    for (int i = 0; i < re->length; ++i) {
      ASSERT_NEAR(re->output[i], a / 2 * std::cos(theta - pm::test::kPi / 2) * gain, 1e-6) << block << " " << i;
      ASSERT_NEAR(im->output[i], a / 2 * std::sin(theta - pm::test::kPi / 2) * gain, 1e-6) << block << " " << i;
    }
  }
}

TEST_F(FilterCacheTest, ZoomRefusalsLeaveTheOutputsUntouched) {
  Init(65536, 4096);
  FilterStage marker;
  FilterRequest request = Request(65536);
  request.zoom = true;
  struct Case {
    bool zoom;
    double centre;
    int zoomRate;
  };
  for (const Case& c : {Case{false, 6400.0, 2048}, Case{true, 32768.0, 2048}, Case{true, 40000.0, 2048},
                        Case{true, -1.0, 2048}, Case{true, 6400.0, 3000}}) {
    request.zoom = c.zoom;
    request.zoomCentre = c.centre;
    request.zoomRate = c.zoomRate;
    FilterStage* re = &marker;
    FilterStage* im = &marker;
    EXPECT_FALSE(cache_.GetZoomStage(request, re, im)) << c.centre << " " << c.zoomRate;
    EXPECT_EQ(re, &marker);
    EXPECT_EQ(im, &marker);
  }
  EXPECT_TRUE(cache_.zoomStages.empty());
}

TEST_F(FilterCacheTest, EnvelopeFollowsThePositivePeaks) {
  Init(65536, 4096);
  FilterRequest request = Request(65536);
  request.envelope = true;
  request.envelopeRate = 65536;
  request.envelopeLowPass = 65536.0f;
  FilterStage* out = Stage(request);
  ASSERT_EQ(out, &cache_.envelopeStages[0]->stage);
  // A 1 kHz tone of amplitude 2: between peaks 1 ms apart the 4.7 ms decay loses at most 1 - e^(-1/4.7).
  pm::test::SineSource sine{2.0, 1000.0, 65536.0};
  for (int block = 0; block < 3; ++block) {
    sine.Fill(samples_.data(), 4096);
    cache_.ProcessBlock();
  }
  for (int i = 0; i < 4096; ++i) {
    ASSERT_LE(out->output[i], 2.0) << i;
    ASSERT_GE(out->output[i], 2.0 * std::exp(-1.0 / 4.7) - 1e-3) << i;
  }
  // Negative peaks are not followed: the same tone below zero decays away.
  for (int block = 0; block < 3; ++block) {
    sine.Fill(samples_.data(), 4096);
    for (double& x : samples_) x = -std::abs(x);
    cache_.ProcessBlock();
  }
  EXPECT_LT(out->output[4095], 1e-6);
}

namespace {

// The filter from the root to a stage at rate / factor, as taps at the root's rate: output m of the stage is
// the sum of g[k] x[factor m - k]. Read off the stage's outputs for impulses at every phase of the factor, each
// far enough after the last for its response to have died away.
std::vector<double> EquivalentTaps(FilterCache& cache, std::vector<double>& samples, const FilterStage& stage,
                                   int factor, int span) {
  const int spacing = (span / factor + 1) * factor;  // a whole number of outputs
  const int length = static_cast<int>(samples.size());
  std::vector<double> g(static_cast<std::size_t>(spacing), 0.0);
  long long n = 0;
  for (int block = 0; n < static_cast<long long>(factor) * (spacing + 1) + spacing; ++block) {
    for (int i = 0; i < length; ++i, ++n) {
      const long long j = n / (spacing + 1);  // impulse j at (spacing + 1) j, phase j of the factor
      samples[static_cast<std::size_t>(i)] = j < factor && n == j * (spacing + 1) ? 1.0 : 0.0;
    }
    cache.ProcessBlock();
    for (int i = 0; i < stage.length; ++i) {
      const long long m = static_cast<long long>(block) * stage.length + i;
      const long long j = m * factor / (spacing + 1);
      const long long k = m * factor - j * (spacing + 1);
      if (j < factor && k < spacing) g[static_cast<std::size_t>(k)] = stage.output[i];
    }
  }
  return g;
}

}  // namespace

// A cascade from 196608 Hz down to 4096 Hz runs its steps on the short low-passes and the full one at its end only:
// its delay stays the sum of the full tables' delays, its gain stays within 0.01 % of 1 over the end's pass band
// (every stage flat within 0.002 %) and whatever lies at or above the end's half rate, at any frequency up to
// the root's, is at least 97 dB down, as through full tables only. A stage read later leaves the steps below it
// as they are and runs the full table itself.
TEST_F(FilterCacheTest, ACascadeRunsShortStepsAndKeepsItsBandFlatCleanAndItsDelay) {
  Init(196608);
  FilterStage* end = Stage(Request(4096));
  ASSERT_EQ(Decimators(), 5u);
  EXPECT_EQ(end->delay, kHalfBy3 + kHalfBy2 * (3 + 6 + 12 + 24));
  const auto& decimators = cache_.decimators.decimators;
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(decimators[i]->RunsCascadeStep(), i < 4) << i;

  const std::vector<double> g = EquivalentTaps(cache_, samples_, *end, 48,
                                               kDecimateBy3TapCount + kDecimateBy2TapCount * (3 + 6 + 12 + 24));
  // Flat over the pass band of the stage at rate, at least 97 dB down from its half rate to the root's.
  const auto expectFlatAndClean = [](const std::vector<double>& taps, int rate) {
    const auto gain = [&](double f) {
      const std::complex<double> turn = std::polar(1.0, -2.0 * pm::test::kPi * f / 196608.0);
      std::complex<double> z = 1.0, sum = 0.0;
      for (double tap : taps) {
        sum += tap * z;
        z *= turn;
      }
      return std::abs(sum);
    };
    for (double f = 0.0; f <= rate / 2.56; f += rate / 1024.0) EXPECT_NEAR(gain(f), 1.0, 1e-4) << f << " Hz";
    double worst = 0.0;
    for (double f = rate / 2.0; f <= 98304.0; f += 12.0) worst = std::max(worst, gain(f));
    EXPECT_LE(pm::test::Db(worst), -97.0) << rate;
  };
  expectFlatAndClean(g, 4096);

  FilterStage* middle = Stage(Request(16384));
  EXPECT_EQ(middle, decimators[2]->Output());
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(decimators[i]->RunsCascadeStep(), i != 2 && i != 4) << i;
  const int middleSpan = kDecimateBy3TapCount + kDecimateBy2TapCount * (3 + 6);
  expectFlatAndClean(EquivalentTaps(cache_, samples_, *middle, 12, middleSpan), 16384);
  // Asked for again, the end does not make a step of the stage that is read.
  EXPECT_EQ(Stage(Request(4096)), end);
  EXPECT_FALSE(decimators[2]->RunsCascadeStep());
}
