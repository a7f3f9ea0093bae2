// Averaging one 25 600-line spectrum per block with each spectrum averager, and one
// block with the block averager, in the steady state of a running measurement. The
// global operator new is replaced to count allocations: a block must allocate nothing,
// and a run that does is reported as an error.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "AllocationCounter.h"
#include "analysis/averaging/AvgSpec.h"
#include "analysis/averaging/BlockAverager.h"

namespace {

constexpr std::uint32_t kLines = 25600;

std::vector<double> Spectrum(double seed) {
  std::vector<double> x(kLines);
  for (std::uint32_t i = 0; i < kLines; ++i) x[i] = 1.0 + 0.5 * std::sin(seed + 0.001 * i);
  return x;
}

void ReportAllocations(benchmark::State& state, long long before) {
  const long long allocations = AllocationCount() - before;
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("the averaging step allocated");
}

void BM_AvgSpec(benchmark::State& state, std::unique_ptr<SignalAnalysis::AvgSpec> averager) {
  averager->alwaysAverage = true;
  averager->Init(8, kLines);
  const std::vector<double> input = Spectrum(0.3);
  std::vector<double> x = input;
  // Past the first spectra, so the minimum and maximum vectors exist and the
  // exponential kind runs beyond its target count.
  for (int i = 0; i < 10; ++i) {
    x = input;
    averager->Add(x.data(), kLines);
  }
  const long long before = AllocationCount();
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), x.begin());
    averager->Add(x.data(), kLines);
    benchmark::DoNotOptimize(x.data());
  }
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_AvgSpecLinear(benchmark::State& state) { BM_AvgSpec(state, std::make_unique<SignalAnalysis::AvgSpecLinear>()); }
void BM_AvgSpecExponential(benchmark::State& state) {
  BM_AvgSpec(state, std::make_unique<SignalAnalysis::AvgSpecExponential>());
}
void BM_AvgSpecPeak(benchmark::State& state) { BM_AvgSpec(state, std::make_unique<SignalAnalysis::AvgSpecPeak>()); }
void BM_AvgSpecMinMaxAvg(benchmark::State& state) {
  BM_AvgSpec(state, std::make_unique<SignalAnalysis::AvgSpecMinMaxAvg>());
}

void BM_AvgSpecRestartedRun(benchmark::State& state) {
  // A whole run of 8 spectra after a restart: the minimum and maximum vectors keep
  // their capacity across restarts, so a new run allocates nothing either.
  SignalAnalysis::AvgSpecMinMaxAvg averager;
  averager.Init(8, kLines);
  const std::vector<double> input = Spectrum(0.7);
  std::vector<double> x = input;
  for (int i = 0; i < 8; ++i) averager.Add(x.data(), kLines);
  const long long before = AllocationCount();
  for (auto _ : state) {
    averager.Restart();
    for (int i = 0; i < 8; ++i) {
      std::copy(input.begin(), input.end(), x.begin());
      averager.Add(x.data(), kLines);
    }
  }
  ReportAllocations(state, before);
}

void BM_BlockAveragerRms(benchmark::State& state) {
  BlockAverager averager;
  averager.Init(kLines, 8, BlockAverager::kExponential, true);
  const std::vector<double> input = Spectrum(0.1);
  std::vector<double> x = input;
  const long long before = AllocationCount();
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), x.begin());
    averager.AddRms(x.data());
    benchmark::DoNotOptimize(x.data());
  }
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

BENCHMARK(BM_AvgSpecLinear);
BENCHMARK(BM_AvgSpecExponential);
BENCHMARK(BM_AvgSpecPeak);
BENCHMARK(BM_AvgSpecMinMaxAvg);
BENCHMARK(BM_AvgSpecRestartedRun);
BENCHMARK(BM_BlockAveragerRms);
