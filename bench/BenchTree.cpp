/*
 * Writes one folder tree to disk and times copying it with a spawned /bin/cp. The first call of
 * SharedSourceTree builds the tree, later calls reuse it, and its destructor deletes it along with
 * a copy left beside it. RemoveTarget clears the copy before each run and after the last.
 */
#include "BenchTempFolder.h"
#include "BenchTree.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

extern char** environ;

namespace pm::bench {
namespace {

constexpr int kFolders = 5;
constexpr int kFilesPerFolder = 8;
constexpr std::size_t kFileBytes = 5u << 20;  // 5 folders x 8 files x 5 MB = 200 MB

}  // namespace

SourceTree::SourceTree() {
  root_ = MakeBenchFolder();
  std::string block(kFileBytes, '\0');
  // The cast keeps bits 24 to 31 of the product: i = 1 gives 0x9E, i = 2 gives 0x3C out of 0x13C.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 24);
  for (int d = 0; d < kFolders; ++d) {
    const std::string folder = source() + "/folder" + std::to_string(d);
    std::filesystem::create_directories(folder);
    for (int f = 0; f < kFilesPerFolder; ++f)
      std::ofstream(folder + "/file" + std::to_string(f) + ".bin", std::ios::binary).write(block.data(), block.size());
  }
}

SourceTree::~SourceTree() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::int64_t SourceTree::Bytes() {
  return std::int64_t{kFolders} * kFilesPerFolder * static_cast<std::int64_t>(kFileBytes);
}

SourceTree& SharedSourceTree() {
  static SourceTree tree;
  return tree;
}

void RemoveTarget() {
  std::error_code ec;
  std::filesystem::remove_all(SharedSourceTree().target(), ec);
}

bool CopyTreeWithCp(const std::string& from, const std::string& to) {
  std::vector<char*> argv = {const_cast<char*>("cp"), const_cast<char*>("-r"), const_cast<char*>(from.c_str()),
                             const_cast<char*>(to.c_str()), nullptr};
  pid_t pid = 0;
  int status = 0;
  // waitpid needs the pid of a successful spawn, and the macros need the status it fills; a cp
  // ended by a signal gives false.
  return ::posix_spawn(&pid, "/bin/cp", nullptr, nullptr, argv.data(), environ) == 0 &&
         ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// The reference of every tree copy in this program.
void BM_CopyTree_cp(benchmark::State& state) {
  const std::string from = SharedSourceTree().source(), to = SharedSourceTree().target();
  for (auto _ : state) {
    state.PauseTiming();
    // With the target still there, cp -r would nest the copy as target/source.
    RemoveTarget();
    state.ResumeTiming();
    if (!CopyTreeWithCp(from, to)) state.SkipWithError("cp failed");
  }
  RemoveTarget();
  state.SetBytesProcessed(state.iterations() * SourceTree::Bytes());
}
// Real time, because the copying happens in a child process, outside this process's CPU time.
BENCHMARK(BM_CopyTree_cp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pm::bench
