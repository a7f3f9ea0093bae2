// Long-term averaging: one value added in the steady state (a value a second, an interval
// closed every hour, the blocks full with four weeks), the backup of a four-week state
// written and read in memory and through the safe save; and the display transform of
// one channel value of an export.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "analysis/averaging/LongTermAveraging.h"
#include "analysis/averaging/LongTermAveragingLimits.h"
#include "analysis/transforms/ChannelTransformList.h"
#include "core/fs/FileSystem.h"
#include "core/io/StreamMem.h"
#include "datamodel/units/Unit.h"

namespace {

using SignalAnalysis::LongTermAveraging;
using SignalAnalysis::LongTermAveragingLimits;
using SignalAnalysis::LongTermAveragingSetup;

constexpr std::int64_t kSecond = 10000000;
constexpr std::int64_t kStart = 134169408000000000LL;

// Four weeks of one value a minute: every block full.
void FillFourWeeks(LongTermAveraging& lta, std::int64_t& t) {
  for (int i = 0; i < 28 * 24 * 60; ++i, t += 60 * kSecond) lta.AddValue(t, t, 2.0 + std::sin(i * 0.01));
}

void BM_LongTermAddValue(benchmark::State& state) {
  LongTermAveragingLimits limits(nullptr, 1.0);
  LongTermAveraging lta(&limits, L"", false, 1000000, LongTermAveragingSetup());
  std::int64_t t = kStart;
  FillFourWeeks(lta, t);
  int i = 0;
  for (auto _ : state) {
    lta.AddValue(t, t, 2.0 + (++i & 7) * 0.1);
    t += kSecond;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LongTermAddValue);

void BM_LongTermBackupInMemory(benchmark::State& state) {
  LongTermAveragingLimits limits(nullptr, 1.0);
  LongTermAveraging lta(&limits, L"", false, 1000000, LongTermAveragingSetup());
  std::int64_t t = kStart;
  FillFourWeeks(lta, t);
  LongTermAveraging copy(&limits, L"", false, 1000000, LongTermAveragingSetup());
  for (auto _ : state) {
    std::string bytes = lta.SaveToBytes();
    m7100::StreamMem stream;
    stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (!copy.ReadFrom(stream)) state.SkipWithError("read failed");
  }
  state.counters["bytes"] = static_cast<double>(lta.ChunkSize());
}
BENCHMARK(BM_LongTermBackupInMemory)->Unit(benchmark::kMicrosecond);

// The file written through the safe save (synced to the disc) and read back.
void BM_LongTermBackupFile(benchmark::State& state) {
  const std::string folder = MakeBenchFolder();
  if (folder.empty()) {
    state.SkipWithError("no folder");
    return;
  }
  const std::wstring path = std::wstring(folder.begin(), folder.end()) + L"/bench_1_2.bck";
  LongTermAveragingLimits limits(nullptr, 1.0);
  {
    LongTermAveraging lta(&limits, path, false, 1000000, LongTermAveragingSetup());
    std::int64_t t = kStart;
    FillFourWeeks(lta, t);
    for (auto _ : state) {
      if (!lta.Save() || !lta.Load()) state.SkipWithError("save or load failed");
    }
  }
  m7100::clear_dir_all(nullptr, std::wstring(folder.begin(), folder.end()));
  m7100::delete_dir(nullptr, std::wstring(folder.begin(), folder.end()));
}
BENCHMARK(BM_LongTermBackupFile)->Unit(benchmark::kMillisecond);

// One value of a channel in in/s peak from values stored in mm/s RMS (two linear
// transforms), as an export reads a record.
void BM_ChannelTransformGetValue(benchmark::State& state) {
  std::vector<double> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.001 * static_cast<double>(i);
  const m7100::Unit stored(5, 5), shown(6, m7100::kNoPrefix);
  const std::int32_t detection = 1;
  ChannelValueSource source;
  source.values = values.data();
  source.kind = 6;
  source.detection = &detection;
  source.measurementUnit = &stored;
  source.displayUnit = &shown;
  ChannelTransformList list;
  list.Init({source, source}, true, nullptr);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.GetValue(1, i));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChannelTransformGetValue);

}  // namespace
