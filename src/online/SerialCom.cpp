/*
 * Opens, configures, reads and writes one COM port while a watch times the calls that may hang in
 * the driver. A hang of open or close restarts the device from the watch's callback, and a restart
 * that fails, hangs or does not help leads to a reboot request. The state and restart time are
 * atomics because callbacks and the port's user touch them from different threads. Failing calls
 * leave their cause in the thread's last error, which the callers log.
 */
#include "online/SerialCom.h"

#include <exception>

#include "core/log/FreezingDetector.h"
#include "core/log/Logger.h"
#include "core/system/SystemHelpers.h"
#include "online/SerialComSettings.h"
#include "online/SerialDeviceRestart.h"
#include "platform/base/LastError.h"
#include "platform/base/WinTime.h"
#include "settings/SettingsStore.h"

SerialCom::SerialCom(int portNumber) : portNumber_(portNumber) {
  watch_ = std::make_unique<FreezingDetector>(CString(L"SerialCom"), kOpenWatchMs, MainLog, [this] {
    // The flag is set anew for each watched call, so one watch serves both the calls that restart
    // the device and those whose hang is only logged.
    if (restartOnHang_.load()) Restart(CString());
  });
  // A hanging restart cannot be cured by another restart, so this one goes straight to the reboot
  // request.
  restartWatch_ = std::make_unique<FreezingDetector>(CString(L"SerialCom"), kRestartWatchMs, MainLog, [this] {
    RequestReboot(GetName() + L": restart hangs");
  });
}

// The watches end first: their threads may still be restarting this port.
SerialCom::~SerialCom() {
  watch_.reset();
  restartWatch_.reset();
}

void SerialCom::SetName(const CString& name) {
  std::lock_guard<std::mutex> g(nameLock_);
  name_ = name;
}

CString SerialCom::GetName() const {
  std::lock_guard<std::mutex> g(nameLock_);
  return name_;
}

// The call runs on the caller's thread and is timed, not aborted. The port has a single watch, so
// watched calls must not nest or overlap. The last error is kept across Finish, because callers
// read it to report why the call failed.
template <class Call>
bool SerialCom::Watched(const wchar_t* action, DWORD timeoutMs, OnHang onHang, Call call) {
  CString watchName;
  watchName.Format(L"%s %s", action, GetName());
  // Set before the watch begins, so that the callback finds this call's choice and not the
  // previous one's.
  restartOnHang_.store(onHang == OnHang::kRestart);
  watch_->Begin(watchName, timeoutMs);
  const bool ok = call();
  const DWORD code = ::GetLastError();
  watch_->Finish();
  ::SetLastError(code);
  return ok;
}

bool SerialCom::Open(const CString& name, const SerialComSettings& settings, bool verbose, bool logErrors) {
  SetName(name);
  if (verbose) MainLog.WriteLog(0, L"%s: opening...", name);
  CStringA comName;
  comName.Format("COM%d", portNumber_);
  if (!Watched(L"xOpen", kOpenWatchMs, OnHang::kRestart, [&] { return port_.Open(comName.str()); })) {
    if (logErrors) LogWinError(::GetLastError(), name + L": error while opening port");
    AfterFailedOpen();
    return false;
  }
  if (!Configure(settings, logErrors)) {
    // A port that opened but could not be configured must not stay open with unknown line
    // settings.
    port_.Close();
    AfterFailedOpen();
    return false;
  }
  state_.store(kOpened);
  if (verbose) MainLog.WriteLog(0, L"%s: opened...", name);
  return true;
}

// Stops at the first failing step. A hang here is only logged; it does not restart the device as
// one in Open or Close does.
bool SerialCom::Configure(const SerialComSettings& settings, bool logErrors) {
  const CString name = GetName();
  const auto failed = [&](const wchar_t* what) {
    if (logErrors) LogWinError(::GetLastError(), name + what);
    return false;
  };
  if (!Watched(L"xGetCommState", kConfigureWatchMs, OnHang::kLog, [&] { return port_.GetState(); }))
    return failed(L": error while configuring port (GetCommState)");
  if (!Watched(L"xSetCommState", kConfigureWatchMs, OnHang::kLog,
               [&] { return port_.Configure(static_cast<DWORD>(settings.baud)); }))
    return failed(L": error while configuring port (SetCommState)");
  DWORD readMs = 0, writeMs = 0;
  if (!Watched(L"xGetCommTimeouts", kConfigureWatchMs, OnHang::kLog, [&] { return port_.GetTimeouts(readMs, writeMs); }))
    return failed(L": error while getting com timeouts");
  if (!Watched(L"xSetCommTimeouts", kConfigureWatchMs, OnHang::kLog,
               [&] { return port_.SetTimeouts(kReadTimeoutMs, kWriteTimeoutMs); }))
    return failed(L": error while setting com timeouts");
  return true;
}

// Matters only between a restart and the next successful open. With a restart at tick 1000, a
// failure at 4000 (3000 ms) is only logged, while one at 7000 (6000 ms) is past the grace time and
// asks for a reboot.
void SerialCom::AfterFailedOpen() {
  if (state_.load() != kRestarted) return;
  const DWORD elapsed = GetTickCount() - restartTick_.load();
  const bool late = elapsed > kRestartGraceMs;
  CString line;
  line.Format(L"%s: Couldn't open after restarting port (timeout elapsed = %d", GetName(), late ? 1 : 0);
  if (late) {
    RequestReboot(line);
  } else {
    MainLog.WriteLog(0, L"%s", line);
  }
}

bool SerialCom::Close() {
  if (!port_.IsOpen()) return true;
  const CString name = GetName();
  MainLog.WriteLog(0, L"%s: closing...", name);
  const bool ok = Watched(L"Close", kCloseWatchMs, OnHang::kRestart, [&] { return port_.Close(); });
  // Taken before the next log line, which might overwrite it.
  const DWORD code = ::GetLastError();
  MainLog.WriteLog(0, L"%s: closed", name);
  if (!ok) LogWinError(code, name + L": error while closing com");
  return ok;
}

void SerialCom::Restart(const CString& reason) {
  const CString name = GetName();
  if (reason.IsEmpty()) {
    MainLog.WriteLog(0, L"%s: restarting port", name);
  } else {
    MainLog.WriteLog(0, L"%s: restarting port (%s)", name, reason);
  }
  // Tries the lock instead of waiting, so a second caller does not restart the device again right
  // after the first.
  std::unique_lock<std::mutex> lock(restartLock_, std::try_to_lock);
  if (!lock.owns_lock()) {
    MainLog.WriteLog(0, L"%s: restarting from another thread", name);
    return;
  }
  try {
    RestartDevice(name);
  } catch (const std::exception&) {
    RequestReboot(name + L": Error while reseting port");
  }
}

void SerialCom::RestartDevice(const CString& name) {
  CString watchName;
  watchName.Format(L"Restart %s", name);
  restartWatch_->Begin(watchName, kRestartWatchMs);
  bool ok = true;
  try {
    RestartSerialPortDevice(portNumber_);
  } catch (...) {
    ok = false;  // the error has logged its texts
  }
  // The watch ends whichever way the restart did, so that a failure is not also a hang.
  restartWatch_->Finish();
  if (!ok) {
    RequestReboot(name + L": Error while reseting port");
    return;
  }
  // A port that has never opened keeps its state, so its later failures to open are not blamed on
  // the restart and ask for no reboot.
  if (state_.load() != kNeverOpened) {
    // The time is stored before the state: whoever sees kRestarted then also reads the time that
    // belongs to it.
    restartTick_.store(GetTickCount());
    state_.store(kRestarted);
  }
  MainLog.WriteLog(0, L"%s: port restarted", name);
}

void SerialCom::RequestReboot(const CString& line) {
  // Without the setting the answer is false, so a reboot has to be allowed explicitly.
  if (!GetSettingsStore().GetBool(L"SERIAL", L"rescue reboot", false)) {
    MainLog.WriteLog(0, L"%s (reboot not allowed)", line);
    return;
  }
  MainLog.WriteLog(0, L"%s", line);
  SystemShutdown(true);
}

// False covers both an error and a short write; the last error tells them apart, 0 standing for
// the time-out.
bool SerialCom::Write(const BYTE* bytes, DWORD count) {
  DWORD written = 0;
  if (!port_.Write(bytes, count, written)) return false;
  if (written != count) ::SetLastError(ERROR_SUCCESS);  // a time-out carries no error
  return written == count;
}

bool SerialCom::ReadByte(BYTE& byte) {
  DWORD got = 0;
  if (!port_.Read(&byte, 1, got)) return false;
  // As in Write, 0 marks a time-out, so an older error is not reported as the cause.
  if (got != 1) ::SetLastError(ERROR_SUCCESS);
  return got == 1;
}
