/*
 * Sends short text commands to a reset device on a serial port and limits how often boards are
 * reset. A board reset checks the address's interval, counts the attempt, reserves the port, sends
 * the command, stamps the address once acknowledged and gives the port back. The stamps and the
 * count are shared by all objects of the process, each under its own lock, while the port client
 * belongs to the object. Other commands take a reservation of their own and are neither counted
 * nor held to the interval.
 */
#include "online/Resetator.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "core/log/Logger.h"
#include "online/SerialCom.h"
#include "settings/IniValues.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "platform/base/WinTime.h"

namespace {

constexpr wchar_t kSection[] = L"RESETATOR";

// The last reset (or stamp) of each board address, shared by every supervisor object.
struct ResetTable {
  std::mutex lock;
  std::map<int, DWORD> ticks;
};

// A local static is built at first use, and the language makes that safe when several threads
// arrive together.
ResetTable& Table() {
  static ResetTable table;
  return table;
}

// The reservations for resets in this run, under a lock of their own.
struct CallCounter {
  std::mutex lock;
  int count = 0;
};

CallCounter& Counter() {
  static CallCounter counter;
  return counter;
}

}  // namespace

// Read from the file itself, not from the store's copy in memory: a settings file changed
// since the program started (a service edit) is seen by the next supervisor.
Resetator::Resetator(const CString& name) {
  const CString file = GetSettingsStore().GetOpenFile();
  const wchar_t* path = file.GetString();
  SerialComSettings settings;
  settings.port = ReadIniInt(kSection, L"port", settings.port, path);
  settings.baud = ReadIniInt(kSection, L"baud", settings.baud, path);
  // Out-of-range values are pulled to the nearest limit: 20000 becomes 10000 and -5 becomes 0.
  holdMs_ = std::clamp(ReadIniInt(kSection, L"hold[ms]", kDefaultHoldMs, path), 0, kMaxHoldMs);
  disabled_ = ReadIniBool(kSection, L"disable", false, path);
  // A disabled supervisor therefore also reports its port as not configured; the sending methods
  // test disabled_ first and still return success.
  if (disabled_) settings.port = -1;
  client_.SetPort(name, settings);
}

bool Resetator::CheckInterval(int address) {
  ResetTable& table = Table();
  std::lock_guard<std::mutex> g(table.lock);
  const auto it = table.ticks.find(address);
  // An address without a stamp has not been reset in this run and passes.
  if (it == table.ticks.end()) return true;
  // Unsigned subtraction stays right when the tick count wraps: a stamp of 0xFFFFFF00 and a
  // present tick of 0x100 give 512 ms.
  const DWORD elapsed = GetTickCount() - it->second;
  if (elapsed >= kMinResetIntervalMs) return true;
  MainLog.WriteLog(0, L"Resetator: short time passed for addr %d (%d ms)", address, elapsed);
  return false;
}

bool Resetator::CanReset(int address) const { return disabled_ || CheckInterval(address); }

void Resetator::RegisterAddress(int address) {
  ResetTable& table = Table();
  std::lock_guard<std::mutex> g(table.lock);
  table.ticks[address] = GetTickCount();
}

// Only gives the port back, despite the log text; the caller reserves it again.
void Resetator::ReturnHeldPort() {
  if (!client_.HoldsOpenPort()) return;
  MainLog.WriteLog(0, L"%s: reopen", client_.GetName());
  client_.ReturnPort(false);
}

bool Resetator::Reserve(bool verbose) {
  if (!IsPortConfigured()) {
    MainLog.WriteLog(0, L"Resetator: port is not configured");
    return false;
  }
  // On the multiplexer's port the line is kept warm by the multiplexer: no settling.
  const bool settle = client_.GetSettings().port != GetInstrumentGlobals().multiplexerPort;
  return client_.ReservePort(verbose, true, settle);
}

int Resetator::GetCallCount() {
  CallCounter& counter = Counter();
  std::lock_guard<std::mutex> g(counter.lock);
  return counter.count;
}

// Calls 1 to 20 are counted and pass. The 21st puts the count back to 0, asks for the reboot and
// fails, so if no reboot follows, the next call is number 1 again.
bool Resetator::CountCall() {
  CallCounter& counter = Counter();
  {
    std::lock_guard<std::mutex> g(counter.lock);
    MainLog.WriteLog(0, L"Resetator counter: %d", counter.count + 1);
    if (counter.count < kMaxCountedCalls) {
      ++counter.count;
      return true;
    }
    counter.count = 0;
  }
  // Outside the lock's block, so that other threads are not held up by the reboot request.
  SerialCom::RequestReboot(L"Too many resetator calls -> system restart");
  return false;
}

bool Resetator::ReservePort(bool verbose, bool countCall) {
  if (disabled_) return true;
  ReturnHeldPort();
  if (countCall && !CountCall()) return false;
  return Reserve(verbose);
}

bool Resetator::Reset(int address) {
  if (disabled_) return true;
  MainLog.WriteLog(0, L"%s reseting %d ...", client_.GetName(), address);
  // Checked again, because Reset can be called without going through ResetBoard.
  if (!CheckInterval(address)) return false;
  CStringA command;
  // The address is decimal but the hold time is hex: address 3 with 5000 ms gives "RST:3,1388;".
  command.Format("RST:%d,%x;", address, holdMs_);
  if (!client_.SendCommandAck(command, command.GetLength(), true, true, false)) return false;
  RegisterAddress(address);
  return true;
}

void Resetator::ReturnPort() {
  if (!disabled_) client_.ReturnPort(false);
}

bool Resetator::ResetBoard(int address) {
  if (!CanReset(address)) return false;
  if (!ReservePort(true, true)) {
    // Without this stamp a caller could retry at once and quickly use up the counted calls.
    RegisterAddress(address);
    return false;
  }
  const bool reset = Reset(address);
  // Runs after a failed reset too; the client ignores it when it no longer holds an open port.
  ReturnPort();
  return reset;
}

bool Resetator::SendCommand(const char* command, bool acceptAckPrefix, bool verbose) {
  if (disabled_) return true;
  ReturnHeldPort();
  if (!Reserve(verbose)) return false;
  const bool ok = client_.SendCommandExpectAck(acceptAckPrefix, command, static_cast<int>(std::char_traits<char>::length(command)),
                                               true, verbose, false);
  client_.ReturnPort(verbose);
  return ok;
}

bool Resetator::StartWatchdog() { return SendCommand("WDT:0258;", false, true); }
bool Resetator::DisableWatchdog() { return SendCommand("WDT:F5A0;", false, true); }
bool Resetator::SendReady(bool verbose) { return SendCommand("RDY;", true, verbose); }
