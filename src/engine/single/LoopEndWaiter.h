#pragma once
// The thread that tells the page when a single-value engine's loop has ended: it waits for the end, then
// for the delay on the installed clock, and calls the notification. Cancel (and the destructor) ends it
// without a call, so nothing is told for an engine that is gone.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class LoopEndWaiter {
 public:
  LoopEndWaiter() = default;
  ~LoopEndWaiter() { Cancel(); }
  LoopEndWaiter(const LoopEndWaiter&) = delete;
  LoopEndWaiter& operator=(const LoopEndWaiter&) = delete;

  // Waits for a previous waiter's end first. False when no thread could be started.
  bool Start(std::uint32_t delayMs, std::function<void()> notify);
  // Called by the loop thread as its last step.
  void SignalLoopEnd();
  // Ends the waiter without a notification and joins it.
  void Cancel();

 private:
  void Run(std::uint32_t delayMs, std::function<void()> notify);
  void Join();

  std::mutex lock_;
  std::condition_variable changed_;
  bool ended_ = false;
  bool cancelled_ = false;
  std::thread thread_;
};
