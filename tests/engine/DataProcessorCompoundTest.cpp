// The processors made of two children: the filtered orbit (two order analyses) and the phase shift (two
// amplitude-phase processors), driven as one processor over the real stream manager.

#include <gtest/gtest.h>

#include <cmath>

#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"
#include "engine/DataProcessorFOrbit.h"
#include "engine/DataProcessorPhaseShift.h"
#include "platform/dsp/ipps.h"
#include "StreamFixture.h"

namespace {

using enginetest::kPi;
using enginetest::StreamFixture;

constexpr int kRate = 65536;
constexpr double kSpeed = 16.0;

// Channel 0: orders 1 to 6 of amplitude k; channel 1: twice that, shifted by shift degrees.
void Orders(StreamFixture& fixture, double ratio, double shiftDegrees, double phase0 = 0.0) {
  fixture.signal = [ratio, shiftDegrees, phase0](int channel, long n) {
    if (channel > 1) return 0.0;
    const double angle = 2.0 * kPi * kSpeed * n / kRate;
    double value = 0.0;
    for (int k = 1; k <= 6; ++k) {
      const double phase = phase0 * kPi / 180.0 + (channel == 1 ? k * shiftDegrees * kPi / 180.0 : 0.0);
      value += (channel == 1 ? ratio : 1.0) * k * std::cos(k * angle + phase);
    }
    return value;
  };
  fixture.trigger = StreamFixture::Pulses(kRate / kSpeed);
}

class FOrbitTest : public ::testing::Test {
 protected:
  // Free running, or behind the external trigger (mode 1) with a pre-trigger part of percent.
  bool Prepare(bool halfOrder, int orders, int mode = 0, int percent = 0) {
    buffer = StreamFixture::MakeBuffer(kMeasFilteredOrbit, [&](MeasDef& def) {
      def.settings.filteredOrbit.orderRange.halfOrders = halfOrder ? 1 : 0;
      def.settings.filteredOrbit.orderRange.highestOrder = static_cast<std::uint8_t>(orders);
      def.settings.filteredOrbit.averages = 1;
    }, 11);
    processor.acChannels = {0, 1};
    processor.acFactors = {1.0, 1.0};
    processor.acOrders = {0, 0};
    fixture.streams.tachoLowestSpeed = 4.0;
    fixture.Start(mode, percent);
    if (!processor.BindChildren(buffer.get())) return false;
    processor.BindOutput(buffer.get(), 11, 0.0);
    // Slot 0 holds a marker that only a count including order 0 sees.
    for (int i = 0; i < 2; ++i) static_cast<m7100::DataBufferOrda*>(processor.GetChildBuffer(i))->GetAmplitudes()[0] = 100.0;
    return processor.PrepareAll(&fixture.streams, 0);
  }

  m7100::DataBufferFOrbit& FOrbit() { return static_cast<m7100::DataBufferFOrbit&>(*buffer); }

  StreamFixture fixture;
  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorFOrbit processor;
};

TEST_F(FOrbitTest, BothChannelsOrdersAndTheirNorms) {
  for (const bool halfOrder : {false, true}) {
    SCOPED_TRACE(halfOrder);
    ASSERT_TRUE(Prepare(halfOrder, 5));
    Orders(fixture, 2.0, 0.0);
    // With the half order a block holds eight revolutions, a whole number of its periods.
    ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 200), 0);
    ASSERT_TRUE(buffer->IsFinal());
    for (int k = 1; k <= 5; ++k) {
      EXPECT_NEAR(FOrbit().GetAmplitudesA()[k], k / std::sqrt(2.0), 0.02) << k;
      EXPECT_NEAR(FOrbit().GetAmplitudesB()[k], 2.0 * k / std::sqrt(2.0), 0.04) << k;
    }
    EXPECT_NEAR(buffer->GetHeader().speed, kSpeed, 0.01);
    buffer->GetOnlineValues().assign(1, {0.0, 0.0});
    processor.ComputeOverall();
    // Without order 0: orders 1 to 5 only (sqrt of 55 / 2 and four times that); with it the slot-0 value counts.
    const double first = std::sqrt(55.0 / 2.0);
    if (!halfOrder) {
      EXPECT_NEAR(buffer->GetOnlineValues()[0].first, first, 0.05);
      EXPECT_NEAR(buffer->GetOnlineValues()[0].second, 2.0 * first, 0.1);
    } else {
      double expected = 0.0;
      ippsNorm_L2_64f(FOrbit().GetAmplitudesA().data(), 6, &expected);
      EXPECT_DOUBLE_EQ(buffer->GetOnlineValues()[0].first, expected);
    }
  }
}

// Behind a trigger with a pre-trigger part, both order analyses wait for their pre-trigger rings before they
// can start, at the beginning and after every record: the records follow one another.
TEST_F(FOrbitTest, WithAPreTriggerPartTheRecordsFollowEachOther) {
  for (const int percent : {25, 100}) {
    SCOPED_TRACE(percent);
    fixture.next = 0;
    ASSERT_TRUE(Prepare(false, 5, 1, percent));
    Orders(fixture, 2.0, 0.0);
    fixture.pulses = StreamFixture::Pulses(kRate / kSpeed);
    fixture.trigger = [](long n) { return n % 50021 == 40000; };
    for (int record = 0; record < 2; ++record) {
      ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 200), 0) << record;
      ASSERT_TRUE(buffer->IsFinal()) << record;
      for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(FOrbit().GetAmplitudesA()[k], k / std::sqrt(2.0), 0.02) << k;
        EXPECT_NEAR(FOrbit().GetAmplitudesB()[k], 2.0 * k / std::sqrt(2.0), 0.04) << k;
      }
    }
  }
}

class PhaseShiftTest : public ::testing::Test {
 protected:
  // Free running, or behind the external trigger (mode 1) with a pre-trigger part of percent.
  bool Prepare(std::uint32_t averages = 1, float order = 1.0f, int mode = 0, int percent = 0) {
    buffer = StreamFixture::MakeBuffer(kMeasPhaseShift, [&](MeasDef& def) {
      def.settings.phaseShift.averages = averages;
      def.settings.phaseShift.order = order;
      def.settings.phaseShift.revolutions = 4;
    }, 1);
    processor.acChannels = {0, 1};
    processor.acFactors = {1.0, 1.0};
    processor.acOrders = {0, 0};
    fixture.Start(mode, percent);
    if (!processor.BindChildren(buffer.get())) return false;
    processor.BindOutput(buffer.get(), 1, 0.0);
    return processor.PrepareAll(&fixture.streams, 0);
  }
  std::array<double, 3>& Values() { return static_cast<m7100::DataBufferPhaseShift&>(*buffer).GetValues3(); }

  StreamFixture fixture;
  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorPhaseShift processor;
};

TEST_F(PhaseShiftTest, ASinglePairGivesRatioDifferenceAndFullCoherence) {
  ASSERT_TRUE(Prepare());
  Orders(fixture, 1.03, 40.0);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_NEAR(Values()[0], 1.03, 0.005);
  EXPECT_NEAR(std::fabs(Values()[1]), 40.0, 0.5);
  EXPECT_DOUBLE_EQ(Values()[2], 1.0);
}

// Differences are published in (-180, 180]: a shift of 10 degrees across the +-180 boundary of the children's
// phases (a raw difference of 350 or -350) is 10 or -10, 180 stays 180.
TEST_F(PhaseShiftTest, DifferencesAreWrapped) {
  ASSERT_TRUE(Prepare());
  Orders(fixture, 1.0, 40.0);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
  const double sense = Values()[1] > 0.0 ? 1.0 : -1.0;  // the sign of a positive shift
  struct Case {
    double phase0;
    double shift;
    double expected;
  };
  for (const Case& c : {Case{175.0, 10.0, 10.0}, Case{-175.0, -10.0, -10.0}, Case{0.0, 180.0, 180.0}}) {
    SCOPED_TRACE(c.phase0);
    ASSERT_TRUE(Prepare());
    Orders(fixture, 1.0, c.shift, c.phase0);
    ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
    const double difference = Values()[1];
    EXPECT_GT(difference, -180.0);
    EXPECT_LE(difference, 180.0);
    if (c.expected == 180.0) {
      EXPECT_NEAR(std::fabs(difference), 180.0, 0.5);
    } else {
      EXPECT_NEAR(difference, sense * c.expected, 0.5);
    }
  }
}

// Both children keep their phase at a fractional order too (an amplitude-phase measurement of its own would not),
// so a half order gives a phase difference, not an empty result.
TEST_F(PhaseShiftTest, AHalfOrderKeepsBothPhases) {
  ASSERT_TRUE(Prepare(1, 1.5f));
  Orders(fixture, 1.0, 40.0);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
  EXPECT_TRUE(buffer->IsFinal());
  EXPECT_EQ(buffer->GetHeader().averages, 1u);
  EXPECT_TRUE(processor.IsDone());
  EXPECT_GT(Values()[1], -180.0);
  EXPECT_LE(Values()[1], 180.0);
}

// The on-line pair of the ratio and the difference; a difference with no value (a child without a phase) gives the
// no-value mark in both halves.
TEST_F(PhaseShiftTest, TheOnlinePairOfADifferenceWithNoValueIsTheNoValueMark) {
  ASSERT_TRUE(Prepare());
  const double none = m7100::UndefinedValue();
  struct Case {
    double ratio, difference, re, im;
  } cases[] = {{1.5, 90.0, 0.0, 1.5}, {1.5, none, none, none}, {none, 10.0, none, none}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difference);
    Values() = {c.ratio, c.difference, 1.0};
    buffer->GetOnlineValues().assign(1, {0.0, 0.0});
    processor.ComputeOverall();
    EXPECT_NEAR(buffer->GetOnlineValues()[0].first, c.re, 1e-12);
    EXPECT_NEAR(buffer->GetOnlineValues()[0].second, c.im, 1e-12);
  }
}

// Behind a trigger with a pre-trigger part, both amplitude-phase parts wait for their pre-trigger rings before
// they can start, at the beginning and after every pair: the pairs follow one another.
TEST_F(PhaseShiftTest, WithAPreTriggerPartThePairsFollowEachOther) {
  for (const int percent : {25, 100}) {
    SCOPED_TRACE(percent);
    fixture.next = 0;
    ASSERT_TRUE(Prepare(1, 1.0f, 1, percent));
    Orders(fixture, 1.03, 40.0);
    fixture.pulses = StreamFixture::Pulses(kRate / kSpeed);
    fixture.trigger = [](long n) { return n % 50021 == 40000; };
    for (int pair = 0; pair < 2; ++pair) {
      ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 200), 0) << pair;
      EXPECT_NEAR(Values()[0], 1.03, 0.005) << pair;
      EXPECT_NEAR(std::fabs(Values()[1]), 40.0, 0.5) << pair;
    }
  }
}

TEST_F(PhaseShiftTest, PairsAreAveraged) {
  ASSERT_TRUE(Prepare(2));
  Orders(fixture, 2.0, 30.0);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
  EXPECT_FALSE(buffer->IsFinal());
  EXPECT_EQ(buffer->GetHeader().averages, 1u);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 60), 0);
  EXPECT_TRUE(buffer->IsFinal());
  EXPECT_EQ(buffer->GetHeader().averages, 2u);
  EXPECT_NEAR(Values()[0], 2.0, 0.01);
  EXPECT_NEAR(std::fabs(Values()[1]), 30.0, 0.5);
  EXPECT_NEAR(Values()[2], 1.0, 1e-6);
}

}  // namespace
