#pragma once
// Watches steps that may hang in the operating system or a driver (closing a port, a
// watchdog update, a sleep): the owner marks the begin and the end of a step; when the
// end does not come within the step's time-out, a thread of the detector's own writes
// "WAIT_TIMEOUT Error!!!" into the log and calls the owner's callback, while the step
// goes on. When the step ends after a time-out, "Finished after timeout." records it.
// Every line reads "Freezing detector (<name>): <text>".
//
// Each Begin (or Restart) starts exactly one watch and is paired with one Finish; the
// late Finish of a timed-out step does not end the next watch. The callback runs on the
// detector's thread and must be safe to call while the owner's step is still blocked;
// what it throws is logged. Begin, Restart and Finish belong to the owner's thread.
// Time-outs run on the program's clock (platform/base/Clock.h).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/log/WorkerThread.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class Logger;
extern Logger& MainLog;

class FreezingDetector {
 public:
  using Callback = std::function<void()>;

  FreezingDetector(const CString& name, DWORD timeoutMs, Logger& logger = MainLog, Callback callback = {});
  ~FreezingDetector();
  FreezingDetector(const FreezingDetector&) = delete;
  FreezingDetector& operator=(const FreezingDetector&) = delete;

  // A new name replaces the stored one; a time-out of 0 keeps the stored one. Then Restart.
  void Begin(const CString& name, DWORD timeoutMs);
  void Restart();
  void Finish();

 private:
  void WatchLoop();
  // True when the watched step ended (or a new watch or the end began) within the time-out.
  bool WaitForEnd(std::unique_lock<std::mutex>& lock, std::uint64_t watched);
  void OnTimeout();
  void Log(int level, const wchar_t* text);
  CString Prefixed(const wchar_t* text);

  // Watches are counted rather than signalled by events: a Finish ends the watch of the
  // Begin it pairs with and no later one, however the two threads are scheduled.
  std::mutex lock_;
  std::condition_variable changed_;
  std::uint64_t started_ = 0;   // watches begun
  std::uint64_t finished_ = 0;  // the last watch whose step has ended
  bool stopping_ = false;
  bool timedOut_ = false;
  DWORD timeoutMs_;
  CString name_;
  Logger& logger_;
  Callback callback_;
  WorkerThread worker_;  // last: its thread ends before the members it uses go
};
