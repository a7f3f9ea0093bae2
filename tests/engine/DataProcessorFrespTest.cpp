/*
 * Drives a two-channel frequency response processor with computed signals and checks amplitude,
 * phase, coherence and average count. Prepare sets up the measurement, takes the sample rate from
 * it and starts the stream fixture; a test then sets the signal and runs board blocks. Channel 0
 * carries a sum of tones as excitation, channel 1 the response. The tones fit the block length
 * exactly and the windows are rectangular, so the expected values can be compared with very tight
 * tolerances.
 */
#include "engine/DataProcessorFresp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "buffers/signals/DataBufferFresp.h"
#include "core/values/AngleAmplitude.h"
#include "settings/InstrumentGlobals.h"
#include "StreamFixture.h"

namespace {

using enginetest::Driven;
using enginetest::kPi;
using enginetest::StreamFixture;

constexpr int kLines = 400;  // a block of 1024 samples
constexpr int kBlock = 1024;
const int kToneLines[] = {5, 17, 40, 101, 250};

// Each tone makes k whole periods in 1024 samples, so its energy stays on line k. The sum repeats
// with every block, which also makes a delayed index before sample 0 harmless.
double MultiSine(long n) {
  double value = 0.0;
  for (const int k : kToneLines) value += std::cos(2.0 * kPi * k * n / kBlock + 0.1 * k);
  return value;
}

class FrespTest : public ::testing::Test {
 protected:
  bool Prepare(std::uint32_t averages, std::uint8_t overlap = 0, std::uint32_t estimator = 0, int mode = 0,
               int percent = 0) {
    buffer = StreamFixture::MakeBuffer(kMeasFrf, [&](MeasDef& def) {
      const std::int32_t lines = kLines;
      def.SetLines(&lines);
      def.SetAverageCount(&averages);
      def.SetOverlap(&overlap);
      def.SetFrfEstimator(&estimator);
      m7100::WindowSetting rectangular;
      rectangular.kind = m7100::WindowSetting::kRectangular;
      def.SetWindow(&rectangular);
      def.SetSecondWindow(&rectangular);
      const float low = 0.0f;
      def.SetLowFrequency(&low);
    }, kLines);
    // Read after the definition is complete, since the rate comes from it, and given to the
    // fixture so that blocks and measurement agree.
    rate = buffer->GetMeasDef().GetSampleRate();
    fixture.block.sampleRate = rate;
    processor.acChannels = {0, 1};
    processor.acFactors = {1.0, 1.0};
    processor.acOrders = {0, 0};
    // The limit reaches the processor through the globals, so a test has to set minimalCoherence
    // before it calls Prepare.
    globals.minimalCoherence = minimalCoherence;
    processor.SetContext({nullptr, &globals, nullptr});
    fixture.Start(mode, percent);
    return fixture.Prepare(processor, *buffer, kLines);
  }

  // Response = gain x excitation delayed by delay samples.
  void Response(double gain, int delay) {
    fixture.signal = [gain, delay](int channel, long n) {
      if (channel == 0) return MultiSine(n);
      if (channel == 1) return gain * MultiSine(n - delay);
      return 0.0;
    };
  }

  m7100::DataBufferFresp& Fresp() { return static_cast<m7100::DataBufferFresp&>(*buffer); }
  // Results are read from the buffer's working arrays: amplitude and phase from the two transform
  // outputs, coherence from the third input array.
  const double* Amplitude() { return Fresp().GetTransformOutputAValues(kLines); }
  const double* Phase() { return Fresp().GetTransformOutputBValues(kLines); }
  const double* Coherence() { return Fresp().GetInputCValues(kLines); }

  StreamFixture fixture;
  std::unique_ptr<m7100::DataBuffer> buffer;
  Driven<DataProcessorFresp> processor;
  InstrumentGlobals globals;
  double minimalCoherence = 0.0;
  int rate = 0;
};

// Every estimator gives the gain on the lines with energy, coherence 1 and a phase falling with frequency by
// 360 d / rate degrees per Hz.
TEST_F(FrespTest, AGainAndADelayAreSeenByEveryEstimator) {
  const double gain = 2.5;
  const int delay = 3;
  for (const std::uint32_t estimator : {0u, 1u, 2u}) {
    SCOPED_TRACE(estimator);
    ASSERT_TRUE(Prepare(4, 0, estimator));
    ASSERT_EQ(processor.GetBlockLength(), static_cast<std::uint32_t>(kBlock));
    Response(gain, delay);
    fixture.Run(processor, 4);
    ASSERT_TRUE(buffer->IsFinal());
    EXPECT_EQ(buffer->GetHeader().averages, 4u);
    // 0 means that the sign convention of the phase is not known yet; it is found anew for each
    // estimator.
    double sense = 0.0;
    for (const int k : kToneLines) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(Amplitude()[k], gain, 1e-6);
      EXPECT_NEAR(Coherence()[k], 1.0, 1e-9);
      const double f = static_cast<double>(k) * rate / kBlock;
      const double expected = WrapAngle180(360.0 * f * delay / rate);
      if (sense == 0.0) sense = std::fabs(WrapAngle180(Phase()[k] - expected)) < 1e-3 ? 1.0 : -1.0;
      // The difference is wrapped as well, so that angles just either side of 180 degrees compare
      // as close.
      EXPECT_NEAR(WrapAngle180(Phase()[k] - sense * expected), 0.0, 1e-3);
    }
  }
}

// A response of 0 everywhere has no spectrum: every line is 0, not a division by 0.
TEST_F(FrespTest, LinesWithoutSpectraAreZero) {
  ASSERT_TRUE(Prepare(1));
  Response(0.0, 0);
  fixture.Run(processor, 1);
  ASSERT_TRUE(buffer->IsFinal());
  for (int k = 0; k < kLines; ++k) {
    // Compared exactly; a NaN from 0 / 0 would fail too, as it equals nothing.
    ASSERT_EQ(Amplitude()[k], 0.0) << k;
    ASSERT_EQ(Phase()[k], 0.0) << k;
    ASSERT_EQ(Coherence()[k], 0.0) << k;
  }
}

// Uncorrelated noise as response: the coherence is low, and "minimal coherence" clears those lines.
TEST_F(FrespTest, MinimalCoherenceClearsIncoherentLines) {
  for (const double minimum : {0.0, 0.5}) {
    SCOPED_TRACE(minimum);
    minimalCoherence = minimum;
    // A single average gives coherence 1 for any two signals, so many are needed; for unrelated
    // ones it falls to about 1 / 16 with 16 averages.
    ASSERT_TRUE(Prepare(16));
    // The fixed seed gives the same random sequence on every run.
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> values(static_cast<std::size_t>(kBlock) * 17);
    for (double& v : values) v = noise(random);
    // Holds the noise by reference, so the vector must live until Run is done; the modulo keeps
    // the index inside it however far the stream has advanced.
    fixture.signal = [&values](int channel, long n) {
      if (channel == 0) return MultiSine(n);
      if (channel == 1) return values[static_cast<std::size_t>(n) % values.size()];
      return 0.0;
    };
    fixture.Run(processor, 16);
    ASSERT_TRUE(buffer->IsFinal());
    int cleared = 0;
    for (const int k : kToneLines) {
      // Below 0.5 on all five tones, so the second round's limit must clear each of them.
      ASSERT_LT(Coherence()[k], 0.5) << k;
      // A line counts as cleared only if both of its input values are 0 along with amplitude and
      // phase.
      if (Amplitude()[k] == 0.0 && Phase()[k] == 0.0 && Fresp().GetInputAValues(kLines)[k] == 0.0 &&
          Fresp().GetInputBValues(kLines)[k] == 0.0)
        ++cleared;
    }
    EXPECT_EQ(cleared, minimum > 0.0 ? 5 : 0);
  }
}

TEST_F(FrespTest, HalfOverlapNeedsHalfABlockPerAverage) {
  // Eight averages keep the measurement from ending within the test, which reaches 7.
  ASSERT_TRUE(Prepare(8, 50));
  // 50 percent of 1024 samples.
  EXPECT_EQ(processor.GetOverlapCount(), 512u);
  Response(1.0, 0);
  fixture.Run(processor, 1);  // the first block
  EXPECT_EQ(buffer->GetHeader().averages, 1u);
  std::uint32_t counts[4];
  for (std::uint32_t& count : counts) {
    fixture.Run(processor, 1);
    count = buffer->GetHeader().averages;
  }
  // 1024 new samples per board block: two averages each.
  EXPECT_EQ(counts[0], 3u);
  EXPECT_EQ(counts[1], 5u);
  EXPECT_EQ(counts[2], 7u);
}

TEST_F(FrespTest, APretriggerPartIsCollectedOnlyWhenAsked) {
  // Mode 1 starts behind a trigger, here with 0 percent before it, so there is nothing to collect
  // and the processor is ready at once.
  ASSERT_TRUE(Prepare(1, 0, 0, 1, 0));
  EXPECT_FALSE(processor.HasPretrigger());
  EXPECT_TRUE(processor.IsDone());
  ASSERT_TRUE(Prepare(1, 0, 0, 1, 25));
  EXPECT_TRUE(processor.HasPretrigger());
  // 25 percent of the 1024 samples.
  EXPECT_EQ(processor.GetTriggerOffset(), 256);
  EXPECT_FALSE(processor.IsDone());  // the pre-trigger part is not full yet
}

}  // namespace
