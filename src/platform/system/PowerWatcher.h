#pragma once
// The stand-in of the power notifications of Windows (RegisterPowerSettingNotification and
// WM_POWERBROADCAST). A thread reads the power supplies (GetSystemPowerStatus, under the
// root that pm::SetPowerSupplyRoot sets) every period of the installed clock; a change of
// the mains state, the charge or the charging flag reports PBT_POWERSETTINGCHANGE. The
// login manager's PrepareForSleep reports PBT_APMSUSPEND (start) and PBT_APMRESUMESUSPEND
// (end). The report runs on the watcher's threads: the main window posts it to itself as
// WM_POWERBROADCAST with the event as wParam.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/base/WinTypes.h"
#include "platform/system/PowerStatus.h"

inline constexpr UINT PBT_APMSUSPEND = 4;
inline constexpr UINT PBT_APMRESUMESUSPEND = 7;
inline constexpr UINT PBT_POWERSETTINGCHANGE = 0x8013;

namespace pm {

class PowerWatcher {
 public:
  using Report = std::function<void(UINT event)>;
  static constexpr DWORD kPeriodMs = 5000;

  explicit PowerWatcher(Report report, DWORD periodMs = kPeriodMs);
  ~PowerWatcher();
  PowerWatcher(const PowerWatcher&) = delete;
  PowerWatcher& operator=(const PowerWatcher&) = delete;

  // Registers: when the power-supply root holds a battery or a mains entry, reads the
  // state once, starts the polling thread, watches the login manager's sleep signal (a
  // failure of that is logged, polling goes on) and answers true. Otherwise starts nothing
  // and answers false (the caller logs "RegisterPowerNotify no register" and keeps the
  // event code 10). A second Start while running answers true and does nothing.
  bool Start();
  // Stops the thread and the watch; no report runs after it returns. Also the destructor.
  void Stop();
  bool IsRunning() const { return running_; }

 private:
  void Poll(std::uint64_t firstDueMs);
  bool ReadChanged();

  Report report_;
  DWORD periodMs_;
  bool running_ = false;
  int watchId_ = 0;
  SYSTEM_POWER_STATUS last_{};
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace pm
