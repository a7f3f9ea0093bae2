#pragma once
// A test clock whose sleepers wait for the test: SleepMs returns only once the test has
// moved the clock past the sleeper's wake time, so a thread that polls by sleeping takes
// exactly as many steps as the test gives it. Waits that look at the clock (ClockWait.h)
// end when the test moves the clock past them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <set>

#include "platform/base/Clock.h"

namespace pm::test {

class SteppedClock final : public pm::Clock {
 public:
  std::uint64_t NowUtcFileTime() const override {
    std::lock_guard<std::mutex> g(lock_);
    return pm::ManualClock::kDefaultStart + steady_ * pm::kFileTimeUnitsPerMs;
  }
  std::uint64_t SteadyMs() const override {
    std::lock_guard<std::mutex> g(lock_);
    return steady_;
  }
  void SleepMs(std::uint32_t ms) override {
    std::unique_lock<std::mutex> g(lock_);
    const std::uint64_t wake = steady_ + ms;
    const auto it = wakes_.insert(wake);
    changed_.notify_all();
    changed_.wait(g, [&] { return steady_ >= wake; });
    wakes_.erase(it);
    changed_.notify_all();
  }

  void AdvanceMs(std::uint64_t ms) {
    std::lock_guard<std::mutex> g(lock_);
    steady_ += ms;
    changed_.notify_all();
  }
  // Waits (at most the real-time guard, so that a broken test fails instead of hanging)
  // until that many threads sleep on the clock and wait for a later time than now (a
  // sleeper that the last step woke counts again only once it sleeps anew).
  bool WaitForSleepers(int count, int guardMs = 10000) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::milliseconds(guardMs), [&] { return Blocked() >= count; });
  }
  int Sleepers() const {
    std::lock_guard<std::mutex> g(lock_);
    return Blocked();
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  int Blocked() const { return static_cast<int>(std::distance(wakes_.upper_bound(steady_), wakes_.end())); }

  std::uint64_t steady_ = 0;
  std::multiset<std::uint64_t> wakes_;
};

}  // namespace pm::test
