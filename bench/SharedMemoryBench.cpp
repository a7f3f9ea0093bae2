/*
 * Measures what a shared memory block adds to moving 64 KiB in and out of it. One benchmark writes
 * a pattern into the block and reads it back, the other makes the same two copies between ordinary
 * vectors, and both report bytes the same way, so their rates compare directly.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ipc/SharedMemoryBlock.h"
#include "platform/base/Process.h"

namespace {

constexpr DWORD kBytes = 64 * 1024;

std::vector<char> Pattern() {
  std::vector<char> data(kBytes);
  // The byte values run 7, 38, 69 and so on, and repeat every 256 bytes.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + 7);
  return data;
}

}  // namespace

// One Write and one Read of 64 KiB through the block, each under the cross-process mutex.
static void BM_SharedMemoryWriteRead64K(benchmark::State& state) {
  // The process id in the name keeps two runs at the same time from using one block.
  SharedMemoryBlock block("bench-" + std::to_string(GetCurrentProcessId()));
  if (!block.Create(kBytes)) {
    state.SkipWithError("no shared memory block");
    return;
  }
  const std::vector<char> data = Pattern();
  std::vector<char> out(kBytes);
  for (auto _ : state) {
    block.Write(data.data(), kBytes);
    // Set again on each pass, so Read is offered the full size whatever the previous call did with
    // n.
    DWORD n = kBytes;
    block.Read(out.data(), n);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kBytes);
}
BENCHMARK(BM_SharedMemoryWriteRead64K);

// The reference: the same two copies of 64 KiB without block or mutex.
static void BM_TwoMemcpy64K(benchmark::State& state) {
  const std::vector<char> data = Pattern();
  std::vector<char> middle(kBytes);
  std::vector<char> out(kBytes);
  for (auto _ : state) {
    std::memcpy(middle.data(), data.data(), kBytes);
    benchmark::ClobberMemory();
    std::memcpy(out.data(), middle.data(), kBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kBytes);
}
BENCHMARK(BM_TwoMemcpy64K);
