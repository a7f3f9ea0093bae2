/*
 * Turns changes of the power supplies and the login manager's sleep signal into calls of one
 * report function. Start takes a first reading, then runs a polling thread and registers the
 * watch; Stop undoes both. Reports come from two threads, the polling one and the login manager's,
 * so the report function must cope with overlapping calls. It must not call Stop, which waits for
 * those threads.
 */
#include "platform/system/PowerWatcher.h"

#include <chrono>
#include <filesystem>

#include "platform/base/Clock.h"
#include "platform/base/ClockWait.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/system/LoginManager.h"

namespace {

// A battery or a mains entry among the power supplies: something worth watching.
bool HasSupplies() {
  SYSTEM_POWER_STATUS status;
  GetSystemPowerStatus(&status);
  return status.ACLineStatus != AC_LINE_UNKNOWN || status.BatteryFlag != BATTERY_FLAG_NO_BATTERY;
}

bool Same(const SYSTEM_POWER_STATUS& a, const SYSTEM_POWER_STATUS& b) {
  return a.ACLineStatus == b.ACLineStatus && a.BatteryFlag == b.BatteryFlag &&
         a.BatteryLifePercent == b.BatteryLifePercent;
}

}  // namespace

namespace pm {

PowerWatcher::PowerWatcher(Report report, DWORD periodMs) : report_(std::move(report)), periodMs_(periodMs) {}

PowerWatcher::~PowerWatcher() { Stop(); }

bool PowerWatcher::Start() {
  if (running_) return true;
  if (!HasSupplies()) return false;
  // The baseline is read before the thread exists; from then on only the polling thread touches
  // last_, which is why ReadChanged needs no lock.
  GetSystemPowerStatus(&last_);
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = false;
  }
  // The first period counts from the registration, not from when the thread first runs.
  const std::uint64_t firstDue = SteadyMs() + periodMs_;
  thread_ = std::thread([this, firstDue] { Poll(firstDue); });
  watchId_ = GetLoginManager()->Watch([this](LoginSignal signal, bool start) {
    if (signal == LoginSignal::kPrepareForSleep) report_(start ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND);
  });
  if (watchId_ == 0) PlatformLogSink::Write(L"PowerWatcher: stand-by and wake-up are not reported (no login manager)");
  running_ = true;
  return true;
}

void PowerWatcher::Stop() {
  if (!running_) return;
  if (watchId_ != 0) GetLoginManager()->Unwatch(watchId_);
  watchId_ = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock, so the change cannot slip in between Poll's test of stop_ and its wait,
    // where the wake-up would be lost.
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  running_ = false;
}

bool PowerWatcher::ReadChanged() {
  SYSTEM_POWER_STATUS now;
  GetSystemPowerStatus(&now);
  if (Same(now, last_)) return false;
  last_ = now;
  return true;
}

void PowerWatcher::Poll(std::uint64_t due) {
  std::unique_lock<std::mutex> guard(lock_);
  // The next period starts after the report has returned: with 5000 ms, a report that ends at 6200
  // makes the next reading due at 11200.
  for (;; due = SteadyMs() + periodMs_) {
    // The period is counted on the installed clock, so a test's clock drives it.
    while (!stop_) {
      const std::uint64_t now = SteadyMs();
      if (now >= due) break;
      wake_.wait_for(guard, std::chrono::milliseconds(ClockWaitSliceMs(due - now)));
    }
    if (stop_) return;
    // Unlocked while reading and reporting, so a slow report does not keep Stop from setting
    // stop_.
    guard.unlock();
    if (ReadChanged()) report_(PBT_POWERSETTINGCHANGE);
    guard.lock();
  }
}

}  // namespace pm
