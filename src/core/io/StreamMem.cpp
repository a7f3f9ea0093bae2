/*
 * Presents a caller's memory block as a stream of fixed length. Room limits both Read and Write to
 * the bytes between the position and the end, and SeekTo checks the range for the three seeks.
 * Together they keep position_ from ever passing size_, which the unsigned subtraction in Room
 * relies on.
 */
#include "core/io/StreamMem.h"

#include <cstring>

#include "core/log/Ret.h"

namespace m7100 {

StreamMem::~StreamMem() { Detach(); }

bool StreamMem::Attach(void* block, std::uint32_t size) {
  // Detaching before the check means that a refused block leaves the stream empty, not on its
  // former block, and that a new block starts at position 0.
  Detach();
  if (!block || size == 0) {
    SetError(FileDescriptor);
    return false;
  }
  block_ = static_cast<unsigned char*>(block);
  size_ = size;
  return true;
}

bool StreamMem::Detach() {
  block_ = nullptr;
  size_ = 0;
  position_ = 0;
  return true;
}

bool StreamMem::Room(std::uint32_t count, std::uint32_t& moved) {
  if (!block_) {
    SetError(m7100::Write);
    return false;
  }
  if (position_ >= size_) {
    SetError(Eof);
    return false;
  }
  const std::uint32_t left = size_ - position_;
  // With size 10, position 7 and count 5, moved is 3: the caller copies 3 bytes, then fails with
  // Eof because 3 is not 5.
  moved = count < left ? count : left;
  return true;
}

bool StreamMem::Write(const void* data, std::uint32_t count) {
  std::uint32_t moved = 0;
  if (!Room(count, moved)) return false;
  if (moved > 0) std::memcpy(block_ + position_, data, moved);
  position_ += moved;
  if (moved == count) return true;
  SetError(Eof);
  return false;
}

bool StreamMem::Read(void* data, std::uint32_t count) {
  std::uint32_t moved = 0;
  if (!Room(count, moved)) return false;
  if (moved > 0) std::memcpy(data, block_ + position_, moved);
  position_ += moved;
  if (moved == count) return true;
  SetError(Eof);
  return false;
}

bool StreamMem::SeekTo(std::int64_t base, std::int64_t offset) {
  // base is at most 2^32, so only a huge positive offset can overflow.
  const bool overflow = offset > INT64_MAX - base;
  // The -1 lies outside the valid range, so an overflow takes the same failing path as any other
  // bad target.
  const std::int64_t target = overflow ? -1 : base + offset;
  if (target >= 0 && target <= static_cast<std::int64_t>(size_)) {
    position_ = static_cast<std::uint32_t>(target);
    return true;
  }
  position_ = size_;
  SetError(Eof);
  return false;
}

bool StreamMem::SeekBegin(std::int64_t offset) { return SeekTo(0, offset); }
bool StreamMem::SeekCurrent(std::int64_t offset) { return SeekTo(position_, offset); }
bool StreamMem::SeekEnd(std::int64_t offset) { return SeekTo(size_, offset); }

bool StreamMem::Rewind() {
  position_ = 0;
  return true;
}

bool StreamMem::Truncate(std::int64_t length) {
  if (length < 0) length = 0;
  if (position_ > length) position_ = static_cast<std::uint32_t>(length);
  return true;
}

}  // namespace m7100
