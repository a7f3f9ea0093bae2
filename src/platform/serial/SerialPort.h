#pragma once
// A serial port of the machine over the Linux terminal calls, as the program uses a COM
// port of Windows: opened by name for reading and writing and not shared, raw bytes at
// 8 data bits, no parity, one stop bit, no flow control, and a total time-out for every
// read and every write. The time-outs run on the installed clock (ClockWait.h).
//
// Names: a device path ("/dev/ttyUSB0"), or a COM name ("COM3", "\\.\COM3", any case)
// that the COM map (ComPorts.h) turns into a device.
//
// The calls never throw; on failure they return false and set the last error with the
// code Windows gives for a COM port: ERROR_FILE_NOT_FOUND for a port without a device,
// ERROR_ACCESS_DENIED for a port another user holds, ERROR_INVALID_PARAMETER for a baud
// rate the line cannot run, the errno's code otherwise. One thread uses a port at a time.
//
// Fault hooks (FaultHooks.h): "SerialPort::Open", "SerialPort::Configure" (asked by each
// of GetState, Configure, GetTimeouts and SetTimeouts) and "SerialPort::Close".

#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

namespace pm {

class SerialPort {
 public:
  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Another open of the same device, by this or another process, fails until Close.
  bool Open(std::string_view name);
  // Reads the line settings of the open port (fails as reading them fails).
  bool GetState();
  // Raw 8N1 at the rate, no flow control, DTR and RTS on; drops what was waiting.
  bool Configure(DWORD baud);
  // The time-outs set last.
  bool GetTimeouts(DWORD& readMs, DWORD& writeMs);
  // Total milliseconds of one Read and of one Write; 0 returns at once with what is there.
  bool SetTimeouts(DWORD readMs, DWORD writeMs);
  // Waits until count bytes have arrived or the read time-out has passed; a time-out is
  // a success with fewer bytes, as ReadFile on a COM port reports it.
  bool Read(void* buffer, DWORD count, DWORD& got);
  // Ends the Read under way at once, or the next one that would wait when none is: it
  // returns as a time-out does (success with the bytes that had come). The only call
  // another thread may make while one uses the port: a stop asked there must not wait for
  // the read's time-out, which runs on the program's clock. Open drops a wake-up not taken.
  void CancelRead();
  // The same for writing: true with fewer bytes written when the time-out has passed.
  bool Write(const void* buffer, DWORD count, DWORD& written);
  // True also for a port that is not open.
  bool Close();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& DevicePath() const { return path_; }

 private:
  int fd_ = -1;
  // Readable from CancelRead until a waiting read or Open takes the wake-up.
  int wake_ = -1;
  std::string path_;
  DWORD readMs_ = 0;
  DWORD writeMs_ = 0;
};

}  // namespace pm
