/*
 * Times XorChecksum over one frame of 99344 pseudo-random bytes, in bytes per second. The fixed
 * seed gives the same frame on every run.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/values/FrameChecksum.h"

// One board frame as the boards send it.
static void BM_XorChecksumBoardFrame(benchmark::State& state) {
  std::vector<BYTE> frame(99344);
  std::uint32_t seed = 1;
  for (BYTE& b : frame) {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, as the low bits of such a generator repeat quickly.
    b = static_cast<BYTE>(seed >> 16);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame.data());
    benchmark::DoNotOptimize(XorChecksum(frame.data(), frame.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_XorChecksumBoardFrame);
