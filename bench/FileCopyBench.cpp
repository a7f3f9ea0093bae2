// Copying a 200 MB folder tree with the platform's folder walk and CopyFileExW (with a
// progress routine, as the file layer copies), against `cp -r` of the same tree in the
// same program. Both run on a warm page cache in the temporary folder.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/FileFind.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinFileCopy.h"

extern char** environ;

namespace {

constexpr int kFolders = 5;
constexpr int kFilesPerFolder = 8;
constexpr std::size_t kFileBytes = 5u << 20;  // 5 folders x 8 files x 5 MB = 200 MB

// The source tree, made once for the whole program and removed at its end.
class SourceTree {
 public:
  SourceTree() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/pmbench-XXXXXX";
    root_ = ::mkdtemp(templ.data()) ? templ : std::string();
    std::string block(kFileBytes, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 24);
    for (int d = 0; d < kFolders; ++d) {
      const std::string folder = source() + "/folder" + std::to_string(d);
      std::filesystem::create_directories(folder);
      for (int f = 0; f < kFilesPerFolder; ++f) {
        std::ofstream(folder + "/file" + std::to_string(f) + ".bin", std::ios::binary).write(block.data(), block.size());
      }
    }
  }
  ~SourceTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string source() const { return root_ + "/source"; }
  std::string target() const { return root_ + "/target"; }
  static std::int64_t Bytes() { return std::int64_t{kFolders} * kFilesPerFolder * static_cast<std::int64_t>(kFileBytes); }

 private:
  std::string root_;
};

SourceTree& Tree() {
  static SourceTree tree;
  return tree;
}

DWORD CountProgress(LARGE_INTEGER, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE,
                    void* data) {
  *static_cast<std::int64_t*>(data) = done.QuadPart;
  return PROGRESS_CONTINUE;
}

// The walk the file layer makes: list, create each folder, copy each file refusing an
// existing target.
bool CopyTree(const std::wstring& from, const std::wstring& to) {
  if (!CreateDirectoryW(to.c_str(), nullptr)) return false;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::int64_t lastReport = 0;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring source = from + L"\\" + name, target = to + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ok = CopyTree(source, target);
    else
      ok = CopyFileExW(source.c_str(), target.c_str(), CountProgress, &lastReport, nullptr, COPY_FILE_FAIL_IF_EXISTS);
  } while (ok && FindNextFileW(find, &data));
  FindClose(find);
  return ok;
}

void RemoveTarget() {
  std::error_code ec;
  std::filesystem::remove_all(Tree().target(), ec);
}

void BM_CopyTree_CopyFileExW(benchmark::State& state) {
  const std::wstring from = pm::Utf8ToWide(Tree().source()), to = pm::Utf8ToWide(Tree().target());
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTarget();
    state.ResumeTiming();
    if (!CopyTree(from, to)) state.SkipWithError("copy failed");
  }
  RemoveTarget();
  state.SetBytesProcessed(state.iterations() * SourceTree::Bytes());
}
BENCHMARK(BM_CopyTree_CopyFileExW)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyTree_cp(benchmark::State& state) {
  const std::string from = Tree().source(), to = Tree().target();
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTarget();
    state.ResumeTiming();
    std::vector<char*> argv = {const_cast<char*>("cp"), const_cast<char*>("-r"), const_cast<char*>(from.c_str()),
                               const_cast<char*>(to.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0 || ::waitpid(pid, &status, 0) < 0 ||
        status != 0)
      state.SkipWithError("cp failed");
  }
  RemoveTarget();
  state.SetBytesProcessed(state.iterations() * SourceTree::Bytes());
}
BENCHMARK(BM_CopyTree_cp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
