/*
 * Measures how fast chunked records are read back, from memory and from a disc file, against plain
 * read calls on the same file. The memory block and the file are each built once, on first use, by
 * the Write overloads, and then shared by the runs that need them. ReadAll drives the matching
 * Read overload over whichever stream it is given until a read fails. Its count is compared with
 * the number of records written, so a pass that stops early is reported as an error instead of as
 * a fast result.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BenchTempFolder.h"
#include "core/io/Chunk.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamFileBuffered.h"
#include "core/io/StreamMem.h"
#include "platform/base/TextCodec.h"

namespace {

// A small record as most chunks of the program are: a few numbers and a short name.
struct SmallRecord {
  std::uint32_t id = 0;
  std::int32_t level = 0;
  double value = 0;
  float gain = 1.0f;
  std::uint8_t flag = 0;
  std::wstring name;
};

// The five numbers take 21 bytes; the remaining 4 belong to the chunk size passed to Begin. This
// sum must follow each change to the fields in Write, because the memory block is allocated from
// it.
std::uint32_t SizeOf(const SmallRecord& r) { return 4 + 4 + 4 + 8 + 4 + 1 + ChunkSizeOfWString(r.name); }

// The chain stops at the first failing write, so End is reached only when every field has been
// written.
bool Write(m7100::Stream& s, const SmallRecord& r) {
  ChunkWriter w;
  return w.Begin(s, SizeOf(r)) && s.WriteU32(r.id) && s.WriteI32(r.level) && s.WriteDouble(r.value) &&
         s.WriteFloat(r.gain) && s.WriteU8(r.flag) && w.WriteWString(r.name) && w.End();
}

// Fields must be read in the order Write puts them. False means the end of the stream as well as a
// broken chunk.
bool Read(m7100::Stream& s, SmallRecord& r) {
  ChunkReader c;
  return c.Begin(s) && c.ReadU32(r.id) && c.ReadI32(r.level) && c.ReadDouble(r.value) && c.ReadFloat(r.gain) &&
         c.ReadU8(r.flag) && c.ReadWString(r.name) && c.End();
}

// A measured record as the data files hold them: header fields, then a payload block.
constexpr std::uint32_t kPayloadBytes = 4000;

struct MeasuredRecord {
  std::uint32_t id = 0;
  std::int64_t time = 0;
  double value = 0;
  std::wstring name;
  // Sized on construction because Read fills it in place and does not resize it.
  std::vector<unsigned char> payload = std::vector<unsigned char>(kPayloadBytes);
};

// 24 bytes besides the name and the payload: 4 that belong to the chunk, then id 4, time 8 and
// value 8.
std::uint32_t SizeOf(const MeasuredRecord& r) { return 4 + 4 + 8 + 8 + ChunkSizeOfWString(r.name) + kPayloadBytes; }

bool Write(m7100::Stream& s, const MeasuredRecord& r) {
  ChunkWriter w;
  return w.Begin(s, SizeOf(r)) && s.WriteU32(r.id) && s.WriteI64(r.time) && s.WriteDouble(r.value) &&
         w.WriteWString(r.name) && w.WriteBytes(r.payload.data(), kPayloadBytes) && w.End();
}

bool Read(m7100::Stream& s, MeasuredRecord& r) {
  ChunkReader c;
  // The payload length is not taken from the stream here: writer and reader both rely on
  // kPayloadBytes.
  return c.Begin(s) && c.ReadU32(r.id) && c.ReadI64(r.time) && c.ReadDouble(r.value) && c.ReadWString(r.name) &&
         c.ReadRaw(r.payload.data(), kPayloadBytes) && c.End();
}

// Reads records until the stream ends; the count read.
template <class Record>
std::int64_t ReadAll(m7100::Stream& s) {
  // One record is reused for all reads, so the payload vector is allocated once per pass and not
  // once per chunk.
  Record r;
  std::int64_t n = 0;
  while (Read(s, r)) ++n;
  // Keeps the compiler from dropping the decoded values as unused.
  benchmark::DoNotOptimize(r);
  return n;
}

// ---- one million small chunks in memory

constexpr int kSmallCount = 1000000;

// Works in two passes: the first fills the records and adds up their sizes, the second writes them
// into a block of exactly that total. The records are freed when the lambda returns; only the
// bytes stay.
const std::vector<unsigned char>& SmallChunksBlock() {
  static const std::vector<unsigned char> block = [] {
    std::vector<SmallRecord> records(kSmallCount);
    std::uint32_t total = 0;
    for (int i = 0; i < kSmallCount; ++i) {
      SmallRecord& r = records[static_cast<std::size_t>(i)];
      // Record 1003 gets level -1003, value 250.75, flag 1 and the name Point 3; names repeat
      // after 1000 records.
      r = {static_cast<std::uint32_t>(i), -i, i * 0.25, 1.5f, static_cast<std::uint8_t>(i & 1),
           L"Point " + std::to_wstring(i % 1000)};
      total += SizeOf(r);
    }
    std::vector<unsigned char> bytes(total);
    m7100::StreamMem s;
    s.Attach(bytes.data(), total);
    for (const SmallRecord& r : records) Write(s, r);
    return bytes;
  }();
  return block;
}

void BM_ReadMillionSmallChunksFromMemory(benchmark::State& state) {
  const auto& block = SmallChunksBlock();
  for (auto _ : state) {
    m7100::StreamMem s;
    // Attach takes a pointer to writable bytes, but this loop only reads, so the shared block
    // stays unchanged for the next iteration.
    s.Attach(const_cast<unsigned char*>(block.data()), static_cast<std::uint32_t>(block.size()));
    if (ReadAll<SmallRecord>(s) != kSmallCount) state.SkipWithError("not every chunk was read");
  }
  state.SetItemsProcessed(state.iterations() * kSmallCount);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_ReadMillionSmallChunksFromMemory)->Unit(benchmark::kMillisecond);

// ---- a 100 MB file of chunks on disc

constexpr std::int64_t kFileBytes = 100 * 1000 * 1000;

// The file is written once, into a temporary folder removed at exit. It is in the page
// cache when read, for the streams and the plain read alike.
class ChunkFile {
 public:
  // The file is written on the first call, which the benchmarks make before their timed loop.
  static ChunkFile& Instance() {
    static ChunkFile file;
    return file;
  }
  const std::string& path() const { return path_; }
  std::wstring wpath() const { return pm::Utf8ToWide(path_); }
  std::int64_t records() const { return records_; }
  std::int64_t bytes() const { return bytes_; }

 private:
  ChunkFile() {
    const std::string folder = MakeBenchFolder();
    if (folder.empty()) return;
    // Stored before anything can fail, so that the destructor removes the folder even if the file
    // was not completed.
    folder_ = folder;
    path_ = folder + "/chunks.bin";
    m7100::StreamFileBuffered s;
    if (!s.Create(pm::Utf8ToWide(path_).c_str())) return;
    MeasuredRecord r;
    r.name = L"Motor bearing NDE";
    // The cast keeps the low 8 bits: i = 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < kPayloadBytes; ++i) r.payload[i] = static_cast<unsigned char>(i * 7);
    // The size is tested before each record, so the file ends with a whole record and passes
    // kFileBytes by less than one record.
    while (bytes_ < kFileBytes) {
      r.id = static_cast<std::uint32_t>(records_);
      r.time = records_ * 10000000;
      r.value = static_cast<double>(records_) / 3;
      if (!Write(s, r)) return;
      // Counted only after a successful write. The total comes from SizeOf, and the plain read
      // checks it against the real length of the file.
      bytes_ += SizeOf(r);
      ++records_;
    }
  }
  ~ChunkFile() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }

  std::string folder_;
  std::string path_;
  std::int64_t records_ = 0;
  std::int64_t bytes_ = 0;
};

// The stream is created in each iteration, so opening and closing the file count towards the time
// of both stream types.
template <class FileStream>
void BM_ReadChunkFile(benchmark::State& state) {
  ChunkFile& file = ChunkFile::Instance();
  for (auto _ : state) {
    FileStream s;
    if (!s.OpenRead(file.wpath().c_str())) {
      state.SkipWithError("cannot open the chunk file");
      break;
    }
    if (ReadAll<MeasuredRecord>(s) != file.records()) state.SkipWithError("not every chunk was read");
  }
  state.SetItemsProcessed(state.iterations() * file.records());
  state.SetBytesProcessed(state.iterations() * file.bytes());
}
BENCHMARK_TEMPLATE(BM_ReadChunkFile, m7100::StreamFileBuffered)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadChunkFile, m7100::StreamFile)->Unit(benchmark::kMillisecond);

// The reference: the same file with plain read calls into one 64 KiB buffer.
void BM_ReadChunkFilePlainRead(benchmark::State& state) {
  ChunkFile& file = ChunkFile::Instance();
  // Allocated once outside the loop, so the reference measures the calls and the copying into the
  // buffer, not the allocation.
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    const int fd = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("cannot open the chunk file");
      break;
    }
    std::int64_t total = 0;
    // read returns 0 at the end of the file and -1 on an error. Both end the loop, and the
    // comparison of the total below tells them apart.
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += n;
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    if (total != file.bytes()) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * file.bytes());
}
BENCHMARK(BM_ReadChunkFilePlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
