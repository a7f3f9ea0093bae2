#pragma once
// The run-up options of the whole program ([RUNUP GLOBALS] of the settings file): how
// large a run-up file may grow, how long a run-up may last, the trend axis, the span of
// the on-line trend and how many readings one run-up may take.

#include <cstdint>

class RunupGlobals {
 public:
  static constexpr std::int32_t kRunupModule = 3;

  RunupGlobals() = default;

  // The values after construction, except the reading limit, which stays.
  void Reset();
  // The size limit in bytes: 0 MiB counts as 1 MiB; the limit taken as unsigned is
  // capped at 10000 MiB (so a negative one is 10000 MiB).
  std::uint64_t GetMaxFileBytes() const;
  // The duration in 100-ns units: the duration taken as unsigned times the time unit
  // (1 hours, 2 minutes, any other code days).
  std::uint64_t GetDuration() const;
  // True when a reading limit above 0 is set, the run-up module is current and the count
  // of completed readings exceeds the limit.
  bool IsOverReadingLimit(std::int32_t readingCount) const;

  std::int32_t sizeLimit = 1000;        // "max memory size", MiB
  std::int32_t timeUnit = 0;            // "time unit": 0 days, 1 hours, 2 minutes
  std::int32_t duration = 0;            // "length", in the time unit
  std::int32_t trendAxis = 0;           // "trend axe": code 0 or 1
  std::int32_t onlineTrendMinutes = 0;  // "online trend minutes"
  std::int32_t readingLimit = -1;       // "max readings": 0 or less is no limit
};

RunupGlobals& GetRunupGlobals();
