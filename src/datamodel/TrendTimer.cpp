/*
 * Decides when the next trend point is due, by elapsed time, by bytes written or by number of
 * writes. Setup arms the timer, the first Start after it places the schedule and marks a point
 * due, and then Tick and AddWrite look for the next one. Once a point is due both stop looking
 * until ResetWriteCount takes the mark away. Each public operation holds the one lock for its
 * whole length, so a reader sees no half-made change.
 */
#include "datamodel/TrendTimer.h"

#include "core/FileTimes.h"

namespace {

// The critical section for the whole of one operation.
class TimerLock {
 public:
  explicit TimerLock(CCriticalSection& section) : section_(section) { section_.Lock(); }
  ~TimerLock() { section_.Unlock(); }
  TimerLock(const TimerLock&) = delete;
  TimerLock& operator=(const TimerLock&) = delete;

 private:
  CCriticalSection& section_;
};

}  // namespace

TrendTimer& TrendTimer::Global() {
  static TrendTimer timer;
  return timer;
}

std::int64_t TrendTimer::BoundarySpan(std::int64_t period) {
  if (period < kHour) return kMinute;
  if (period < kDay) return kHour;
  return kDay;
}

// Takes no lock itself; the callers already hold it.
void TrendTimer::ClearWrites() {
  byteTotal_ = 0;
  writeCount_ = 0;
}

void TrendTimer::Setup(bool enabled, std::uint64_t sizeLimit, std::int64_t period, bool aligned) {
  TimerLock hold(lock_);
  enabled_ = enabled;
  sizeLimit_ = sizeLimit;
  period_ = period;
  aligned_ = aligned;
  periodic_ = period > 0;
  writeError_ = 0;
  pointDue_ = false;
  ClearWrites();
  startPending_ = enabled;
  next_ = current_ = last_ = FILETIME{};
}

void TrendTimer::Start(const FILETIME& time) {
  TimerLock hold(lock_);
  if (!enabled_) return;
  current_ = time;
  // Further starts only refresh the current time; the schedule stays until Setup arms the timer
  // again.
  if (!startPending_) return;
  startPending_ = false;
  if (periodic_) {
    // With alignment, a 15 minute period started at 10:07:42 counts from 10:07:00, so the next
    // point falls at 10:22:00.
    const FILETIME base = aligned_ ? FileTimeFloorTo(time, BoundarySpan(period_)) : time;
    next_ = FileTimeAdd(base, period_);
  }
  pointDue_ = true;
  last_ = time;
  ClearWrites();
}

void TrendTimer::Tick(const FILETIME& time) {
  TimerLock hold(lock_);
  current_ = time;
  // Before the first start the next point is not placed yet; a tick then would mark
  // points counted from the year 1601.
  if (!enabled_ || startPending_) return;
  if (pointDue_ || !periodic_ || FileTimeLess(time, next_)) return;
  // Whole periods missed are skipped and give one point. With a 10 minute period, next at 10:00
  // and a tick at 10:25, periods is 2, last becomes 10:20 and next 10:30.
  const std::int64_t periods = FileTimeDiff(time, next_) / period_;
  pointDue_ = true;
  last_ = FileTimeAdd(next_, periods * period_);
  next_ = FileTimeAdd(last_, period_);
  ClearWrites();
}

void TrendTimer::SetHold(BYTE writeError) {
  TimerLock hold(lock_);
  writeError_ = writeError;
}

void TrendTimer::AddWrite(std::uint64_t bytes) {
  TimerLock hold(lock_);
  // A disabled timer (the hardware module's all-zero set-up) has no size limit to reach.
  if (!enabled_ || pointDue_) return;
  byteTotal_ += bytes;
  ++writeCount_;
  // The byte total must exceed its limit, while the write count only has to reach its own.
  if (byteTotal_ > sizeLimit_ || writeCount_ >= countLimit_) {
    ClearWrites();
    pointDue_ = true;
    last_ = current_;
  }
}

void TrendTimer::ResetWriteCount() {
  TimerLock hold(lock_);
  pointDue_ = false;
  ClearWrites();
}

void TrendTimer::SetCountLimit(std::uint32_t limit) {
  TimerLock hold(lock_);
  countLimit_ = limit;
}

bool TrendTimer::IsEnabled() const {
  TimerLock hold(lock_);
  return enabled_;
}

bool TrendTimer::IsPeriodic() const {
  TimerLock hold(lock_);
  return periodic_;
}

bool TrendTimer::IsPointDue() const {
  TimerLock hold(lock_);
  return pointDue_;
}

bool TrendTimer::IsStartPending() const {
  TimerLock hold(lock_);
  return startPending_;
}

BYTE TrendTimer::GetWriteError() const {
  TimerLock hold(lock_);
  return writeError_;
}

std::uint64_t TrendTimer::GetByteTotal() const {
  TimerLock hold(lock_);
  return byteTotal_;
}

std::uint32_t TrendTimer::GetWriteCount() const {
  TimerLock hold(lock_);
  return writeCount_;
}

FILETIME TrendTimer::GetNext() const {
  TimerLock hold(lock_);
  return next_;
}

FILETIME TrendTimer::GetCurrent() const {
  TimerLock hold(lock_);
  return current_;
}

FILETIME TrendTimer::GetLast() const {
  TimerLock hold(lock_);
  return last_;
}
