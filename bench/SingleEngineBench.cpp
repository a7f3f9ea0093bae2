// Speed of the single-value engines' block work. StethoscopeChannel::ProcessBlock: one block of 4096
// samples at 196608 Hz per iteration; "x_filters" is its time over the two band filters' passes alone on the
// same block, "x_block" its time over the 20.8 ms the block lasts, "allocs" the allocations per block once
// the series have been handed over (must be 0). ReplayPacer::Step of an inactive pacer (a replay that is not
// paced, the usual case): "x_virtual" its time over an empty virtual call, both measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/filters/IirFilter.h"
#include "boards/Instrument.h"
#include "engine/ReplayPacer.h"
#include "engine/single/StethoscopeChannel.h"
#include "engine/single/UltrasoundValues.h"

namespace {

constexpr int kN = 4096;
constexpr int kRate = 196608;
constexpr double kBlockSeconds = static_cast<double>(kN) / kRate;

std::vector<double> Tone() {
  std::vector<double> x(kN);
  for (int i = 0; i < kN; ++i) x[static_cast<std::size_t>(i)] = std::sin(2.0 * 3.141592653589793 * 40000.0 * i / kRate);
  return x;
}

double FilterSecondsPerBlock(const std::vector<double>& input) {
  IirFilter high;
  IirFilter low;
  high.InitHighPass(kRate, 30000.0f, 0, 1.0, 1.0);
  low.InitLowPass(kRate, 50000.0f);
  std::vector<double> out(kN);
  constexpr int kRounds = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    high.Filter(input.data(), out.data(), kN);
    low.FilterInPlace(out.data(), kN);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_StethoscopeChannelBlock(benchmark::State& state) {
  SetFilterCoefFolder(PM_COEF_DIR_W);
  const std::vector<double> input = Tone();
  const double filterSeconds = FilterSecondsPerBlock(input);
  StethoscopeChannel chain(kN, kRate);
  chain.input = input.data();
  UltrasoundValues result;
  // Past the first hand-over, which sizes the result's series.
  for (int i = 0; i < 16; ++i) chain.ProcessBlock(result);
  const long long allocsBefore = AllocationCount();
  for (auto _ : state) {
    chain.ProcessBlock(result);
    benchmark::ClobberMemory();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - allocsBefore) / n);
  state.counters["x_filters"] =
      benchmark::Counter(filterSeconds * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_block"] =
      benchmark::Counter(kBlockSeconds * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StethoscopeChannelBlock)->Unit(benchmark::kMicrosecond);

// The reference: a virtual call that does nothing, through a pointer the compiler cannot see through.
double EmptyCallSeconds(ReplayPacing* pacing) {
  constexpr int kRounds = 10000000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    benchmark::DoNotOptimize(pacing);
    pacing->Step();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_InactivePacerStep(benchmark::State& state) {
  std::unique_ptr<ReplayPacing> empty = std::make_unique<ReplayPacing>();
  const double emptySeconds = EmptyCallSeconds(empty.get());
  std::unique_ptr<ReplayPacing> pacer = std::make_unique<ReplayPacer>();
  BoardConfig board;
  pacer->Start(board, nullptr, 8192, 65536, false);
  ReplayPacing* pacing = pacer.get();
  for (auto _ : state) {
    benchmark::DoNotOptimize(pacing);
    pacing->Step();
  }
  state.counters["x_virtual"] = benchmark::Counter(emptySeconds * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InactivePacerStep);

}  // namespace
