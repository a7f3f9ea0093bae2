#include <benchmark/benchmark.h>

#include <iterator>

#include "texts/NumberTexts.h"

namespace {

// Values of every range of the formatter: fixed, just below 1, large and small with the
// exponent, zero and no value.
constexpr double kValues[] = {3.14159, 1234.4, 0.0123, 12345678.0, 0.000012345, 0.0, 3.4028234663852886e38};
constexpr const char* kLabels[] = {"3.14159", "1234.4", "0.0123", "12345678", "0.000012345", "0", "no value"};

void BM_FormatNumber(benchmark::State& state) {
  const double x = kValues[state.range(0)];
  for (auto _ : state) {
    CString s = FormatNumber(x, 3, true, true, true, false);
    benchmark::DoNotOptimize(s);
  }
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_FormatNumber)->DenseRange(0, std::size(kValues) - 1);

// A cell that prints into the same text again and again keeps its buffer.
void BM_FormatNumberInto(benchmark::State& state) {
  const double x = kValues[state.range(0)];
  CString s;
  for (auto _ : state) {
    FormatNumberTo(s, x, 3, true, true, true, false);
    benchmark::DoNotOptimize(s.GetString());
  }
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_FormatNumberInto)->DenseRange(0, std::size(kValues) - 1);

}  // namespace
