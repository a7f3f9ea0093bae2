// Speed of the simulated board: one packet of 1024 groups written from four AC sines, a tacho sine and four DC
// sines at 196608 Hz, four AC channels on. The reference in the same program is the same number of plain
// std::sin calls (8192 x 5 + 4 per packet). The real-time factor is the packet's duration (8192 samples) over
// the time it takes; "allocs" counts the memory allocations per packet (this program counts every operator
// new). Also: normal noise with both band filters, samples per second.
#include <benchmark/benchmark.h>
#include <json/value.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "analysis/filters/FilterCoefs.h"
#include "analysis/generators/GeneratorFactory.h"
#include "analysis/simulation/BoardPacketWriter.h"
#include "analysis/simulation/GeneratorSet.h"
#include "core/io/JsonLayer.h"
#include "datamodel/sensors/RecordingSetup.h"

namespace {

std::atomic<long long> g_allocations{0};

constexpr double kRate = 196608.0;
constexpr int kSamplesPerPacket = 8192;
constexpr double kPacketSeconds = kSamplesPerPacket / kRate;

GeneratorPtr Make(const std::string& json) {
  Json::Value tree;
  JsonParseString(json, tree);
  return CreateGenerator(tree);
}

GeneratorPtr Sine(double ampl, double freq) {
  return Make(R"({"type": "sine", "ampl": )" + std::to_string(ampl) + R"(, "freq": )" + std::to_string(freq) + "}");
}

void BM_GeneratorPacket(benchmark::State& state) {
  GeneratorSet set;
  for (int c = 0; c < 4; ++c) {
    set.ac[c] = Sine(100.0 * (c + 1), 50.0 + 17.0 * c);
    set.dc[c] = Sine(1000.0, 0.1 * (c + 1));
  }
  set.tacho = Sine(5000.0, 25.0);
  set.Prepare(kRate, kRate / kSamplesPerPacket);
  RecordingSetup stream;
  for (BYTE& on : stream.channels.acOn) on = 1;
  stream.channels.sampleRate = static_cast<std::int32_t>(kRate);
  BoardPacketWriter writer;
  writer.Setup(stream);
  std::vector<BYTE> packet(static_cast<std::size_t>(writer.GetPacketLength()));
  const long long before = g_allocations.load();
  for (auto _ : state) {
    if (!writer.WritePacket(set, packet.data(), packet.size())) {
      state.SkipWithError("packet refused");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                static_cast<double>(state.iterations()));
  state.counters["realtime_x"] = benchmark::Counter(kPacketSeconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GeneratorPacket)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSineCallsReference(benchmark::State& state) {
  double phases[9] = {};
  double steps[9];
  for (int k = 0; k < 9; ++k) steps[k] = 0.001 * (k + 1);
  for (auto _ : state) {
    double sum = 0.0;
    for (int s = 0; s < kSamplesPerPacket; ++s) {
      for (int k = 0; k < 5; ++k) {
        sum += std::sin(phases[k]);
        phases[k] += steps[k];
      }
    }
    for (int k = 5; k < 9; ++k) sum += std::sin(phases[k] += steps[k]);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["realtime_x"] = benchmark::Counter(kPacketSeconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSineCallsReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NormalNoiseBothFilters(benchmark::State& state) {
  SetFilterCoefFolder(PM_COEF_DIR_W);
  const GeneratorPtr noise = Make(R"({"type": "normal", "ampl": 1, "fmin": 100, "fmax": 5000})");
  noise->Prepare(65536.0, nullptr);
  constexpr int kBlock = 65536;
  for (auto _ : state) {
    double sum = 0.0;
    for (int k = 0; k < kBlock; ++k) sum += noise->NextSample();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_NormalNoiseBothFilters)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Counting replacements of the global allocation functions (the array and nothrow forms of the library call
// these). g++ cannot see that these replacements pair malloc with free and warns at every inlined delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
