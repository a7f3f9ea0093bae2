/*
 * Buffers samples while waiting for a trigger and then passes them on. Push either stores a sample
 * in the ring or, once open, makes it the current one; Get drains the kept samples and then the
 * current one. The caller should call Get until it returns false before the next Push, which
 * overwrites the current sample.
 */
#include "analysis/filters/TriggerRing.h"

void TriggerRing::Init(const double* first, const double* second, const std::uint8_t* marks, int length) {
  first_ = first;
  second_ = second;
  marks_ = marks;
  length_ = length > 0 ? length : 0;
  delay_ = length < 0 ? -length : 0;
  ringFirst_.assign(static_cast<std::size_t>(length_), 0.0);
  ringSecond_.assign(static_cast<std::size_t>(length_), 0.0);
  ringMarks_.assign(static_cast<std::size_t>(length_), 0);
  Rearm();
}

void TriggerRing::Rearm() {
  writePosition_ = filled_ = readPosition_ = replay_ = count_ = 0;
  open_ = counting_ = currentReady_ = false;
}

void TriggerRing::Keep(double a, double b, std::uint8_t m) {
  ringFirst_[writePosition_] = a;
  ringSecond_[writePosition_] = b;
  ringMarks_[writePosition_] = m;
  writePosition_ = (writePosition_ + 1) % length_;
  if (filled_ < length_) ++filled_;
}

void TriggerRing::Push(int index) {
  const double a = first_ ? first_[index] : 0.0;
  const double b = second_ ? second_[index] : 0.0;
  const std::uint8_t m = marks_ ? marks_[index] : 0;
  if (!open_) {
    if (counting_) {
      // The trigger sample itself is not counted: with a delay of 3, the third sample after it
      // opens the ring and is the first handed out.
      open_ = ++count_ >= delay_;
    } else if (m != 0) {
      if (delay_ > 0) {
        counting_ = true;
        count_ = 0;
      } else {
        open_ = true;
        replay_ = filled_;
        // The oldest kept sample lies filled_ places behind the write position. With length 5, a
        // full ring writing at 2 starts at (2 - 5 + 5) % 5 = 2, and one with 3 samples writing at
        // 3 starts at 0. The divisor 1 avoids a division by zero when there is no ring.
        readPosition_ = (writePosition_ - filled_ + length_) % (length_ > 0 ? length_ : 1);
      }
    }
    if (!open_) {
      if (length_ > 0) Keep(a, b, m);
      return;
    }
  }
  currentFirst_ = a;
  currentSecond_ = b;
  currentMark_ = m;
  currentReady_ = true;
}

bool TriggerRing::Get(double& first, double& second, std::uint8_t& mark) {
  if (replay_ > 0) {
    first = ringFirst_[readPosition_];
    second = ringSecond_[readPosition_];
    mark = ringMarks_[readPosition_];
    readPosition_ = (readPosition_ + 1) % length_;
    --replay_;
    return true;
  }
  if (!currentReady_) return false;
  first = currentFirst_;
  second = currentSecond_;
  mark = currentMark_;
  currentReady_ = false;
  return true;
}
