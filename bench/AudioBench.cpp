// Speed of the sound paths. AudioOutput::Feed: one block of 8192 samples on two channels
// (live, 65536 Hz) per iteration into the fake device; "x_realtime" is the time per block
// over the 125 ms the block lasts, "allocs" the allocations per block (must be 0). The
// sound-card repack: one captured 4-channel buffer into a board frame per iteration,
// "x_copy" its time over a plain copy of the same buffer measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "boards/AudioOutput.h"
#include "boards/SignalSourceMic.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/base/Clock.h"

namespace {

constexpr int kBlockSamples = 8192;
constexpr double kBlockSeconds = kBlockSamples / 65536.0;

void BM_AudioFeed(benchmark::State& state) {
  pm::FakeAudioBackend device;
  pm::AudioBackend* previous = pm::SetAudioBackend(&device);
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  std::vector<double> a(kBlockSamples), b(kBlockSamples);
  for (int i = 0; i < kBlockSamples; ++i) {
    a[static_cast<std::size_t>(i)] = 5.0 * std::sin(i * 0.01);
    b[static_cast<std::size_t>(i)] = 3.0 * std::cos(i * 0.02);
  }
  AudioOutput out;
  AudioError error;
  if (!out.Play(65536, 1.0, kBlockSamples, a.data(), 1.0, b.data(), 1.0, false, error)) {
    state.SkipWithError("play failed");
    return;
  }
  out.Feed(error);
  const long long allocsBefore = AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(out.Feed(error));
    clock.AdvanceMs(125);
  }
  const long long allocs = AllocationCount() - allocsBefore;
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
  // Seconds per iteration over the block's duration.
  state.counters["x_realtime"] = benchmark::Counter(kBlockSeconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  pm::SetAudioBackend(previous == &pm::AlsaAudioBackend() ? nullptr : previous);
}
BENCHMARK(BM_AudioFeed)->Unit(benchmark::kMicrosecond);

double CopySecondsPerBuffer(const std::vector<BYTE>& from, std::vector<BYTE>& to) {
  constexpr int kRounds = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_SoundCardRepack(benchmark::State& state) {
  SignalSourceMic source;
  ChannelSetup channels;
  for (BYTE& on : channels.acOn) on = 1;
  source.SetChannels(channels);
  const std::size_t captured = 4u * 3u * kBlockSamples;
  std::vector<BYTE> buffer(captured);
  for (std::size_t i = 0; i < captured; ++i) buffer[i] = static_cast<BYTE>(i * 31);
  std::vector<BYTE> frame(static_cast<std::size_t>(source.GetHeader().BlockBytes()));
  std::vector<BYTE> copy(captured);
  const double copySeconds = CopySecondsPerBuffer(buffer, copy);
  BYTE number = 0;
  for (auto _ : state) {
    source.Repack(buffer.data(), frame.data(), number++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * captured));
  state.counters["x_copy"] = benchmark::Counter(copySeconds * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoundCardRepack)->Unit(benchmark::kMicrosecond);

}  // namespace
