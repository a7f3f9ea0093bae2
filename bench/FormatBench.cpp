#include <cwchar>

#include <benchmark/benchmark.h>

#include "platform/base/CString.h"

// A value with its unit, as cells and graph headers print them.
static void BM_FormatValueText(benchmark::State& state) {
  const CString unit(L"mm/s");
  for (auto _ : state) {
    CString s;
    s.Format(L"%.*f %s", 3, 12.3456, unit);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatValueText);

// A time stamp as log lines and file names carry it.
static void BM_FormatTimeStamp(benchmark::State& state) {
  for (auto _ : state) {
    CString s;
    s.Format(L"%04d/%02d/%02d %02d:%02d:%02d.%03d", 2024, 3, 7, 9, 5, 1, 42);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatTimeStamp);

// The same CString formatted again and again keeps its buffer.
static void BM_FormatValueTextReused(benchmark::State& state) {
  const CString unit(L"mm/s");
  CString s;
  for (auto _ : state) {
    s.Format(L"%.*f %s", 3, 12.3456, unit);
    benchmark::DoNotOptimize(s.GetString());
  }
}
BENCHMARK(BM_FormatValueTextReused);

// Reference: the C library's wide printf into a fixed buffer, without any allocation.
static void BM_SwprintfValueTextReference(benchmark::State& state) {
  wchar_t buffer[64];
  for (auto _ : state) {
    std::swprintf(buffer, 64, L"%.*f %ls", 3, 12.3456, L"mm/s");
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_SwprintfValueTextReference);

static void BM_SwprintfTimeStampReference(benchmark::State& state) {
  wchar_t buffer[64];
  for (auto _ : state) {
    std::swprintf(buffer, 64, L"%04d/%02d/%02d %02d:%02d:%02d.%03d", 2024, 3, 7, 9, 5, 1, 42);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_SwprintfTimeStampReference);
