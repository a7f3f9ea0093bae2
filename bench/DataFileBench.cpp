#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "core/io/PayloadReadWindow.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamFileBuffered.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/sensors/Sensors.h"
#include "files/DataFileIndex.h"
#include "files/DataFileRecord.h"
#include "core/io/StreamMem.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr int kRecords = 10000;
constexpr std::uint32_t kLines = 1601;
constexpr std::uint32_t kItem = 12;

MeasDef SpectrumDef() {
  MeasDef def;
  def.SetType(kMeasSpectrum);
  return def;
}

// A data file of 10 000 spectra of 1 601 lines (about 130 MB), each record with its
// definition and sensor chunk, written once into a temporary folder removed at exit.
class SpectrumFile {
 public:
  static const SpectrumFile& Get() {
    static SpectrumFile file;
    return file;
  }
  const std::wstring& wpath() const { return wpath_; }
  std::filesystem::path path() const { return std::filesystem::path(folder_) / "Data_00012.bin"; }
  bool ok() const { return ok_; }

 private:
  SpectrumFile() {
    const std::string folder = MakeBenchFolder();
    if (folder.empty()) return;
    folder_ = folder;
    wpath_ = pm::Utf8ToWide(folder + "/Data_00012.bin");
    m7100::StreamFileBuffered out;
    if (!out.Create(wpath_.c_str())) return;
    MeasDef def = SpectrumDef();
    const std::vector<AcSensor> sensors(1);
    const std::vector<double> payload(kLines, 0.25);
    for (int i = 0; i < kRecords; ++i) {
      MeasHeader header;
      header.itemId = kItem;
      header.time = U64ToFileTime(130000000000000000ULL + 10000000ULL * static_cast<std::uint64_t>(i));
      header.valueCount = kLines;
      header.payloadSize = kLines * 8;
      if (AppendDataRecord(out, header, def, sensors, {}) == 0) return;
      for (double v : payload)
        if (!out.WriteDouble(v)) return;
    }
    ok_ = out.Close() && out.GetError() == 0;
  }
  ~SpectrumFile() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }

  std::string folder_;
  std::wstring wpath_;
  bool ok_ = false;
};

// The reference of the index load: the same file read from start to end in blocks of
// 1 MiB, warm in the page cache as the index reads it.
void BM_DataFilePlainRead(benchmark::State& state) {
  const SpectrumFile& file = SpectrumFile::Get();
  if (!file.ok()) {
    state.SkipWithError("data file not written");
    return;
  }
  std::vector<unsigned char> block(1 << 20);
  for (auto _ : state) {
    m7100::StreamFile in;
    if (!in.OpenRead(file.wpath().c_str())) {
      state.SkipWithError("data file not opened");
      return;
    }
    std::int64_t left = in.Size();
    while (left > 0) {
      const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(left, std::int64_t(block.size())));
      if (!in.Read(block.data(), count)) {
        state.SkipWithError("read failed");
        return;
      }
      left -= count;
    }
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file.path())));
}
BENCHMARK(BM_DataFilePlainRead)->Unit(benchmark::kMillisecond);

// The index of the same file; the aim is at most half the plain read. The unbuffered
// stream is the one a data buffer opens its file with.
template <class StreamType>
void BM_DataFileIndexLoad(benchmark::State& state) {
  const SpectrumFile& file = SpectrumFile::Get();
  if (!file.ok()) {
    state.SkipWithError("data file not written");
    return;
  }
  const MeasDef def = SpectrumDef();
  for (auto _ : state) {
    // A fresh index each time, as a data buffer opening its file has.
    DataFileIndex index;
    StreamType in;
    if (!in.OpenRead(file.wpath().c_str()) || !index.Load(in, def, {}, {}, kItem) || index.Count() != kRecords) {
      state.SkipWithError("index not built");
      return;
    }
    benchmark::DoNotOptimize(index.Count());
  }
  state.counters["records"] = kRecords;
}
BENCHMARK_TEMPLATE(BM_DataFileIndexLoad, m7100::StreamFileBuffered)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DataFileIndexLoad, m7100::StreamFile)->Unit(benchmark::kMillisecond);

// The reads no index of the file can do without: each record's header and chunks (what
// the scan keeps) from its own offset, as many records to a batch as the index's
// windows read ahead, without the scan. Each record's leading bytes lie on a page of
// their own, so this is the cost of one page-cache read per record, whatever reads it;
// the index load is this plus the scan.
void BM_DataFileHeadReads(benchmark::State& state) {
  const SpectrumFile& file = SpectrumFile::Get();
  const MeasDef def = SpectrumDef();
  std::vector<m7100::Stream::Part> parts;
  std::vector<unsigned char> heads;
  {
    DataFileIndex index;
    m7100::StreamFile in;
    if (!file.ok() || !in.OpenRead(file.wpath().c_str()) || !index.Load(in, def, {}, {}, kItem)) {
      state.SkipWithError("index not built");
      return;
    }
    std::size_t total = 0;
    for (const DataFileIndexEntry& entry : index.Entries())
      total += static_cast<std::size_t>(entry.payloadOffset - entry.headerOffset);
    heads.resize(total);
    unsigned char* at = heads.data();
    for (const DataFileIndexEntry& entry : index.Entries()) {
      const auto count = static_cast<std::uint32_t>(entry.payloadOffset - entry.headerOffset);
      parts.push_back({entry.headerOffset, at, count});
      at += count;
    }
  }
  const std::span<const m7100::Stream::Part> all(parts);
  for (auto _ : state) {
    m7100::StreamFile in;
    if (!in.OpenRead(file.wpath().c_str())) {
      state.SkipWithError("data file not opened");
      return;
    }
    for (std::size_t first = 0; first < all.size(); first += PayloadReadWindow::kMaxAhead) {
      if (!in.ReadParts(all.subspan(first, std::min<std::size_t>(PayloadReadWindow::kMaxAhead, all.size() - first)))) {
        state.SkipWithError("read failed");
        return;
      }
    }
    benchmark::DoNotOptimize(heads.data());
  }
  state.counters["records"] = static_cast<double>(parts.size());
}
BENCHMARK(BM_DataFileHeadReads)->Unit(benchmark::kMillisecond);

// The index of the same file held in memory: what the scan costs without the file.
void BM_DataFileIndexLoadFromMemory(benchmark::State& state) {
  const SpectrumFile& file = SpectrumFile::Get();
  std::vector<unsigned char> bytes;
  {
    m7100::StreamFile in;
    if (!file.ok() || !in.OpenRead(file.wpath().c_str())) {
      state.SkipWithError("data file not opened");
      return;
    }
    bytes.resize(static_cast<std::size_t>(in.Size()));
    if (!in.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
      state.SkipWithError("data file not read");
      return;
    }
  }
  const MeasDef def = SpectrumDef();
  for (auto _ : state) {
    DataFileIndex index;
    m7100::StreamMem in;
    if (!in.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())) || !index.Load(in, def, {}, {}, kItem) ||
        index.Count() != kRecords) {
      state.SkipWithError("index not built");
      return;
    }
    benchmark::DoNotOptimize(index.Count());
  }
}
BENCHMARK(BM_DataFileIndexLoadFromMemory)->Unit(benchmark::kMillisecond);

// FindExact over n entries: one probe per time, hits and misses alternating.
void BM_DataFileFindExact(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DataFileIndex index;
  for (int i = 0; i < n; ++i) {
    DataFileIndexEntry entry;
    entry.header.time = U64ToFileTime(10ULL * static_cast<std::uint64_t>(i));
    index.Add(entry);
  }
  std::uint64_t probe = 0;
  const std::uint64_t span = 10ULL * static_cast<std::uint64_t>(n);
  for (auto _ : state) {
    probe = (probe + 7919 * 5) % span;
    benchmark::DoNotOptimize(index.FindExact(U64ToFileTime(probe)));
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_DataFileFindExact)->RangeMultiplier(8)->Range(16, 1 << 17)->Complexity(benchmark::oLogN);

}  // namespace
