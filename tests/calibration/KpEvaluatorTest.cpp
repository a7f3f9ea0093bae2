// The evaluator on blocks made here: fade-in, settling, measured blocks with their RMS and
// frequency, the result count, and the filter stages it keeps or rebuilds.

#include "calibration/KpEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/filters/FilterCoefs.h"
#include "analysis/filters/IirFilter.h"
#include "platform/base/TextCodec.h"

namespace {

// Feeds the evaluator blocks of sines and constants synchronously, without an engine or a board,
// and checks what it makes of them. A Reset sets the processing lengths, filters, factor and
// integration order; the blocks then pass through settling and into measured blocks, each giving
// one RMS value and one frequency. Sample counts are chosen as whole blocks, so the tests can say
// after which block a result must appear. The filter tests need no samples and look only at which
// stages exist after each Reset.
constexpr double kRate = 32768.0;
// A quarter of a second at this rate: four blocks make one measured block of 32768 samples.
constexpr int kBlock = 8192;

class KpEvaluatorTest : public ::testing::Test {
 protected:
  // The coefficient folder is set before the first Reset, which may already build filters.
  KpEvaluatorTest() { SetFilterCoefFolder(pm::Utf8ToWide(PM_COEF_DIR)); }

  void Reset(const KpProc& proc, const KpFilters& filters = KpFilters(), double factor = 1.0, int order = 0) {
    evaluator_.Reset(proc, filters, kRate, factor, order, 1.0, 1.0);
  }
  // Blocks of a sine (amplitude, frequency) continuing where the last call ended.
  void Sine(double amplitude, double frequency, int blocks) {
    std::vector<double> block(kBlock);
    for (int b = 0; b < blocks; ++b) {
      // The sample counter runs on across blocks and calls, so the sine has no phase jump that
      // would disturb the RMS value or the frequency. Reset of the evaluator does not set it back.
      for (int i = 0; i < kBlock; ++i, ++n_) {
        block[i] = amplitude * std::sin(2 * std::numbers::pi * frequency * n_ / kRate);
      }
      evaluator_.ProcessBlock(block.data(), kBlock);
    }
  }
  void Constant(double value, int blocks) {
    const std::vector<double> block(kBlock, value);
    for (int b = 0; b < blocks; ++b) evaluator_.ProcessBlock(block.data(), kBlock);
  }
  static KpProc Proc(std::int32_t settling, std::uint32_t measLen, std::uint32_t count, std::int32_t hann = 0) {
    KpProc p;
    p.settlingLen = settling;
    p.measLen = measLen;
    p.measCnt = count;
    p.useSettlingHann = hann;
    return p;
  }
  const KpResults& R() const { return evaluator_.GetResults(); }

  KpEvaluator evaluator_;
  long long n_ = 0;
};

TEST_F(KpEvaluatorTest, SettledSineGivesItsRmsAndFrequencyPerMeasuredBlock) {
  Reset(Proc(16384, 32768, 3), KpFilters(), 2.0);
  Sine(3.0, 50.0, 2);
  EXPECT_TRUE(R().amplitudes.empty()) << "settling";
  EXPECT_EQ(R().viewSamples.size(), 16384u);
  // Three measured blocks need 12 of these 20 blocks; the other 8 show that further input neither
  // adds nor changes results.
  Sine(3.0, 50.0, 4 * 5);
  ASSERT_EQ(R().amplitudes.size(), 3u) << "frozen after measCnt results";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(R().amplitudes[i], 2.0 * 3.0 / std::sqrt(2.0), 0.002) << i;
    EXPECT_NEAR(R().frequencies[i], 50.0, 0.01) << i;
  }
  ASSERT_EQ(R().viewSamples.size(), 32768u) << "the scaled samples of the last measured block";
  // Counted from the very first sample: 16384 settling samples, two measured blocks of 32768 and
  // 100 more make 82020. This holds because the sample counter starts at 0 in each test.
  const double at = 16384 + 2 * 32768 + 100;  // the 100th sample of the third measured block
  EXPECT_NEAR(R().viewSamples[100], 2.0 * 3.0 * std::sin(2 * std::numbers::pi * 50.0 * at / kRate), 1e-9);
}

TEST_F(KpEvaluatorTest, ResultCountsZeroOneAndFrozen) {
  Reset(Proc(0, 8192, 0));
  const std::uint32_t stamp = R().stamp;
  Sine(1.0, 100.0, 5);
  EXPECT_EQ(R().stamp, stamp) << "measCnt 0 evaluates nothing, not even settling";
  EXPECT_TRUE(R().amplitudes.empty() && R().viewSamples.empty());

  Reset(Proc(0, 8192, 1));
  Sine(1.0, 100.0, 1);
  ASSERT_EQ(R().amplitudes.size(), 1u);
  const std::uint32_t first = R().stamp;
  // The RMS value of a constant is its magnitude, so 0.5 can come only from this block and not
  // from the sine before it, whose value was about 0.707.
  Constant(0.5, 1);
  ASSERT_EQ(R().amplitudes.size(), 1u) << "measCnt 1 renews its one result";
  EXPECT_DOUBLE_EQ(R().amplitudes[0], 0.5);
  EXPECT_NE(R().stamp, first);
  // A value differs from itself only when it is NaN, so this checks that a block without
  // oscillation still gives a number as its frequency.
  EXPECT_EQ(R().frequencies[0], R().frequencies[0]);

  Reset(Proc(0, 8192, 2));
  Constant(0.05, 3);
  ASSERT_EQ(R().amplitudes.size(), 2u);
  EXPECT_EQ(R().frequencies, (std::vector<double>{0.0, 0.0})) << "below the trigger: no frequency";
}

TEST_F(KpEvaluatorTest, FadeInCoversTheSettlingSamplesOrHalfOfThem) {
  for (const auto& [hann, faded] : {std::pair{1, 65536}, std::pair{2, 32768}, std::pair{0, 0}}) {
    SCOPED_TRACE(hann);
    Reset(Proc(65536, 32768, 1, hann));
    // Eight blocks of 8192 are exactly the 65536 settling samples, so the view holds the whole
    // fade and nothing of a measured block.
    Constant(1.0, 8);
    const std::vector<double> view = R().viewSamples;
    ASSERT_EQ(view.size(), 65536u);
    // For a fade of 0 the last entry is -1 and the others lie outside it, so the check below skips
    // them all.
    for (int k : {0, 1, 1000, faded / 2, faded - 1}) {
      if (k < 0 || k >= faded || k >= static_cast<int>(view.size())) {
        continue;
      }
      // The rising half of a symmetric Hann window of 2 * faded points: 0 at the first sample and
      // all but 1 at the last.
      const double w = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * k / (2.0 * faded - 1.0)));
      EXPECT_NEAR(view[k], w, 1e-12) << k;
    }
    // The first sample after the fade must be passed unchanged. When the fade covers all settling
    // samples there is no such sample in the view.
    if (faded < 65536) {
      EXPECT_EQ(view[faded], 1.0);
    }
    Constant(1.0, 4);
    ASSERT_EQ(R().amplitudes.size(), 1u);
    EXPECT_DOUBLE_EQ(R().amplitudes[0], 1.0) << "the first measured block starts after the fade";
  }
}

TEST(FadeInWindow, ALengthNearThe32BitLimitStillRises) {
  FadeInWindow window;
  // Twice this length no longer fits a signed 32-bit integer. If it wrapped to -2, the weight at
  // sample 1 would be 0.75 instead of about 5e-19.
  window.Reset(2147483647);
  std::vector<double> ones(4, 1.0);
  window.Apply(ones.data(), 4);
  // The rising half of a window 2^32 - 2 samples long: its first samples are all but 0.
  for (const double v : ones) {
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1e-15);
  }
}

TEST_F(KpEvaluatorTest, StagesAreBuiltAsAskedAndKeptWhileTheirSettingsStay) {
  KpFilters filters;
  Reset(Proc(0, 8192, 1), filters, 1.0, 1);  // "g" to "mm/s": one integration
  // The reference is taken once and used after each later Reset, so the evaluator has to keep the
  // same chain object.
  const KpFilterChain& chain = evaluator_.GetFilterChain();
  ASSERT_NE(chain.GetHighPass(), nullptr);
  EXPECT_EQ(chain.GetHighPass()->integration, 1);
  EXPECT_TRUE(chain.GetHighPass()->IsBuilt());
  EXPECT_EQ(chain.GetHighPassCorner(), 1.0);
  EXPECT_EQ(chain.GetDcCanceler(), nullptr);
  EXPECT_EQ(chain.GetFir(), nullptr);

  filters.useFir = true;
  filters.lp = 1000.0;
  Reset(Proc(0, 8192, 1), filters, 1.0, 1);
  const IirFilter* highPass = chain.GetHighPass();
  const IppFirState* fir = chain.GetFir();
  ASSERT_NE(fir, nullptr);
  ASSERT_NE(chain.GetLowPass(), nullptr);
  // New lengths, count and factor leave the filter settings and the order alone, so the stages
  // must be the same objects as before.
  Reset(Proc(100, 4096, 3), filters, 3.0, 1);  // only the processing changed
  EXPECT_EQ(chain.GetHighPass(), highPass);
  EXPECT_EQ(chain.GetFir(), fir);

  filters.hp = 5.0;
  // The corner and the order change, which concerns the high pass alone; the FIR stage is kept. A
  // configured corner of 5 Hz takes the place of the 1 Hz used when none is given.
  Reset(Proc(0, 8192, 1), filters, 1.0, 2);
  EXPECT_EQ(chain.GetHighPassCorner(), 5.0);
  EXPECT_EQ(chain.GetHighPass()->integration, 2);
  EXPECT_EQ(chain.GetFir(), fir);
  filters.hp = 0.0;
  Reset(Proc(0, 8192, 1), filters, 1.0, -1);  // a derivative is never differentiated
  EXPECT_EQ(chain.GetHighPass(), nullptr);
  filters.useDcCanceler = filters.useEnvelope = true;
  Reset(Proc(0, 8192, 1), filters, 1.0, 0);
  EXPECT_NE(chain.GetDcCanceler(), nullptr);
  EXPECT_NE(chain.GetEnvelope(), nullptr);
}

}  // namespace
