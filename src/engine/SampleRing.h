#pragma once
// The fixed-capacity rings in which processors keep a record and its pre-trigger part. The four kinds differ
// only in what one entry holds. Arrays are allocated only by Init; Push, called for every sample position,
// neither allocates nor locks. A ring of capacity 0 owns nothing, reads as full at once (a processor
// without a pre-trigger part counts that part as full) and accepts no entries.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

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

// Where a ring keeps its entries: one array of whole entries.
template <class Entry>
class EntryArray {
 public:
  Entry* Data() { return entries_.get(); }
  const Entry* Data() const { return entries_.get(); }

 protected:
  bool Allocate(std::uint32_t capacity) {
    entries_.reset(new (std::nothrow) Entry[capacity]);
    return entries_ != nullptr;
  }
  void Release() { entries_.reset(); }
  const Entry& Get(std::uint32_t i) const { return entries_[i]; }
  void Put(std::uint32_t i, const Entry& entry) { entries_[i] = entry; }
  void Move(std::uint32_t from, std::uint32_t count, std::uint32_t to) {
    std::copy(entries_.get() + from, entries_.get() + from + count, entries_.get() + to);
  }

 private:
  std::unique_ptr<Entry[]> entries_;
};

// Samples with a flag byte kept as two arrays, so that a record's values copy as one block and its flags as
// another (the layout of a waveform buffer), or trade places with a buffer's arrays of the same size.
class ValueFlagArrays {
 public:
  double* Values() { return values_.data(); }
  const double* Values() const { return values_.data(); }
  std::uint8_t* Flags() { return flags_.data(); }
  const std::uint8_t* Flags() const { return flags_.data(); }
  // The arrays themselves, to be exchanged for others of their sizes (never resized).
  std::vector<double>& ValueArray() { return values_; }
  std::vector<std::uint8_t>& FlagArray() { return flags_; }

 protected:
  bool Allocate(std::uint32_t capacity) {
    try {
      values_.resize(capacity);
      flags_.resize(capacity);
    } catch (const std::bad_alloc&) {
      Release();
      return false;
    }
    return true;
  }
  void Release() {
    std::vector<double>().swap(values_);
    std::vector<std::uint8_t>().swap(flags_);
  }
  SampleFlagEntry Get(std::uint32_t i) const { return {values_[i], flags_[i]}; }
  void Put(std::uint32_t i, const SampleFlagEntry& entry) {
    values_[i] = entry.value;
    flags_[i] = entry.flag;
  }
  void Move(std::uint32_t from, std::uint32_t count, std::uint32_t to) {
    std::copy(values_.begin() + from, values_.begin() + from + count, values_.begin() + to);
    std::copy(flags_.begin() + from, flags_.begin() + from + count, flags_.begin() + to);
  }

 private:
  std::vector<double> values_;
  std::vector<std::uint8_t> flags_;
};

template <class Entry, class Storage = EntryArray<Entry>>
class BasicSampleRing : public Storage {
 public:
  // False (and a ring of capacity 0) when the memory cannot be had.
  bool Init(std::uint32_t capacity, std::uint32_t percentage = 0) {
    Free();
    if (capacity > 0) {
      if (!this->Allocate(capacity)) {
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
    this->Release();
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
    this->Put(position_, entry);
    if (++position_ >= capacity_) {
      position_ = 0;
      full_ = true;
    }
  }

  // count entries as count calls of Push would leave them; at(k) gives the k-th.
  template <class At>
  void PushEach(std::uint32_t count, At at) {
    PushChunks(count, [this, &at](std::uint32_t position, std::uint32_t k, std::uint32_t chunk) {
      for (std::uint32_t j = 0; j < chunk; ++j) {
        this->Put(position + j, at(k + j));
      }
    });
  }

  // The same by chunks between the ring's ends, so that a plain source copies as one block: write(position,
  // k, chunk) stores the entries k to k + chunk - 1 from the ring's index position on.
  template <class Write>
  void PushChunks(std::uint32_t count, Write write) {
    if (capacity_ == 0 || count == 0) {
      return;
    }
    if (position_ >= capacity_) {
      position_ = 0;
    }
    for (std::uint32_t k = 0; k < count;) {
      const std::uint32_t chunk = std::min(count - k, capacity_ - position_);
      write(position_, k, chunk);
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
      this->Put(copied++, source.Get((source.position_ + k) % source.capacity_));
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
    this->Move(capacity_ - k, k, 0);
    position_ = k;
    full_ = k >= capacity_;
  }

  decltype(auto) operator[](std::uint32_t i) const { return this->Get(i); }
  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t Position() const { return position_; }
  std::uint32_t PercentCount() const { return percentCount_; }
  bool IsFull() const { return full_; }
  bool IsAllocated() const { return allocated_; }

 private:
  std::uint32_t capacity_ = 0;
  std::uint32_t position_ = 0;
  std::uint32_t percentCount_ = 0;
  bool allocated_ = false;
  bool full_ = true;
};

using SampleRing = BasicSampleRing<double>;
using SampleFlagRing = BasicSampleRing<SampleFlagEntry>;
using ValueFlagRing = BasicSampleRing<SampleFlagEntry, ValueFlagArrays>;
using DualSampleRing = BasicSampleRing<DualSampleEntry>;
using ComplexSampleRing = BasicSampleRing<ComplexSampleEntry>;
