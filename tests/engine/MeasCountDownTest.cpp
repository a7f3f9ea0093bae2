#include "engine/MeasCountDown.h"

#include <gtest/gtest.h>

#include "buffers/DataBuffer.h"
#include "engine/DataProcessor.h"
#include "StubProcessor.h"

namespace {

// A buffer whose timing the test sets: the measurement lasts duration seconds, a block blockSeconds, and
// averages follow each other every stepSeconds.
class TimedBuffer : public m7100::DataBuffer {
 public:
  double GetBlockDuration() const override { return blockSeconds; }
  double GetMeasurementDuration(int) const override { return duration; }
  double GetOverlap(int mode) const override {
    lastMode = mode;
    return stepSeconds;
  }
  double duration = 0.0;
  double blockSeconds = 1.0;
  double stepSeconds = 1.0;
  mutable int lastMode = -1;
};

class CountedProcessor : public pm::test::StubProcessor {
 public:
  explicit CountedProcessor(m7100::DataBuffer* buffer) { BindOutput(buffer, 1, 1000.0); }
  const DataProcessor* GetProgressSource() const override { return source != nullptr ? source : this; }
  void SpeedMode(std::uint32_t mode) { header_.proc20 = mode; }
  void Progress(std::uint32_t averages, double seconds) {
    header_.averages = averages;
    progressSeconds_ = seconds;
  }
  bool TimeProgress() const { return progressByTime_; }
  double GetSettlingSeconds() const override { return settling; }
  const DataProcessor* source = nullptr;
  double settling = 0.0;
};

class CountDownTest : public ::testing::Test {
 protected:
  CountDownTest() { countDown.Reset(); }
  MeasCountDown countDown;
};

TEST_F(CountDownTest, NothingLongEnoughChoosesNothingAndShowsZeroOfOne) {
  TimedBuffer buffer;
  buffer.duration = 3.9;
  CountedProcessor processor(&buffer);
  countDown.ConsiderProcessor(&processor, 4.0);
  countDown.Begin();
  EXPECT_EQ(countDown.GetChosen(), nullptr);
  EXPECT_FALSE(countDown.IsValid());
  processor.Progress(2, 0.5);
  countDown.Update();
  EXPECT_EQ(countDown.GetShownSeconds(), 0);

  MeasCountDownDisplay display;
  display.Reset(countDown.GetLongestSeconds(), 0, 100);
  EXPECT_EQ(display.GetText(), CString(L"0s/1s"));
  EXPECT_EQ(display.GetPosition(), 0);
}

TEST_F(CountDownTest, TheLongestProcessorIsChosenThroughItsProgressSource) {
  TimedBuffer shortBuffer;
  shortBuffer.duration = 5.0;
  TimedBuffer longBuffer;
  longBuffer.duration = 12.0;
  TimedBuffer innerBuffer;
  innerBuffer.duration = 20.0;
  CountedProcessor first(&shortBuffer);
  CountedProcessor second(&longBuffer);
  CountedProcessor inner(&innerBuffer);
  inner.SpeedMode(4);
  CountedProcessor wrapper(&shortBuffer);
  wrapper.source = &inner;
  countDown.ConsiderProcessor(&first, 4.0);
  countDown.ConsiderProcessor(&second, 4.0);
  EXPECT_EQ(countDown.GetChosen(), &second);
  countDown.ConsiderProcessor(&first, 4.0);
  EXPECT_EQ(countDown.GetChosen(), &second);
  countDown.ConsiderProcessor(&wrapper, 4.0);
  EXPECT_EQ(countDown.GetChosen(), &inner);
  EXPECT_DOUBLE_EQ(countDown.GetLongestSeconds(), 20.0);
  countDown.Begin();
  EXPECT_TRUE(countDown.IsValid());
  EXPECT_TRUE(inner.TimeProgress());
  EXPECT_EQ(innerBuffer.lastMode, 4);  // the overlap of the board's speed mode
}

// Elapsed seconds: the progress alone before the first average, then (a - 1) x step + block + progress -
// (block - step), rounded.
TEST_F(CountDownTest, ElapsedSecondsFollowAveragesStepAndProgress) {
  struct Case {
    std::uint32_t averages;
    double progress;
    int shown;
  };
  const Case cases[] = {
      {0, 0.2, 0}, {0, 0.99, 0}, {0, 1.0, 1}, {0, 2.6, 3}, {1, 0.0, 2}, {3, 0.4, 6}, {3, 0.6, 7}, {5, 1.2, 11},
  };
  TimedBuffer buffer;
  buffer.duration = 30.0;
  buffer.blockSeconds = 4.0;
  buffer.stepSeconds = 2.0;
  CountedProcessor processor(&buffer);
  countDown.ConsiderProcessor(&processor, 4.0);
  countDown.Begin();
  for (const Case& c : cases) {
    processor.Progress(c.averages, c.progress);
    countDown.Update();
    EXPECT_EQ(countDown.GetShownSeconds(), c.shown) << c.averages << " averages, " << c.progress << " s";
  }
}

// A measurement whose filters settle for seconds before its first block (a narrow octave): the settling is
// expected and counted, so a short block with a long settling still gets the count-down, the seconds run
// through the settling, and after the first average they go on from its end instead of falling back.
TEST_F(CountDownTest, TheSettlingBeforeTheFirstBlockIsExpectedAndCounted) {
  TimedBuffer buffer;
  buffer.duration = 2.0;
  buffer.blockSeconds = 1.0;
  buffer.stepSeconds = 1.0;
  CountedProcessor processor(&buffer);
  processor.settling = 15.0;
  countDown.ConsiderProcessor(&processor, 4.0);
  countDown.Begin();
  ASSERT_EQ(countDown.GetChosen(), &processor);
  EXPECT_DOUBLE_EQ(countDown.GetLongestSeconds(), 17.0);
  struct Case {
    std::uint32_t averages;
    double progress;  // includes the settling before the first average
    int shown;
  };
  for (const Case& c : {Case{0, 6.2, 6}, Case{0, 15.6, 16}, Case{1, 0.0, 16}, Case{1, 0.6, 17}}) {
    processor.Progress(c.averages, c.progress);
    countDown.Update();
    EXPECT_EQ(countDown.GetShownSeconds(), c.shown) << c.averages << " averages, " << c.progress << " s";
  }
}

TEST_F(CountDownTest, AfterTheLastAverageTheTotalIsShownUntilTheNextRoundStarts) {
  TimedBuffer buffer;
  buffer.duration = 9.6;
  buffer.blockSeconds = 2.0;
  buffer.stepSeconds = 2.0;
  CountedProcessor processor(&buffer);
  countDown.ConsiderProcessor(&processor, 4.0);
  countDown.Begin();
  processor.Progress(4, 0.5);
  countDown.Update();
  EXPECT_EQ(countDown.GetShownSeconds(), 9);
  processor.Progress(0, 0.1);  // restarted after the result
  countDown.Update();
  EXPECT_EQ(countDown.GetShownSeconds(), 10);
  countDown.ClearStarted();  // a new loop round
  countDown.Update();
  EXPECT_EQ(countDown.GetShownSeconds(), 0);
}

TEST(CountDownDisplay, TextAndBarFollowTheShownSecondsAndRepaintOnlyOnChange) {
  MeasCountDownDisplay display;
  display.Reset(19.6, 10, 210);
  EXPECT_EQ(display.GetTotal(), 20);
  EXPECT_EQ(display.GetText(), CString(L"0s/20s"));
  EXPECT_FALSE(display.Update(0));
  EXPECT_TRUE(display.Update(5));
  EXPECT_EQ(display.GetText(), CString(L"5s/20s"));
  EXPECT_EQ(display.GetPosition(), 50);  // 200 x 5 / 20
  EXPECT_FALSE(display.Update(5));
  EXPECT_TRUE(display.Update(20));
  EXPECT_EQ(display.GetPosition(), 200);
}

}  // namespace
