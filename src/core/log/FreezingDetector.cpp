/*
 * Times an owner's steps on a thread of its own and reports those that overrun. Begin and Finish
 * only move counters under the lock and wake that thread; WatchLoop takes up the newest count and
 * WaitForEnd waits for its end or the deadline. The log lines and the callback run with the lock
 * released.
 */
#include "core/log/FreezingDetector.h"

#include <chrono>
#include <exception>

#include "core/log/Logger.h"
#include "platform/base/Clock.h"
#include "platform/base/ClockWait.h"

FreezingDetector::FreezingDetector(const CString& name, DWORD timeoutMs, Logger& logger, Callback callback)
    : timeoutMs_(timeoutMs), name_(name), logger_(logger), callback_(std::move(callback)) {
  if (worker_.Start([this] { WatchLoop(); })) {
    Log(1, L"Initialized");
  } else {
    logger_.LogLastError(Prefixed(L"Error while initiliazation"));
  }
}

FreezingDetector::~FreezingDetector() {
  {
    std::lock_guard<std::mutex> g(lock_);
    // Set under the lock, so the thread cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.Stop(INFINITE);
}

void FreezingDetector::Begin(const CString& name, DWORD timeoutMs) {
  {
    std::lock_guard<std::mutex> g(lock_);
    if (name != name_) name_ = name;
    if (timeoutMs != 0) timeoutMs_ = timeoutMs;
  }
  Restart();
}

void FreezingDetector::Restart() {
  {
    std::lock_guard<std::mutex> g(lock_);
    timedOut_ = false;
    ++started_;
  }
  changed_.notify_all();
}

void FreezingDetector::Finish() {
  bool late;
  {
    std::lock_guard<std::mutex> g(lock_);
    late = timedOut_;
    // Ends each watch begun so far. With started_ at 2, a thread still waiting on watch 2 sees
    // finished_ >= 2 and stops.
    finished_ = started_;
  }
  changed_.notify_all();
  // Logged outside the block, since Prefixed takes the same non-recursive lock.
  if (late) Log(0, L"Finished after timeout.");
}

void FreezingDetector::WatchLoop() {
  std::unique_lock<std::mutex> lock(lock_);
  std::uint64_t watched = 0;
  for (;;) {
    // Compares counts, so a Begin made while the thread was busy in OnTimeout is still noticed; of
    // several, only the newest is watched.
    changed_.wait(lock, [&] { return stopping_ || started_ != watched; });
    if (stopping_) return;
    watched = started_;
    // A Begin without a Finish of the step before starts the next watch afresh.
    const bool ended = WaitForEnd(lock, watched);
    if (stopping_) return;
    if (ended) continue;
    timedOut_ = true;
    // Prefixed locks again, and a callback run under the lock would block the owner's Finish.
    lock.unlock();
    OnTimeout();
    lock.lock();
  }
}

bool FreezingDetector::WaitForEnd(std::unique_lock<std::mutex>& lock, std::uint64_t watched) {
  // The watch runs on the program's clock, so that a test's clock decides when a step
  // counts as hung; with the system clock this is one plain wait.
  const std::uint64_t deadline = pm::SteadyMs() + timeoutMs_;
  const auto ended = [&] { return stopping_ || finished_ >= watched || started_ != watched; };
  for (;;) {
    const std::uint64_t now = pm::SteadyMs();
    // Clamped at 0, because the unsigned difference would wrap once the deadline has passed.
    const std::uint64_t remaining = deadline > now ? deadline - now : 0;
    if (changed_.wait_for(lock, std::chrono::milliseconds(pm::ClockWaitSliceMs(remaining)), ended)) return true;
    if (remaining == 0 || pm::SteadyMs() >= deadline) return false;
  }
}

void FreezingDetector::OnTimeout() {
  Log(0, L"WAIT_TIMEOUT Error!!!");
  if (!callback_) return;
  try {
    callback_();
  } catch (const std::exception& e) {
    logger_.WriteLog(0, L"%s%hs", Prefixed(L"callback failed: "), e.what());
  } catch (...) {
    Log(0, L"callback failed with an unknown exception");
  }
}

CString FreezingDetector::Prefixed(const wchar_t* text) {
  std::lock_guard<std::mutex> g(lock_);
  CString line;
  line.Format(L"Freezing detector (%s): %s", name_, text);
  return line;
}

void FreezingDetector::Log(int level, const wchar_t* text) { logger_.WriteLog(level, L"%s", Prefixed(text)); }
