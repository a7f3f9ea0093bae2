/*
 * Gives the program its time through one replaceable clock: the free functions ask the installed
 * one, or the operating system's when none is installed. ManualClock's sleep advances its own
 * counters instead of waiting. Only a pointer is kept, so an installed clock must outlive its use.
 */
#include "platform/base/Clock.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace pm {
namespace {

class OsClock final : public Clock {
 public:
  std::uint64_t NowUtcFileTime() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // FILETIME counts 100 ns units, 10,000,000 a second: 1.5 s after the Unix epoch gives
    // 15,000,000.
    const std::int64_t units = static_cast<std::int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
    return kUnixEpochAsFileTime + static_cast<std::uint64_t>(units);
  }
  std::uint64_t SteadyMs() const override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
  }
  void SleepMs(std::uint32_t ms) override {
    if (ms == 0)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  int SetWallTime(std::uint64_t utcFileTime) override {
    // An earlier time would wrap around in the unsigned subtraction.
    if (utcFileTime < kUnixEpochAsFileTime) return EINVAL;
    const std::uint64_t units = utcFileTime - kUnixEpochAsFileTime;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(units / 10000000);
    ts.tv_nsec = static_cast<long>(units % 10000000) * 100;
    return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno;
  }
};

std::atomic<Clock*> g_clock{nullptr};

}  // namespace

// A clock that does not override this refuses to be set.
int Clock::SetWallTime(std::uint64_t) { return EPERM; }

Clock& SystemClock() {
  static OsClock clock;
  return clock;
}

Clock* SetClock(Clock* clock) {
  // The system clock is stored as null but returned as itself, so passing the result back to
  // SetClock restores the earlier state.
  Clock* previous = g_clock.exchange(clock == &SystemClock() ? nullptr : clock);
  return previous ? previous : &SystemClock();
}

Clock& CurrentClock() {
  Clock* clock = g_clock.load();
  return clock ? *clock : SystemClock();
}

std::uint64_t NowUtcFileTime() { return CurrentClock().NowUtcFileTime(); }
std::uint64_t SteadyMs() { return CurrentClock().SteadyMs(); }

void ManualClock::SleepMs(std::uint32_t ms) {
  AdvanceMs(ms);
  // Lets other threads run, as a real sleep would.
  std::this_thread::yield();
}

void ManualClock::AdvanceMs(std::uint64_t ms) {
  steady_.fetch_add(ms);
  utc_.fetch_add(ms * kFileTimeUnitsPerMs);
}

}  // namespace pm
