/*
 * Drives the real and the complex Smax processors with synthesized probe samples and compares the
 * published buffer with radii worked out by hand. Prepare builds the buffer and readies the
 * processor for it, Points sets the orbit to be played, and running the fixture feeds the samples
 * that lead to a result. Prepare replaces the shared buffer, so a result has to be read before the
 * next call. Besides value, averaging and angle, the tests cover probes lying on one line and
 * revolutions that outlast the block.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "buffers/signals/DataBufferAps.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/sensors/Sensors.h"
#include "engine/DataProcessorComplexSmax.h"
#include "engine/DataProcessorRealSmax.h"
#include "settings/InstrumentGlobals.h"
#include "StreamFixture.h"

namespace {

using enginetest::Driven;
using enginetest::StreamFixture;

// Probes at 90 and 0 degrees: x = -p, y = -q. Blocks of 4 samples: the points give x and y directly.
class SmaxTest : public ::testing::Test {
 protected:
  // Connects channels 0 and 1, with probe angles a and b and factor 1, to a freshly built buffer.
  // The processor gets pointers to the fixture's globals and limits, which therefore have to
  // outlive it.
  template <class Processor>
  bool Prepare(Processor& processor, MeasType type, std::int32_t count, std::uint32_t averages = 1,
               bool triggered = false, float a = 90.0f, float b = 0.0f) {
    buffer = StreamFixture::MakeBuffer(type, [&](MeasDef& def) {
      def.SetSampleCount(&count);
      def.SetAverageCount(&averages);
      const std::uint8_t control = triggered ? 1 : 0;
      def.SetTriggerControl(&control);
      const float zero = 0.0f;
      // An open band keeps the points as they are; trigger controlled needs a rate for its block length.
      const float high = triggered ? 1000.0f : 0.0f;
      def.SetLowFrequency(&zero);
      def.SetHighFrequency(&high);
    }, 1);
    AcSensor first;
    first.position = a;
    AcSensor second;
    second.position = b;
    buffer->SetAcChannelDescriptor(0, first);
    buffer->SetAcChannelDescriptor(1, second);
    // Copied from the finished definition, so that the stream and the trigger-controlled block
    // length rest on the same rate.
    fixture.block.sampleRate = buffer->GetMeasDef().GetSampleRate();
    processor.acChannels = {0, 1};
    processor.acFactors = {1.0, 1.0};
    processor.acOrders = {0, 0};
    processor.SetContext({nullptr, &globals, &limits});
    fixture.Start(triggered ? 1 : 0, 0);
    return fixture.Prepare(processor, *buffer, static_cast<std::uint32_t>(buffer->GetMeasDef().GetValueCount()));
  }

  // The points (x, y) repeated block after block.
  void Points(std::vector<std::pair<double, double>> points) {
    // Captured by value, because the signal is called after this method has returned. The sample
    // index wraps at the list's size, so the list must not be empty; lists of 4 or 8 points
    // restart on a block boundary. Point (3, 4) is played as -3 on channel 0 and -4 on channel 1.
    fixture.signal = [points](int channel, long n) {
      const auto& [x, y] = points[static_cast<std::size_t>(n) % points.size()];
      return channel == 0 ? -x : channel == 1 ? -y : 0.0;
    };
  }

  StreamFixture fixture{65536, 4};
  InstrumentGlobals globals;
  MeasDefLimits limits;
  std::unique_ptr<m7100::DataBuffer> buffer;
};

TEST_F(SmaxTest, TheLargestRadius) {
  Driven<DataProcessorRealSmax> processor;
  ASSERT_TRUE(Prepare(processor, kMeasSmax, 4));
  ASSERT_EQ(processor.GetBlockLength(), 4u);
  // The radii are 5, 0, 1.41 and 2.83, so the first point decides.
  Points({{3, 4}, {0, 0}, {1, 1}, {-2, 2}});
  fixture.Run(processor, 1);
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_DOUBLE_EQ(static_cast<m7100::DataBufferStatic&>(*buffer).GetValue(), 5.0);
}

// Two averages of the squared radius: sqrt((25 + 100) / 2).
TEST_F(SmaxTest, RadiiAverageAsSquares) {
  Driven<DataProcessorRealSmax> processor;
  ASSERT_TRUE(Prepare(processor, kMeasSmax, 4, 2));
  Points({{3, 4}, {0, 0}, {0, 0}, {0, 0}, {6, 8}, {0, 0}, {0, 0}, {0, 0}});
  fixture.Run(processor, 2);
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_EQ(buffer->GetHeader().averages, 2u);
  EXPECT_DOUBLE_EQ(static_cast<m7100::DataBufferStatic&>(*buffer).GetValue(), std::sqrt(62.5));
  // The maximum is not averaged: it is the larger of the two block radii 5 and 10, while the value
  // is about 7.91.
  EXPECT_DOUBLE_EQ(static_cast<m7100::DataBufferStatic&>(*buffer).GetMaximumValue(), 10.0);
}

// The point of the first of two equal radii, its angle atan2(x, y), inverted with angle counting.
TEST_F(SmaxTest, TheComplexSmaxAngle) {
  struct Case {
    std::vector<std::pair<double, double>> points;
    bool counting;
    double amplitude;
    double angle;
  };
  // In the last case (3, 4) and (-4, -3) both have radius 5. Keeping the first gives 36.87
  // degrees; taking the later one would give -126.87.
  const Case cases[] = {
      {{{1, 0}, {0, 0}, {0, 0}, {0, 0}}, false, 1.0, 90.0},
      {{{1, 0}, {0, 0}, {0, 0}, {0, 0}}, true, 1.0, -90.0},
      {{{0, 0}, {3, 4}, {0, 0}, {-4, -3}}, false, 5.0, std::atan2(3.0, 4.0) * 57.29577951308232},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    globals.anglesCounting = c.counting;
    Driven<DataProcessorComplexSmax> processor;
    ASSERT_TRUE(Prepare(processor, kMeasComplexSmax, 4));
    Points(c.points);
    fixture.Run(processor, 1);
    ASSERT_TRUE(buffer->IsFinal());
    const auto& aps = static_cast<m7100::DataBufferAps&>(*buffer);
    EXPECT_NEAR(aps.GetAmplitude(), c.amplitude, 1e-12);
    EXPECT_NEAR(aps.GetPhase(), c.angle, 1e-9);
  }
}

// Probes at equal or opposite angles (30 and 30, 30 and 210) measure along the same line, so x and
// y cannot be recovered from them. The measurement still runs to a final result, which is then
// undefined.
TEST_F(SmaxTest, ParallelProbesGiveNoValue) {
  Driven<DataProcessorRealSmax> real;
  ASSERT_TRUE(Prepare(real, kMeasSmax, 4, 1, false, 30.0f, 30.0f));
  EXPECT_FALSE(real.GetConverter().HasWorkArray());
  Points({{3, 4}, {0, 0}, {1, 1}, {-2, 2}});
  fixture.Run(real, 1);
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_TRUE(m7100::IsUndefined(static_cast<m7100::DataBufferStatic&>(*buffer).GetValue()));

  Driven<DataProcessorComplexSmax> complex;
  ASSERT_TRUE(Prepare(complex, kMeasComplexSmax, 4, 1, false, 30.0f, 210.0f));
  fixture.Run(complex, 1);
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_TRUE(m7100::IsUndefined(static_cast<m7100::DataBufferAps&>(*buffer).GetAmplitude()));
}

// Trigger controlled with N = 2 revolutions: a trigger every L samples fills the block before the second one.
TEST_F(SmaxTest, RevolutionsThatDoNotFitAreLowSpeed) {
  Driven<DataProcessorRealSmax> processor;
  ASSERT_TRUE(Prepare(processor, kMeasSmax, 2, 1, true));
  EXPECT_EQ(processor.GetRevolutions(), 2);
  const std::uint32_t length = processor.GetBlockLength();
  EXPECT_EQ(length, 2u * static_cast<std::uint32_t>(fixture.block.sampleRate) * 2u);
  Points({{3, 4}, {0, 0}, {0, 0}, {0, 0}});
  fixture.trigger = StreamFixture::Pulses(length);
  buffer->SetNewData(false);
  // The limit counts blocks of 4 samples, so 3 * length / 4 of them cover three full processor
  // blocks.
  const int blocks = fixture.RunUntilNewData(processor, *buffer, 3 * static_cast<int>(length) / 4);
  ASSERT_GT(blocks, 0);
  EXPECT_EQ(buffer->GetHeader().status & 0x80u, 0x80u);

  // Two revolutions inside the block: a value.
  ASSERT_TRUE(Prepare(processor, kMeasSmax, 2, 1, true));
  // With a pulse every quarter of the block, two revolutions take only half of it, so the
  // low-speed bit stays clear.
  fixture.trigger = StreamFixture::Pulses(length / 4.0);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 3 * static_cast<int>(length) / 4), 0);
  EXPECT_EQ(buffer->GetHeader().status & 0x80u, 0u);
  EXPECT_EQ(buffer->GetHeader().averages, 1u);
  EXPECT_GT(static_cast<m7100::DataBufferStatic&>(*buffer).GetValue(), 0.0);
}

}  // namespace
