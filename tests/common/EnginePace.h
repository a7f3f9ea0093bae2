#pragma once
// Measuring on the engine's real thread while a page polls on the test's manual clock.
// A test that moves the clock at a fixed pace against the engine's thread overtakes a slow
// thread (a loaded machine, a sanitizer build): the clock's time limits beneath the
// measurement (the boards' watchdog among them) run out although the engine is fine. Here
// the clock moves one poll period at a time, and only when the page has something to poll:
// fresh data in a buffer, or the engine's end. A quiet engine may itself wait on the clock,
// so it gets a step after a pause of real time too. Real time bounds the whole only as a
// guard, so that a broken measurement fails instead of hanging.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "common/Slowdown.h"
#include "platform/ui/UiHarness.h"

namespace pm::test {

// Whether one of the buffers holds data its page has not taken yet (the page clears the
// mark when it polls). Buffer is m7100::DataBuffer or one derived from it.
template <class Buffer>
bool AnyFreshData(const std::vector<Buffer*>& buffers) {
  for (Buffer* buffer : buffers) {
    if (buffer == nullptr) continue;
    buffer->Lock();
    const bool fresh = buffer->IsNewData();
    buffer->Unlock();
    if (fresh) return true;
  }
  return false;
}

struct EnginePace {
  std::uint64_t pollMs = 125;
  // Real time without news after which the clock moves anyway (a sanitizer build's engine is
  // slower to bring news).
  std::chrono::milliseconds quietStep{250 * kSlowdown};
  std::chrono::seconds guard{240};

  // Steps the clock while `measuring` holds and returns whether the measurement ended
  // within the guard. `asks` says whether the page has something to poll; `afterStep`
  // looks at the page after each step.
  ::testing::AssertionResult MeasureToTheEnd(UiHarness& ui, const std::function<bool()>& measuring,
                                             const std::function<bool()>& asks,
                                             const std::function<void()>& afterStep = {}) const {
    using Steady = std::chrono::steady_clock;
    const auto start = Steady::now();
    auto lastStep = start;
    int steps = 0;
    ui.RunUntilIdle();
    while (measuring()) {
      const auto now = Steady::now();
      if (now - start > guard)
        return ::testing::AssertionFailure() << "still measuring after " << guard.count() << " s of real time and "
                                             << steps << " poll steps";
      if (!asks() && now - lastStep < quietStep) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      ui.AdvanceClock(pollMs);
      ++steps;
      lastStep = Steady::now();
      if (afterStep) afterStep();
    }
    ui.RunUntilIdle();
    return ::testing::AssertionSuccess();
  }
};

}  // namespace pm::test
