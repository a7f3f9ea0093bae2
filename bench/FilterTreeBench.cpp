// Speed of the filter tree as a board module drives it: one board at 196608 Hz, four channels, each brought
// down by 3, 2 and 2 to 16384 Hz with a 10 Hz integrating high-pass and a 1 kHz low-pass, an envelope branch,
// a zoom stream and a 10-octave third-octave bank; BeginCycle and AdvanceSample over blocks of 24576 samples.
// The reference in the same program is one five-section biquad over the same samples (four channels). The
// real-time factor is the block's duration (0.125 s) over the time it takes; "allocs" counts the memory
// allocations per block (this program counts every operator new). The mark copies of the same tree alone: the
// trigger and speed marks delayed and decimated for every stage, per block, for blocks without marks (a free run
// without tacho pulses) and with a speed mark every 4096 samples.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "AllocationCounter.h"
#include "analysis/fft/IppIirState.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/FilterCoefs.h"

namespace {

constexpr int kRate = 196608;
constexpr int kBlock = 24576;
constexpr double kBlockSeconds = static_cast<double>(kBlock) / kRate;

struct Board {
  Board() {
    for (int c = 0; c < kBoardAcChannels; ++c) {
      channels[c].resize(kBlock);
      for (int i = 0; i < kBlock; ++i)
        channels[c][i] = std::sin(0.01 * (c + 1) * i) + 0.3 * std::sin(0.4 * i) + 0.001 * (i % 7);
      record.channels[c] = channels[c].data();
    }
    trigger.assign(kBlock, 0);
    second.assign(kBlock, 0);
    values.assign(kBlock, 0.0);
    record.sampleRate = kRate;
    record.sampleCount = kBlock;
    record.triggerMarks = trigger.data();
    record.secondMarks = second.data();
    record.values = values.data();
    record.dcValues = dc;
  }
  BoardBlockRecord record;
  std::vector<double> channels[kBoardAcChannels];
  std::vector<std::uint8_t> trigger, second;
  std::vector<double> values;
  double dc[kBoardDcChannels] = {};
};

bool RequestAll(ChannelStreamManager& manager) {
  for (int c = 0; c < kBoardAcChannels; ++c) {
    FilterRequest velocity;
    velocity.channel = static_cast<std::uint8_t>(c);
    velocity.rate = 16384;
    velocity.highPass = 10.0f;
    velocity.integration = 1;
    velocity.lowPass = 1000.0f;
    FilterRequest envelope;
    envelope.channel = velocity.channel;
    envelope.rate = 16384;
    envelope.highPass = 500.0f;
    envelope.lowPass = 5000.0f;
    envelope.envelope = true;
    envelope.envelopeRate = 4096;
    envelope.envelopeLowPass = 4096.0f;
    FilterRequest zoom;
    zoom.channel = velocity.channel;
    zoom.rate = 16384;
    zoom.zoom = true;
    zoom.zoomCentre = 2000.0;
    zoom.zoomRate = 1024;
    FilterRequest octave;
    octave.channel = velocity.channel;
    octave.rate = 16384;
    StreamPair* pair = nullptr;
    OctaveBank* bank = nullptr;
    if (!manager.RequestStream(&velocity, nullptr, pair) || !manager.RequestStream(&envelope, nullptr, pair) ||
        !manager.RequestZoomStream(&zoom, pair) || !manager.RequestOctaveBank(&octave, {10, 3, 16384}, pair, bank))
      return false;
  }
  return true;
}

void BM_FilterTreeCycle(benchmark::State& state) {
  SetFilterCoefFolder(PM_COEF_DIR_W);
  Board board;
  ChannelStreamManager manager;
  manager.Setup(&board.record, 0, 0, 0);
  if (!RequestAll(manager)) {
    state.SkipWithError("requests refused");
    return;
  }
  const long long before = AllocationCount();
  for (auto _ : state) {
    manager.BeginCycle();
    while (manager.AdvanceSample()) {
    }
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - before) /
                                                static_cast<double>(state.iterations()));
  state.counters["realtime_x"] = benchmark::Counter(kBlockSeconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterTreeCycle)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarkCopies(benchmark::State& state) {
  SetFilterCoefFolder(PM_COEF_DIR_W);
  Board board;
  if (state.range(0) != 0)
    for (int i = 0; i < kBlock; i += 4096) board.second[static_cast<std::size_t>(i)] = 1;
  ChannelStreamManager manager;
  manager.Setup(&board.record, 0, 0, 0);
  if (!RequestAll(manager)) {
    state.SkipWithError("requests refused");
    return;
  }
  for (auto _ : state) {
    manager.triggers.Update();
    benchmark::ClobberMemory();
  }
  state.counters["copies"] = static_cast<double>(manager.triggers.triggerDelays.size() +
                                                 manager.triggers.triggerDecimators.size());
}
BENCHMARK(BM_MarkCopies)->ArgName("marks")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OneBiquadCascadeReference(benchmark::State& state) {
  Board board;
  // A 10th-order low-pass as five sections (the coefficients do not change the work).
  const double section[6] = {0.001, 0.002, 0.001, 1.0, -1.9, 0.904};
  double taps[30];
  for (int s = 0; s < 5; ++s)
    for (int k = 0; k < 6; ++k) taps[6 * s + k] = section[k];
  IppIirState iir;
  iir.InitBiquad(taps, 5);
  std::vector<double> out(kBlock);
  for (auto _ : state) {
    for (int c = 0; c < kBoardAcChannels; ++c) iir.Filter(board.channels[c].data(), out.data(), kBlock);
    benchmark::ClobberMemory();
  }
  state.counters["realtime_x"] = benchmark::Counter(kBlockSeconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneBiquadCascadeReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
