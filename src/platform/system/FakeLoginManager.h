#pragma once
// A login manager for tests: records what was asked, fails on request, and delivers
// signals when the test emits them (on the test's thread). An inhibitor is a real
// descriptor (one end of a pipe), so the test sees whether the code under test still
// holds it.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system/LoginManager.h"

namespace pm {

class FakeLoginManager final : public LoginManager {
 public:
  struct InhibitRequest {
    std::string what, who, why, mode;
  };

  ~FakeLoginManager() override;

  int Inhibit(const std::string& what, const std::string& who, const std::string& why,
              const std::string& mode) override;
  bool TerminateSession() override;
  bool PowerOff() override;
  bool Reboot() override;
  int Watch(SignalHandler handler) override;
  void Unwatch(int id) override;

  // What the calls answer: true makes every call fail (ERROR_SERVICE_NOT_ACTIVE).
  void SetFailing(bool failing);
  // Calls each open watch's handler with the signal.
  void Emit(LoginSignal signal, bool start);

  std::vector<InhibitRequest> Inhibits() const;
  // How many inhibitors of that mode the caller still holds open.
  int HeldInhibitors(const std::string& mode) const;
  int TerminateCalls() const;
  int PowerOffCalls() const;
  int RebootCalls() const;
  int OpenWatches() const;

 private:
  struct Held {
    int readEnd;
    std::string mode;
  };
  mutable std::mutex lock_;
  bool failing_ = false;
  std::vector<InhibitRequest> inhibits_;
  std::vector<Held> held_;
  int terminateCalls_ = 0;
  int powerOffCalls_ = 0;
  int rebootCalls_ = 0;
  int nextId_ = 1;
  std::map<int, SignalHandler> watches_;
};

}  // namespace pm
