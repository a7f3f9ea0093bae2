/*
 * Exercises audio playback against a fake device and a manual clock, so buffer fill, restarts and
 * waits are exact numbers and take no real time. Play fixes the rates, sizes and conversion
 * stages; each Feed then takes one block from the arrays given to Play, scales it to 16 bits and
 * writes it to the device. The device consumes bytes as the clock advances, and GetPlayState
 * reports what is left. The backend and the volume are global, so the fixture puts them back after
 * each test.
 */
#include "boards/AudioOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "boards/AudioLevel.h"
#include "core/MainLogCapture.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/base/Clock.h"

namespace {

using pm::test::MainLogCapture;

class AudioOutputTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so device_ exists before its address is
  // installed as the backend. clock_ likewise precedes the scope that refers to it.
  AudioOutputTest() : previous_(pm::SetAudioBackend(&device_)), clock_(), scope_(clock_) {}
  ~AudioOutputTest() override {
    pm::SetAudioBackend(previous_ == &pm::AlsaAudioBackend() ? nullptr : previous_);
    AudioLevel::Get().SetVolume(0);
  }

  // The index counts 16-bit samples over both channels, not frames. Bytes are stored low byte
  // first: 0x9C, 0xFF give 0xFF9C, which is -100.
  std::int16_t Played(std::size_t index) const {
    const auto& d = *device_.lastData;
    return static_cast<std::int16_t>(d[2 * index] | (d[2 * index + 1] << 8));
  }

  pm::FakeAudioBackend device_;
  pm::AudioBackend* previous_;
  pm::ManualClock clock_;
  pm::ClockScope scope_;
  MainLogCapture log_;
  AudioError error_;
};

TEST_F(AudioOutputTest, SizesTheBufferFromTheRateAndTheBlock) {
  std::vector<double> x(8192, 0.0);
  AudioOutput out;
  // One block is 8192 samples of 2 bytes, 16384 bytes or 125 ms. The sizes below are multiples of
  // it: the threshold is 2 blocks, the pre-buffer target 10, the overflow limit 18 and the whole
  // buffer 180.
  ASSERT_TRUE(out.Play(65536, 1.0, 8192, x.data(), 1.0, nullptr, 0.0, false, error_));
  EXPECT_EQ(out.GetOutputRate(), 65536u);
  EXPECT_EQ(out.GetBlockBytes(), 16384u);
  EXPECT_EQ(out.GetStartThreshold(), 32768u);
  EXPECT_EQ(out.GetPreBufferTarget(), 163840u);
  EXPECT_EQ(out.GetOverflowLimit(), 294912u);
  EXPECT_EQ(out.GetBufferSize(), 2949120u);
  EXPECT_EQ(device_.lastSize, 2949120u);
  EXPECT_EQ(device_.lastFormat.channels, 1);
  EXPECT_EQ(log_.Lines().back(),
            "AUDIO BLOCK DATALEN = 8192; BLOCK BUF LEN = 16384; SAMPLES PER SECOND = 65536; BLOCK TIME = 125.000000ms; "
            "BUF = 2949120");
  EXPECT_EQ(out.GetState(), 0);
}

TEST_F(AudioOutputTest, ReplayedRatesOutsideTheRangeAreResampled) {
  std::vector<double> x(8192, 0.0);
  AudioOutput out;
  // 196608 Hz at double speed would need 393216 Hz, so one halving brings it back to 196608 and
  // leaves 4096 of the 8192 samples. Two channels of 2 bytes make the 4 bytes per output sample
  // expected below.
  ASSERT_TRUE(out.Play(196608, 2.0, 8192, x.data(), 1.0, x.data(), 1.0, true, error_));
  EXPECT_EQ(out.GetOutputRate(), 196608u);
  ASSERT_EQ(out.GetChannels().size(), 2u);
  for (const AudioChannel& c : out.GetChannels()) {
    EXPECT_TRUE(c.decimator && c.envelope && !c.interpolator);
    EXPECT_EQ(c.outputCount, 4096);
  }
  EXPECT_EQ(out.GetBlockBytes(), 4096u * 4u);
  // A block through each converter, whose output array holds the final length alone (the sanitizer builds
  // catch a converter writing past it).
  ASSERT_TRUE(out.Feed(error_));

  // 65536 * 0.004 is 262.144 Hz, which is doubled twice to 1048.576 and truncated to 1048. The two
  // doublings turn 8192 samples into 32768.
  ASSERT_TRUE(out.Play(65536, 0.004, 8192, x.data(), 1.0, nullptr, 0.0, true, error_));
  ASSERT_TRUE(out.Feed(error_));
  EXPECT_EQ(out.GetOutputRate(), 1048u);
  EXPECT_TRUE(out.GetChannels()[0].interpolator && !out.GetChannels()[0].decimator);
  EXPECT_EQ(out.GetChannels()[0].outputCount, 32768);

  // Live mode makes no stage; a block the stages cannot divide is refused.
  ASSERT_TRUE(out.Play(196608, 2.0, 8192, x.data(), 1.0, nullptr, 0.0, false, error_));
  EXPECT_FALSE(out.GetChannels()[0].decimator);
  // 786432 Hz has to be divided by 4 to reach 196608, but 8190 is not a multiple of 4, so no whole
  // output block exists.
  EXPECT_FALSE(out.Play(196608 * 4, 1.0, 8190, x.data(), 1.0, nullptr, 0.0, true, error_));
  EXPECT_EQ(error_.GetKind(), AudioError::kUnsupportedSpeed);
}

TEST_F(AudioOutputTest, BadStartsAreErrorsOfTheirKind) {
  std::vector<double> x(1024, 0.0);
  AudioOutput out;
  EXPECT_FALSE(out.Play(65536, 1.0, 1024, nullptr, 1.0, nullptr, 0.0, false, error_));
  EXPECT_EQ(error_.GetKind(), AudioError::kInvalidData);
  for (int rate : {0, -8}) {  // would double without end
    EXPECT_FALSE(out.Play(rate, 1.0, 1024, x.data(), 1.0, nullptr, 0.0, true, error_)) << rate;
    EXPECT_EQ(error_.GetKind(), AudioError::kUnsupportedSpeed) << rate;
  }
  // The number set here is the device's error code, which the log line shows in hexadecimal next
  // to its text.
  device_.failOpen = 7;
  EXPECT_FALSE(out.Play(65536, 1.0, 1024, x.data(), 1.0, nullptr, 0.0, false, error_));
  EXPECT_EQ(error_.GetKind(), AudioError::kConnect);
  EXPECT_EQ(log_.Lines().back(), "AUDIO ERROR: Cannot connect audio device (0x7 - no output device)");
  device_.failOpen = 0;
  device_.failCreate = 0x1f;
  EXPECT_FALSE(out.Play(65536, 1.0, 1024, x.data(), 1.0, nullptr, 0.0, false, error_));
  EXPECT_EQ(log_.Lines().back(), "AUDIO ERROR: Cannot create audio buffer (0x1f - cannot create the buffer)");
  // A Play that failed leaves nothing to feed, so Feed reports failure as well.
  EXPECT_FALSE(out.Feed(error_));
  device_.failCreate = 0;
  ASSERT_TRUE(out.Play(65536, 1.0, 1024, x.data(), 1.0, nullptr, 0.0, false, error_));
  device_.failWrite = true;
  EXPECT_FALSE(out.Feed(error_));
  EXPECT_EQ(error_.GetKind(), AudioError::kPlay);
  EXPECT_FALSE(out.Feed(error_));  // closed
  EXPECT_EQ(std::wstring(AudioError::GetKindText(7)), L"Unknown");
  EXPECT_EQ(std::wstring(AudioError::GetKindText(2)), L"Unsupported playback speed");
}

TEST_F(AudioOutputTest, SamplesAreScaledTruncatedAndClipped) {
  AudioLevel::Get().SetVolume(5);
  EXPECT_NEAR(AudioLevel::GainOfStep(AudioLevel::Get().GetVolume()), 5.37824, 1e-12);
  // Steps outside the range are ignored, not clamped: 101 and -51 both leave the volume at 5. The
  // gain grows by a factor of 1.4 per step, and 1.4 to the power of 5 is 5.37824.
  AudioLevel::Get().SetVolume(101);
  AudioLevel::Get().SetVolume(-51);
  EXPECT_EQ(AudioLevel::Get().GetVolume(), 5);
  AudioLevel::Get().SetVolume(0);

  // An input of 13.5 is full scale, 32767. This holds at volume step 0, which is why the volume is
  // set back above.
  const double unit = 13.5 / 32767.0;  // one step of the output at scale 1
  std::vector<double> x(8, 0.0);
  AudioOutput out;
  ASSERT_TRUE(out.Play(65536, 1.0, 8, x.data(), 1.0, nullptr, 0.0, false, error_));
  struct Case {
    double value;  // in output steps
    std::int16_t played;
    bool clipped;
  };
  // Conversion truncates towards zero, so -2.9 becomes -2. The limits are symmetric: -40000
  // becomes -32767, not -32768. 32767.5 would truncate to a valid value but still counts as
  // clipped, and NaN plays as silence.
  const Case cases[] = {{32767.0, 32767, false},
                        {32767.5, 32767, true},
                        {-40000.0, -32767, true},
                        {-2.9, -2, false},
                        {std::numeric_limits<double>::quiet_NaN(), 0, false}};
  std::size_t written = 0;
  for (const Case& c : cases) {
    std::fill(x.begin(), x.end(), 0.0);
    // Play was given the address of x, and Feed reads through it again for each block. Changing x
    // in place is therefore enough, but the vector must not reallocate while it is being played.
    x[3] = c.value * unit;
    ASSERT_TRUE(out.Feed(error_));
    EXPECT_EQ(Played(written + 3), c.played) << c.value;
    // The -2.9 row expects false right after two clipped rows, so clipping in one block must not
    // show up in the check of the next.
    EXPECT_EQ(AudioLevel::Get().IsClipped(), c.clipped) << c.value;
    written += 8;
  }
}

TEST_F(AudioOutputTest, TwoSeriesAreInterleaved) {
  std::vector<double> a(4, 0.0), b(4, 0.0);
  const double unit = 13.5 / 32767.0;
  for (int i = 0; i < 4; ++i) {
    a[i] = (i + 1) * 100 * unit;
    b[i] = -(i + 1) * 10 * unit;
  }
  AudioOutput out;
  ASSERT_TRUE(out.Play(65536, 1.0, 4, a.data(), 1.0, b.data(), 1.0, false, error_));
  ASSERT_TRUE(out.Feed(error_));
  const std::int16_t expected[] = {100, -10, 200, -20, 300, -30, 400, -40};
  // A tolerance of one step is needed because truncation can turn a product just below 100 into
  // 99.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(Played(i), expected[i], 1) << i;
}

TEST_F(AudioOutputTest, LivePlaybackPreBuffersAndRestartsWhenTheFillLeavesItsLimits) {
  std::vector<double> x(8192, 0.0);
  AudioOutput out;
  ASSERT_TRUE(out.Play(65536, 1.0, 8192, x.data(), 1.0, nullptr, 0.0, false, error_));
  // Fill 0, 16384, ... against the target 163840: (fill + 16384) * 100 / 163840.
  const int percents[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  for (int p : percents) {
    ASSERT_TRUE(out.Feed(error_));
    EXPECT_EQ(out.GetState(), p);
  }
  ASSERT_TRUE(out.Feed(error_));  // the fill reached the target
  EXPECT_EQ(out.GetState(), AudioOutput::kPlaying);
  std::int32_t fill = 0;
  bool under = false, over = false;
  out.GetPlayState(fill, under, over);
  // The clock has not moved yet, so the ten pre-buffer blocks and the one that started playback
  // are still there.
  EXPECT_EQ(fill, 11 * 16384);
  clock_.AdvanceMs(125);  // one block played
  out.GetPlayState(fill, under, over);
  EXPECT_EQ(fill, 10 * 16384);
  EXPECT_FALSE(under || over);
  // The consumer stalls: the device runs dry, playback starts again from position 0.
  clock_.AdvanceMs(1200);
  // Ten blocks last 1250 ms; after 1200 ms about 50 ms remain, less than one block, and that
  // already counts as an underrun.
  out.GetPlayState(fill, under, over);
  EXPECT_TRUE(under);
  EXPECT_FALSE(over);
  ASSERT_TRUE(out.Feed(error_));
  EXPECT_EQ(out.GetState(), 0);
  out.GetPlayState(fill, under, over);
  EXPECT_EQ(fill, 16384);  // this block, written at 0
  // Too fast: the fill passes the overflow limit while playing.
  while (out.GetState() != AudioOutput::kPlaying) ASSERT_TRUE(out.Feed(error_));
  // Playback starts with 11 blocks in the buffer. Eight more make 19 blocks, 311296 bytes, above
  // the limit of 294912.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(out.Feed(error_));
  out.GetPlayState(fill, under, over);
  EXPECT_TRUE(over);
  ASSERT_TRUE(out.Feed(error_));
  EXPECT_EQ(out.GetState(), 0);
  out.GetPlayState(fill, under, over);
  EXPECT_EQ(fill, 16384);
}

TEST_F(AudioOutputTest, ReplayStartsAtTheThresholdAndWaitsForRoom) {
  std::vector<double> x(8192, 0.0);
  AudioOutput out;
  ASSERT_TRUE(out.Play(65536, 1.0, 8192, x.data(), 1.0, nullptr, 0.0, true, error_));
  ASSERT_TRUE(out.Feed(error_));
  ASSERT_TRUE(out.Feed(error_));
  ASSERT_TRUE(out.Feed(error_));  // fill 32768: not above the threshold
  EXPECT_EQ(out.GetState(), 0);
  ASSERT_TRUE(out.Feed(error_));  // 49152
  EXPECT_EQ(out.GetState(), AudioOutput::kPlaying);
  ASSERT_TRUE(out.Feed(error_));  // 81920: 375 ms above the threshold
  std::int32_t fill = 0;
  bool under = false, over = false;
  const std::uint64_t before = clock_.SteadyMs();
  // The wait itself moves the manual clock. The excess of 49152 bytes plays in 375 ms at 131072
  // bytes per second, so the fill ends exactly at the threshold.
  out.WaitForRoom();
  out.GetPlayState(fill, under, over);
  EXPECT_LE(fill, static_cast<std::int32_t>(out.GetStartThreshold()));
  EXPECT_EQ(clock_.SteadyMs() - before, 375u);
  // Twenty blocks on top of the remaining two give 360448 bytes, which is over the limit.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(out.Feed(error_));
  out.GetPlayState(fill, under, over);
  EXPECT_TRUE(over);
  ASSERT_TRUE(out.Feed(error_));  // no restart in replay
  EXPECT_EQ(out.GetState(), AudioOutput::kPlaying);
  // A stopped device never makes room: the wait gives up after 100 polls of 5 ms.
  ASSERT_TRUE(out.Feed(error_));
  ASSERT_TRUE(out.Feed(error_));
  // Once stopped, the device consumes nothing however far the clock advances, so only the limit on
  // polls can end the wait.
  out.StopBuffer();
  const std::uint64_t start = clock_.SteadyMs();
  out.WaitForRoom();
  EXPECT_EQ(clock_.SteadyMs() - start, 500u);
}

TEST_F(AudioOutputTest, WithoutABufferTheStateIsEmptyAndBothFlagsAreSet) {
  AudioOutput out;
  // The start value 5 shows that the fill is really written as 0 and not just left alone.
  std::int32_t fill = 5;
  bool under = false, over = false;
  out.GetPlayState(fill, under, over);
  EXPECT_EQ(fill, 0);
  EXPECT_TRUE(under && over);
  std::vector<double> x(1024, 0.0);
  ASSERT_TRUE(out.Play(65536, 1.0, 1024, x.data(), 1.0, nullptr, 0.0, false, error_));
  device_.failPosition = true;
  out.GetPlayState(fill, under, over);
  EXPECT_TRUE(under && over);
}

TEST_F(AudioOutputTest, TheSpeakersMuteIsTheMixersSwitch) {
  ASSERT_TRUE(SetSpeakerMute(true));
  EXPECT_TRUE(device_.muted);
  EXPECT_TRUE(IsSpeakerMuted());
  bool muted = false;
  EXPECT_TRUE(GetSpeakerMuteState(muted));
  EXPECT_TRUE(muted);
  device_.failMixer = true;
  EXPECT_FALSE(IsSpeakerMuted());
  // On a mixer failure GetSpeakerMuteState leaves its argument untouched, whereas IsSpeakerMuted
  // answers false. A caller that must tell "not muted" from "unknown" needs the former.
  bool kept = true;
  EXPECT_FALSE(GetSpeakerMuteState(kept));
  EXPECT_TRUE(kept);
  EXPECT_FALSE(SetSpeakerMute(false));
}

}  // namespace
