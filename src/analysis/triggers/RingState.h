#pragma once
// The bookkeeping the two pretrigger rings share: the settling count still to drop, the
// write position, the full flag, and what a trigger request does.

#include <vector>

class RingState {
 public:
  // Capacity settling + extra (lengths below 0 count as 0, a sum beyond the int range is
  // held at it); `firstSkip` values are dropped before the first one is stored.
  RingState(int settling, int extra, long long firstSkip);

  // The position to store the next value at, or -1 while settling (or without storage);
  // Advance() after storing.
  int NextPosition();
  void Advance();
  // How many of the oldest (from the write position on) and of the newest (from 0) fit
  // into an output of `room` values.
  void CopyCounts(int room, int& older, int& newer) const;
  template <typename T>
  void CopyOut(const std::vector<T>& ring, T* out, int older, int newer) const {
    for (int i = 0; i < older; ++i) out[i] = ring[static_cast<std::size_t>(position_ + i)];
    for (int i = 0; i < newer; ++i) out[older + i] = ring[static_cast<std::size_t>(i)];
  }
  bool RestartIfRequested(bool& request);
  bool Clear();

  bool IsFull() const { return full_; }
  int GetCapacity() const { return capacity_; }

 private:
  int settling_;
  int capacity_;
  bool hasStorage_;
  bool full_;
  int position_ = 0;
  int skip_;
};
