// The copy job of the module pages: m7100::Copier of the 200 MB folder tree (free-space
// check, marked target folder, CopyDir with a progress listener, the tree synced before
// the marker goes) against `cp -r` of the same tree in the same program (BM_CopyTree_cp,
// BenchTree.cpp), and against `cp -r` followed by the same sync of the copied tree. All
// run on a warm page cache in the temporary folder.

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTree.h"
#include "core/fs/FileSystem.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"
#include "core/log/Ret.h"
#include "platform/base/TextCodec.h"
#include "projects/Copier.h"

namespace {

using pm::bench::CountingListener;
using pm::bench::RemoveTarget;
using pm::bench::SharedSourceTree;
using pm::bench::SourceTree;

void BM_Copier_Tree(benchmark::State& state) {
  const std::wstring source = pm::Utf8ToWide(SharedSourceTree().source());
  const std::wstring target = pm::Utf8ToWide(SharedSourceTree().target());
  const std::vector<std::wstring> names = {GetNamePart(source)};
  CountingListener listener;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTarget();
    std::filesystem::create_directories(SharedSourceTree().target());
    state.ResumeTiming();
    m7100::Copier copier(GetParentDir(source), target, names, 0, &listener);
    if (copier.Run() != m7100::NoError) state.SkipWithError("copy failed");
  }
  RemoveTarget();
  state.SetBytesProcessed(state.iterations() * SourceTree::Bytes());
}
BENCHMARK(BM_Copier_Tree)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The reference with the copy's durability: `cp -r`, then the copied tree synced as the
// copy job syncs it before it declares the folder complete.
void BM_CopyTree_cp_then_sync(benchmark::State& state) {
  const std::string from = SharedSourceTree().source(), to = SharedSourceTree().target();
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTarget();
    state.ResumeTiming();
    if (!pm::bench::CopyTreeWithCp(from, to) || !m7100::sync_tree(nullptr, pm::Utf8ToWide(to)))
      state.SkipWithError("copy failed");
  }
  RemoveTarget();
  state.SetBytesProcessed(state.iterations() * SourceTree::Bytes());
}
BENCHMARK(BM_CopyTree_cp_then_sync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
