#pragma once
// A read-only stream over another stream that reads it in large windows, for readers
// that visit many small payloads of a data file in file order (a trend rebuilt from
// 100 000 records): a seek only moves a position, and a read inside the window copies
// from memory instead of asking the file.

#include <cstdint>
#include <vector>

#include "core/io/Stream.h"

class PayloadReadWindow : public m7100::Stream {
 public:
  static constexpr std::uint32_t kWindowBytes = 1u << 20;

  // The file's size is taken once; the underlying stream's position is its own.
  explicit PayloadReadWindow(m7100::Stream& file);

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
  bool Truncate(std::int64_t length) override;

 private:
  // Reads the window that starts at the position and holds at least count bytes.
  bool Fill(std::uint32_t count);

  m7100::Stream& file_;
  std::int64_t fileSize_ = 0;
  std::int64_t position_ = 0;
  std::int64_t windowStart_ = 0;
  std::int64_t windowSize_ = 0;
  std::vector<unsigned char> window_;
};
