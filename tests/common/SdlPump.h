#pragma once
// Handles the thread's messages and the SDL display's events until the condition holds or the time is up: the
// loop of the tests that drive a real window on an X server.

#include <chrono>

#include "platform/ui/Messages.h"
#include "platform/ui/SdlDisplay.h"

namespace pm::test {

// The hook sees every message first; true means it took the message.
template <class Pred, class Hook>
bool PumpUntil(pm::SdlDisplay& display, Pred done, int ms, Hook takes) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (takes(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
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
