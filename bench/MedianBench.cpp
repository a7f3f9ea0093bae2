// The running median of a spectrum (3201 lines, the 2001-line mask of 500 Hz at 0.5 Hz), beside a plain
// median per window (copy the window, nth_element) on the same data in the same program: the ratio of the
// two is the figure to read on a shared machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/dsp/ipps.h"

namespace {

constexpr int kLines = 3201;
constexpr int kMask = 2001;

std::vector<double> Spectrum() {
  std::vector<double> x(kLines);
  for (int i = 0; i < kLines; ++i) x[i] = 0.01 * (1 + (i * 7919) % 101) + (i % 60 == 0 ? 5.0 : 0.0);
  return x;
}

// The reference: each shortened centred window copied and its middle found by nth_element (the upper
// middle of an even window, which is as much work as the mean of both).
void PlainMedian(const std::vector<double>& x, std::vector<double>& y, std::vector<double>& window, int mask) {
  const int half = (mask - 1) / 2;
  const int n = static_cast<int>(x.size());
  for (int i = 0; i < n; ++i) {
    const int lo = std::max(0, i - half);
    const int hi = std::min(n, i + half + 1);
    window.assign(x.begin() + lo, x.begin() + hi);
    auto middle = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
    std::nth_element(window.begin(), middle, window.end());
    y[i] = *middle;
  }
}

void BM_FilterMedian(benchmark::State& state) {
  const std::vector<double> x = Spectrum();
  std::vector<double> y(x.size());
  for (auto _ : state) {
    ippsFilterMedian_64f(x.data(), y.data(), kLines, kMask);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_FilterMedian)->Unit(benchmark::kMillisecond);

void BM_PlainMedianPerWindow(benchmark::State& state) {
  const std::vector<double> x = Spectrum();
  std::vector<double> y(x.size());
  std::vector<double> window;
  window.reserve(kMask);
  for (auto _ : state) {
    PlainMedian(x, y, window, kMask);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_PlainMedianPerWindow)->Unit(benchmark::kMillisecond);

}  // namespace
