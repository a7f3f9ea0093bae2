/*
 * Counts down the settling values, then hands out write positions that wrap at the capacity; the
 * owner stores the value and calls Advance.
 */
#include "analysis/triggers/RingState.h"

#include <algorithm>

namespace {

int HeldInInt(long long x) { return static_cast<int>(std::clamp<long long>(x, 0, 2147483647LL)); }

}  // namespace

RingState::RingState(int settling, int extra, long long firstSkip)
    : settling_(std::max(settling, 0)),
      capacity_(HeldInInt(static_cast<long long>(std::max(settling, 0)) + std::max(extra, 0))),
      hasStorage_(capacity_ != 0),
      full_(!hasStorage_),
      skip_(HeldInInt(firstSkip)) {}

int RingState::NextPosition() {
  if (skip_ > 0) {
    --skip_;
    return -1;
  }
  return hasStorage_ ? position_ : -1;
}

void RingState::Advance() {
  if (++position_ == capacity_) {
    full_ = true;
    position_ = 0;
  }
}

// With capacity 5, position 2 and room 4, older is 3 and newer is 1: slots 2, 3, 4, 0 are copied
// and the newest value is left out.
void RingState::CopyCounts(int room, int& older, int& newer) const {
  older = std::clamp(capacity_ - position_, 0, std::max(room, 0));
  newer = std::clamp(position_, 0, std::max(room, 0) - older);
}

bool RingState::RestartIfRequested(bool& request) {
  if (!request) return false;
  if (full_) return true;
  Clear();
  // Clear leaves the settling count alone, so it is set here, in 64 bits before clamping.
  skip_ = HeldInInt(5LL * settling_);
  request = false;
  return false;
}

bool RingState::Clear() {
  position_ = 0;
  // A ring without storage counts as full, so a request on it is granted at once.
  full_ = !hasStorage_;
  return full_;
}
