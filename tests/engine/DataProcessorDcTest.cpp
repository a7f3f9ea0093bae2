/*
 * Feeds a DC processor one board block at a time and checks what its buffer then holds: the
 * running average, the average count, the status and the final mark. SetUp with an average count
 * builds the measurement, binds the processor to a fresh buffer and prepares it on the feed's
 * stream manager. Block puts a value into the block view, steps the feed and advances the module's
 * block number. The trigger tests take the shared stream manager out of free run after SetUp and
 * write marks straight into the feed's trigger array.
 */
#include "engine/DataProcessorDc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BlockFeed.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/ProcessorModul.h"
#include "files/ProjectItem.h"
#include "datamodel/sensors/Sensors.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

constexpr int kSamples = 16;

class QuietModul : public ProcessorModul {
 public:
  void GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const override {
    // The stream time follows from the block number: FILETIME counts units of 100 ns, so 1000000
    // of them move it on by 0.1 s per block.
    time = U64ToFileTime(133485408000000000ull + block * 1000000ull);
    blockIndex = block;
  }
  std::uint32_t GetBlockIndex() const override { return block; }
  const ModulBlockStatus& GetBlockStatus() const override { return status; }
  double GetDcValue(int) const override { return 0.0; }
  double GetSpeedAt(std::uint32_t) const override { return 0.0; }
  m7100::DataBuffer* FindBuffer(std::uint32_t) const override { return nullptr; }
  std::uint32_t block = 0;
  ModulBlockStatus status;
};

// A DC measurement on board-local DC channel 1, driven block by block through the real stream manager as a
// module drives it.
class DcTest : public ::testing::Test {
 protected:
  DcTest() {
    g_TextsMessages.BindTexts();
    instrument.InitCnt(1, 1);
    context = {&instrument, &globals, &limits};
  }

  // Takes an argument, so the test framework does not run it by itself: a test has to call it
  // before its first Block, and may call it again for a new buffer and a newly prepared processor.
  bool SetUp(std::uint32_t averages) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 3;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasDc));
    const std::uint8_t channel = 1;
    EXPECT_TRUE(def.SetChannel(&channel));
    EXPECT_TRUE(def.SetAverageCount(&averages));
    buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    // A sensor in the measurement's unit, 4 mV per unit.
    DcSensor sensor = *instrument.GetDcSensor(1);
    // With the same unit on both sides and no offset, the sensitivity alone scales the input: 4.0
    // in the block view is published as 1.0.
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = 4.0f;
    sensor.offset = 0.0f;
    instrument.SetDcSensor(1, &sensor);
    // Starts at a value other than 0, so a successful Setup that leaves the status unwritten fails
    // the check below.
    std::uint32_t status = 99;
    errors.clear();
    const bool ok = processor.Setup(context, buffer.get(), nullptr, status, errors, nullptr, nullptr);
    // After a failed Setup the status is compared with itself; the caller sees that failure
    // through the return value.
    EXPECT_EQ(status, ok ? 0u : status);
    feed.Setup(0, 0);
    return ok && processor.PrepareAll(&streams, 0);
  }

  // One board block with the DC value; the value the buffer holds afterwards.
  void Block(double value) {
    feed.view.dc[1] = value;
    feed.Step(processor, &modul);
    ++modul.block;
  }

  double Published() const { return static_cast<m7100::DataBufferStatic&>(*buffer).GetValue(); }

  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorDc processor;
  BlockFeed feed{kSamples, 65536};
  // A reference into feed, like the marks pointer below, so feed has to be declared before both.
  ChannelStreamManager& streams = feed.streams;
  QuietModul modul;
  std::uint8_t* marks = feed.arrays.Trigger();
  std::vector<CString> errors;
};

TEST_F(DcTest, OneAveragedValuePerBlock) {
  ASSERT_TRUE(SetUp(4)) << errors.size();
  const double sensitivity = instrument.GetDcSensor(1)->sensitivity;
  const double values[] = {1, 2, 3, 6};
  // The mean after each block: 1, 3 / 2, 6 / 3 and 12 / 4.
  const double expected[] = {1, 1.5, 2, 3};
  for (int i = 0; i < 4; ++i) {
    Block(values[i] * sensitivity);
    EXPECT_NEAR(Published(), expected[i], 1e-9) << i;
    EXPECT_EQ(buffer->GetHeader().averages, static_cast<std::uint32_t>(i + 1));
  }
  EXPECT_TRUE(buffer->IsFinal());
  // The next result starts afresh.
  Block(10 * sensitivity);
  // Carrying the finished average on would give 22 / 5 = 4.4 here.
  EXPECT_NEAR(Published(), 10, 1e-9);
  EXPECT_EQ(buffer->GetHeader().averages, 1u);
}

TEST_F(DcTest, NaNAndInfiniteValuesPassWithoutHarm) {
  ASSERT_TRUE(SetUp(1));
  Block(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(Published()));
  Block(std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isinf(Published()));
  // A finite value after the NaN and the infinity shows that neither stays behind in the sum.
  Block(2.0 * instrument.GetDcSensor(1)->sensitivity);
  EXPECT_NEAR(Published(), 2.0, 1e-9);
}

TEST_F(DcTest, ATriggerWithoutPulsesNeverPublishes) {
  ASSERT_TRUE(SetUp(1));
  streams.freeRun = false;  // a trigger is configured; the marks stay 0
  for (int i = 0; i < 5; ++i) {
    Block(7.0);
  }
  EXPECT_FALSE(buffer->HasData());
  // One mark anywhere among the block's 16 samples is enough to let the block's value through.
  marks[3] = 1;  // the first pulse
  Block(7.0 * instrument.GetDcSensor(1)->sensitivity);
  EXPECT_TRUE(buffer->HasData());
  EXPECT_NEAR(Published(), 7.0, 1e-9);
}

TEST_F(DcTest, ANewTriggerPerAverageWhenTheStreamManagerAsksForIt) {
  for (const bool rearm : {true, false}) {
    SCOPED_TRACE(rearm);
    ASSERT_TRUE(SetUp(4));
    streams.freeRun = false;
    streams.rearmPerAverage = rearm;
    marks[3] = 1;
    Block(1.0);
    marks[3] = 0;
    ASSERT_EQ(buffer->GetHeader().averages, 1u);
    Block(1.0);
    Block(1.0);
    // The two blocks without a pulse add nothing when each average needs its own trigger, and one
    // average each when the first pulse starts the whole series: 1 against 1 + 2 = 3.
    EXPECT_EQ(buffer->GetHeader().averages, rearm ? 1u : 3u);
    marks[9] = 1;
    Block(1.0);
    marks[9] = 0;
    EXPECT_EQ(buffer->GetHeader().averages, rearm ? 2u : 4u);
  }
}

TEST_F(DcTest, ADcOverloadOfTheBlockViewMarksTheValue) {
  ASSERT_TRUE(SetUp(1));
  feed.view.dcOverload[1] = 1;
  Block(1.0);
  EXPECT_EQ(buffer->GetHeader().status, 1u);
  feed.view.dcOverload[1] = 0;
  feed.view.dcOverload[2] = 1;  // not this processor's channel
  Block(1.0);
  // With one average per result the second block begins a new one, so the overload of the first
  // must not carry over.
  EXPECT_EQ(buffer->GetHeader().status, 0u);
}

TEST_F(DcTest, PrepareFailsWithoutAStreamManager) {
  ASSERT_TRUE(SetUp(1));
  EXPECT_FALSE(processor.PrepareAll(nullptr, 0));
}

}  // namespace
