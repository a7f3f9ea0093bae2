#pragma once
// One physical COM port shared by its users through the registry (SerialComRegistry): the
// open port with its line settings and time-outs, and a name for its log lines, which is
// the name of the user that reserved it last. Only the holder of the reservation does I/O.
//
// Line: the settings' baud rate, 8 data bits, no parity, one stop bit, no flow control,
// DTR and RTS on. Every one-byte read waits at most kReadTimeoutMs, every write at most
// kWriteTimeoutMs, on the program's clock.
//
// Rescue: every call that may hang in a driver (open, the four configuring calls, close,
// the device restart) is watched on the program's clock. An open or close that hangs
// restarts the port's device (Restart) while the call is still blocked; a port that still
// does not open more than kRestartGraceMs after a restart, and a restart that hangs or
// fails, ask for a reboot of the computer, which only happens with "rescue reboot" of
// section "SERIAL" in the settings on (a desktop is never rebooted by default); otherwise
// the request is logged with " (reboot not allowed)" and the operation fails.

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/serial/SerialPort.h"

class FreezingDetector;
struct SerialComSettings;

class SerialCom {
 public:
  static constexpr DWORD kReadTimeoutMs = 3000;
  static constexpr DWORD kWriteTimeoutMs = 1000;
  static constexpr DWORD kOpenWatchMs = 10000;
  static constexpr DWORD kConfigureWatchMs = 2000;
  static constexpr DWORD kCloseWatchMs = 5000;
  static constexpr DWORD kRestartWatchMs = 5000;
  static constexpr DWORD kRestartGraceMs = 5000;

  enum State { kNeverOpened = 0, kOpened = 1, kRestarted = 2 };

  explicit SerialCom(int portNumber);
  ~SerialCom();
  SerialCom(const SerialCom&) = delete;
  SerialCom& operator=(const SerialCom&) = delete;

  // Opens the port's COM number with the settings' baud rate under the name; failures are
  // logged with the system's error when logErrors is set.
  bool Open(const CString& name, const SerialComSettings& settings, bool verbose, bool logErrors);
  // True for a closed port.
  bool Close();
  // Restarts the port's device (reason logged when not empty). Safe from any thread, also
  // while the holder is blocked in a call on the port; a restart while another runs only
  // logs. The handle stays as it is: the next failing exchange closes it.
  void Restart(const CString& reason);

  bool IsOpen() const { return port_.IsOpen(); }
  int GetPortNumber() const { return portNumber_; }
  void SetName(const CString& name);
  CString GetName() const;
  int GetState() const { return state_.load(); }

  // True only when every byte was written.
  bool Write(const BYTE* bytes, DWORD count);
  bool WriteByte(BYTE byte) { return Write(&byte, 1); }
  // True only when one byte arrived within the read time-out.
  bool ReadByte(BYTE& byte);

  // Logs the line and reboots the computer when "rescue reboot" is on, else logs the line
  // followed by " (reboot not allowed)". Also the reset supervisor's last resort.
  static void RequestReboot(const CString& line);

 private:
  enum class OnHang { kLog, kRestart };

  // Runs the call under the port watch named "<action> <name>".
  template <class Call>
  bool Watched(const wchar_t* action, DWORD timeoutMs, OnHang onHang, Call call);
  bool Configure(const SerialComSettings& settings, bool logErrors);
  void AfterFailedOpen();
  void RestartDevice(const CString& name);

  pm::SerialPort port_;
  mutable std::mutex nameLock_;
  CString name_;
  const int portNumber_;  // read by the watchers' threads
  std::atomic<int> state_{kNeverOpened};
  std::atomic<DWORD> restartTick_{0};
  std::atomic<bool> restartOnHang_{false};
  std::mutex restartLock_;
  // The watch of the port's calls, and the restart's own (a restart may run on the first's thread).
  std::unique_ptr<FreezingDetector> watch_;
  std::unique_ptr<FreezingDetector> restartWatch_;
};
