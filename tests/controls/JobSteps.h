#pragma once
// A hand-over of steps from a test's user-interface thread to a job's worker thread: the
// test hands a step over and waits until the worker has run it, so each check sees the
// job exactly where the script left it. A job's body loops on NextStep until Finish.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

namespace pm::test {

class JobSteps {
 public:
  using Step = std::function<void()>;

  // User-interface thread: runs the step on the worker; returns when it has run.
  void Do(Step step) {
    std::unique_lock<std::mutex> hold(lock_);
    step_ = std::move(step);
    ++handed_;
    wake_.notify_all();
    wake_.wait(hold, [&] { return ran_ == handed_; });
  }
  // User-interface thread: hands the step over without waiting (for a step that blocks,
  // such as a question).
  void Start(Step step) {
    std::unique_lock<std::mutex> hold(lock_);
    step_ = std::move(step);
    ++handed_;
    wake_.notify_all();
  }
  // The job's body ends with the result; returns when it has taken it.
  void Finish(int result) {
    std::unique_lock<std::mutex> hold(lock_);
    result_ = result;
    wake_.notify_all();
    wake_.wait(hold, [&] { return finished_; });
  }

  // Worker thread: runs the steps handed over until Finish; gives its result.
  int RunSteps() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return result_.has_value() || ran_ != handed_; });
      if (ran_ != handed_) {
        Step step = std::move(step_);
        hold.unlock();
        step();
        hold.lock();
        ++ran_;
        wake_.notify_all();
        continue;
      }
      finished_ = true;
      wake_.notify_all();
      return *result_;
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  Step step_;
  int handed_ = 0;
  int ran_ = 0;
  std::optional<int> result_;
  bool finished_ = false;
};

// Waits in real time (up to 10 s) until a message of the number waits for the window in
// this thread's queue; false when none came.
inline bool WaitForPosted(CWnd& wnd, UINT message) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MSG msg;
  while (!PeekMessage(&msg, wnd.GetSafeHwnd(), message, message, PM_NOREMOVE)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace pm::test
