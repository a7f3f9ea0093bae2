#include "datamodel/records/TrendTimer.h"

#include "core/values/FileTimes.h"

namespace {

// A copy of one field taken under the lock.
template <class T>
T Locked(CCriticalSection& section, const T& field) {
  CSingleLock hold(&section, TRUE);
  return field;
}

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

void TrendTimer::ClearWrites() {
  byteTotal_ = 0;
  writeCount_ = 0;
}

void TrendTimer::Setup(bool enabled, std::uint64_t sizeLimit, std::int64_t period, bool aligned) {
  CSingleLock hold(&lock_, TRUE);
  enabled_ = enabled;
  sizeLimit_ = sizeLimit;
  period_ = period;
  aligned_ = aligned;
  writeError_ = 0;
  sourceHeld_ = false;
  pointDue_ = false;
  ClearWrites();
  startPending_ = enabled;
  next_ = current_ = last_ = FILETIME{};
}

void TrendTimer::Start(const FILETIME& time) {
  CSingleLock hold(&lock_, TRUE);
  if (!enabled_) return;
  current_ = time;
  if (!startPending_) return;
  startPending_ = false;
  if (period_ > 0) {
    const FILETIME base = aligned_ ? FileTimeFloorTo(time, BoundarySpan(period_)) : time;
    next_ = FileTimeAdd(base, period_);
  }
  pointDue_ = true;
  last_ = time;
  ClearWrites();
}

void TrendTimer::Tick(const FILETIME& time) {
  CSingleLock hold(&lock_, TRUE);
  current_ = time;
  // Before the first start the next point is not placed yet; a tick then would mark
  // points counted from the year 1601.
  if (!enabled_ || startPending_) return;
  if (pointDue_ || period_ <= 0 || FileTimeLess(time, next_)) return;
  const std::int64_t periods = FileTimeDiff(time, next_) / period_;
  pointDue_ = true;
  last_ = FileTimeAdd(next_, periods * period_);
  next_ = FileTimeAdd(last_, period_);
  ClearWrites();
}

void TrendTimer::SetHold(BYTE writeError) {
  CSingleLock hold(&lock_, TRUE);
  writeError_ = writeError;
}

void TrendTimer::SetSourceHold(bool held) {
  CSingleLock hold(&lock_, TRUE);
  sourceHeld_ = held;
}

void TrendTimer::AddWrite(std::uint64_t bytes) {
  CSingleLock hold(&lock_, TRUE);
  // A disabled timer (the hardware module's all-zero set-up) counts nothing: with its
  // limit of 0 the first write would raise a point that no one takes while the timer
  // is off, and the on-line board's cycle waits as long as a point is due.
  if (!enabled_ || pointDue_) return;
  byteTotal_ += bytes;
  ++writeCount_;
  if (byteTotal_ > sizeLimit_ || writeCount_ >= countLimit_) {
    ClearWrites();
    pointDue_ = true;
    last_ = current_;
  }
}

void TrendTimer::ResetWriteCount() {
  CSingleLock hold(&lock_, TRUE);
  pointDue_ = false;
  ClearWrites();
}

void TrendTimer::SetCountLimit(std::uint32_t limit) {
  CSingleLock hold(&lock_, TRUE);
  countLimit_ = limit;
}

bool TrendTimer::IsEnabled() const { return Locked(lock_, enabled_); }

bool TrendTimer::IsPeriodic() const { return Locked(lock_, period_) > 0; }

bool TrendTimer::IsPointDue() const { return Locked(lock_, pointDue_); }

bool TrendTimer::IsStartPending() const { return Locked(lock_, startPending_); }

BYTE TrendTimer::GetWriteError() const { return Locked(lock_, writeError_); }

bool TrendTimer::IsSourceHeld() const { return Locked(lock_, sourceHeld_); }

std::uint64_t TrendTimer::GetByteTotal() const { return Locked(lock_, byteTotal_); }

std::uint32_t TrendTimer::GetWriteCount() const { return Locked(lock_, writeCount_); }

FILETIME TrendTimer::GetNext() const { return Locked(lock_, next_); }

FILETIME TrendTimer::GetCurrent() const { return Locked(lock_, current_); }

FILETIME TrendTimer::GetLast() const { return Locked(lock_, last_); }
