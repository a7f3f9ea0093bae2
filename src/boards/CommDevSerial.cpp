/*
 * Puts a SerialPort behind the byte-stream interface, with Done turning the outcome of a port call
 * into the stored status.
 */
#include "boards/CommDevSerial.h"

#include <sstream>

#include "core/text/TextConversion.h"
#include "platform/base/CodePage.h"
#include "platform/base/LastError.h"

std::string CommDevSerial::GetStatusText() const {
  return TextToMultiByte(pm::Win32ErrorMessage(static_cast<DWORD>(status_)).c_str(), pm::kAnsiCodePage).str();
}

bool CommDevSerial::Done(bool ok) {
  status_ = ok ? 0 : static_cast<std::int32_t>(::GetLastError());
  return ok;
}

bool CommDevSerial::Open(const std::string& name) {
  name_ = name;
  if (!port_.Open(name)) return Done(false);
  if (!port_.Configure(kBaud)) {
    // The error code is taken before the port closes, because closing can replace the thread's
    // last error.
    const bool ok = Done(false);
    port_.Close();
    return ok;
  }
  port_.SetTimeouts(kTimeoutMs, kTimeoutMs);
  return Done(true);
}

bool CommDevSerial::OpenPort(int number) {
  std::ostringstream path;
  // Number 12 gives \\.\com12; Win32 needs the device prefix for ports above 9.
  path << "\\\\.\\com" << number;
  return Open(path.str());
}

bool CommDevSerial::Close() {
  // With no open port an earlier failure stays in the status, so the result is then false.
  if (!port_.IsOpen()) return status_ == 0;
  return Done(port_.Close());
}

bool CommDevSerial::Read(void* buffer, DWORD count, DWORD& done) {
  done = 0;
  if (status_ != 0) return false;
  return Done(port_.Read(buffer, count, done));
}

bool CommDevSerial::Write(const void* buffer, DWORD count, DWORD& done) {
  done = 0;
  if (status_ != 0) return false;
  return Done(port_.Write(buffer, count, done));
}
