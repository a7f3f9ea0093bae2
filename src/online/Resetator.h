#pragma once
// The reset supervisor: a small device on a COM port that power-cycles a measurement
// board by its address. Every user (a board's watchdog, the board's connection loop)
// has its own object; all of them share one table of reset times, so that no board is
// reset twice within kMinResetIntervalMs, and one serial port through the registry.
//
// Settings, section "RESETATOR" of the settings file, read from the file at construction: "port" (-1: no supervisor), "baud",
// "hold[ms]" (the time a board needs after a reset, 0 to 10000, 5000 by default) and
// "disable" (a disabled supervisor sends nothing and reports success).
//
// A board reset, as the watchdog does it:
//   Resetator resetator(name);
//   if (resetator.ResetBoard(address)) wait resetator.GetHoldMs() on the program's clock;
// All times read the program's clock.
//
// Resets that keep coming mean the boards do not recover: every reservation for a reset is
// counted over the program's run, and the one after kMaxCountedCalls asks for a reboot of
// the computer instead (SerialCom::RequestReboot; only with "rescue reboot" on) and fails.

#include "online/SerialComClient.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class Resetator {
 public:
  static constexpr DWORD kMinResetIntervalMs = 30000;
  static constexpr int kDefaultHoldMs = 5000;
  static constexpr int kMaxHoldMs = 10000;
  static constexpr int kMaxCountedCalls = 20;

  // Reads the section and names the port's user "<name> (COM<port>)".
  explicit Resetator(const CString& name);

  // CanReset, then the port reserved, the reset sent and the port given back; a port
  // that cannot be reserved stamps the address (RegisterAddress), so that the next
  // attempt waits its turn. True when the board was reset: the caller waits GetHoldMs().
  bool ResetBoard(int address);

  // False when the address was reset or stamped less than kMinResetIntervalMs ago.
  bool CanReset(int address) const;
  // Reserves the port for a reset (a port still held from before is returned first);
  // countCall counts the reservation against kMaxCountedCalls.
  bool ReservePort(bool verbose, bool countCall);
  // Sends "RST:<address>,<hold in hex>;" over the reserved port; true when acknowledged,
  // which stamps the address.
  bool Reset(int address);
  void ReturnPort();
  // Stamps the address with the current time.
  static void RegisterAddress(int address);
  int GetHoldMs() const { return holdMs_; }

  // One command each with a reservation of its own.
  bool StartWatchdog();
  bool DisableWatchdog();
  bool SendReady(bool verbose);
  bool SendCommand(const char* command, bool acceptAckPrefix, bool verbose);

  const char* GetLastAnswer() const { return client_.GetAnswer(); }
  int GetLastStatus() const { return client_.GetStatus(); }
  bool IsPortConfigured() const { return client_.GetSettings().port >= 0; }
  const SerialComSettings& GetPortSettings() const { return client_.GetSettings(); }
  bool IsDisabled() const { return disabled_; }
  // The counted reservations of this run so far.
  static int GetCallCount();

 private:
  // False, logged, when the address is within its interval.
  static bool CheckInterval(int address);
  // Counts one call; false (the reboot asked for, the count back at 0) beyond the limit.
  static bool CountCall();
  bool Reserve(bool verbose);
  void ReturnHeldPort();

  int holdMs_ = kDefaultHoldMs;
  SerialComClient client_;
  bool disabled_ = false;
};
