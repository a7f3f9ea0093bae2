#pragma once
// What the program asks of the login manager (logind): inhibitor locks, the end of the own
// session, power-off and reboot, and its PrepareForSleep / PrepareForShutdown signals. The
// installed manager is the system's (over the system bus, SdBusLoginManager); tests install
// a FakeLoginManager. Calls never throw; failures answer false or -1 with the last error set.

#include <functional>
#include <memory>
#include <string>

namespace pm {

enum class LoginSignal {
  kPrepareForSleep,     // start true: going to sleep; false: woken up
  kPrepareForShutdown,  // start true: the machine goes down; false: that was cancelled
};

class LoginManager {
 public:
  using SignalHandler = std::function<void(LoginSignal signal, bool start)>;

  virtual ~LoginManager() = default;
  // An inhibitor lock ("sleep:idle", who, why, mode "block" or "delay"): an open descriptor
  // (close it to release the lock); -1 with the last error set when it could not be taken.
  virtual int Inhibit(const std::string& what, const std::string& who, const std::string& why,
                      const std::string& mode) = 0;
  // Ends the login session of this process (the log-off).
  virtual bool TerminateSession() = 0;
  virtual bool PowerOff() = 0;
  virtual bool Reboot() = 0;
  // Delivers the signals to the handler, on a thread of the manager, until Unwatch: an id
  // above 0, 0 (last error set) when they cannot be watched. Several watchers may be open.
  virtual int Watch(SignalHandler handler) = 0;
  // Ends a watch; when it returns the handler runs no more. An unknown id does nothing.
  virtual void Unwatch(int id) = 0;
};

// The installed manager: the system's unless a test installed another.
std::shared_ptr<LoginManager> GetLoginManager();
// Installs a manager (null: the system's again); returns the previous one.
std::shared_ptr<LoginManager> SetLoginManager(std::shared_ptr<LoginManager> manager);

// Installs a manager for the lifetime of the scope.
class LoginManagerScope {
 public:
  explicit LoginManagerScope(std::shared_ptr<LoginManager> manager) : previous_(SetLoginManager(std::move(manager))) {}
  ~LoginManagerScope() { SetLoginManager(previous_); }
  LoginManagerScope(const LoginManagerScope&) = delete;
  LoginManagerScope& operator=(const LoginManagerScope&) = delete;

 private:
  std::shared_ptr<LoginManager> previous_;
};

}  // namespace pm
