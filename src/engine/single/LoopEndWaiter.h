#pragma once
// The thread that tells the page when a single-value engine's loop has ended: it waits for the end, then
// for the delay on the installed clock, and calls the notification. Cancel (and the destructor) ends it at
// once without a call, so nothing is told for an engine that is gone.

#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "platform/base/Sync.h"

class LoopEndWaiter {
 public:
  LoopEndWaiter() = default;
  ~LoopEndWaiter() { Cancel(); }
  LoopEndWaiter(const LoopEndWaiter&) = delete;
  LoopEndWaiter& operator=(const LoopEndWaiter&) = delete;

  // Cancels a previous waiter first. False when no thread could be started.
  bool Start(std::uint32_t delayMs, std::function<void()> notify);
  // Starts the waiter, then the engine's loop (startLoop gives false when the loop did not
  // start); a loop that did not start cancels the waiter, so nothing is told. False when
  // either could not start.
  template <class StartLoop>
  bool StartWithLoop(std::uint32_t delayMs, std::function<void()> notify, StartLoop startLoop) {
    if (!Start(delayMs, std::move(notify))) return false;
    if (startLoop()) return true;
    Cancel();
    return false;
  }
  // Called by the loop thread as its last step.
  void SignalLoopEnd() { ended_.SetEvent(); }
  // Ends the waiter without a notification and joins it.
  void Cancel();

 private:
  void Run(std::uint32_t delayMs, const std::function<void()>& notify);

  CEvent ended_{FALSE, TRUE};
  CEvent cancelled_{FALSE, TRUE};
  std::thread thread_;
};
