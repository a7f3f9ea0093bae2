#pragma once
// The stand-in of the session-end messages of Windows. SIGTERM, SIGHUP and SIGINT (read
// through a signalfd) report kQueryEnd: the main window posts itself WM_QUERYENDSESSION and
// asks the user. The login manager's PrepareForShutdown(true), while the watcher holds a
// "delay" inhibitor, reports kEnd: the main window handles it as WM_ENDSESSION with wParam 1
// (the clean-up saves), then calls ReleaseShutdownDelay so the shutdown goes on.
// PrepareForShutdown(false) (the shutdown was cancelled) takes a new delay inhibitor.
//
// A signalfd only sees signals that every thread blocks: main() calls
// BlockSessionEndSignals before it starts any thread. Programs started later get an
// empty signal mask back (pm::StartProcess).

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace pm {

// Blocks SIGTERM, SIGHUP and SIGINT in the calling thread and so in every thread it starts
// afterwards. Answers false when the mask could not be set.
bool BlockSessionEndSignals();

enum class SessionEvent {
  kQueryEnd,  // WM_QUERYENDSESSION
  kEnd,       // WM_ENDSESSION with wParam 1
};

class SessionEndWatcher {
 public:
  using Report = std::function<void(SessionEvent event)>;

  explicit SessionEndWatcher(Report report);
  ~SessionEndWatcher();
  SessionEndWatcher(const SessionEndWatcher&) = delete;
  SessionEndWatcher& operator=(const SessionEndWatcher&) = delete;

  // Starts the signal thread (false, logged, when the signalfd cannot be made) and the
  // login manager's watch with its delay inhibitor (a failure is logged: no system bus;
  // the signals still work). Answers whether the signal thread runs.
  bool Start();
  // Stops both and releases the inhibitor; no report runs after it returns.
  void Stop();
  // Lets a pending shutdown go on: closes the delay inhibitor.
  void ReleaseShutdownDelay();
  // Whether a delay inhibitor is held (tests, log).
  bool HoldsShutdownDelay() const;

 private:
  void ReadSignals();
  void OnLoginSignal(bool start);
  void TakeDelay();

  Report report_;
  int signalFd_ = -1;
  int stopFd_ = -1;
  int watchId_ = 0;
  mutable std::mutex lock_;
  int delayFd_ = -1;
  std::thread thread_;
};

}  // namespace pm
