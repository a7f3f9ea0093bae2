#include "online/SerialCom.h"

#include "core/log/Logger.h"
#include "online/SerialComSettings.h"
#include "platform/base/LastError.h"

bool SerialCom::Open(const CString& name, const SerialComSettings& settings, bool verbose, bool logErrors) {
  name_ = name;
  portNumber_ = settings.port;
  if (verbose) MainLog.WriteLog(0, L"%s: opening...", name_);
  CStringA comName;
  comName.Format("COM%d", portNumber_);
  if (!port_.Open(comName.str())) {
    if (logErrors) LogWinError(::GetLastError(), name_ + L": error while opening port");
    return false;
  }
  if (!port_.Configure(static_cast<DWORD>(settings.baud))) {
    if (logErrors) LogWinError(::GetLastError(), name_ + L": error while configuring port (SetCommState)");
    port_.Close();
    return false;
  }
  port_.SetTimeouts(kReadTimeoutMs, kWriteTimeoutMs);
  state_ = 1;
  if (verbose) MainLog.WriteLog(0, L"%s: opened...", name_);
  return true;
}

bool SerialCom::Close() {
  if (!port_.IsOpen()) return true;
  MainLog.WriteLog(0, L"%s: closing...", name_);
  const bool ok = port_.Close();
  const DWORD code = ::GetLastError();
  MainLog.WriteLog(0, L"%s: closed", name_);
  if (!ok) LogWinError(code, name_ + L": error while closing com");
  return ok;
}

bool SerialCom::Write(const BYTE* bytes, DWORD count) {
  DWORD written = 0;
  if (!port_.Write(bytes, count, written)) return false;
  if (written != count) ::SetLastError(ERROR_SUCCESS);  // a time-out carries no error
  return written == count;
}

bool SerialCom::ReadByte(BYTE& byte) {
  DWORD got = 0;
  if (!port_.Read(&byte, 1, got)) return false;
  if (got != 1) ::SetLastError(ERROR_SUCCESS);
  return got == 1;
}
