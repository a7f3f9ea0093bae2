/*
 * Checks a replay pacer's timing and sound on a manual clock and a fake audio device that records
 * what it is asked for. A test calls Start with block length, rate and a real-time flag, then Step
 * once per block. The clock's movement shows how long the block was held back, and the device's
 * counters and last format show which output was made. The block view must have its arrays before
 * Step, because the audio output refers to those samples directly.
 */
#include "engine/ReplayPacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "boards/AudioOutput.h"
#include "boards/BoardBlockView.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "common/TempDir.h"
#include "engine/PacedRecord.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/base/Clock.h"
#include "platform/base/WinTime.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::PacedRecordSpec;
using pm::test::TempDir;

class ReplayPacerTest : public ::testing::Test {
 protected:
  ReplayPacerTest() : previous_(pm::SetAudioBackend(&device_)), scope_(clock_) {
    // The play speed is a global that one test sets to 0, so it is set again for each test.
    GetInstrumentGlobals().recPlaySpeed = 1;
  }
  ~ReplayPacerTest() override {
    // The pacer goes first, so that an output it still holds is destroyed while the fake device is
    // installed.
    pacer_.reset();
    pm::SetAudioBackend(previous_ == &pm::AlsaAudioBackend() ? nullptr : previous_);
  }

  // A board replaying a record with AC slots 0 and 2 and DC channel 0: preview items DC 0, AC 0, AC 2.
  void AttachRecord(float factorA, const std::wstring& name = L"rec") {
    PacedRecordSpec spec;
    spec.blocks = 2;
    spec.acMask = 0b0101;
    spec.dc0 = true;
    spec.factorA = factorA;
    ASSERT_TRUE(pm::test::WritePacedRecord(dir_.wpath(), name, spec));
    player_ = std::make_shared<RecordPlayer>();
    ASSERT_TRUE(player_->OpenRecord(dir_.wpath(), name, true));
    board_.status.Init(0);
    board_.SetRecSource(player_);
    // The same slot mask as the record's, so the view has samples for each AC item the preview can
    // select.
    arrays_ = std::make_unique<BoardBlockArrays>(view_, 8192, 65536, 0b0101);
  }

  // Steps n blocks and returns the clock after each.
  std::vector<std::uint64_t> StepTimes(int n, int stallBefore = -1) {
    std::vector<std::uint64_t> times;
    for (int i = 0; i < n; ++i) {
      // The default of -1 matches no index, so nothing stalls. A stall falls before Step and
      // therefore counts in that block's own time.
      if (i == stallBefore) clock_.AdvanceMs(300);
      pacer_->Step();
      times.push_back(clock_.SteadyMs());
    }
    return times;
  }

  // Declaration order matters: the constructor installs device_ and hands clock_ to scope_, so
  // both must exist by then. The pacer is declared after the view whose samples its output refers
  // to.
  pm::FakeAudioBackend device_;
  pm::AudioBackend* previous_;
  pm::ManualClock clock_;
  pm::ClockScope scope_;
  TempDir dir_;
  BoardConfig board_;
  std::shared_ptr<RecordPlayer> player_;
  BoardBlockView view_;
  std::unique_ptr<BoardBlockArrays> arrays_;
  std::unique_ptr<ReplayPacer> pacer_ = std::make_unique<ReplayPacer>();
};

TEST_F(ReplayPacerTest, ThePeriodIsTheBlockDurationInWholeMilliseconds) {
  // The period is cut, not rounded: 8192 samples at 196608 Hz last 41.67 ms and give 41. A zero
  // length, or a rate of zero or below, leaves the pacer inactive with period 0, even when an
  // earlier Start had set one.
  const struct {
    int length, rate;
    bool active;
    DWORD period;
  } cases[] = {{8192, 65536, true, 125}, {8192, 196608, true, 41}, {8192, 32768, true, 250},
               {8192, 0, false, 0},      {8192, -5, false, 0},      {0, 65536, false, 0}};
  BoardBlockArrays arrays(view_, 8192, 65536, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    pacer_->Start(board_, &view_, c.length, c.rate, true);
    EXPECT_EQ(pacer_->IsActive(), c.active);
    EXPECT_EQ(pacer_->GetPeriod(), c.period);
  }
}

TEST_F(ReplayPacerTest, BlocksAreHeldBackForTheirPeriodWithoutCatchingUp) {
  // No AC array: nothing to hear, the pacer sleeps.
  BoardBlockArrays arrays(view_, 8192, 65536, 0);
  pacer_->Start(board_, &view_, 8192, 65536, IsRealTimeReplay(true, GetInstrumentGlobals()));
  const std::uint64_t start = clock_.SteadyMs();
  std::vector<std::uint64_t> times = StepTimes(20);
  std::uint64_t previous = start;
  for (std::uint64_t t : times) {
    EXPECT_NEAR(static_cast<double>(t - previous), 125.0, 10.0);
    previous = t;
  }
  // The tolerance for all 20 blocks is the same 10 ms as for one, so small deviations must not add
  // up.
  EXPECT_NEAR(static_cast<double>(times.back() - start), 20 * 125.0, 10.0);

  // A stall of 300 ms before block 5: block 5 goes at once, block 6 a period after it.
  pacer_->Start(board_, &view_, 8192, 65536, true);
  times = StepTimes(7, 5);
  // The stall is longer than the period, so Step adds no wait. On a fixed schedule block 6 would
  // be due 875 ms after the start, already past at 925, and would go at once; instead it waits a
  // full period, until about 1050.
  EXPECT_EQ(times[5], times[4] + 300);
  EXPECT_NEAR(static_cast<double>(times[6] - times[5]), 125.0, 10.0);

  // The waiting half alone.
  const std::uint64_t before = clock_.SteadyMs();
  pacer_->Wait();
  EXPECT_EQ(clock_.SteadyMs(), before + 125);

  // "rec play speed" 0: the replay is not paced.
  GetInstrumentGlobals().recPlaySpeed = 0;
  pacer_->Start(board_, &view_, 8192, 65536, IsRealTimeReplay(true, GetInstrumentGlobals()));
  const std::uint64_t unpaced = clock_.SteadyMs();
  EXPECT_EQ(StepTimes(20).back(), unpaced);
  EXPECT_FALSE(IsRealTimeReplay(false, GetInstrumentGlobals()));
}

TEST_F(ReplayPacerTest, TheCurrentAcItemIsHeardAtTheRecordsAudioRate) {
  ASSERT_NO_FATAL_FAILURE(AttachRecord(2.0f));
  // Slot 2 at 100 mV per unit.
  AcSensor sensor = *player_->GetAcChannel(2);
  sensor.sensitivity = 100.0f;
  player_->SetAcChannel(2, &sensor);
  // One step forward reaches AC 2, so the opened record stood at AC 0; two steps back from here
  // reach DC 0.
  player_->NextPreviewItem();
  ASSERT_EQ(player_->GetCurrentPreviewItem()->channel, 2);
  pacer_->Start(board_, &view_, 8192, 65536, true);
  pacer_->Step();
  ASSERT_TRUE(pacer_->HasAudio());
  EXPECT_EQ(device_.buffersMade, 1);
  // The audio factor divides the rate: 65536 / 2 = 32768.
  EXPECT_EQ(device_.lastFormat.rate, 32768u);
  EXPECT_EQ(device_.lastFormat.channels, 1);
  const AudioOutput* output = pacer_->GetAudioOutput();
  ASSERT_EQ(output->GetChannels().size(), 1u);
  EXPECT_EQ(output->GetChannels()[0].samples, view_.channels[2]);
  EXPECT_DOUBLE_EQ(output->GetChannels()[0].scale, 0.1);

  // A DC item keeps what plays; another AC item replaces it.
  player_->PrevPreviewItem();
  player_->PrevPreviewItem();
  ASSERT_EQ(player_->GetCurrentPreviewItem()->kind, RecordPreviewItem::kDc);
  pacer_->Step();
  // The same address shows that the output was kept, not made anew.
  EXPECT_EQ(pacer_->GetAudioOutput(), output);
  EXPECT_EQ(pacer_->GetAudioChannel(), 2);
  player_->NextPreviewItem();
  pacer_->Step();
  EXPECT_EQ(pacer_->GetAudioChannel(), 0);
  EXPECT_EQ(device_.buffersMade, 2);
  EXPECT_EQ(pacer_->GetAudioOutput()->GetChannels()[0].samples, view_.channels[0]);

  // Pause drops it; after Resume the next block makes a new one.
  pacer_->Pause();
  EXPECT_FALSE(pacer_->HasAudio());
  // A block stepped during the pause makes no output, and neither does Resume itself; the third
  // buffer comes with the Step after it.
  pacer_->Step();
  EXPECT_FALSE(pacer_->HasAudio());
  pacer_->Resume();
  EXPECT_FALSE(pacer_->HasAudio());
  pacer_->Step();
  EXPECT_TRUE(pacer_->HasAudio());
  EXPECT_EQ(device_.buffersMade, 3);
  pacer_->StopAudio();
  EXPECT_FALSE(pacer_->HasAudio());
}

TEST_F(ReplayPacerTest, WithoutAPlayerChannelZeroIsHeard) {
  BoardBlockArrays arrays(view_, 8192, 65536, 0b0011);
  board_.sourceKind = kSourceDemo;
  pacer_->Start(board_, &view_, 8192, 65536, true);
  pacer_->Step();
  EXPECT_EQ(pacer_->GetAudioChannel(), 0);
  EXPECT_EQ(device_.lastFormat.rate, 65536u);
}

TEST_F(ReplayPacerTest, AFailedOpenSilencesThePacerUntilTheNextStartAndPacingGoesOn) {
  ASSERT_NO_FATAL_FAILURE(AttachRecord(1.0f));
  device_.failOpen = 5;
  pacer_->Start(board_, &view_, 8192, 65536, true);
  const std::uint64_t start = clock_.SteadyMs();
  StepTimes(4);
  // Four blocks but one attempt: after a failed open the pacer doesn't retry at each block, yet
  // still waits 4 × 125 ms.
  EXPECT_EQ(device_.opens, 1);
  EXPECT_FALSE(pacer_->HasAudio());
  EXPECT_EQ(clock_.SteadyMs() - start, 4u * 125u);
  // The next Start tries again.
  device_.failOpen = 0;
  pacer_->Start(board_, &view_, 8192, 65536, true);
  pacer_->Step();
  EXPECT_EQ(device_.opens, 2);
  EXPECT_TRUE(pacer_->HasAudio());
}

TEST_F(ReplayPacerTest, AFailingFeedDropsTheOutput) {
  ASSERT_NO_FATAL_FAILURE(AttachRecord(1.0f));
  pacer_->Start(board_, &view_, 8192, 65536, true);
  pacer_->Step();
  ASSERT_TRUE(pacer_->HasAudio());
  device_.failWrite = true;
  // Feeding until the output writes into its buffer.
  for (int i = 0; i < 40 && pacer_->HasAudio(); ++i) pacer_->Step();
  EXPECT_FALSE(pacer_->HasAudio());
}

TEST_F(ReplayPacerTest, ABadAudioFactorCountsAsOne) {
  int n = 0;
  for (float factor : {0.0f, -2.0f, std::nanf("")}) {
    SCOPED_TRACE(factor);
    // Each factor gets a record name of its own, as the records share one folder.
    ASSERT_NO_FATAL_FAILURE(AttachRecord(factor, L"rec" + std::to_wstring(++n)));
    pacer_->Start(board_, &view_, 8192, 65536, true);
    pacer_->Step();
    EXPECT_EQ(device_.lastFormat.rate, 65536u);
  }
}

TEST_F(ReplayPacerTest, ATickSpanAcrossTheTickWrapIsShort) {
  // The start lies 6 ticks before the 32-bit wrap and the end 10 after it, so the unsigned
  // difference is 16.
  TickSpan span{4294967290u, 10u};
  EXPECT_DOUBLE_EQ(span.Milliseconds(), 16.0);
}

}  // namespace
