#pragma once
// A byte-stream device over the FTDI driver's table (FtdiDriver.h), opened by the
// device's description. The status is the driver's FT_STATUS; without a loaded driver
// every call fails with FT_OTHER_ERROR.

#include "boards/CommDev.h"
#include "platform/usb/ftd2xx.h"

class CommDevFtdi : public CommDev {
 public:
  CommDevFtdi() = default;
  ~CommDevFtdi() override;
  CommDevFtdi(const CommDevFtdi&) = delete;
  CommDevFtdi& operator=(const CommDevFtdi&) = delete;

  std::int32_t GetStatus() const override { return static_cast<std::int32_t>(status_); }
  std::string GetStatusText() const override;
  bool Open(const std::string& name) override;
  // True also when nothing was open (and the status is 0).
  bool Close() override;
  bool Read(void* buffer, DWORD count, DWORD& done) override;
  bool Write(const void* buffer, DWORD count, DWORD& done) override;

  // Each returns false without calling the driver while the status is not 0.
  bool SetTimeouts(DWORD readMs, DWORD writeMs);
  bool SetBaudRate(ULONG baud);
  bool SetDataCharacteristics(BYTE bits, BYTE stopBits, BYTE parity);
  bool SetLatencyTimer(BYTE ms);
  bool SetUsbParameters(DWORD inSize, DWORD outSize);

  bool IsOpen() const { return handle_ != nullptr; }

 private:
  template <class Call>
  bool Setter(Call call);

  FT_HANDLE handle_ = nullptr;
  FT_STATUS status_ = FT_OK;
};
