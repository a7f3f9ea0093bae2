#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "core/io/PayloadReadWindow.h"
#include "core/io/StreamMem.h"
#include "core/log/Ret.h"

namespace {

// Bytes whose value tells their offset: byte i holds i * 7 mod 251.
std::vector<unsigned char> Pattern(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 % 251);
  return bytes;
}

bool Matches(const unsigned char* data, std::size_t offset, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (data[i] != static_cast<unsigned char>((offset + i) * 7 % 251)) return false;
  }
  return true;
}

}  // namespace

TEST(PayloadReadWindow, ReadsAcrossWindowsAndBackwards) {
  const std::size_t size = PayloadReadWindow::kWindowBytes + PayloadReadWindow::kWindowBytes / 2;
  std::vector<unsigned char> file = Pattern(size);
  m7100::StreamMem memory;
  ASSERT_TRUE(memory.Attach(file.data(), static_cast<std::uint32_t>(file.size())));
  PayloadReadWindow window(memory);
  EXPECT_EQ(window.Size(), static_cast<std::int64_t>(size));

  unsigned char buffer[64];
  struct Read {
    std::int64_t offset;
    std::uint32_t count;
  };
  // Inside the first window, straddling its end, far on, back to the start, the last byte.
  const Read reads[] = {{0, 16}, {100, 64}, {PayloadReadWindow::kWindowBytes - 8, 16}, {1200000, 64}, {3, 5},
                        {static_cast<std::int64_t>(size) - 1, 1}};
  for (const Read& r : reads) {
    SCOPED_TRACE(r.offset);
    ASSERT_TRUE(window.SeekBegin(r.offset));
    ASSERT_TRUE(window.Read(buffer, r.count));
    EXPECT_TRUE(Matches(buffer, static_cast<std::size_t>(r.offset), r.count));
    EXPECT_EQ(window.Tell(), r.offset + r.count);
  }
  // Beyond the end: nothing read.
  ASSERT_TRUE(window.SeekBegin(static_cast<std::int64_t>(size) - 4));
  EXPECT_FALSE(window.Read(buffer, 8));
  EXPECT_FALSE(window.SeekBegin(-1));
  EXPECT_FALSE(window.Write(buffer, 1));
  EXPECT_FALSE(window.Truncate(0));
}

namespace {

// A file in memory that counts what the window asks of it; its batches can be made to
// fail, leaving the window its plain reads.
class CountingFile : public m7100::StreamMem {
 public:
  explicit CountingFile(std::vector<unsigned char>& bytes) {
    EXPECT_TRUE(Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  }
  bool ReadParts(std::span<const Part> parts) override {
    ++batches;
    if (refuseBatches) return false;
    for (const Part& part : parts) bytes += part.count;
    return m7100::StreamMem::ReadParts(parts);
  }
  bool Read(void* data, std::uint32_t count) override {
    ++reads;
    return m7100::StreamMem::Read(data, count);
  }

  int batches = 0;
  int reads = 0;  // plain reads, and the reads of the batches
  std::uint64_t bytes = 0;
  bool refuseBatches = false;
};

// A reader of records: count bytes at each start, then a jump to the next.
void ReadRecords(PayloadReadWindow& window, const std::vector<std::int64_t>& starts, std::uint32_t count) {
  std::vector<unsigned char> buffer(count);
  for (std::int64_t start : starts) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(window.SeekBegin(start));
    // In two pieces, as a header and what follows it.
    ASSERT_TRUE(window.Read(buffer.data(), 131));
    ASSERT_TRUE(window.Read(buffer.data() + 131, count - 131));
    ASSERT_TRUE(Matches(buffer.data(), static_cast<std::size_t>(start), count));
  }
}

std::vector<std::int64_t> EvenStarts(int records, std::int64_t distance) {
  std::vector<std::int64_t> starts;
  for (int i = 0; i < records; ++i) starts.push_back(i * distance);
  return starts;
}

}  // namespace

// Records of one size: the windows of the records to come are read in batches that
// grow, and only the windows are read, not what lies between them.
TEST(PayloadReadWindow, ReadsAheadAtTheDistanceOfTheJumps) {
  constexpr int kRecords = 1000;
  std::vector<unsigned char> bytes = Pattern(kRecords * 13000);
  CountingFile file(bytes);
  PayloadReadWindow window(file, 1024);
  ReadRecords(window, EvenStarts(kRecords, 13000), 300);
  EXPECT_LE(file.batches, kRecords / 30);
  EXPECT_LE(file.bytes, std::uint64_t{kRecords} * 1024);
}

// Jumps of changing lengths defeat the guess: the bytes are still the right ones, and
// the wrong guesses cost little more than the windows needed.
TEST(PayloadReadWindow, IrregularJumpsReadTheRightBytes) {
  std::vector<std::int64_t> starts;
  std::int64_t at = 0;
  for (int i = 0; i < 500; ++i) {
    starts.push_back(at);
    at += 5000 + (i * 7919) % 15000;
  }
  std::vector<unsigned char> bytes = Pattern(static_cast<std::size_t>(at));
  CountingFile file(bytes);
  PayloadReadWindow window(file, 1024);
  ReadRecords(window, starts, 300);
  EXPECT_LE(file.bytes, std::uint64_t{2} * starts.size() * 1024);
}

// What follows a jump is larger than the smallest window: the window grows to hold it,
// and the records after the first few take one window each again.
TEST(PayloadReadWindow, ASmallestWindowTooSmallForARecordGrows) {
  constexpr int kRecords = 400;
  std::vector<unsigned char> bytes = Pattern(kRecords * 20000);
  CountingFile file(bytes);
  PayloadReadWindow window(file, 1024);
  ReadRecords(window, EvenStarts(kRecords, 20000), 3000);
  EXPECT_LE(file.batches, kRecords / 10);
}

// A file that cannot read batches: the window reads what it needs alone.
TEST(PayloadReadWindow, AFailedBatchFallsBackToTheWindowAlone) {
  constexpr int kRecords = 50;
  std::vector<unsigned char> bytes = Pattern(kRecords * 13000);
  CountingFile file(bytes);
  file.refuseBatches = true;
  PayloadReadWindow window(file, 1024);
  ReadRecords(window, EvenStarts(kRecords, 13000), 300);
  EXPECT_EQ(file.reads, kRecords);
  unsigned char byte = 0;
  ASSERT_TRUE(window.SeekBegin(static_cast<std::int64_t>(bytes.size())));
  EXPECT_FALSE(window.Read(&byte, 1));
  EXPECT_EQ(window.GetError(), m7100::Eof);
}
