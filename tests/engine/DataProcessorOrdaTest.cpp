#include "engine/DataProcessorOrda.h"

#include <gtest/gtest.h>

#include <cmath>

#include "buffers/signals/DataBufferOrda.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"
#include "StreamFixture.h"

namespace {

using enginetest::kPi;
using enginetest::StreamFixture;

constexpr int kRate = 65536;
constexpr double kSpeed = 16.0;  // Hz: 4096 samples per revolution

// Order k of the shaft at kSpeed with amplitude amplitudes[k] (k = 1 .. 3) and the half order with half.
struct Orders {
  double half = 0.0;
  double amplitudes[4] = {0.0, 0.0, 0.0, 0.0};
  double phase = 0.0;  // radians, of every order
};

class OrdaTest : public ::testing::Test {
 protected:
  bool Prepare(std::uint32_t revolutions, bool halfOrder, int highestOrder, std::uint32_t averages,
               int integration = 0) {
    buffer = StreamFixture::MakeBuffer(kMeasOrda, [&](MeasDef& def) {
      OrderRange range;
      range.halfOrders = halfOrder ? 1 : 0;
      range.highestOrder = static_cast<std::uint8_t>(highestOrder);
      def.SetOrderRange(&range);
      *def.GetRevolutionCountPtr() = revolutions;
      def.SetAverageCount(&averages);
    }, 11);
    processor.acChannels = {0};
    processor.acFactors = {1.0};
    processor.acOrders = {integration};
    fixture.streams.tachoLowestSpeed = 4.0;
    fixture.Start();
    return fixture.Prepare(processor, *buffer, 11);
  }

  void Signal(const Orders& orders) {
    fixture.signal = [orders](int channel, long n) {
      if (channel != 0) return 0.0;
      const double angle = 2.0 * kPi * kSpeed * n / kRate;
      double value = orders.half * std::cos(0.5 * angle + orders.phase);
      for (int k = 1; k < 4; ++k) value += orders.amplitudes[k] * std::cos(k * angle + orders.phase);
      return value;
    };
    fixture.trigger = StreamFixture::Pulses(kRate / kSpeed);
  }

  m7100::DataBufferOrda& Orda() { return static_cast<m7100::DataBufferOrda&>(*buffer); }

  StreamFixture fixture;
  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorOrda processor;
};

TEST_F(OrdaTest, OrdersAreTheRmsValuesOfTheirComponents) {
  ASSERT_TRUE(Prepare(4, false, 10, 1));
  Signal({0.0, {0.0, 2.0, 0.5, 1.0}, 0.3});
  Orda().GetAmplitudes()[0] = 123.0;
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 40), 0);
  const auto& a = Orda().GetAmplitudes();
  EXPECT_NEAR(a[1], 2.0 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(a[2], 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(a[3], 1.0 / std::sqrt(2.0), 0.01);
  for (int k = 4; k <= 10; ++k) EXPECT_LT(a[k], 0.01) << k;
  EXPECT_EQ(a[0], 123.0);  // without the half order slot 0 is not written
  EXPECT_NEAR(buffer->GetHeader().speed, kSpeed, 0.01);
  EXPECT_TRUE(buffer->IsFinal());
  // The graphs' scale follows the new result (the largest amplitude, slot 0 as it stands included).
  EXPECT_DOUBLE_EQ(Orda().GetScale(), 123.0);
  Orda().GetAmplitudes()[0] = m7100::UndefinedValue();
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 40), 0);
  EXPECT_NEAR(Orda().GetScale(), 2.0 / std::sqrt(2.0), 0.01);
}

// Whatever revolution count the definition holds: too few for the half order (an odd count, or fewer than
// four of its periods) are raised to a whole number of them, so the half order never reads another line.
TEST_F(OrdaTest, TheHalfOrderGoesToSlotZero) {
  for (const std::uint32_t revolutions : {1u, 2u, 3u, 4u, 16u}) {
    SCOPED_TRACE(revolutions);
    ASSERT_TRUE(Prepare(revolutions, true, 3, 1));
    Signal({3.0, {0.0, 1.0, 0.0, 0.5}, 0.0});
    ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 200), 0);
    EXPECT_NEAR(Orda().GetAmplitudes()[0], 3.0 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(Orda().GetAmplitudes()[1], 1.0 / std::sqrt(2.0), 0.02);
    EXPECT_LT(Orda().GetAmplitudes()[2], 0.02);
    EXPECT_NEAR(Orda().GetAmplitudes()[3], 0.5 / std::sqrt(2.0), 0.02);
  }
}

TEST_F(OrdaTest, OrderCountsAreHeldToTen) {
  for (const auto& [asked, kept] : {std::pair{5, 5}, std::pair{10, 10}, std::pair{15, 10}, std::pair{0, 1}}) {
    ASSERT_TRUE(Prepare(4, false, asked, 1));
    EXPECT_EQ(processor.GetOrderCount(), kept) << asked;
  }
}

TEST_F(OrdaTest, ExtremesOnlyWithMoreThanOneAveragedSet) {
  ASSERT_TRUE(Prepare(4, false, 3, 2));
  Signal({0.0, {0.0, 1.0, 0.0, 0.0}, 0.0});
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
  EXPECT_EQ(buffer->GetHeader().averages, 1u);
  EXPECT_FALSE(buffer->IsFinal());
  EXPECT_TRUE(Orda().GetArrayC().empty());
  EXPECT_TRUE(Orda().GetArrayD().empty());
  Signal({0.0, {0.0, 3.0, 0.0, 0.0}, 0.0});
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
  EXPECT_EQ(buffer->GetHeader().averages, 2u);
  EXPECT_TRUE(buffer->IsFinal());
  ASSERT_EQ(Orda().GetArrayC().size(), 11u);
  ASSERT_EQ(Orda().GetArrayD().size(), 11u);
  EXPECT_LT(Orda().GetArrayC()[1], Orda().GetAmplitudes()[1]);
  EXPECT_GT(Orda().GetArrayD()[1], Orda().GetAmplitudes()[1]);
  EXPECT_NEAR(Orda().GetArrayD()[1], 3.0 / std::sqrt(2.0), 0.05);
}

// Integration by one step shifts the phase by 90 degrees, forward with angle counting, and divides by the
// angular frequency of the order.
TEST_F(OrdaTest, IntegrationTurnsThePhaseByTheAngleCountingSense) {
  ASSERT_TRUE(Prepare(4, false, 3, 1));
  Signal({0.0, {0.0, 1.0, 0.0, 0.0}, 100.0 * kPi / 180.0});
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
  const double amplitude = Orda().GetAmplitudes()[1];
  const double phase = Orda().GetPhases()[1];
  EXPECT_NEAR(std::fabs(phase), 100.0, 2.5);  // the band's low-pass lags order 1 by less than 2 degrees
  for (const bool counting : {true, false}) {
    SCOPED_TRACE(counting);
    ASSERT_TRUE(Prepare(4, false, 3, 1, 1));
    processor.GetHeader().SetAnglesCounting(counting);
    ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
    EXPECT_NEAR(Orda().GetAmplitudes()[1], amplitude / (2.0 * kPi * kSpeed), 1e-4);
    EXPECT_NEAR(Orda().GetPhases()[1], WrapAngle180(phase + (counting ? 90.0 : -90.0)), 0.5);
  }
}

TEST_F(OrdaTest, TrackerFailuresArePublishedAsStatusBits) {
  struct Case {
    const char* name;
    double period;  // samples between pulses; 0: none
    std::uint32_t bit;
  };
  for (const Case& c : {Case{"no pulses", 0.0, 0x80}, Case{"revolutions too short", 8.0, 0x100}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Prepare(4, false, 3, 1));
    Signal({0.0, {0.0, 1.0, 0.0, 0.0}, 0.0});
    if (c.period == 0.0) fixture.trigger = [](long) { return false; };
    else fixture.trigger = StreamFixture::Pulses(c.period);
    ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 80), 0);
    EXPECT_EQ(buffer->GetHeader().status & (0x80 | 0x100), c.bit);
  }
}

// Revolutions are counted on the tacho pulse flags, whatever the trigger bytes hold (a level trigger marks its
// crossings there, not the shaft's revolutions).
TEST_F(OrdaTest, RevolutionsCountOnTheTachoPulsesNotOnTheTriggerBytes) {
  ASSERT_TRUE(Prepare(4, false, 3, 1));
  Signal({0.0, {0.0, 1.0, 0.0, 0.0}, 0.0});
  fixture.pulses = StreamFixture::Pulses(kRate / kSpeed);
  fixture.trigger = StreamFixture::Pulses(kRate / (3.3 * kSpeed));
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 40), 0);
  EXPECT_EQ(buffer->GetHeader().status & (0x80 | 0x100), 0u);
  EXPECT_NEAR(Orda().GetAmplitudes()[1], 1.0 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(buffer->GetHeader().speed, kSpeed, 0.01);
}

// The input is band-limited to the frequency the rate allows: a tone above it that the resampling would fold
// onto order 3 stays out of the orders.
TEST_F(OrdaTest, TonesAboveTheBandDoNotFoldIntoTheOrders) {
  ASSERT_TRUE(Prepare(4, false, 10, 1));
  Signal({0.0, {0.0, 1.0, 0.0, 0.0}, 0.0});
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 40), 0);
  const double samplesPerRevolution = processor.GetTracker(0).GetSamplesPerRevolution();
  ASSERT_GT(samplesPerRevolution, 10.0);
  // Order S - 3 of the resampled revolutions reads as order 3.
  const double tone = (samplesPerRevolution - 3.0) * kSpeed;
  ASSERT_GT(tone, 2.0 * DataProcessor::FmaxForRate(kRate));
  ASSERT_LT(tone, kRate / 2.0);
  fixture.signal = [tone](int channel, long n) {
    const double t = static_cast<double>(n) / kRate;
    return channel == 0 ? std::cos(2.0 * kPi * kSpeed * t) + std::cos(2.0 * kPi * tone * t) : 0.0;
  };
  for (int result = 0; result < 2; ++result) ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 40), 0);
  EXPECT_NEAR(Orda().GetAmplitudes()[1], 1.0 / std::sqrt(2.0), 0.01);
  EXPECT_LT(Orda().GetAmplitudes()[3], 0.01);
}

// The output buffer's free-run word opens the gate although the module has a trigger source.
TEST_F(OrdaTest, TheBuffersFreeRunWordOpensTheGate) {
  for (const std::uint32_t word : {0u, 1u}) {
    SCOPED_TRACE(word);
    buffer = StreamFixture::MakeBuffer(kMeasOrda, [](MeasDef& def) { *def.GetRevolutionCountPtr() = 4; }, 11);
    buffer->SetFreeRun(word);
    processor.acChannels = {0};
    processor.acFactors = {1.0};
    processor.acOrders = {0};
    fixture.streams.tachoLowestSpeed = 4.0;
    fixture.Start(1);  // external trigger, never given
    ASSERT_TRUE(fixture.Prepare(processor, *buffer, 11));
    Signal({0.0, {0.0, 1.0, 0.0, 0.0}, 0.0});
    fixture.pulses = fixture.trigger;
    fixture.trigger = [](long) { return false; };
    EXPECT_EQ(fixture.RunUntilNewData(processor, *buffer, 40) > 0, word != 0);
  }
}

}  // namespace
