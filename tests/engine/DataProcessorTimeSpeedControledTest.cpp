/*
 * Checks how a waveform record is cut between shaft pulses: it runs from the pulse that opens the
 * gate to the pulse that completes the requested revolutions. Prepare builds a time buffer from a
 * measurement item, binds the processor to it and sets up the feed, so it has to come before
 * Block, which pushes 16 samples with chosen pulses through the processor. The sample values are
 * running numbers, so a stored value tells which input sample it was.
 */
#include "engine/DataProcessorTimeSpeedControled.h"

#include <gtest/gtest.h>

#include "BlockFeed.h"
#include "RigModul.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferTime.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"

namespace {

constexpr int kBlock = 16;


// Revolutions of channel 0 behind tacho pulses (acquisition mode 4), over the real stream manager.
class SpeedTimeTest : public ::testing::Test {
 protected:

  // length is the room for a record in samples, while revolutions travels in the definition's
  // sample count, which this processor reads as a number of revolutions. Both band limits are zero
  // so that the samples arrive unfiltered, as the exact comparisons in the tests need.
  bool Prepare(std::uint32_t length, std::int32_t revolutions) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 6;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasTime));
    const float zero = 0.0f;
    def.SetLowFrequency(&zero);
    def.SetHighFrequency(&zero);
    EXPECT_TRUE(def.SetSampleCount(&revolutions));
    buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    EXPECT_TRUE(buffer->Allocate(static_cast<int>(length)));
    feed.view.sampleRate = def.GetSampleRate();
    processor.acChannels = {0};
    processor.acFactors = {1.0};
    std::uint32_t status = 0;
    std::vector<CString> errors;
    EXPECT_TRUE(processor.AttachOutputBuffer(buffer.get(), status, errors, nullptr));
    processor.BindOutput(buffer.get(), length, 0.0);
    feed.Setup(4, 0);
    return processor.PrepareAll(&streams, 0);
  }

  // One block of consecutive sample numbers with tacho pulses at the given positions.
  void Block(std::initializer_list<int> pulses) {
    for (int i = 0; i < kBlock; ++i) {
      // next runs on from block to block: position 4 of the second block is sample 16 + 4 = 20.
      feed.arrays.Samples(0)[i] = next++;
      feed.arrays.Trigger()[i] = 0;
    }
    // Positions count within the block, 0 to kBlock - 1. They are set after the loop above because
    // it clears the trigger of each sample.
    for (int p : pulses) {
      feed.arrays.Trigger()[p] = 1;
    }
    feed.Step(processor, &modul);
  }

  m7100::DataBufferTime& Time() { return static_cast<m7100::DataBufferTime&>(*buffer); }

  // Declared before processor and so destroyed after it, since the processor is given a plain
  // pointer to this buffer.
  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorTimeSpeedControled processor;
  BlockFeed feed{kBlock, 65536};
  ChannelStreamManager& streams = feed.streams;
  RigModul modul;
  int next = 0;
};

TEST_F(SpeedTimeTest, ARecordRunsFromTheTriggeringPulseToTheLastCountedOne) {
  ASSERT_TRUE(Prepare(64, 2));
  Block({3, 10});  // 3 opens the gate, 10 is the first revolution
  EXPECT_FALSE(buffer->HasData());
  Block({4});  // sample 20 completes the second
  ASSERT_TRUE(buffer->HasData());
  // Both end pulses belong to the record: 20 - 3 + 1 = 18.
  EXPECT_EQ(buffer->GetHeader().valueCount, 18u);
  EXPECT_EQ(buffer->GetHeader().averages, 1u);
  EXPECT_DOUBLE_EQ(Time().GetSamples()[0], 3);
  EXPECT_DOUBLE_EQ(Time().GetSamples()[17], 20);
  EXPECT_EQ(buffer->GetHeader().status, 0u);
}

TEST_F(SpeedTimeTest, RevolutionsThatDoNotFitGiveEmptyLowSpeedResults) {
  // The pulses at 0, 24, 40 and so on put the sixteenth revolution at sample 264, far beyond the
  // 32 places. The record is given up and published with no values and status 0x80.
  ASSERT_TRUE(Prepare(32, 16));
  Block({0});
  for (int i = 0; i < 6; ++i) {
    Block({8});
    if (buffer->HasData()) {
      EXPECT_EQ(buffer->GetHeader().status & 0x80, 0x80u);
      EXPECT_EQ(buffer->GetHeader().valueCount, 0u);
    }
  }
  EXPECT_TRUE(buffer->HasData());
  EXPECT_EQ(buffer->GetHeader().status, 0x80u);
}

TEST_F(SpeedTimeTest, ARecordWhoseLastPulseFillsTheRingKeepsEverySample) {
  // The counted pulse lands on the last free place of the ring: the waveform is the whole ring, not empty.
  ASSERT_TRUE(Prepare(16, 1));
  Block({0, 15});
  ASSERT_TRUE(buffer->HasData());
  EXPECT_EQ(buffer->GetHeader().valueCount, 16u);
  EXPECT_EQ(buffer->GetHeader().status & 0x80, 0u);
  EXPECT_DOUBLE_EQ(Time().GetSamples()[0], 0);
  EXPECT_DOUBLE_EQ(Time().GetSamples()[15], 15);
}

TEST_F(SpeedTimeTest, RevolutionCountsAreLimited) {
  struct Case {
    std::int32_t given;
    int used;
  };
  for (const Case& c : {Case{0, 1}, Case{40, 16}, Case{5, 5}}) {
    SCOPED_TRACE(c.given);
    ASSERT_TRUE(Prepare(64, c.given));
    EXPECT_EQ(processor.GetRevolutions(), c.used);
  }
}

}  // namespace
