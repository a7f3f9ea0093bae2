#pragma once
// The one replaceable clock of the program. Every time call of the platform (system
// and local time, ticks, Sleep) reads the clock installed here, so that tests can
// stand time still, set it and move it forward.

#include <atomic>
#include <cstdint>

namespace pm {

// 100 ns units between 1601-01-01 and 1970-01-01 (UTC).
inline constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
inline constexpr std::uint64_t kFileTimeUnitsPerMs = 10000;

class Clock {
 public:
  virtual ~Clock() = default;
  // Real time: 100 ns units since 1601-01-01 UTC.
  virtual std::uint64_t NowUtcFileTime() const = 0;
  // Steady milliseconds from an arbitrary start; never goes back.
  virtual std::uint64_t SteadyMs() const = 0;
  // Lets the calling thread wait; a manual clock lets the time pass instead.
  virtual void SleepMs(std::uint32_t ms) = 0;
  // Sets the real time; 0 on success, else the errno of the failure (EPERM without the
  // privilege, and for a clock that cannot be set). Steady time is not touched.
  virtual int SetWallTime(std::uint64_t utcFileTime);
};

// The clock of the operating system.
Clock& SystemClock();

// Installs a clock (nullptr = the system clock) and returns the previous one (never
// null). The clock must outlive every reader: uninstall it only after the threads
// that read it have stopped.
Clock* SetClock(Clock* clock);
// The installed clock.
Clock& CurrentClock();

// Shorthands for the installed clock.
std::uint64_t NowUtcFileTime();
std::uint64_t SteadyMs();

// A clock that only moves when told. Safe to read from any thread while a test sets
// or advances it. SleepMs advances it by the slept time and returns at once, so code
// that waits by sleeping runs without delay.
class ManualClock final : public Clock {
 public:
  // 2024-01-01 00:00:00 UTC, a fixed and unremarkable start.
  static constexpr std::uint64_t kDefaultStart = 133485408000000000ull;

  explicit ManualClock(std::uint64_t utcFileTime = kDefaultStart, std::uint64_t steadyMs = 0)
      : utc_(utcFileTime), steady_(steadyMs) {}

  std::uint64_t NowUtcFileTime() const override { return utc_.load(); }
  std::uint64_t SteadyMs() const override { return steady_.load(); }
  void SleepMs(std::uint32_t ms) override;
  int SetWallTime(std::uint64_t utcFileTime) override {
    SetUtcFileTime(utcFileTime);
    return 0;
  }

  void SetUtcFileTime(std::uint64_t utcFileTime) { utc_.store(utcFileTime); }
  void SetSteadyMs(std::uint64_t ms) { steady_.store(ms); }
  // Moves real time and steady time forward together.
  void AdvanceMs(std::uint64_t ms);

 private:
  std::atomic<std::uint64_t> utc_;
  std::atomic<std::uint64_t> steady_;
};

// Installs a clock for the lifetime of the scope and restores the previous one.
class ClockScope {
 public:
  explicit ClockScope(Clock& clock) : previous_(SetClock(&clock)) {}
  ~ClockScope() { SetClock(previous_); }
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;

 private:
  Clock* previous_;
};

}  // namespace pm
