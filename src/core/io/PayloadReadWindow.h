#pragma once
// A read-only stream over another stream that reads it in windows, for readers that
// visit many small parts of a data file in file order (a trend rebuilt from 100 000
// records, the record index): a seek only moves a position, and a read inside the
// window copies from memory instead of asking the file.
//
// A window may start smaller than the largest: it then doubles while the reads follow
// each other closely and falls back to the smallest when they jump further than a
// window, so that a reader that skips large payloads reads only the parts it needs.
// While the reads jump at one distance (records of one size), the windows of the next
// jumps are read ahead with the current one in one batch of the file (ReadParts): as
// long as the guess holds, many records cost one call, and the batch grows; a wrong
// guess shrinks it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/io/Stream.h"

class PayloadReadWindow : public m7100::Stream {
 public:
  static constexpr std::uint32_t kWindowBytes = 1u << 20;
  // Bytes read ahead at most, and windows at most in one batch.
  static constexpr std::uint32_t kAheadBytes = 64u << 10;
  static constexpr std::uint32_t kMaxAhead = 64;

  // The file's size is taken once; the underlying stream's position is its own.
  explicit PayloadReadWindow(m7100::Stream& file, std::uint32_t smallestWindow = kWindowBytes);

  // Not writable: false.
  bool Write(const void* data, std::uint32_t count) override;
  // False for bytes beyond the file's size or a failed read of the file.
  bool Read(void* data, std::uint32_t count) override;
  std::int64_t Size() override { return fileSize_; }
  // Only moves the position; false for a negative one.
  bool SeekBegin(std::int64_t offset) override;
  bool SeekCurrent(std::int64_t offset) override;
  bool SeekEnd(std::int64_t offset) override;
  bool Rewind() override { return SeekBegin(0); }
  std::int64_t Tell() override { return position_; }
  // A read asked for bytes beyond the end of the data (a record cut short).
  bool ReachedEnd() const { return reachedEnd_; }
  bool Truncate(std::int64_t length) override;

 private:
  // A window read ahead: its place in the file and in the ahead bytes.
  struct AheadWindow {
    std::int64_t start = 0;
    std::uint32_t size = 0;
    std::size_t at = 0;
  };

  // Makes the window hold count bytes from the position on.
  bool Fill(std::uint32_t count);
  // The next window read ahead, when it holds them.
  bool TakeAhead(std::uint32_t count);
  // Reads the window at the position; after a jump with the windows ahead at the
  // distance of the last one.
  bool ReadWindow(std::uint32_t count, bool jumped);

  m7100::Stream& file_;
  std::uint32_t smallestWindow_;
  std::uint32_t windowBytes_;
  std::int64_t fileSize_ = 0;
  bool reachedEnd_ = false;
  std::int64_t position_ = 0;
  std::int64_t windowStart_ = 0;
  std::int64_t windowSize_ = 0;
  const unsigned char* windowData_ = nullptr;
  std::vector<unsigned char> window_;
  // Where the last jump went, for the distance of the next one.
  std::int64_t lastJumpStart_ = -1;
  bool lastJumped_ = false;
  std::uint32_t aheadDepth_ = 1;
  std::vector<AheadWindow> ahead_;
  std::size_t nextAhead_ = 0;
  std::vector<unsigned char> aheadBytes_;
};
