#include "core/io/PayloadReadWindow.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/log/Ret.h"

PayloadReadWindow::PayloadReadWindow(m7100::Stream& file, std::uint32_t smallestWindow)
    : file_(file),
      smallestWindow_(std::clamp<std::uint32_t>(smallestWindow, 1, kWindowBytes)),
      windowBytes_(smallestWindow_),
      fileSize_(std::max<std::int64_t>(file.Size(), 0)) {}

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
  std::memcpy(data, windowData_ + (position_ - windowStart_), count);
  position_ += count;
  return true;
}

bool PayloadReadWindow::Fill(std::uint32_t count) {
  // A jump leaves the window behind; anything else reads on (or back) from it.
  const bool jumped = windowSize_ == 0 || position_ > windowStart_ + windowSize_;
  if (windowSize_ > 0) {
    const std::int64_t skipped = position_ - (windowStart_ + windowSize_);
    // A whole smallest window did not hold what was read after a jump: it grows to hold
    // that much, so that the next jump needs one window again.
    if (!jumped && lastJumped_ && windowSize_ >= std::int64_t{smallestWindow_}) {
      const auto needed = static_cast<std::uint64_t>(position_ + count - windowStart_);
      smallestWindow_ = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(
          std::bit_ceil(needed), smallestWindow_, std::max(smallestWindow_, kAheadBytes)));
    }
    windowBytes_ = skipped < std::int64_t{windowBytes_} ? std::min(2 * windowBytes_, kWindowBytes) : smallestWindow_;
  }
  lastJumped_ = jumped;
  if (position_ + std::int64_t{count} > fileSize_) {
    windowSize_ = 0;
    reachedEnd_ = true;
    SetError(m7100::Eof);
    return false;
  }
  return (jumped && TakeAhead(count)) || ReadWindow(count, jumped);
}

bool PayloadReadWindow::TakeAhead(std::uint32_t count) {
  // Windows the reads jumped over are passed.
  while (nextAhead_ < ahead_.size() && ahead_[nextAhead_].start + ahead_[nextAhead_].size < position_ + count)
    ++nextAhead_;
  if (nextAhead_ == ahead_.size() || ahead_[nextAhead_].start > position_) return false;
  const AheadWindow& next = ahead_[nextAhead_];
  windowStart_ = next.start;
  windowSize_ = next.size;
  windowData_ = aheadBytes_.data() + next.at;
  lastJumpStart_ = next.start;
  // The guess held to the last window: read further ahead next time.
  if (++nextAhead_ == ahead_.size()) aheadDepth_ = std::min(2 * aheadDepth_, kMaxAhead);
  return true;
}

bool PayloadReadWindow::ReadWindow(std::uint32_t count, bool jumped) {
  const auto size =
      static_cast<std::uint32_t>(std::min<std::int64_t>(std::max(count, windowBytes_), fileSize_ - position_));
  if (window_.size() < size) window_.resize(size);
  std::vector<Part> parts = {{position_, window_.data(), size}};
  if (jumped) {
    // Windows read ahead and not taken: the jumps left the guessed distance.
    if (nextAhead_ < ahead_.size()) aheadDepth_ = std::max<std::uint32_t>(aheadDepth_ / 2, 1);
    ahead_.clear();
    nextAhead_ = 0;
    const std::int64_t jump = lastJumpStart_ >= 0 ? position_ - lastJumpStart_ : 0;
    lastJumpStart_ = position_;
    if (jump > size) {
      const std::uint32_t depth = std::min(aheadDepth_, kAheadBytes / windowBytes_);
      for (std::uint32_t k = 1; k <= depth; ++k) {
        const std::int64_t start = position_ + k * jump;
        if (start + windowBytes_ > fileSize_) break;
        ahead_.push_back({start, windowBytes_, std::size_t{k - 1} * windowBytes_});
      }
      if (aheadBytes_.size() < ahead_.size() * windowBytes_) aheadBytes_.resize(ahead_.size() * windowBytes_);
      for (const AheadWindow& window : ahead_) parts.push_back({window.start, aheadBytes_.data() + window.at, window.size});
    }
  }

  windowStart_ = position_;
  windowSize_ = 0;
  windowData_ = window_.data();
  if (!file_.ReadParts(parts)) {
    // A window ahead may lie where the file could not be read: the one needed alone
    // decides.
    ahead_.clear();
    nextAhead_ = 0;
    if (!file_.SeekBegin(position_) || !file_.Read(window_.data(), size)) {
      SetError(m7100::Read);
      return false;
    }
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
