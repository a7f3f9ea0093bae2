// The speed sources between the board's feeding thread and the processors' reading threads: every value read
// while blocks are fed is one the feeder stored, and the ThreadSanitizer build finds no race.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/speed/SpeedSourceAcSignal.h"
#include "analysis/speed/SpeedSourceAcSpectrum.h"
#include "analysis/speed/SpeedSourceDc.h"
#include "analysis/speed/SpeedSourceSelfDetection.h"
#include "datamodel/sensors/RecordingSetup.h"

using namespace SignalAnalysis;

namespace {

RecordingSetup BoardSetup(int rate) {
  RecordingSetup setup;
  setup.channels.sampleRate = rate;
  return setup;
}

// Runs feed(k) for k = 0 .. blocks - 1 on a thread of its own while read() runs on this one, at least once
// after the feeder ended. Returns how often read() ran.
template <class Feed, class Read>
int FeedWhileReading(int blocks, Feed feed, Read read) {
  // Set after the last feed, so the reading loop may end without a single read when the feeder is
  // quick.
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    for (int k = 0; k < blocks; ++k) feed(k);
    done = true;
  });
  int reads = 0;
  while (!done) {
    read();
    ++reads;
  }
  // The feeder uses the locals by reference, so it must end before they go. Joining first also
  // means that the read below sees the state after the last block.
  feeder.join();
  read();
  return reads + 1;
}

// Every speed of the block either 0 or the value (within a tolerance).
::testing::AssertionResult ZeroOr(const std::vector<double>& speeds, double value, double tolerance) {
  for (std::size_t i = 0; i < speeds.size(); ++i)
    if (speeds[i] != 0.0 && std::fabs(speeds[i] - value) > tolerance)
      return ::testing::AssertionFailure() << "speed " << speeds[i] << " at " << i;
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SpeedSourceThreads, PulseBlocksAreReadWhileTheyAreFed) {
  SetFilterCoefFolder(pm::test::CommittedCoefFolder());
  m7100::SpeedSourceAcSignalParam params;
  auto source = std::make_shared<SpeedSourceAcSignal>(params, 4);
  source->Setup(BoardSetup(2500));
  m7100::SpeedSourceSelfDetectionLineFreqParam lineParams;
  SpeedSourceSelfDetectionLineFreq lineFreq(lineParams, source, 5);
  // 10 Hz pulses, blocks of 100 to 399 samples.
  std::vector<double> x(40000, -1.0);
  for (std::size_t i = 250; i < x.size(); i += 250) x[i] = 1.0;
  std::vector<int> starts{0};
  // A block has at most 399 samples, so the check for 400 more keeps every end inside x. Block k
  // runs from starts[k] to starts[k + 1], hence one block fewer than starts.
  for (int k = 0; starts.back() + 400 < static_cast<int>(x.size()); ++k) starts.push_back(starts.back() + 100 + k % 300);
  const int blocks = static_cast<int>(starts.size()) - 1;
  std::vector<double> speeds(512);
  std::vector<std::uint8_t> pulses(512);
  // Only the reading side touches this flag, and that runs on the test's own thread, so it needs
  // no lock. One check at the end replaces a failure message per read.
  bool sane = true;
  const int reads = FeedWhileReading(
      blocks,
      [&](int k) {
        source->AddSamples(x.data() + starts[k], static_cast<unsigned>(starts[k + 1] - starts[k]));
      },
      [&] {
        bool valid = false;
        source->FillBlock(true, speeds.data(), pulses.data(), 512, valid);
        sane = sane && ZeroOr(speeds, 10.0, 1e-9);
        const double speed = source->GetSpeed(static_cast<unsigned>(speeds.size() / 3));
        sane = sane && (speed == 0.0 || speed == 10.0);
        // The upper edge follows the speed of the pulse source, so it can only be 0 before the
        // first accepted period or 10 after it.
        const SpeedInterval band = lineFreq.GetSearchInterval();
        sane = sane && (band.high == 0.0 || band.high == 10.0);
      });
  EXPECT_TRUE(sane);
  EXPECT_GT(reads, 0);
  // The speed carries over from block to block, so the last block has it from its first sample on.
  EXPECT_DOUBLE_EQ(source->GetSpeed(0), 10.0);
}

TEST(SpeedSourceThreads, SpectralSpeedIsReadWhileFramesAreFed) {
  m7100::SpeedSourceAcSpectrumParam params;
  params.minSpeed = 5.0;
  params.maxSpeed = 100.0;
  params.minPeakRms = 0.1;
  SpeedSourceAcSpectrum source(params, 4, 5);
  source.Setup(BoardSetup(8192));
  pm::test::SineSource sine;
  sine.frequency = 24.7;
  sine.rate = 8192;
  std::vector<double> block(1024);
  std::vector<double> speeds(64);
  std::vector<std::uint8_t> pulses(64);
  bool sane = true;
  // 64 blocks of 1024 samples are 65536, eight times the 8192 of one frame. The sine and the block
  // belong to the feeder, the output arrays to the reader; the source alone is shared.
  FeedWhileReading(
      64,  // eight frames
      [&](int) {
        sine.Fill(block.data(), 1024);
        source.AddSamples(block.data(), 1024);
      },
      [&] {
        bool valid = false;
        source.FillBlock(false, speeds.data(), pulses.data(), 64, valid);
        // Until the first frame is full the fill is not valid, and then the speeds must be 0.
        sane = sane && ZeroOr(speeds, 24.7, 0.05) && (valid || speeds[0] == 0.0);
        sane = sane && ZeroOr({source.GetSpeed(0)}, 24.7, 0.05);
      });
  EXPECT_TRUE(sane);
  EXPECT_NEAR(source.GetSpeed(0), 24.7, 0.05);
}

TEST(SpeedSourceThreads, DcSpeedIsReadWhileValuesAreFed) {
  m7100::SpeedSourceDcParam params;
  SpeedSourceDc source(params, 4);
  RecordingSetup setup = BoardSetup(65536);
  setup.dcSensors[0].unit = m7100::kUnitHz;
  // Halves the values: 40 reads as 20 Hz and 20 as 10 Hz.
  setup.dcSensors[0].sensitivity = 2.0f;
  setup.dcSensors[0].offset = 0.0f;
  source.InitFactor(setup);
  std::vector<double> speeds(32);
  std::vector<std::uint8_t> pulses(32);
  bool sane = true;
  FeedWhileReading(
      20000, [&](int k) { source.SetDcValue(k % 2 ? 20.0 : 40.0); },
      [&] {
        bool valid = false;
        source.FillBlock(true, speeds.data(), pulses.data(), 32, valid);
        const double first = speeds[0];
        sane = sane && (first == 0.0 || first == 10.0 || first == 20.0);
        // One fill must take the speed once for all places, even if a new value arrives while it
        // runs. The GetSpeed below is a separate read and may differ from it.
        for (double s : speeds) sane = sane && s == first;
        const double speed = source.GetSpeed(0);
        sane = sane && (speed == 0.0 || speed == 10.0 || speed == 20.0);
      });
  EXPECT_TRUE(sane);
  // The last k is 19999, an odd number, so the last value stored is 20.0, which gives 10 Hz.
  EXPECT_DOUBLE_EQ(source.GetSpeed(0), 10.0);
}
