#pragma once
// The global clock that decides when a new point (a new part of a long recording) is
// due during a long measurement. It is set up with a period and a size limit, started,
// and fed with the current time; it raises its point-due flag at whole multiples of the
// period (optionally aligned to the minute, hour or day) and when the buffers have
// written enough bytes.
//
// Every operation runs entirely inside the timer's own critical section and calls
// nothing outside it, so the timer's lock is always the inner one: a buffer may call
// the timer while holding its own lock, never the other way round.

#include <cstdint>

#include "platform/base/Sync.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

class TrendTimer {
 public:
  static constexpr std::int64_t kMinute = 600000000LL;
  static constexpr std::int64_t kHour = 36000000000LL;
  static constexpr std::int64_t kDay = 864000000000LL;
  static constexpr std::uint32_t kDefaultCountLimit = 3225806;

  TrendTimer() = default;
  TrendTimer(const TrendTimer&) = delete;
  TrendTimer& operator=(const TrendTimer&) = delete;

  // The one timer of the program.
  static TrendTimer& Global();

  // Stores the settings and clears every flag, count and time; a set-up that is enabled
  // waits for its first Start. The size limit is a byte count; the period is in 100 ns.
  void Setup(bool enabled, std::uint64_t sizeLimit, std::int64_t period, bool aligned);
  // When enabled: the first Start after a set-up makes the start itself a point and
  // places the next periodic point.
  void Start(const FILETIME& time);
  // Marks a point due when the next periodic point has been reached; missed points are
  // skipped, not repeated. Nothing before the first Start of an enabled set-up.
  void Tick(const FILETIME& time);
  // Stores the write-error byte.
  void SetHold(BYTE writeError);
  // Holds the timer for a simulated source: its stream times are a replay's, not the wall
  // clock's, so a part of a run is named after the moment it really began as well. Kept
  // apart from the write-error byte, which stops a measurement.
  void SetSourceHold(bool held);
  // Counts bytes written by a buffer; a point becomes due when the total exceeds the size
  // limit or the count of writes reaches the count limit. Nothing while a point is due
  // or while the timer is disabled.
  void AddWrite(std::uint64_t bytes);
  // Clears the due flag, the byte total and the write count (the point was taken).
  void ResetWriteCount();
  // The write count at which a point becomes due; set at program start.
  void SetCountLimit(std::uint32_t limit);

  bool IsEnabled() const;
  bool IsPeriodic() const;
  bool IsPointDue() const;
  bool IsStartPending() const;
  BYTE GetWriteError() const;
  bool IsSourceHeld() const;
  std::uint64_t GetByteTotal() const;
  std::uint32_t GetWriteCount() const;
  FILETIME GetNext() const;
  FILETIME GetCurrent() const;
  FILETIME GetLast() const;

 private:
  // The calendar boundary the first point is rounded down to for a period.
  static std::int64_t BoundarySpan(std::int64_t period);
  void ClearWrites();

  mutable CCriticalSection lock_;
  bool enabled_ = false;
  std::uint64_t sizeLimit_ = 0;
  std::int64_t period_ = 0;
  bool aligned_ = false;
  BYTE writeError_ = 0;
  bool sourceHeld_ = false;
  std::uint32_t writeCount_ = 0;
  std::uint32_t countLimit_ = kDefaultCountLimit;
  bool pointDue_ = false;
  bool startPending_ = false;
  std::uint64_t byteTotal_ = 0;
  FILETIME next_{};
  FILETIME current_{};
  FILETIME last_{};
};
