#pragma once
// The login manager of the system: org.freedesktop.login1 over sd-bus. Each call opens its
// own connection (the calls are rare); each watch runs a thread with a connection of its
// own. Without a system bus (containers, CI) every call fails with ERROR_SERVICE_NOT_ACTIVE
// (1062) and the failure is logged through the platform log sink, "logind: ..." with the
// system's text.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/system/LoginManager.h"

namespace pm {

class SdBusLoginManager final : public LoginManager {
 public:
  // busAddress: a D-Bus address ("unix:path=..."); empty: the system bus.
  explicit SdBusLoginManager(std::string busAddress = std::string());
  ~SdBusLoginManager() override;

  int Inhibit(const std::string& what, const std::string& who, const std::string& why,
              const std::string& mode) override;
  bool TerminateSession() override;
  bool PowerOff() override;
  bool Reboot() override;
  int Watch(SignalHandler handler) override;
  void Unwatch(int id) override;

 private:
  class Watcher;
  const std::string address_;
  std::mutex lock_;
  int nextId_ = 1;
  std::map<int, std::unique_ptr<Watcher>> watchers_;
};

}  // namespace pm
