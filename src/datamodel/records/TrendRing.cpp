/*
 * Holds the most recent points of a trend in parallel arrays, oldest first from index 0, with
 * running extremes for the main value and for each row. Push appends a point and makes it the
 * current column, which SetValue then fills row by row, so Push has to come first. When space runs
 * out or the display window moves on, DropOldest shifts the remaining points to the front. Seconds
 * are counted from an origin that is either given at allocation or taken from the shared, locked
 * time base at the first Push.
 */
#include "datamodel/records/TrendRing.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/values/FileTimes.h"
#include "platform/base/Sync.h"

namespace {

// Serves both as the mark for "no value" and as the start of the extremes, so a minimum above its
// maximum means that nothing was counted.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr std::int64_t kOnePointSpan = 10000;  // 1 ms in 100 ns units

// Only values below the largest double take part in the extremes (it marks "no value").
bool IsCounted(double value) { return value < kLargest; }

void Count(double value, double& minimum, double& maximum) {
  // NaN is left out too, because its comparison with the largest double is false.
  if (!IsCounted(value)) return;
  minimum = std::min(minimum, value);
  maximum = std::max(maximum, value);
}

std::uint64_t ToCount(const FILETIME& t) { return MakeFileTime64(t.dwLowDateTime, t.dwHighDateTime); }

FILETIME FromCount(std::uint64_t count) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(count);
  t.dwHighDateTime = static_cast<DWORD>(count >> 32);
  return t;
}

template <class T>
void Release(std::vector<T>& array) {
  // Swapping with an empty vector gives the memory back, which clear() alone need not do.
  std::vector<T>().swap(array);
}

// Moves the elements [n, n + count) to the front.
template <class T>
void MoveToFront(std::vector<T>& array, std::uint32_t n, std::uint32_t count) {
  // The marks are optional, and their array stays empty until AllocateMarks. The ranges may
  // overlap; copying upwards is right because the target lies before the source.
  if (array.empty()) return;
  std::copy(array.begin() + n, array.begin() + n + count, array.begin());
}

struct TimeBaseState {
  CCriticalSection lock;
  bool set = false;
  FILETIME time = GetLocalFileTime();
};

// Made on first use; the program touches it at start so that the time is the start time.
TimeBaseState& TimeBase() {
  static TimeBaseState state;
  return state;
}

}  // namespace

// ---- MeasTimeBase

void MeasTimeBase::Reset() {
  TimeBaseState& base = TimeBase();
  CSingleLock lock(&base.lock, TRUE);
  // Only the flag is cleared: GetTime returns the former time until SetIfUnset stores a new one.
  base.set = false;
}

void MeasTimeBase::SetIfUnset(const FILETIME& time) {
  TimeBaseState& base = TimeBase();
  CSingleLock lock(&base.lock, TRUE);
  // Test and store happen under one lock, so of several threads the first sets the time and the
  // rest change nothing.
  if (base.set) return;
  base.time = time;
  base.set = true;
}

FILETIME MeasTimeBase::GetTime() {
  TimeBaseState& base = TimeBase();
  CSingleLock lock(&base.lock, TRUE);
  return base.time;
}

bool MeasTimeBase::IsSet() {
  TimeBaseState& base = TimeBase();
  CSingleLock lock(&base.lock, TRUE);
  return base.set;
}

// ---- TrendRing

bool TrendRing::Allocate(std::uint32_t keepCount, std::uint32_t capacity, std::uint32_t rowCount) {
  // The old arrays go first, marks included, so AllocateMarks has to be called again after each
  // allocation.
  FreeArrays();
  originPending_ = true;
  rowCount_ = rowCount;
  if (rowCount == 0) return true;
  // The ring always needs one slot beyond the kept points.
  if (keepCount == std::numeric_limits<std::uint32_t>::max()) {
    FreeArrays();
    return false;
  }
  // Keeping 100 points with a capacity of 100 gives 101 slots. The largest keepCount was refused
  // above, as adding 1 would wrap it to 0.
  if (capacity <= keepCount) capacity = keepCount + 1;
  try {
    times_.assign(capacity, FILETIME{});
    seconds_.assign(capacity, 0.0);
    values_.assign(capacity, 0.0);
    rows_.assign(rowCount, std::vector<double>(capacity, 0.0));
    rowMin_.assign(rowCount, kLargest);
    rowMax_.assign(rowCount, -kLargest);
  } catch (const std::bad_alloc&) {
    // Some arrays may already have their new size when another fails; all are freed so that none
    // is left alone.
    FreeArrays();
    return false;
  } catch (const std::length_error&) {
    FreeArrays();
    return false;
  }
  keepCount_ = keepCount;
  capacity_ = capacity;
  ResetExtremes();
  return true;
}

bool TrendRing::AllocateWithOrigin(std::uint32_t keepCount, std::uint32_t capacity, std::uint32_t rowCount,
                                   const FILETIME& origin) {
  const bool ok = Allocate(keepCount, capacity, rowCount);
  // The origin is stored after Allocate, which marks it as pending, and it is kept even when the
  // allocation failed.
  origin_ = origin;
  originPending_ = false;
  return ok;
}

bool TrendRing::AllocateMarks() {
  if (!HasArrays()) return false;
  try {
    marks_.assign(capacity_, 0);
  } catch (const std::bad_alloc&) {
    Release(marks_);
    return false;
  }
  return true;
}

void TrendRing::FreeArrays() {
  Release(times_);
  Release(seconds_);
  Release(values_);
  Release(rows_);
  Release(rowMin_);
  Release(rowMax_);
  Release(marks_);
  count_ = 0;
  currentColumn_ = 0;
  keepCount_ = 0;
  capacity_ = 0;
  rowCount_ = 0;
}

void TrendRing::ResetExtremes() {
  valueMin_ = kLargest;
  valueMax_ = -kLargest;
  std::fill(rowMin_.begin(), rowMin_.end(), kLargest);
  std::fill(rowMax_.begin(), rowMax_.end(), -kLargest);
}

void TrendRing::RecomputeExtremes() {
  // Extremes can only widen while counting, so after points are dropped they are rebuilt from the
  // points left.
  ResetExtremes();
  for (std::uint32_t i = 0; i < count_; ++i) Count(values_[i], valueMin_, valueMax_);
  for (std::size_t row = 0; row < rows_.size(); ++row)
    for (std::uint32_t i = 0; i < count_; ++i) Count(rows_[row][i], rowMin_[row], rowMax_[row]);
}

void TrendRing::Push(const FILETIME& time, double value) {
  if (!HasArrays()) return;
  // With 150 slots and 100 points to keep, a full ring drops 50 at once and then takes 50 pushes
  // without moving anything. The capacity exceeds keepCount_, so at least one slot gets free.
  if (count_ >= capacity_) DropOldest(capacity_ - keepCount_);
  if (originPending_) {
    origin_ = MeasTimeBase::GetTime();
    originPending_ = false;
  }
  times_[count_] = time;
  seconds_[count_] = FileTimeDiffSeconds(time, origin_);
  values_[count_] = value;
  // After a drop the slot may still hold the mark of a point that was moved.
  if (!marks_.empty()) marks_[count_] = 0;
  Count(value, valueMin_, valueMax_);
  currentColumn_ = count_;
  ++count_;
}

void TrendRing::SetValue(std::uint32_t row, double value) {
  if (row >= rows_.size() || count_ == 0) return;
  rows_[row][currentColumn_] = value;
  Count(value, rowMin_[row], rowMax_[row]);
}

void TrendRing::DropOldest(std::uint32_t n) {
  if (n >= count_) {
    count_ = 0;
    currentColumn_ = 0;
    return;
  }
  // The count is lowered first, as the moves and the new extremes work on the remaining points.
  // Dropping 2 of 5 moves indexes 2 to 4 to 0 to 2, and the current column becomes 2.
  count_ -= n;
  MoveToFront(times_, n, count_);
  MoveToFront(seconds_, n, count_);
  MoveToFront(values_, n, count_);
  MoveToFront(marks_, n, count_);
  for (std::vector<double>& row : rows_) MoveToFront(row, n, count_);
  // The newest point moved with the others.
  currentColumn_ = count_ - 1;
  RecomputeExtremes();
}

void TrendRing::MarkAtTime(const FILETIME& time) {
  if (marks_.empty()) return;
  // The search runs from the newest point, so of several with the same time the latest is marked;
  // without a match nothing changes.
  for (std::uint32_t i = count_; i > 0; --i) {
    if (FileTimeEqual(times_[i - 1], time)) {
      marks_[i - 1] = 1;
      return;
    }
  }
}

void TrendRing::UpdateWindow(FILETIME& start, FILETIME& end, double& startSeconds, double& endSeconds,
                             std::int64_t span) {
  if (count_ == 0) return;
  const FILETIME& newest = times_[count_ - 1];
  // Without a span the window covers all the points and none is dropped. A single point gets a
  // window of 1 ms, as its width would otherwise be 0.
  if (span <= 0) {
    start = times_[0];
    startSeconds = seconds_[0];
    if (count_ == 1) {
      end = FileTimeAdd(start, kOnePointSpan);
      endSeconds = FileTimeDiffSeconds(end, origin_);
    } else {
      end = newest;
      endSeconds = seconds_[count_ - 1];
    }
    return;
  }
  // The caller keeps the window between calls; it stays in place until the newest point lies
  // beyond its end.
  if (FileTimeLess(end, newest)) {
    if (endSeconds == 0.0) {  // no window placed yet
      start = origin_;
      end = FileTimeAdd(origin_, span);
    }
    if (FileTimeLess(end, newest)) {
      // As many steps of a third of the span as reach the newest point, in one go. A
      // span below 3 units still moves by 1, where stepping by 0 would never end.
      const auto step = static_cast<std::uint64_t>(std::max<std::int64_t>(span / 3, 1));
      const std::uint64_t gap = ToCount(newest) - ToCount(end);
      // Rounded up: with span 30, end 100 and newest 125 the step is 10 and the gap 25, so 3 steps
      // give end 130 and start 100.
      const std::uint64_t steps = gap / step + (gap % step != 0 ? 1 : 0);
      end = FromCount(ToCount(end) + steps * step);
      start = FileTimeSub(end, span);
    }
    startSeconds = FileTimeDiffSeconds(start, origin_);
    endSeconds = FileTimeDiffSeconds(end, origin_);
  }
  std::uint32_t before = 0;
  while (before < count_ && FileTimeLess(times_[before], start)) ++before;
  // The count stops at the first point not before the start, so times are expected in ascending
  // order. Dropping comes last because newest refers into the array that is shifted.
  if (before > 0) DropOldest(before);
}

// An unknown row answers like one without counted values.
double TrendRing::GetRowMin(std::uint32_t row) const { return row < rowMin_.size() ? rowMin_[row] : kLargest; }

double TrendRing::GetRowMax(std::uint32_t row) const { return row < rowMax_.size() ? rowMax_[row] : -kLargest; }
