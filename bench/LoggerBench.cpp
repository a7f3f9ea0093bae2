#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchTempFolder.h"
#include "core/log/Logger.h"

namespace {

// One stamped line through the formatter, the UTF-8 conversion and the flush to disc.
void BM_LoggerWriteLog(benchmark::State& state) {
  const std::string folder = MakeBenchFolder();
  if (folder.empty()) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  {
    Logger log;
    log.Open(CString(std::filesystem::path(folder + "/bench.log").wstring()), 100000, 2);
    int n = 0;
    for (auto _ : state) log.WriteLog(0, L"Measurement %d: channel %s, level %.3f dB", ++n, L"A1", -12.345);
    state.SetItemsProcessed(state.iterations());
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LoggerWriteLog);

}  // namespace
