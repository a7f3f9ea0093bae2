#pragma once
// Handles the thread's messages and the SDL display's events until the condition holds or the time is up: the
// loop of the tests that drive a real window on an X server. Whenever something new was shown (here or in a
// modal loop a handler runs), the desktop window's picture must equal a full repaint of the windows: what a
// window uncovers is painted again by what lies beneath it in the same frame.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "common/Slowdown.h"
#include "platform/ui/FullRepaint.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SdlDisplay.h"

namespace pm::test {

// Checks the screen against a full repaint while it lives (the queue's idle hook), failing the test on a
// difference; the hook it found comes back afterwards.
class RepaintCheckScope {
 public:
  RepaintCheckScope() : previous_(pm::MessageQueue::Current().idleHook) {
    pm::CheckScreenWhenIdle([](const CRect& r, const pm::Surface&, const pm::Surface&) {
      ADD_FAILURE() << "the screen differs from a full repaint in (" << r.left << "," << r.top << ")-(" << r.right
                    << "," << r.bottom << ")";
    });
  }
  ~RepaintCheckScope() { pm::MessageQueue::Current().idleHook = previous_; }
  RepaintCheckScope(const RepaintCheckScope&) = delete;
  RepaintCheckScope& operator=(const RepaintCheckScope&) = delete;
  // Where the loop is about to wait.
  void Check() {
    if (auto& hook = pm::MessageQueue::Current().idleHook) hook();
  }

 private:
  std::function<bool()> previous_;
};

// The hook sees every message first; true means it took the message.
template <class Pred, class Hook>
bool PumpUntil(pm::SdlDisplay& display, Pred done, int ms, Hook takes) {
  RepaintCheckScope check;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms) * kSlowdown;
  while (!done() && std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (takes(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    check.Check();
    display.WaitForEvents(20);
  }
  return done();
}

template <class Pred>
bool PumpUntil(pm::SdlDisplay& display, Pred done, int ms) {
  return PumpUntil(display, done, ms, [](const MSG&) { return false; });
}

// Handles messages and display events for that long.
inline void Pump(pm::SdlDisplay& display, int ms) {
  PumpUntil(display, [] { return false; }, ms);
}

}  // namespace pm::test
