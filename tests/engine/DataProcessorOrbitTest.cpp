/*
 * Feeds synthetic two-probe signals, block by block, through the plain and the speed-controlled
 * orbit processors and reads the results from the bound output buffer. Prepare must come first,
 * because it builds a new buffer and binds the processor to it; the test then sets the signal or
 * trigger and runs blocks. The cases cover averaging, conversion to x and y, probe angles that
 * allow no conversion, and revolutions too long for the record.
 */
#include "engine/DataProcessorOrbit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "buffers/signals/DataBufferOrbit.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/sensors/Sensors.h"
#include "engine/DataProcessorOrbitSpeedControled.h"
#include "StreamFixture.h"

namespace {

using enginetest::Driven;
using enginetest::StreamFixture;

constexpr int kLength = 8;

class OrbitTest : public ::testing::Test {
 protected:
  // A template, so that both processor types share one set-up. The meaning of count depends on the
  // processor: samples per record for the plain orbit, revolutions for the speed-controlled one.
  template <class Processor>
  bool Prepare(Processor& processor, std::int32_t count, std::uint32_t averages, float a = 0.0f, float b = 90.0f,
               bool triggered = false) {
    buffer = StreamFixture::MakeBuffer(kMeasOrbit, [&](MeasDef& def) {
      def.SetSampleCount(&count);
      def.SetAverageCount(&averages);
      const std::uint8_t control = triggered ? 1 : 0;
      def.SetTriggerControl(&control);
      const float zero = 0.0f;
      const float high = triggered ? 1000.0f : 0.0f;  // an open band keeps the samples as they are
      def.SetLowFrequency(&zero);
      def.SetHighFrequency(&high);
    }, 0);
    // The value count follows from the settings made above, so it can be read only now; with a
    // trigger it differs from count.
    const int values = buffer->GetMeasDef().GetValueCount();
    buffer->Allocate(values);
    AcSensor first;
    first.position = a;
    AcSensor second;
    second.position = b;
    buffer->SetAcChannelDescriptor(0, first);
    buffer->SetAcChannelDescriptor(1, second);
    fixture.block.sampleRate = buffer->GetMeasDef().GetSampleRate();
    processor.acChannels = {0, 1};
    // Unequal factors make a swapped channel or a missing calibration show up in the expected
    // values.
    processor.acFactors = {2.0, 1.0};
    processor.acOrders = {0, 0};
    processor.SetContext({nullptr, nullptr, &limits});
    fixture.Start(triggered ? 1 : 0, 0);
    return fixture.Prepare(processor, *buffer, static_cast<std::uint32_t>(values));
  }

  m7100::DataBufferOrbit& Orbit() { return static_cast<m7100::DataBufferOrbit&>(*buffer); }

  // Blocks are as long as the plain orbit's record, so one block completes one record. The buffer
  // and the limits are members and therefore outlive the processors, which are locals of the test
  // bodies.
  StreamFixture fixture{65536, kLength};
  MeasDefLimits limits;
  std::unique_ptr<m7100::DataBuffer> buffer;
};

// Probes at 0 and 90 degrees: x = -q, y = -p; two records averaged sample by sample; one range over all four.
TEST_F(OrbitTest, RecordsAreAveragedAndConverted) {
  Driven<DataProcessorOrbit> processor;
  ASSERT_TRUE(Prepare(processor, kLength, 2));
  int record = 0;
  // The record number is captured by reference, so changing it between runs scales the next block
  // by 3 instead of 1. At k = 7 the first channel gives 7 and 21, mean 14, times factor 2 is 28;
  // the second gives -14.
  fixture.signal = [&record](int channel, long n) {
    const double k = static_cast<double>(n % kLength);
    const double scale = record == 0 ? 1.0 : 3.0;
    return channel == 0 ? scale * k : channel == 1 ? -scale * k : 0.0;
  };
  fixture.Run(processor, 1);
  // One of two averages is done, so the result is still provisional although its header already
  // counts the record.
  EXPECT_FALSE(buffer->IsFinal());
  EXPECT_EQ(buffer->GetHeader().averages, 1u);
  record = 1;
  fixture.Run(processor, 1);
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_EQ(buffer->GetHeader().averages, 2u);
  EXPECT_EQ(buffer->GetHeader().valueCount, static_cast<std::uint32_t>(kLength));
  for (int i = 0; i < kLength; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(Orbit().GetChannelA()[i], 2.0 * 2.0 * i);  // factor 2, mean of 1 and 3
    EXPECT_DOUBLE_EQ(Orbit().GetChannelB()[i], -2.0 * i);
    EXPECT_NEAR(Orbit().GetX()[i], 2.0 * i, 1e-12);       // -q
    EXPECT_NEAR(Orbit().GetY()[i], -4.0 * i, 1e-12);      // -p
  }
  EXPECT_DOUBLE_EQ(Orbit().GetMinimum(), -28.0);  // y at i = 7
  EXPECT_DOUBLE_EQ(Orbit().GetMaximum(), 28.0);   // the first channel at i = 7
}

// Two probes at the same angle measure one direction only, so no second coordinate can be derived.
// The range then comes from the first channel's 2 x 7 = 14 and the common start at 0.
TEST_F(OrbitTest, ParallelProbesGiveNoXY) {
  Driven<DataProcessorOrbit> processor;
  ASSERT_TRUE(Prepare(processor, kLength, 1, 45.0f, 45.0f));
  EXPECT_FALSE(processor.GetConverter().HasWorkArray());
  fixture.signal = [](int channel, long n) { return channel < 2 ? static_cast<double>(n % kLength) : 0.0; };
  fixture.Run(processor, 1);
  ASSERT_TRUE(buffer->IsFinal());
  for (int i = 0; i < kLength; ++i) {
    ASSERT_TRUE(m7100::IsUndefined(Orbit().GetX()[i]));
    ASSERT_TRUE(m7100::IsUndefined(Orbit().GetY()[i]));
  }
  EXPECT_DOUBLE_EQ(Orbit().GetMaximum(), 14.0);  // the probes' samples only
  EXPECT_DOUBLE_EQ(Orbit().GetMinimum(), 0.0);
}

// Revolutions that do not fit into the record give an empty low-speed result.
TEST_F(OrbitTest, ASpeedControlledOrbitThatDoesNotFitIsLowSpeed) {
  Driven<DataProcessorOrbitSpeedControled> processor;
  ASSERT_TRUE(Prepare(processor, 2, 1, 0.0f, 90.0f, true));
  ASSERT_EQ(processor.GetRevolutions(), 2);
  const int length = buffer->GetMeasDef().GetValueCount();
  fixture.trigger = StreamFixture::Pulses(length);  // one revolution per record length
  // Three record lengths of blocks are the limit. Two revolutions would span two record lengths
  // here, twice what the record holds.
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 3 * length / kLength), 0);
  EXPECT_EQ(buffer->GetHeader().status & m7100::kStatusLowSpeed, m7100::kStatusLowSpeed);
  EXPECT_EQ(buffer->GetHeader().valueCount, 0u);

  ASSERT_TRUE(Prepare(processor, 2, 1, 0.0f, 90.0f, true));
  // Four revolutions now fit into a record, so the two wanted ones take half of it. The length
  // from the first set-up still holds, since the second uses the same settings.
  fixture.trigger = StreamFixture::Pulses(length / 4.0);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 3 * length / kLength), 0);
  EXPECT_EQ(buffer->GetHeader().status & m7100::kStatusLowSpeed, 0u);
  // From the triggering pulse to the second pulse after it, both included.
  EXPECT_EQ(buffer->GetHeader().valueCount, static_cast<std::uint32_t>(length / 2 + 1));
}

}  // namespace
