#include "engine/single/LoopEndWaiter.h"

#include <algorithm>
#include <system_error>

#include "core/log/Logger.h"
#include "platform/base/WinTime.h"

namespace {
constexpr std::uint32_t kStepMs = 10;
}

bool LoopEndWaiter::Start(std::uint32_t delayMs, std::function<void()> notify) {
  Join();
  {
    std::lock_guard<std::mutex> lock(lock_);
    ended_ = false;
    cancelled_ = false;
  }
  try {
    thread_ = std::thread([this, delayMs, notify = std::move(notify)] { Run(delayMs, notify); });
  } catch (const std::system_error& e) {
    MainLog.WriteLog(0, L"LoopEndWaiter: no thread: %hs", e.what());
    return false;
  }
  return true;
}

void LoopEndWaiter::Run(std::uint32_t delayMs, std::function<void()> notify) {
  try {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [this] { return ended_ || cancelled_; });
    // The delay in steps, so that a cancel ends it soon.
    for (std::uint32_t waited = 0; waited < delayMs && !cancelled_; waited += kStepMs) {
      lock.unlock();
      Sleep(std::min(kStepMs, delayMs - waited));
      lock.lock();
    }
    if (cancelled_) return;
    lock.unlock();
    if (notify) notify();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"LoopEndWaiter: %hs", e.what());
  }
}

void LoopEndWaiter::SignalLoopEnd() {
  std::lock_guard<std::mutex> lock(lock_);
  ended_ = true;
  changed_.notify_all();
}

void LoopEndWaiter::Cancel() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    cancelled_ = true;
    changed_.notify_all();
  }
  Join();
}

void LoopEndWaiter::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}
