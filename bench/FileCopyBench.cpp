// Copying a 200 MB folder tree with the platform's folder walk and CopyFileExW (with a
// progress routine, as the file layer copies), against `cp -r` of the same tree in the
// same program (BenchTree.cpp). Both run on a warm page cache in the temporary folder.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "BenchTree.h"
#include "platform/base/FileFind.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinFileCopy.h"

namespace {

using pm::bench::RemoveTarget;
using pm::bench::SharedSourceTree;
using pm::bench::SourceTree;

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

void BM_CopyTree_CopyFileExW(benchmark::State& state) {
  const std::wstring from = pm::Utf8ToWide(SharedSourceTree().source());
  const std::wstring to = pm::Utf8ToWide(SharedSourceTree().target());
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

}  // namespace
