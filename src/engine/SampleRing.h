#pragma once
// The fixed-capacity rings in which processors keep a record and its pre-trigger part. The four kinds differ
// only in what one entry holds. Arrays are allocated only by Init; Push, called for every sample position,
// neither allocates nor locks. A ring of capacity 0 owns nothing, reads as full at once (a processor
// without a pre-trigger part counts that part as full) and accepts no entries.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

struct SampleFlagEntry {
  double value = 0.0;
  std::uint8_t flag = 0;
};

struct DualSampleEntry {
  double first = 0.0;
  double second = 0.0;
  std::uint8_t flag = 0;
};

struct ComplexSampleEntry {
  double re = 0.0;
  double im = 0.0;
};

template <class Entry>
class BasicSampleRing {
 public:
  // False (and a ring of capacity 0) when the memory cannot be had.
  bool Init(std::uint32_t capacity, std::uint32_t percentage = 0) {
    Free();
    if (capacity > 0) {
      entries_.reset(new (std::nothrow) Entry[capacity]);
      if (entries_ == nullptr) {
        Reset();
        return false;
      }
    }
    capacity_ = capacity;
    allocated_ = capacity > 0;
    percentCount_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(capacity) * percentage / 100);
    Reset();
    return true;
  }

  void Reset() {
    position_ = 0;
    full_ = !allocated_;
  }

  void Free() {
    entries_.reset();
    capacity_ = 0;
    allocated_ = false;
    percentCount_ = 0;
    Reset();
  }

  void Push(const Entry& entry) {
    if (capacity_ == 0) {
      return;
    }
    if (position_ >= capacity_) {  // after a copy or an overlap that filled the ring
      position_ = 0;
    }
    entries_[position_] = entry;
    if (++position_ >= capacity_) {
      position_ = 0;
      full_ = true;
    }
  }

  // count entries as count calls of Push would leave them; at(k) gives the k-th. Chunks between the ring's
  // ends, so that a plain source copies as one block.
  template <class At>
  void PushEach(std::uint32_t count, At at) {
    if (capacity_ == 0 || count == 0) {
      return;
    }
    if (position_ >= capacity_) {
      position_ = 0;
    }
    for (std::uint32_t k = 0; k < count;) {
      const std::uint32_t chunk = std::min(count - k, capacity_ - position_);
      Entry* out = entries_.get() + position_;
      for (std::uint32_t j = 0; j < chunk; ++j) {
        out[j] = at(k + j);
      }
      k += chunk;
      position_ += chunk;
      if (position_ >= capacity_) {
        position_ = 0;
        full_ = true;
      }
    }
  }

  // The source, taken as full, oldest first, until this ring's capacity is reached.
  void CopyInOrder(const BasicSampleRing& source) {
    std::uint32_t copied = 0;
    for (std::uint32_t k = 0; k < source.capacity_ && copied < capacity_; ++k) {
      entries_[copied++] = source.entries_[(source.position_ + k) % source.capacity_];
    }
    position_ = copied;
    full_ = copied >= capacity_;
  }

  // Moves the newest percentage-count entries of a record that has just filled the ring to its start, so
  // that the next record begins with the overlap of this one.
  void KeepOverlap() {
    const std::uint32_t k = percentCount_;
    if (k == 0) {
      position_ = 0;
      full_ = !allocated_;
      return;
    }
    std::copy(entries_.get() + capacity_ - k, entries_.get() + capacity_, entries_.get());
    position_ = k;
    full_ = k >= capacity_;
  }

  const Entry& operator[](std::uint32_t i) const { return entries_[i]; }
  Entry* Data() { return entries_.get(); }
  const Entry* Data() const { return entries_.get(); }
  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t Position() const { return position_; }
  std::uint32_t PercentCount() const { return percentCount_; }
  bool IsFull() const { return full_; }
  bool IsAllocated() const { return allocated_; }

 private:
  std::unique_ptr<Entry[]> entries_;
  std::uint32_t capacity_ = 0;
  std::uint32_t position_ = 0;
  std::uint32_t percentCount_ = 0;
  bool allocated_ = false;
  bool full_ = true;
};

using SampleRing = BasicSampleRing<double>;
using SampleFlagRing = BasicSampleRing<SampleFlagEntry>;
using DualSampleRing = BasicSampleRing<DualSampleEntry>;
using ComplexSampleRing = BasicSampleRing<ComplexSampleEntry>;
