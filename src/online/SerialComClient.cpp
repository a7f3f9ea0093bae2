/*
 * Exchanges one text command and one answer ending in a semicolon with a device on a shared serial
 * port. The port is reserved from the registry first, used for any number of exchanges and then
 * returned. A failed write or read, or an unexpected answer other than code 4, gives the port back
 * at once, and a new reservation is needed before the next command. The outcome stays in the
 * status, error code and answer buffer for the caller to query.
 */
#include "online/SerialComClient.h"

#include <cstdlib>
#include <cstring>

#include "core/log/Logger.h"
#include "core/text/TextConversion.h"
#include "online/SerialCom.h"
#include "online/SerialComRegistry.h"
#include "platform/base/CodePage.h"
#include "platform/base/LastError.h"

namespace {

CString Ansi(const char* text) { return MultiByteToText(text, pm::kAnsiCodePage); }

}  // namespace

// The logger's level is sampled once here; a later change does not affect this object. When set,
// it overrides a caller's request to be quiet.
SerialComClient::SerialComClient() : verbose_(MainLog.GetLevel() > 0) {}

// A reservation still held with an open port is given back here, so that a forgotten ReturnPort
// does not keep other users out.
SerialComClient::~SerialComClient() {
  if (!HoldsOpenPort()) return;
  MainLog.WriteLog(0, L"%s: returning...", name_);
  SerialComRegistry::Instance().Return(port_, false);
  MainLog.WriteLog(0, L"%s: returned", name_);
}

void SerialComClient::SetPort(const CString& deviceName, const SerialComSettings& settings) {
  name_.Format(L"%s (COM%d)", deviceName, settings.port);
  settings_ = settings;
}

bool SerialComClient::HoldsOpenPort() const { return port_ != nullptr && port_->IsOpen(); }

// Replaces the port pointer without returning a port held before, so the caller returns that one
// first. Verbose logging also turns error logging on.
bool SerialComClient::ReservePort(bool verbose, bool logErrors, bool settleAfterOpen) {
  verbose = verbose || verbose_;
  if (verbose) MainLog.WriteLog(0, L"%s: reserving...", name_);
  port_ = SerialComRegistry::Instance().Reserve(name_, settings_, verbose, logErrors || verbose, settleAfterOpen);
  if (port_ == nullptr) {
    status_ = kConnectionError;
    return false;
  }
  status_ = kOk;
  if (verbose) MainLog.WriteLog(0, L"%s: reserved", name_);
  return true;
}

void SerialComClient::ReturnPort(bool verbose) {
  if (!HoldsOpenPort()) return;
  verbose = verbose || verbose_;
  if (verbose) MainLog.WriteLog(0, L"%s: returning...", name_);
  SerialComRegistry::Instance().Return(port_, false);
  if (verbose) MainLog.WriteLog(0, L"%s: returned", name_);
}

bool SerialComClient::SendCommand(const char* command, int length, bool verbose) {
  // Fails without touching the status, which still tells of the last reservation or exchange.
  if (!HoldsOpenPort()) return false;
  verbose = verbose || verbose_;
  const int level = verbose ? 0 : 1;
  MainLog.WriteLog(level, L"%s: sending %s", name_, Ansi(command));
  if (!port_->Write(reinterpret_cast<const BYTE*>(command), static_cast<DWORD>(length))) {
    OnWriteError(command);
    return false;
  }
  // Clears the previous answer, so that a shorter one is not followed by its leftovers when
  // compared as text. After a failed write the old answer is still there.
  std::memset(answer_, 0, sizeof answer_);
  for (int n = 0; n < kMaxAnswer; ++n) {
    BYTE byte = 0;
    // The time-out holds for a single byte, so a slowly sending device can take much longer over a
    // whole answer.
    if (!port_->ReadByte(byte)) {
      OnReadError(command);
      return false;
    }
    answer_[n] = static_cast<char>(byte);
    if (byte == ';') {
      MainLog.WriteLog(level, L"%s: received %s", name_, Ansi(answer_));
      status_ = kOk;
      return true;
    }
  }
  // The buffer's limit was reached without a semicolon; this counts as an unexpected answer and is
  // logged in any case.
  OnUnexpectedAnswer(command, true, false);
  return false;
}

void SerialComClient::LogLineError(const wchar_t* what, const char* command, const wchar_t* timeoutText, DWORD code) {
  // SerialCom sets the last error to 0 on a time-out, so 0 here means that no system error
  // occurred.
  if (code == 0) {
    MainLog.WriteLog(0, L"%s: Error while %s / cmd = %hs / %s", name_, what, command, timeoutText);
  } else {
    MainLog.WriteLog(0, L"%s: Error while %s / cmd = %hs / error = %d (%s)", name_, what, command, code,
                     pm::Win32ErrorMessage(code));
  }
}

void SerialComClient::OnWriteError(const char* command) {
  // Must come first: logging or returning the port could replace the error.
  const DWORD code = ::GetLastError();
  status_ = kConnectionError;
  LogLineError(L"writing", command, L"writing timeout", code);
  SerialComRegistry::Instance().Return(port_, true);
}

void SerialComClient::OnReadError(const char* command) {
  const DWORD code = ::GetLastError();
  status_ = kConnectionError;
  LogLineError(L"reading", command, L"reading timeout", code);
  SerialComRegistry::Instance().Return(port_, true);
}

// Reads the hex code after "ERR:", so "ERR:1A;" gives 26; an answer without that prefix or without
// digits gives -1.
void SerialComClient::OnUnexpectedAnswer(const char* command, bool log, bool acceptErr1) {
  int code = -1;
  if (std::strncmp(answer_, "ERR:", 4) == 0) {
    char* end = nullptr;
    const long value = std::strtol(answer_ + 4, &end, 16);
    if (end != answer_ + 4) code = static_cast<int>(value);
  }
  // Leaves the status at the kOk set by SendCommand, which makes CheckAck report success for this
  // answer.
  if (code == 1 && acceptErr1) return;
  if (verbose_ || log) MainLog.WriteLog(0, L"%s: UNEXPECTED ANSWER %s -> %s", name_, Ansi(command), Ansi(answer_));
  status_ = kUnexpectedAnswer;
  errorCode_ = code;
  // Code 4 is a final answer of a device that is fine: the reservation stays.
  if (code != 4) SerialComRegistry::Instance().Return(port_, true);
}

bool SerialComClient::CheckAck(bool acceptAckPrefix, const char* command, bool logUnexpected, bool acceptErr1) {
  // With the prefix allowed, an answer such as "ACK:12;" passes too; otherwise only the exact
  // "ACK;" does.
  const bool ack = std::strcmp(answer_, "ACK;") == 0 || (acceptAckPrefix && std::strncmp(answer_, "ACK", 3) == 0);
  if (!ack) OnUnexpectedAnswer(command, logUnexpected, acceptErr1);
  // The status decides, not the comparison, because an accepted code 1 is a success without being
  // an acknowledge.
  return status_ == kOk;
}

bool SerialComClient::SendCommandAck(const char* command, int length, bool logUnexpected, bool verbose,
                                     bool acceptErr1) {
  return SendCommandExpectAck(false, command, length, logUnexpected, verbose, acceptErr1);
}

bool SerialComClient::SendCommandExpectAck(bool acceptAckPrefix, const char* command, int length,
                                           bool logUnexpected, bool verbose, bool acceptErr1) {
  // A failed exchange has already set the status and returned the port, so its answer must not be
  // judged again.
  if (!SendCommand(command, length, verbose)) return false;
  return CheckAck(acceptAckPrefix, command, logUnexpected, acceptErr1);
}

// The error code appears only for an unexpected answer; a status outside the known ones is shown
// as its number.
CString SerialComClient::StatusText(int status, int errorCode) {
  CString text;
  switch (status) {
    case kNotUsed:
      return L"not used";
    case kOk:
      return L"ok";
    case kConnectionError:
      return L"connection error";
    case kUnexpectedAnswer:
      text.Format(L"unexpected answer %d", errorCode);
      return text;
    default:
      text.Format(L"%d", status);
      return text;
  }
}
