#pragma once
// Stream over a memory block that the caller owns; the stream never allocates or
// frees it, and never grows it. Only the first 4 GiB can be addressed.

#include <cstdint>

#include "core/io/Stream.h"

namespace m7100 {

class StreamMem : public Stream {
 public:
  StreamMem() = default;
  ~StreamMem() override;

  // Forgets any previous block; a null block or a size of 0 sets 26 and gives false.
  bool Attach(void* block, std::uint32_t size);
  // Forgets the block. Always true.
  bool Detach();

  // Without a block both set 24. A transfer that meets the end copies what fits,
  // leaves the position at the end and fails with 2.
  bool Write(const void* data, std::uint32_t count) override;
  bool Read(void* data, std::uint32_t count) override;
  std::int64_t Size() override { return size_; }
  // A target outside 0..size fails with 2 and leaves the position at the end.
  bool SeekBegin(std::int64_t offset) override;
  bool SeekCurrent(std::int64_t offset) override;
  bool SeekEnd(std::int64_t offset) override;
  bool Rewind() override;
  std::int64_t Tell() override { return position_; }
  // The block keeps its size; only a position beyond length moves back to it.
  bool Truncate(std::int64_t length) override;

 private:
  // Bytes that a transfer of count may move; false (with its code) when none may.
  bool Room(std::uint32_t count, std::uint32_t& moved);
  bool SeekTo(std::int64_t base, std::int64_t offset);

  unsigned char* block_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t position_ = 0;
};

}  // namespace m7100
