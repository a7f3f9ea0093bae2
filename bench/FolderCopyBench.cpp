// Copying the 200 MB folder tree through CopyDir, the folder copy of the file operations
// (listing, one folder creation per folder, CopyFileExW per file, a progress listener as
// the user interface gives one), against `cp -r` of the same tree in the same program
// (BM_CopyTree_cp, BenchTree.cpp). Both run on a warm page cache in the temporary folder.

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "BenchTree.h"
#include "core/fs/FileOps.h"
#include "core/fs/LongProcessListener.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace {

using pm::bench::CountingListener;
using pm::bench::RemoveTarget;
using pm::bench::SharedSourceTree;
using pm::bench::SourceTree;

void BM_FolderCopy_CopyDir(benchmark::State& state) {
  const std::wstring from = pm::Utf8ToWide(SharedSourceTree().source());
  const std::wstring to = pm::Utf8ToWide(SharedSourceTree().target());
  CountingListener listener;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTarget();
    state.ResumeTiming();
    // CopyDir copies into an existing folder; cp -r makes its own, inside its timing.
    if (!CreateDirectoryW(to.c_str(), nullptr) || CopyDir(from, to, &listener) != m7100::NoError)
      state.SkipWithError("copy failed");
  }
  RemoveTarget();
  state.SetBytesProcessed(state.iterations() * SourceTree::Bytes());
  state.counters["reports"] =
      benchmark::Counter(static_cast<double>(listener.reports.load()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FolderCopy_CopyDir)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
