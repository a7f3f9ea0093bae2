#pragma once
// One physical COM port shared by its users through the registry (SerialComRegistry): the
// open port with its line settings and time-outs, and a name for its log lines, which is
// the name of the user that reserved it last. Only the holder of the reservation does I/O.
//
// Line: the settings' baud rate, 8 data bits, no parity, one stop bit, no flow control,
// DTR and RTS on. Every one-byte read waits at most kReadTimeoutMs, every write at most
// kWriteTimeoutMs, on the program's clock.

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/serial/SerialPort.h"

struct SerialComSettings;

class SerialCom {
 public:
  static constexpr DWORD kReadTimeoutMs = 3000;
  static constexpr DWORD kWriteTimeoutMs = 1000;

  explicit SerialCom(int portNumber) : portNumber_(portNumber) {}
  SerialCom(const SerialCom&) = delete;
  SerialCom& operator=(const SerialCom&) = delete;

  // Opens COM <port number> of the settings under the name; failures are logged with the
  // system's error when logErrors is set.
  bool Open(const CString& name, const SerialComSettings& settings, bool verbose, bool logErrors);
  // True for a closed port.
  bool Close();

  bool IsOpen() const { return port_.IsOpen(); }
  int GetPortNumber() const { return portNumber_; }
  void SetName(const CString& name) { name_ = name; }
  const CString& GetName() const { return name_; }

  // True only when every byte was written.
  bool Write(const BYTE* bytes, DWORD count);
  bool WriteByte(BYTE byte) { return Write(&byte, 1); }
  // True only when one byte arrived within the read time-out.
  bool ReadByte(BYTE& byte);

 private:
  pm::SerialPort port_;
  CString name_;
  int portNumber_;
  // 0 never opened, 1 opened.
  int state_ = 0;
};
