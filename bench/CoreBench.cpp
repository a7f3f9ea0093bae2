/*
 * Times the conversion of 1 MiB of plain ASCII from UTF-8 to wide characters, in bytes per second.
 */
#include <benchmark/benchmark.h>

#include "platform/base/TextCodec.h"

static void BM_Utf8ToWide(benchmark::State& state) {
  const std::string text(1 << 20, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(pm::Utf8ToWide(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToWide);
