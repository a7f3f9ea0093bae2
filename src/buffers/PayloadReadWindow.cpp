/*
 * Keeps one stretch of the file in memory and copies reads from it; a read that is not wholly
 * inside makes Fill load a new stretch starting at the current position. Seeks may go past the
 * end, and it is the next non-empty read that then fails with an end-of-file error.
 */
#include "buffers/PayloadReadWindow.h"

#include <algorithm>
#include <cstring>

#include "core/log/Ret.h"

PayloadReadWindow::PayloadReadWindow(m7100::Stream& file)
    : file_(file), fileSize_(std::max<std::int64_t>(file.Size(), 0)) {}

bool PayloadReadWindow::Write(const void* data, std::uint32_t count) {
  (void)data;
  (void)count;
  SetError(m7100::Write);
  return false;
}

bool PayloadReadWindow::Read(void* data, std::uint32_t count) {
  if (count == 0) return true;
  const bool inside = position_ >= windowStart_ && position_ + count <= windowStart_ + windowSize_;
  if (!inside && !Fill(count)) return false;
  std::memcpy(data, window_.data() + (position_ - windowStart_), count);
  position_ += count;
  return true;
}

bool PayloadReadWindow::Fill(std::uint32_t count) {
  windowStart_ = position_;
  // Emptied before anything can fail, so a failed load leaves no old bytes that would pass for
  // those at the new start.
  windowSize_ = 0;
  if (position_ + std::int64_t{count} > fileSize_) {
    SetError(m7100::Eof);
    return false;
  }
  // In a 3 MiB file at position 0, a read of 100 bytes loads 1 MiB and a read of 2 MiB loads 2
  // MiB; near the end only the rest is loaded.
  const std::int64_t size = std::min<std::int64_t>(std::max(count, kWindowBytes), fileSize_ - position_);
  if (window_.size() < static_cast<std::size_t>(size)) window_.resize(static_cast<std::size_t>(size));
  if (!file_.SeekBegin(position_) || !file_.Read(window_.data(), static_cast<std::uint32_t>(size))) {
    SetError(m7100::Read);
    return false;
  }
  windowSize_ = size;
  return true;
}

bool PayloadReadWindow::SeekBegin(std::int64_t offset) {
  if (offset < 0) return false;
  position_ = offset;
  return true;
}

bool PayloadReadWindow::SeekCurrent(std::int64_t offset) { return SeekBegin(position_ + offset); }

bool PayloadReadWindow::SeekEnd(std::int64_t offset) { return SeekBegin(fileSize_ + offset); }

bool PayloadReadWindow::Truncate(std::int64_t length) {
  (void)length;
  SetError(m7100::Write);
  return false;
}
