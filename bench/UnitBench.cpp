#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "core/values/ValueFunctions.h"
#include "datamodel/units/Unit.h"

namespace {

// A block of values as a spectrum holds them, with a few without value among them.
std::vector<double> Values(std::size_t n) {
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i)
    values[i] = i % 97 == 0 ? m7100::UndefinedValue() : 0.001 * static_cast<double>(i);
  return values;
}

constexpr std::size_t kBlock = 4096;

// The per-value work once the factor is known: what the transforms and graphs do.
void BM_ApplyPrecomputedConversion(benchmark::State& state) {
  double factor = 1.0;
  double offset = 0.0;
  m7100::GetLinearUnitConversion(m7100::kUnitCelsius, m7100::kUnitFahrenheit, factor, offset);
  const std::vector<double> in = Values(kBlock);
  std::vector<double> out(kBlock);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBlock; ++i) out[i] = m7100::ApplyUnitConversion(in[i], factor, offset);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBlock));
}
BENCHMARK(BM_ApplyPrecomputedConversion);

// The same values converted one call each, with the table lookup every time.
void BM_ConvertValueToUnitPerValue(benchmark::State& state) {
  const std::vector<double> in = Values(kBlock);
  std::vector<double> out(kBlock);
  const int rms = 3;
  const int peak = 1;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBlock; ++i) {
      double value = in[i];
      m7100::ConvertValueToUnit(value, &m7100::kUnitMmPerS, &m7100::kUnitInPerS, &rms, &peak);
      out[i] = value;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBlock));
}
BENCHMARK(BM_ConvertValueToUnitPerValue);

void BM_GetUnitConversion(benchmark::State& state) {
  double factor = 1.0;
  double offset = 0.0;
  int order = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        m7100::GetUnitConversion(m7100::kUnitMicrometer, m7100::kUnitMmPerS, factor, offset, order));
    benchmark::DoNotOptimize(factor);
  }
}
BENCHMARK(BM_GetUnitConversion);

}  // namespace
