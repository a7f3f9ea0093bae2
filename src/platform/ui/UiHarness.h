#pragma once
// pm::UiHarness: drives windows in tests on the test's own thread. It installs a manual clock
// (the one the window timers read), an offscreen display of the given screen size and this
// thread's message queue. Input goes where a user's would: keys and characters to the focus
// window (else the main window), taps to the window under the point (or the capture window).
// Nothing runs until RunUntilIdle or AdvanceClock; modal loops started by the test take their
// input from the script: whenever a loop has nothing left to do, the next scripted step is
// delivered. A modal loop that waits with an empty script is ended with kScriptExhausted and
// counted, so a test fails instead of hanging.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/OffscreenDisplay.h"
#include "platform/ui/Surface.h"

class CWnd;

namespace pm {

class UiHarness {
 public:
  static constexpr int kScriptExhausted = -1000;

  explicit UiHarness(int screenWidth = 1024, int screenHeight = 768);
  ~UiHarness();
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  ManualClock& Clock() { return clock_; }
  OffscreenDisplay& Offscreen() { return display_; }

  // ---- Input, queued now ----
  // A press and release of a key; repeats > 0 adds that many auto-repeated key-downs (with the
  // repeat bit) before the release.
  void PostKey(UINT virtualKey, int repeats = 0);
  void PostKeyDown(UINT virtualKey);
  void PostKeyUp(UINT virtualKey);
  void PostChar(wchar_t ch);
  // Screen coordinates (the main window usually sits at (0, 0)).
  void Tap(POINT point);
  void PressAt(POINT point);
  void MoveTo(POINT point);
  void ReleaseAt(POINT point);
  void Wheel(POINT point, int delta);

  // ---- Running ----
  // Handles messages, paints and due timers until none is left, each timer once at most;
  // returns how many were handled.
  int RunUntilIdle();
  // Moves the clock forward by ms, stopping at every timer due on the way (so periodic timers
  // fire once per period) and running until idle at each stop.
  void AdvanceClock(std::uint64_t ms);

  // ---- Script for modal loops ----
  void ScriptKey(UINT virtualKey);
  void ScriptChar(wchar_t ch);
  void ScriptTap(POINT point);
  void ScriptAdvance(std::uint64_t ms);
  void ScriptCall(std::function<void()> step);
  std::size_t ScriptLeft() const { return script_.size(); }
  int ScriptExhaustedCount() const { return exhausted_; }

  // ---- Pictures ----
  // Paints what is pending, then the window's pixels (its window rectangle in its top-level
  // surface; empty for a hidden or destroyed window).
  Surface Capture(CWnd& wnd);
  bool SaveWindowPng(CWnd& wnd, const std::wstring& path);

 private:
  bool OnIdle();  // the queue's hook: delivers the next step; false when nothing was done

  ManualClock clock_;
  ClockScope clockScope_;
  OffscreenDisplay display_;
  Display* previousDisplay_ = nullptr;
  std::deque<std::function<void()>> script_;
  int exhausted_ = 0;
};

}  // namespace pm
