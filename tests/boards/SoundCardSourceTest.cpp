/*
 * Runs the microphone signal source against a fake audio backend and a manual clock, so captures,
 * stops and device failures play out without sound hardware. The fixture swaps the backend in and
 * attaches a board to the source; its Run helper takes a capture from channel selection to the end
 * of reading and hands back copies of the blocks. The tests then compare those blocks, the fake's
 * call counters and the captured main log with what each scenario should leave behind.
 */
#include "boards/SignalSourceMic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boards/BoardStatus.h"
#include "boards/BoardTestHelpers.h"
#include "boards/FrameHeads.h"
#include "boards/Instrument.h"
#include "core/MainLogCapture.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/base/Clock.h"

namespace {

using pm::test::Channels;
using pm::test::MainLogCapture;

bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Joins three bytes, lowest first, without sign extension, so results lie in 0 to 0xFFFFFF and
// expected values must be masked the same way.
std::int32_t Sample(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

class SoundCardSourceTest : public ::testing::Test {
 protected:
  SoundCardSourceTest() : previous_(pm::SetAudioBackend(&device_)), scope_(clock_) {
    board_.status.Init(0);
    // This number comes back in the capture device name, "plughw:3", which the frame test checks.
    board_.sourceParam = 3;
    board_.SetMicSource();
    source_.AttachBoard(&board_);
  }
  ~SoundCardSourceTest() override {
    // The source is stopped while the fake is still the installed backend; only then is the
    // earlier backend put back.
    source_.StopTransfer();
    pm::SetAudioBackend(previous_ == &pm::AlsaAudioBackend() ? nullptr : previous_);
  }

  // Takes count blocks (or fewer when the source ends), then stops and waits for the end.
  std::vector<std::vector<BYTE>> Run(unsigned acMask, int count) {
    // Stays empty when connecting, setup or starting fails, so callers see a failed start as zero
    // blocks.
    std::vector<std::vector<BYTE>> blocks;
    source_.SetChannels(Channels(acMask, 65536));
    if (!source_.Connect() || !source_.Setup() || !source_.StartTransfer(0)) return blocks;
    BYTE* block = nullptr;
    std::uint32_t length = 0;
    // The count is tested before GetBlock, so no block beyond the requested number is taken.
    while (static_cast<int>(blocks.size()) < count && source_.GetBlock(block, length)) {
      blocks.emplace_back(block, block + length);
      EXPECT_EQ(source_.GetDeviceId() % length, 0u);
    }
    source_.StopTransfer();
    while (source_.IsReading()) clock_.SleepMs(1);
    return blocks;
  }

  // Declaration order matters: the constructor passes device_ and clock_ to the members after
  // them, and source_, declared last, is destroyed first, while the device, clock and board still
  // exist.
  pm::FakeAudioBackend device_;
  pm::AudioBackend* previous_;
  pm::ManualClock clock_;
  pm::ClockScope scope_;
  MainLogCapture log_;
  BoardConfig board_;
  SignalSourceMic source_;
};

TEST_F(SoundCardSourceTest, TheCaptureFormatFollowsTheEnabledChannels) {
  source_.SetChannels(Channels(0b101, 65536));
  const pm::CaptureFormat f = source_.GetCaptureFormat();
  EXPECT_EQ(f.channels, 2);
  // Channels 0 and 2 give bits 0 and 4 here, and channels 1 and 3 below give bits 1 and 5. Two
  // channels of 3 bytes make a 6-byte frame, and 6 x 65536 = 393216 bytes per second.
  EXPECT_EQ(f.channelMask, 0x11u);
  EXPECT_EQ(f.BlockAlign(), 6u);
  EXPECT_EQ(f.BytesPerSecond(), 393216u);
  source_.SetChannels(Channels(0b1010, 65536));
  EXPECT_EQ(source_.GetCaptureFormat().channelMask, 0x22u);

  EXPECT_TRUE(source_.IsRateSupported(32768));
  EXPECT_FALSE(source_.IsNativeRate(32768));
  EXPECT_TRUE(source_.IsRateSupported(16384));
  EXPECT_FALSE(source_.IsRateSupported(48000));
  EXPECT_FALSE(source_.IsRateSupported(0));
  EXPECT_TRUE(source_.IsNativeRate(65536));
  EXPECT_FALSE(source_.HasDcChannel(0));
  EXPECT_FALSE(source_.HasTacho(0));
}

TEST_F(SoundCardSourceTest, CapturedBuffersBecomeBoardFramesInOrder) {
  // 258 blocks run past the one-byte block number in the frame head: block 255 carries 255, block
  // 256 carries 0 and block 257 carries 1.
  const auto blocks = Run(0b101, 258);
  ASSERT_EQ(blocks.size(), 258u);
  EXPECT_EQ(device_.lastCaptureDevice, "plughw:3");
  EXPECT_EQ(device_.lastCaptureFormat.channels, 2);
  const RecordingSetup& s = source_.GetHeader();
  ASSERT_EQ(blocks[0].size(), static_cast<std::size_t>(s.BlockBytes()));
  // 8 samples x 2 channels x 3 bytes, plus one tacho byte, make 49.
  ASSERT_EQ(s.GroupBytes(), 49);
  for (std::size_t b : {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{256}, std::size_t{257}}) {
    const BYTE* head = blocks[b].data() + s.GroupsBytes();
    EXPECT_EQ(CheckFrameHead(head), 0) << b;
    EXPECT_EQ(head[3], static_cast<BYTE>(b)) << b;
    EXPECT_TRUE(std::all_of(head + 4, head + 15, [](BYTE x) { return x == 0; })) << b;
  }
  // Group 1, sample 2: frame 10 of the block; channels in order, then the tacho byte 0.
  for (std::size_t b : {std::size_t{0}, std::size_t{3}}) {
    const BYTE* group = blocks[b].data() + 49;
    const std::int32_t frame = static_cast<std::int32_t>(b * 8192 + 10);
    // The fake's samples are expected to be frame x 4 plus the channel's position: block 3 gives
    // frame 24586, so 98344 and then 98345.
    EXPECT_EQ(Sample(group + 2 * 6), (frame * 4) & 0xFFFFFF) << b;
    EXPECT_EQ(Sample(group + 2 * 6 + 3), (frame * 4 + 1) & 0xFFFFFF) << b;
    EXPECT_EQ(group[48], 0) << b;
  }
  // Stopping: one reset, then the close, whose notice ends the loop.
  EXPECT_EQ(device_.resets, 1);
  EXPECT_EQ(device_.closes, 1);
  EXPECT_TRUE(HasLine(log_.Lines(), "msg open"));
  EXPECT_TRUE(HasLine(log_.Lines(), "msg close"));
  EXPECT_TRUE(HasLine(log_.Lines(), "stop transfer"));
}

TEST_F(SoundCardSourceTest, AFullRingStopsTheCapture) {
  source_.SetChannels(Channels(1, 65536));
  ASSERT_TRUE(source_.Setup());
  ASSERT_TRUE(source_.StartTransfer(0));
  // Nobody takes blocks: the ring fills and the source stops itself.
  while (source_.IsReading()) clock_.SleepMs(1);
  EXPECT_TRUE(HasLine(log_.Lines(), "input buffer full"));
  EXPECT_EQ(device_.closes, 1);
}

TEST_F(SoundCardSourceTest, AFailedRequeueStillDeliversTheBlockAndCloses) {
  device_.failAddBufferCall = 4;  // both first buffers and one requeue work
  device_.failAddBufferCode = 5;
  const auto blocks = Run(1, 10);
  // Calls 1 and 2 queue the first buffers, call 3 requeues after block one, and call 4 fails after
  // block two, which still arrives.
  EXPECT_EQ(blocks.size(), 2u);
  EXPECT_EQ(board_.status.GetError(), BoardStatus::kErrReading);
  EXPECT_TRUE(HasLine(log_.Lines(), "Mic error: fake error 5 (reading data add buffer)"));
  // The other buffer came back while stopped: nothing was queued, so no reset.
  EXPECT_EQ(device_.resets, 0);
  EXPECT_EQ(device_.closes, 1);
}

TEST_F(SoundCardSourceTest, FailuresWhileOpeningEndTheReadingAndAreLogged) {
  struct Case {
    const char* line;
    void (*spoil)(pm::FakeAudioBackend&);
    // A failed open leaves nothing to close; a failure after it must close the device once.
    int closes;
  };
  const Case cases[] = {
      {"Mic error: fake error 2 (open)", [](pm::FakeAudioBackend& d) { d.failCaptureOpen = 2; }, 0},
      {"Mic error: fake error 9 (add buffer)",
       [](pm::FakeAudioBackend& d) {
         d.failAddBufferCall = 2;
         d.failAddBufferCode = 9;
       },
       1},
      {"Mic error: fake error 4 (start)", [](pm::FakeAudioBackend& d) { d.failStart = 4; }, 1},
  };
  for (const Case& c : cases) {
    // A fresh device per case keeps failure settings and the close count apart. The log is shared,
    // so each case needs its own message.
    pm::FakeAudioBackend device;
    pm::SetAudioBackend(&device);
    c.spoil(device);
    SignalSourceMic source;
    source.AttachBoard(&board_);
    source.SetChannels(Channels(1, 65536));
    source.Setup();
    // Starting succeeds even though the device will fail; the failure shows when GetBlock returns
    // false.
    ASSERT_TRUE(source.StartTransfer(0));
    BYTE* block = nullptr;
    std::uint32_t length = 0;
    EXPECT_FALSE(source.GetBlock(block, length)) << c.line;
    while (source.IsReading()) clock_.SleepMs(1);
    EXPECT_TRUE(HasLine(log_.Lines(), c.line)) << c.line;
    EXPECT_EQ(device.closes, c.closes) << c.line;
    pm::SetAudioBackend(&device_);
  }
}

TEST_F(SoundCardSourceTest, AFailingResetIsTriedThreeTimes) {
  // Two resets fail and the third works, giving three calls but only two logged errors.
  device_.failResets = 2;
  Run(1, 3);
  EXPECT_EQ(device_.resets, 3);
  EXPECT_EQ(device_.closes, 1);
  const std::vector<std::string> lines = log_.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("(reset)") != std::string::npos; }),
            2);
}

}  // namespace
