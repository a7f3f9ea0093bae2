// The record path of the data buffers: a processor's NewData once the buffer is
// allocated must not allocate (AllocationCounter.cpp replaces the global allocation functions to
// count), and the time to append a spectrum record of 1 MiB to the item's data file.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "AllocationCounter.h"
#include "BenchTempFolder.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferSpec.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr std::uint32_t kItemId = 7;

// A folder of its own under the system's temporary folder, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    path_ = MakeBenchFolder();
  }
  ~BenchFolder() {
    std::remove(DataFile().c_str());
    if (!path_.empty()) rmdir(path_.c_str());
  }
  std::string DataFile() const {
    char name[32];
    std::snprintf(name, sizeof name, "/Data_%05u.bin", kItemId);
    return path_ + name;
  }
  std::wstring WidePath() const { return pm::Utf8ToWide(path_); }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

// A spectrum buffer of an item whose line count gives about the wanted value count,
// allocated and filled with values in A, B and C.
std::unique_ptr<m7100::DataBuffer> MakeSpectrum(std::int32_t lines) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = kItemId;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(kMeasSpectrum);
  def.SetLines(&lines);
  auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  if (!buffer) return nullptr;
  const std::uint32_t n = buffer->GetLiveHeader().valueCount;
  if (!buffer->Allocate(static_cast<int>(n))) return nullptr;
  auto& spec = dynamic_cast<m7100::DataBufferSpec&>(*buffer);
  spec.GetArrayC().assign(n, 0.25);
  for (std::uint32_t i = 0; i < n; ++i) {
    spec.GetArrayA()[i] = 0.001 * i;
    spec.GetArrayB()[i] = -0.001 * i;
  }
  spec.UpdateArrayList();
  return buffer;
}

MeasHeader Header(const m7100::DataBuffer& buffer, std::uint64_t k) {
  MeasHeader header;
  header.itemId = kItemId;
  header.time = U64ToFileTime(0x01D9000000000000ULL + k);
  header.valueCount = buffer.GetLiveHeader().valueCount;
  return header;
}

// NewData of final spectrum records into an open output stream that discards what it
// gets (the data file is a link to /dev/null), after a first record that writes the
// definition. Reports the allocations per call.
void BM_NewDataAllocatesNothing(benchmark::State& state) {
  BenchFolder folder;
  auto buffer = MakeSpectrum(static_cast<std::int32_t>(state.range(0)));
  if (!folder.ok() || !buffer || symlink("/dev/null", folder.DataFile().c_str()) != 0 ||
      !buffer->OpenOutputFile(folder.WidePath()) || !buffer->NewData(Header(*buffer, 0), true, false)) {
    state.SkipWithError("set-up failed");
    return;
  }
  std::uint64_t k = 1;
  MeasHeader header = Header(*buffer, 0);
  const long long before = AllocationCount();
  for (auto _ : state) {
    header.time = U64ToFileTime(0x01D9000000000000ULL + k++);
    benchmark::DoNotOptimize(buffer->NewData(header, true, false));
  }
  const long long allocations = AllocationCount() - before;
  state.counters["allocations_per_call"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  buffer->CloseOutputFile();
  if (allocations != 0) state.SkipWithError("NewData allocated");
}
BENCHMARK(BM_NewDataAllocatesNothing)->Arg(1600)->Arg(25600);

// Appending a spectrum record of 1 MiB (arrays A and B of 65 537 values, 16 bytes a
// value) through the output stream to a real file, emptied between iterations.
void BM_NewDataAppendsSpectrum1MiB(benchmark::State& state) {
  BenchFolder folder;
  auto buffer = MakeSpectrum(65536);
  if (buffer) dynamic_cast<m7100::DataBufferSpec&>(*buffer).GetArrayC().clear();
  if (!folder.ok() || !buffer || !buffer->OpenOutputFile(folder.WidePath()) ||
      !buffer->NewData(Header(*buffer, 0), true, false)) {
    state.SkipWithError("set-up failed");
    return;
  }
  const std::uint64_t record = buffer->GetDataSize(buffer->GetLiveHeader().valueCount);
  std::uint64_t k = 1;
  for (auto _ : state) {
    if (!buffer->NewData(Header(*buffer, k++), true, false)) {
      state.SkipWithError("write failed");
      break;
    }
    state.PauseTiming();
    buffer->GetDataStream().Truncate(0);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * record));
  state.counters["record_bytes"] = static_cast<double>(record);
  buffer->CloseOutputFile();
}
BENCHMARK(BM_NewDataAppendsSpectrum1MiB)->Unit(benchmark::kMillisecond);

// The same record appended by AppendToFile (a buffered stream opened per record).
void BM_AppendToFileSpectrum1MiB(benchmark::State& state) {
  BenchFolder folder;
  auto buffer = MakeSpectrum(65536);
  if (buffer) dynamic_cast<m7100::DataBufferSpec&>(*buffer).GetArrayC().clear();
  if (!folder.ok() || !buffer) {
    state.SkipWithError("set-up failed");
    return;
  }
  const std::uint64_t record = buffer->GetDataSize(buffer->GetLiveHeader().valueCount);
  std::uint64_t k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(folder.DataFile().c_str());
    buffer->NewData(Header(*buffer, k), true, false);  // unsaved: no output stream
    state.ResumeTiming();
    if (!buffer->AppendToFile(folder.WidePath(), U64ToFileTime(0x01D9000000000000ULL + k++), L"")) {
      state.SkipWithError("append failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * record));
}
BENCHMARK(BM_AppendToFileSpectrum1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
