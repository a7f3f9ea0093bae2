#pragma once
// A byte-stream device over a serial port (SerialPort), opened by a device path or a COM
// name. The status is the Win32 code of the last failure (0: success). An opened port runs
// raw 8N1 at kBaud with read and write time-outs of kTimeoutMs on the program's clock.

#include "boards/CommDev.h"
#include "platform/serial/SerialPort.h"

class CommDevSerial : public CommDev {
 public:
  static constexpr DWORD kBaud = 115200;
  static constexpr DWORD kTimeoutMs = 1000;

  CommDevSerial() = default;
  CommDevSerial(const CommDevSerial&) = delete;
  CommDevSerial& operator=(const CommDevSerial&) = delete;

  std::int32_t GetStatus() const override { return status_; }
  std::string GetStatusText() const override;
  bool Open(const std::string& name) override;
  // Opens "\\.\com<n>".
  bool OpenPort(int number);
  bool Close() override;
  bool Read(void* buffer, DWORD count, DWORD& done) override;
  bool Write(const void* buffer, DWORD count, DWORD& done) override;
  void CancelRead() override { port_.CancelRead(); }

  bool IsOpen() const { return port_.IsOpen(); }

 private:
  bool Done(bool ok);

  pm::SerialPort port_;
  std::int32_t status_ = 0;
};
