// The history trend of a data buffer rebuilt from a record index of 100 000 entries:
// single values come from the index entries, order records are read from the file.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "core/io/StreamFileBuffered.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "files/DataFileRecord.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr int kEntries = 100000;
constexpr std::uint64_t kStart = 133485408000000000ULL;

// The data file of one item with kEntries records of the type, each with its payload
// of doubles, written once into a temporary folder removed at exit.
class TrendFile {
 public:
  TrendFile(MeasType type, std::uint32_t id, std::uint32_t valueCount, std::uint32_t payloadDoubles) {
    item_.MakeMeasurement();
    item_.id = id;
    item_.node.measurement.definition.SetType(type);
    const std::string folder = MakeBenchFolder();
    if (folder.empty()) return;
    folder_ = folder;
    wfolder_ = pm::Utf8ToWide(folder);
    char name[32];
    std::snprintf(name, sizeof name, "/Data_%05u.bin", id);
    m7100::StreamFileBuffered out;
    if (!out.Create(pm::Utf8ToWide(folder + name).c_str())) return;
    MeasDef def = item_.node.measurement.definition;
    for (int i = 0; i < kEntries; ++i) {
      MeasHeader header;
      header.itemId = id;
      header.time = U64ToFileTime(kStart + 10000000ULL * static_cast<std::uint64_t>(i));
      header.speed = 25.0;
      header.valueCount = valueCount;
      header.payloadSize = payloadDoubles * 8;
      if (AppendDataRecord(out, header, def, {}, {}) == 0) return;
      for (std::uint32_t k = 0; k < payloadDoubles; ++k) {
        if (!out.WriteDouble(0.5 * k + i % 7)) return;
      }
    }
    ok_ = out.Close() && out.GetError() == 0;
  }
  ~TrendFile() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  TrendFile(const TrendFile&) = delete;
  TrendFile& operator=(const TrendFile&) = delete;

  // A buffer of the item over the file, its index loaded; null on failure.
  std::unique_ptr<m7100::DataBuffer> OpenBuffer() const {
    if (!ok_) return nullptr;
    auto buffer = m7100::CreateDataBufferForItem(&item_, nullptr);
    if (!buffer || !buffer->OpenFile(wfolder_, L"") || buffer->GetIndex().Count() != kEntries) return nullptr;
    return buffer;
  }

 private:
  ProjectItem item_;
  std::string folder_;
  std::wstring wfolder_;
  bool ok_ = false;
};

const TrendFile& StaticFile() {
  static TrendFile file(kMeasStat, 21, 1, 1);
  return file;
}

const TrendFile& OrderFile() {
  static TrendFile file(kMeasOrda, 22, 11, 22);
  return file;
}

void RebuildTrend(benchmark::State& state, const TrendFile& file) {
  auto buffer = file.OpenBuffer();
  if (!buffer) {
    state.SkipWithError("data file not written or not indexed");
    return;
  }
  const FILETIME origin = U64ToFileTime(kStart);
  for (auto _ : state) {
    buffer->BuildTrendFromIndex(origin);
    benchmark::DoNotOptimize(buffer->GetHistoryCount());
  }
  if (buffer->GetHistoryCount() != kEntries) state.SkipWithError("history trend incomplete");
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_RebuildTrendStatic(benchmark::State& state) { RebuildTrend(state, StaticFile()); }
void BM_RebuildTrendOrders(benchmark::State& state) { RebuildTrend(state, OrderFile()); }

BENCHMARK(BM_RebuildTrendStatic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildTrendOrders)->Unit(benchmark::kMillisecond);

}  // namespace
