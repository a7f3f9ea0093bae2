#include "engine/DataProcessorOctave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SpecialRig.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/OctaveBands.h"
#include "buffers/signals/DataBufferOctave.h"
#include "datamodel/measdef/SampleRates.h"

namespace {

using specialtest::kPi;
using specialtest::Rig;

constexpr int kRate = 65536;

class OctaveTest : public ::testing::Test {
 protected:
  // The board runs at the rate of the band range (kRate for range 0).
  bool Prepare(int blockLength, std::uint32_t fraction, std::uint32_t weighting, double factor = 1.0,
               std::uint32_t range = 0, std::uint32_t averages = 1) {
    buffer = specialtest::MakeBuffer(kMeasOctave, [&](MeasDef& def) {
      def.settings.octave.bandFraction = fraction;
      def.settings.octave.weighting = weighting;
      def.settings.octave.bandRange = range;
      def.settings.octave.averages = averages;
    });
    rig = std::make_unique<Rig>(blockLength, buffer->GetMeasDef().GetOctaveSampleRate());
    const int count = buffer->GetMeasDef().GetValueCount();
    buffer->Allocate(count);
    processor = std::make_unique<DataProcessorOctave>();
    processor->acChannels = {0};
    processor->acFactors = {factor};
    processor->acOrders = {0};
    std::uint32_t status = 0;
    std::vector<CString> errors;
    if (!processor->AttachOutputBuffer(buffer.get(), status, errors, nullptr)) return false;
    processor->BindOutput(buffer.get(), static_cast<std::uint32_t>(count), 0.0);
    rig->feed.Setup(0, 0);
    return processor->PrepareAll(&rig->feed.streams, 0);
  }

  void Tone(double frequency) {
    rig->signal = [frequency](int c, long n) { return c == 0 ? std::sin(2 * kPi * frequency * n / kRate) : 0.0; };
  }

  m7100::DataBufferOctave& Octave() { return static_cast<m7100::DataBufferOctave&>(*buffer); }
  std::vector<double> Bands() { return {Octave().GetBands(), Octave().GetBands() + processor->GetBandCount()}; }

  std::unique_ptr<Rig> rig;
  std::unique_ptr<m7100::DataBuffer> buffer;
  std::unique_ptr<DataProcessorOctave> processor;
};

TEST_F(OctaveTest, BankBlocksPerOctaveBlock) {
  struct Case {
    int blockLength;
    std::uint32_t blocks;
  };
  // The bank decimates ten times: a frame of 1024 samples leaves 1, one of 16384 leaves 16 (above 8: one block).
  for (const Case& c : {Case{1024, 8}, Case{4096, 2}, Case{8192, 1}, Case{16384, 1}, Case{65536, 1}}) {
    SCOPED_TRACE(c.blockLength);
    ASSERT_TRUE(Prepare(c.blockLength, 1, 0));
    EXPECT_EQ(processor->GetBlocksPerOctaveBlock(), c.blocks);
    EXPECT_EQ(processor->GetBandCount(), 33);
  }
}

TEST_F(OctaveTest, WithoutWeightingTheWeightedTotalIsTheLinearTotal) {
  ASSERT_TRUE(Prepare(kRate, 1, 0));
  EXPECT_FALSE(processor->IsWeighted());
  Tone(1000.0);
  ASSERT_GT(rig->RunUntilNewData(*processor, *buffer, 8), 0);
  ASSERT_TRUE(buffer->IsFinal());
  const double* overall = Octave().GetOverallValues();
  EXPECT_NEAR(overall[0], 1.0 / std::sqrt(2.0), 0.1);
  EXPECT_EQ(overall[1], overall[0]);
  EXPECT_EQ(overall[2], overall[0]);
}

TEST_F(OctaveTest, AWeightingLowersALowTone) {
  ASSERT_TRUE(Prepare(kRate, 1, 1));
  EXPECT_TRUE(processor->IsWeighted());
  Tone(125.0);
  ASSERT_GT(rig->RunUntilNewData(*processor, *buffer, 8), 0);
  const double* overall = Octave().GetOverallValues();
  EXPECT_LT(overall[1], overall[0] * 0.5);
  EXPECT_EQ(overall[2], overall[0]);
}

TEST_F(OctaveTest, BandLevelsAreCalibrated) {
  std::vector<double> levels[2];
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(Prepare(kRate, 1, 0, k == 0 ? 1.0 : 2.5));
    Tone(1000.0);
    ASSERT_GT(rig->RunUntilNewData(*processor, *buffer, 8), 0);
    levels[k] = Bands();
  }
  const auto loudest = std::max_element(levels[0].begin(), levels[0].end());
  EXPECT_NEAR(*loudest, 1.0 / std::sqrt(2.0), 0.1);  // the band of the tone holds its RMS
  for (std::size_t i = 0; i < levels[0].size(); ++i) EXPECT_NEAR(levels[1][i], 2.5 * levels[0][i], 1e-12) << i;
}

// The filters ring from their start for a while, the longer the narrower and the lower the band: a steady tone
// at the centre of the lowest and of the highest band reads its level from the first result on, at every band
// width, over every band range, with averaging off and on.
TEST_F(OctaveTest, ASteadyToneReadsItsLevelFromTheFirstResult) {
  constexpr double kLowRms = 2.0;
  constexpr double kHighRms = 0.5;
  for (std::uint32_t fraction = 0; fraction <= 3; ++fraction) {
    for (std::uint32_t range = 0; range <= 8; ++range) {
      for (std::uint32_t averages : {1u, 100u}) {
        SCOPED_TRACE(testing::Message() << "fraction " << fraction << ", range " << range << ", averages "
                                        << averages);
        const int rate = OctaveSampleRate(range);
        ASSERT_TRUE(Prepare(rate / 8, fraction, 0, 1.0, range, averages));
        const int count = processor->GetBandCount();
        std::vector<double> centres(static_cast<std::size_t>(count));
        ASSERT_TRUE(FillOctaveBandCentres(rate, buffer->GetMeasDef().GetOctaveBandsPerOctave(), centres.data(),
                                          count));
        const double low = 2 * kPi * centres.front() / rate;
        const double high = 2 * kPi * centres.back() / rate;
        rig->signal = [low, high](int c, long n) {
          return c != 0 ? 0.0 : std::sqrt(2.0) * (kLowRms * std::sin(low * n) + kHighRms * std::sin(high * n));
        };
        for (int result = 0; result < 3; ++result) {
          // The narrowest bands of the lowest ranges settle over minutes.
          ASSERT_GT(rig->RunUntilNewData(*processor, *buffer, 4000), 0) << result;
          EXPECT_NEAR(pm::test::Db(Bands().front() / kLowRms), 0.0, 0.5) << centres.front() << " Hz, " << result;
          EXPECT_NEAR(pm::test::Db(Bands().back() / kHighRms), 0.0, 0.5) << centres.back() << " Hz, " << result;
        }
      }
    }
  }
}

// The narrow bands of the low octaves ring for seconds from the start (minutes at the lowest ranges) before
// the first result: the duration the count-down expects counts that wait, the first result comes within a
// frame or two of it, and the progress moves through the wait instead of standing at nothing.
TEST_F(OctaveTest, TheExpectedDurationAndTheProgressCountTheSettling) {
  for (std::uint32_t fraction = 0; fraction <= 3; ++fraction) {
    for (const std::uint32_t range : {0u, 1u, 5u, 8u}) {
      SCOPED_TRACE(testing::Message() << "fraction " << fraction << ", range " << range);
      const int rate = OctaveSampleRate(range);
      const int block = rate / 8;
      ASSERT_TRUE(Prepare(block, fraction, 0, 1.0, range, 1));
      const double frame = std::max(block, 1 << (OctaveBandCount(range) - 1)) / static_cast<double>(rate);
      const double expected = processor->GetMeasurementDuration();
      EXPECT_GT(expected, buffer->GetMeasDef().GetBlockDuration());
      Tone(100.0);
      buffer->SetNewData(false);
      double fed = 0.0;
      while (!buffer->IsNewData() && fed < 2.0 * expected + 10.0) {
        rig->Block(*processor);
        fed += static_cast<double>(block) / rate;
        if (!buffer->IsNewData()) {
          const double progress = static_cast<double>(processor->GetProgressPosition()) / rate;
          ASSERT_NEAR(progress, fed, 2.0 * frame) << fed << " s fed";
        }
      }
      ASSERT_TRUE(buffer->IsNewData());
      EXPECT_NEAR(fed, expected, 2.0 * frame);
    }
  }
}

}  // namespace
