/*
 * Runs two block processors on a fixture of 16-sample blocks: one turns a block's speed into a
 * scaled static value, the other turns two DC voltages into probe gaps and an x/y position. In
 * both, a test sets the inputs, prepares the processor on a fresh buffer and calls Run, then reads
 * the result from that buffer. Inputs live in the fixture's block and DC values, so they can be
 * changed between runs without preparing again. Channels, factors, offsets and speed sources
 * belong to the processor and are set before preparation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/speed/SpeedSourceValue.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/sensors/Sensors.h"
#include "engine/DataProcessorGaps.h"
#include "engine/DataProcessorSpeed.h"
#include "StreamFixture.h"

namespace {

using enginetest::StreamFixture;

class SpeedTest : public ::testing::Test {
 protected:
  bool Prepare(std::uint32_t averages = 1) {
    buffer = StreamFixture::MakeBuffer(kMeasSpeed, [&](MeasDef& def) { def.SetAverageCount(&averages); }, 1);
    processor.speedFactors = {2.0};
    processor.speedOffsets = {5.0};
    // The block keeps a bare pointer into the vector, so tests fill it in place; resizing it could
    // leave the pointer dangling.
    fixture.block.values = speeds.data();
    fixture.Start();
    return fixture.Prepare(processor, *buffer, 1);
  }
  double Value() { return static_cast<m7100::DataBufferStatic&>(*buffer).GetValue(); }

  StreamFixture fixture{65536, 16};
  std::vector<double> speeds = std::vector<double>(16, 0.0);
  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorSpeed processor;
};

TEST_F(SpeedTest, TheBlockSpeedIsScaled) {
  ASSERT_TRUE(Prepare());
  std::fill(speeds.begin(), speeds.end(), 25.0);
  fixture.Run(processor, 1);
  ASSERT_TRUE(buffer->IsNewData());
  EXPECT_DOUBLE_EQ(Value(), 25.0 * 2.0 + 5.0);
}

// A speed of 0: the preset stands in; without one a block whose speed was measured gives 0, any other nothing.
TEST_F(SpeedTest, AZeroSpeedTakesThePreset) {
  // The preset passes through the same scaling as a measured speed: 1500 x 2 + 5 = 3005. A valid
  // speed of 0 gives just the offset, 5.
  struct Case {
    double preset;
    bool valid;
    bool published;
    double value;
  };
  for (const Case& c : {Case{1500.0, false, true, 3005.0}, Case{0.0, true, true, 5.0}, Case{0.0, false, false, 0.0}}) {
    SCOPED_TRACE(c.preset);
    processor.speedPreset = c.preset;
    fixture.block.speedValid = c.valid;
    ASSERT_TRUE(Prepare());
    // Clears the flag after preparation, so that a set flag afterwards can only come from the run.
    buffer->SetNewData(false);
    fixture.Run(processor, 1);
    EXPECT_EQ(buffer->IsNewData(), c.published);
    if (c.published) {
      EXPECT_DOUBLE_EQ(Value(), c.value);
    }
  }
}

TEST_F(SpeedTest, AnOwnSpeedSourceIgnoresTheBlockSpeed) {
  m7100::SpeedSourceValueParam params;
  params.value = 30.0;
  // The source's 30 gives 30 x 2 + 5 = 65; the block's 25 would have given 55.
  processor.SetSpeedSource(9, std::make_shared<SignalAnalysis::SpeedSourceValue>(params));
  ASSERT_TRUE(Prepare());
  std::fill(speeds.begin(), speeds.end(), 25.0);
  fixture.Run(processor, 1);
  EXPECT_DOUBLE_EQ(Value(), 65.0);
}

TEST_F(SpeedTest, AveragesOverBlocks) {
  // Each run adds one average, so the second one completes the measurement.
  ASSERT_TRUE(Prepare(2));
  const double blockSpeeds[] = {10.0, 20.0};
  for (const double speed : blockSpeeds) {
    std::fill(speeds.begin(), speeds.end(), speed);
    fixture.Run(processor, 1);
  }
  EXPECT_TRUE(buffer->IsFinal());
  EXPECT_EQ(buffer->GetHeader().averages, 2u);
  EXPECT_DOUBLE_EQ(Value(), 35.0);  // (25 + 45) / 2
  // The maximum is held in scaled units: 20 x 2 + 5 = 45, not the raw 20.
  EXPECT_DOUBLE_EQ(static_cast<m7100::DataBufferStatic&>(*buffer).GetMaximumValue(), 45.0);
}

class GapsTest : public ::testing::Test {
 protected:
  bool Prepare(float a, float b, std::vector<std::uint8_t> channels = {1, 2}) {
    buffer = StreamFixture::MakeBuffer(kMeasCenterLine, {}, 1);
    DcSensor first;
    first.position = a;
    DcSensor second;
    second.position = b;
    // The probe angles go to slots 0 and 1 of the buffer, whichever channel numbers the processor
    // reads.
    buffer->SetDcChannelDescriptor(0, first);
    buffer->SetDcChannelDescriptor(1, second);
    processor.dcChannels = channels;
    processor.dcFactors = {2.0, 2.0};
    processor.dcOffsets = {0.0, 1.0};
    fixture.Start();
    return fixture.Prepare(processor, *buffer, 1);
  }
  m7100::DataBufferGaps& Gaps() { return static_cast<m7100::DataBufferGaps&>(*buffer); }

  StreamFixture fixture{65536, 16};
  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorGaps processor;
};

TEST_F(GapsTest, ThePairBecomesXAndY) {
  // Sine and cosine of 45 degrees, for the pair turned away from the axes.
  const double h = std::sqrt(0.5);
  struct Case {
    float a, b;
    double x, y;
  };
  // Gaps 2 x 1.5 = 3 and 2 x 1 + 1 = 3 along the probes.
  for (const Case& c : {Case{0, 90, -3.0, -3.0}, Case{45, 135, -(h * 3 + h * 3), -(h * 3 - h * 3)}}) {
    SCOPED_TRACE(c.a);
    ASSERT_TRUE(Prepare(c.a, c.b));
    // DC values are indexed by channel number, matching the default channels 1 and 2.
    fixture.dc[1] = 1.5;
    fixture.dc[2] = 1.0;
    fixture.Run(processor, 1);
    ASSERT_TRUE(buffer->IsFinal());
    EXPECT_DOUBLE_EQ(Gaps().GetGapA(), 3.0);
    EXPECT_DOUBLE_EQ(Gaps().GetGapB(), 3.0);
    EXPECT_NEAR(Gaps().GetX(), c.x, 1e-12);
    EXPECT_NEAR(Gaps().GetY(), c.y, 1e-12);
  }
}

// Two probes at the same angle measure one direction only, so x and y cannot be solved. The
// measurement still becomes final and keeps its gaps; only the position is undefined.
TEST_F(GapsTest, ParallelProbesGiveNoPosition) {
  ASSERT_TRUE(Prepare(30, 30));
  fixture.dc[1] = 1.5;
  fixture.Run(processor, 1);
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_DOUBLE_EQ(Gaps().GetGapA(), 3.0);
  EXPECT_TRUE(m7100::IsUndefined(Gaps().GetX()));
  EXPECT_TRUE(m7100::IsUndefined(Gaps().GetY()));
}

// Factors and offsets are there for both probes each time, so the channel list decides: one entry
// is too few, channel 7 is refused, and 1 with 3 shows that the pair need not be adjacent.
TEST_F(GapsTest, PrepareFailsWithoutBothDcChannels) {
  EXPECT_FALSE(Prepare(0, 90, {1}));
  EXPECT_FALSE(Prepare(0, 90, {1, 7}));
  EXPECT_TRUE(Prepare(0, 90, {1, 3}));
}

}  // namespace
