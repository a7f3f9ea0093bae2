#include "engine/DataProcessorTime.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "BlockFeed.h"
#include "RigModul.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferTime.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"

namespace {

constexpr int kBlock = 16;


// A waveform of channel 2 over the real stream manager, with a request that needs no filter stage: the
// board runs at the definition's rate and the band is open.
class TimeTest : public ::testing::Test {
 protected:

  bool Prepare(std::uint32_t length, int percent, bool freeRun, std::uint32_t averages = 1, int channel = 2) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 5;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasTime));
    const float zero = 0.0f;
    def.SetLowFrequency(&zero);
    def.SetHighFrequency(&zero);
    def.SetAverageCount(&averages);
    buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    buffer->SetFreeRun(freeRunWord);
    EXPECT_TRUE(buffer->Allocate(static_cast<int>(std::min<std::uint32_t>(length, 4096))));
    feed.view.sampleRate = def.GetSampleRate();
    processor.acChannels = {static_cast<std::uint8_t>(channel)};
    processor.acFactors = {2.0};
    std::uint32_t status = 0;
    std::vector<CString> errors;
    EXPECT_TRUE(processor.AttachOutputBuffer(buffer.get(), status, errors, nullptr));
    processor.BindOutput(buffer.get(), length, 0.0);
    feed.Setup(freeRun ? 0 : 1, percent);  // acquisition mode 1: external trigger
    return processor.PrepareAll(&streams, 0);
  }

  // One block of consecutive sample numbers (halved: the calibration factor is 2) with a trigger at mark.
  void Block(int triggerAt = -1, double constant = std::numeric_limits<double>::quiet_NaN()) {
    double* samples = feed.arrays.Samples(2);
    for (int i = 0; i < kBlock; ++i) {
      samples[i] = i == nanAt ? std::numeric_limits<double>::quiet_NaN() : std::isnan(constant) ? next++ * 0.5 : constant;
      feed.arrays.Trigger()[i] = i == triggerAt ? 1 : 0;
    }
    feed.Step(processor, &modul, runs);
  }

  m7100::DataBufferTime& Time() { return static_cast<m7100::DataBufferTime&>(*buffer); }

  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorTime processor;
  BlockFeed feed{kBlock, 65536};
  ChannelStreamManager& streams = feed.streams;
  RigModul modul;
  int next = 0;
  std::uint32_t freeRunWord = 0;
  int nanAt = -1;  // a sample position that gets a NaN
  bool runs = false;  // the blocks stepped by runs
};

TEST_F(TimeTest, PretriggerPercentages) {
  struct Case {
    int percent;
    std::uint32_t ring;
    int offset;
    std::uint32_t delay;
  };
  for (const Case& c : {Case{25, 250, 250, 0}, Case{-10, 0, -100, 100}, Case{100, 999, 999, 0},
                        Case{150, 999, 999, 0}, Case{0, 0, 0, 0}}) {
    SCOPED_TRACE(c.percent);
    ASSERT_TRUE(Prepare(1000, c.percent, false));
    EXPECT_EQ(processor.GetPretriggerCapacity(), c.ring);
    EXPECT_EQ(processor.GetTriggerOffset(), c.offset);
    MeasHeader::Bytes bytes;
    processor.GetHeader().ToBytes(bytes);
    std::int32_t stored = 0;
    std::memcpy(&stored, &bytes[25], 4);  // the header's trigger offset, little-endian
    EXPECT_EQ(stored, c.offset);
    EXPECT_EQ(processor.GetGate().delay, c.delay);
  }
}

TEST_F(TimeTest, FreeRunRecordsBackToBackAndAveragesFourRecords) {
  ASSERT_TRUE(Prepare(32, 0, true, 4));
  const double levels[] = {1, 2, 6, 3};
  const double means[] = {1, 1.5, 3, 3};
  for (int r = 0; r < 4; ++r) {
    Block(-1, levels[r] / 2);
    EXPECT_EQ(buffer->HasData(), r > 0) << r;  // the first block fills half a record
    Block(-1, levels[r] / 2);
    ASSERT_TRUE(buffer->HasData());
    EXPECT_EQ(buffer->GetHeader().averages, static_cast<std::uint32_t>(r + 1));
    EXPECT_DOUBLE_EQ(Time().GetSamples()[0], means[r]) << r;
    EXPECT_DOUBLE_EQ(Time().GetSamples()[31], means[r]) << r;
    EXPECT_DOUBLE_EQ(Time().GetMinimum(), means[r]);
    EXPECT_EQ(buffer->IsFinal(), r == 3);
  }
}

TEST_F(TimeTest, ThePretriggerPartComesFromBeforeTheTrigger) {
  ASSERT_TRUE(Prepare(32, 25, false));  // 8 samples before the trigger
  Block();                                // sample numbers 0..15, before and after the start
  Block(5);                               // trigger at sample number 21
  Block();
  ASSERT_TRUE(buffer->HasData());
  for (int i = 0; i < 32; ++i) {
    EXPECT_DOUBLE_EQ(Time().GetSamples()[i], 13 + i) << i;
  }
  EXPECT_EQ(buffer->GetHeader().valueCount, 32u);
}

TEST_F(TimeTest, ATriggerDelayStartsTheRecordAfterIt) {
  ASSERT_TRUE(Prepare(16, -25, false));  // 4 samples after the trigger
  Block(2);                              // trigger at 2
  Block();
  ASSERT_TRUE(buffer->HasData());
  EXPECT_DOUBLE_EQ(Time().GetSamples()[0], 7);
}

TEST_F(TimeTest, ANewTriggerPerAverageWhenTheStreamManagerAsksForIt) {
  for (const bool rearm : {true, false}) {
    SCOPED_TRACE(rearm);
    next = 0;
    ASSERT_TRUE(Prepare(32, 0, false, 4));
    streams.rearmPerAverage = rearm;
    Block(3);  // the first record runs from sample 3 into the third block
    Block();
    Block();
    ASSERT_EQ(buffer->GetHeader().averages, 1u);
    Block();
    Block();
    EXPECT_EQ(buffer->GetHeader().averages, rearm ? 1u : 2u);
    Block(7);  // the next trigger: a record from sample 87 to 118
    Block();
    Block();
    EXPECT_EQ(buffer->GetHeader().averages, rearm ? 2u : 3u);
  }
}

// What the buffer holds after each block: samples and marks bit for bit, the range, the average count.
struct Published {
  std::vector<std::uint64_t> bits;
  std::vector<BYTE> marks;
  std::uint64_t minimum = 0;
  std::uint64_t maximum = 0;
  std::uint32_t averages = 0;
  bool operator==(const Published&) const = default;
};

struct TimeCase {
  std::uint32_t length;
  int percent;
  bool freeRun;
  std::uint32_t averages;
};

// A fresh processor, buffer and feed; the blocks by runs or sample by sample.
class TimeRig : public TimeTest {
 public:
  void TestBody() override {}

  std::vector<Published> Take(const TimeCase& c, bool byRuns) {
    runs = byRuns;
    std::vector<Published> taken;
    EXPECT_TRUE(Prepare(c.length, c.percent, c.freeRun, c.averages));
    for (int block = 0; block < 24; ++block) {
      nanAt = block == 5 ? 3 : -1;
      Block(block % 3 == 1 ? block % kBlock : -1);
      Published now;
      if (buffer->HasData()) {
        const std::uint32_t n = buffer->GetHeader().valueCount;
        for (std::uint32_t i = 0; i < n; ++i) {
          now.bits.push_back(std::bit_cast<std::uint64_t>(Time().GetSamples()[i]));
          now.marks.push_back(Time().GetStatusBytes()[i]);
        }
        now.minimum = std::bit_cast<std::uint64_t>(Time().GetMinimum());
        now.maximum = std::bit_cast<std::uint64_t>(Time().GetMaximum());
        now.averages = buffer->GetHeader().averages;
      }
      taken.push_back(now);
    }
    return taken;
  }
};

// Records taken by runs are the records taken sample by sample: single and averaged, free running and behind
// triggers with a pre-trigger part, a record longer than a block and one that ends inside it.
TEST(TimeRuns, RunsPublishTheSameRecordsAsSingleSamples) {
  for (const TimeCase& c : {TimeCase{40, 25, false, 1}, TimeCase{40, 0, true, 1}, TimeCase{12, 50, false, 3},
                            TimeCase{24, 0, true, 2}}) {
    SCOPED_TRACE(testing::Message() << c.length << " samples, " << c.averages << " averages");
    const std::vector<Published> single = TimeRig().Take(c, false);
    const std::vector<Published> byRuns = TimeRig().Take(c, true);
    ASSERT_EQ(single.size(), byRuns.size());
    std::size_t withData = 0;
    for (std::size_t b = 0; b < single.size(); ++b) {
      EXPECT_TRUE(single[b] == byRuns[b]) << "block " << b;
      withData += single[b].bits.empty() ? 0 : 1;
    }
    EXPECT_GT(withData, 4u);
  }
}

TEST_F(TimeTest, TheBuffersFreeRunWordOpensTheGateWithoutATrigger) {
  for (const std::uint32_t word : {0u, 1u}) {
    SCOPED_TRACE(word);
    freeRunWord = word;
    ASSERT_TRUE(Prepare(16, 0, false));  // the module waits for a trigger
    EXPECT_EQ(processor.GetGate().IsOpen(), word != 0);
    Block();
    Block();
    EXPECT_EQ(buffer->HasData(), word != 0);
  }
}

TEST_F(TimeTest, NaNAndInfiniteSamplesArePublishedAsTheyCome) {
  ASSERT_TRUE(Prepare(16, 0, true, 2));
  Block(-1, std::numeric_limits<double>::infinity());
  ASSERT_TRUE(buffer->HasData());
  EXPECT_TRUE(std::isinf(Time().GetSamples()[5]));
  Block(-1, 1.0);  // the mean with an infinite record stays infinite
  EXPECT_TRUE(std::isinf(Time().GetSamples()[5]));
  EXPECT_EQ(buffer->GetHeader().averages, 2u);
  // A NaN sample: the next result is a fresh mean, NaN where the sample was.
  nanAt = 0;
  Block(-1, 1.0);
  nanAt = -1;
  Block(-1, 2.0);
  EXPECT_EQ(buffer->GetHeader().averages, 2u);
  EXPECT_TRUE(std::isnan(Time().GetSamples()[0]));
  EXPECT_DOUBLE_EQ(Time().GetSamples()[3], 3.0);  // (1 + 2) / 2 with the factor 2
}

TEST_F(TimeTest, InputFaultsOfTheBlockViewReachTheResult) {
  struct Case {
    const char* name;
    int overloadChannel;
    int icpChannel;
    std::uint32_t status;
  };
  const Case cases[] = {
      {"overload of the measured channel", 2, -1, 4},
      {"ICP fault of the measured channel", -1, 2, 1},
      {"faults of another channel", 1, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Prepare(32, 0, true));
    feed.view.acOverload = {};
    feed.view.icpError = {};
    if (c.overloadChannel >= 0) {
      feed.view.acOverload[c.overloadChannel] = 1;
    }
    if (c.icpChannel >= 0) {
      feed.view.icpError[c.icpChannel] = 1;
    }
    Block();  // the first half of the record
    feed.view.acOverload = {};
    feed.view.icpError = {};
    Block();  // the fault stays with the result
    ASSERT_TRUE(buffer->HasData());
    EXPECT_EQ(buffer->GetHeader().status, c.status);
    Block();
    Block();  // the next result starts clean
    EXPECT_EQ(buffer->GetHeader().status, 0u);
  }
}

TEST_F(TimeTest, PrepareFailsWithoutAStream) {
  EXPECT_FALSE(Prepare(32, 0, true, 1, 9));  // a channel the board does not have
}

TEST_F(TimeTest, PrepareFailsForARecordTooLongToAllocate) {
  // Refused before any allocation is tried, so no allocator (a sanitizer's neither) sees the request.
  EXPECT_FALSE(Prepare(0xFFFFFFF0u, 0, true));
  EXPECT_FALSE(Prepare(DataProcessor::kMaxValueCount + 1, 0, true));
  EXPECT_EQ(processor.GetPretriggerCapacity(), 0u);
}

}  // namespace
