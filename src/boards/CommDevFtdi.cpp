/*
 * Passes opening, transfers and settings on to the FTDI driver's function table and keeps the
 * FT_STATUS that comes back. Open fills handle_, which the later calls hand to the driver. A
 * failed status stops reads, writes and setters before they reach it, until closing an open handle
 * or a new Open succeeds.
 */
#include "boards/CommDevFtdi.h"

#include "boards/FtdiDriver.h"

CommDevFtdi::~CommDevFtdi() { Close(); }

std::string CommDevFtdi::GetStatusText() const { return FtdiStatusName(status_); }

bool CommDevFtdi::Open(const std::string& name) {
  name_ = name;
  const FtdiDriver& driver = GetFtdiDriver();
  if (!IsFtdiDriverLoaded()) {
    status_ = FT_OTHER_ERROR;
    return false;
  }
  status_ = driver.FT_OpenEx(const_cast<char*>(name_.c_str()), FT_OPEN_BY_DESCRIPTION, &handle_);
  if (status_ != FT_OK) handle_ = nullptr;
  return status_ == FT_OK;
}

bool CommDevFtdi::Close() {
  // Without a handle the status stays as it is, so closing after a failed Open still returns
  // false.
  if (handle_ != nullptr) {
    status_ = IsFtdiDriverLoaded() ? GetFtdiDriver().FT_Close(handle_) : FT_OTHER_ERROR;
    // Dropped even when the driver reports a failure, so that the destructor's Close does not hand
    // it over again.
    handle_ = nullptr;
  }
  return status_ == FT_OK;
}

bool CommDevFtdi::Read(void* buffer, DWORD count, DWORD& done) {
  done = 0;
  if (status_ != FT_OK) return false;
  if (!IsFtdiDriverLoaded()) {
    status_ = FT_OTHER_ERROR;
    return false;
  }
  status_ = GetFtdiDriver().FT_Read(handle_, buffer, count, &done);
  return status_ == FT_OK;
}

bool CommDevFtdi::Write(const void* buffer, DWORD count, DWORD& done) {
  done = 0;
  if (status_ != FT_OK) return false;
  if (!IsFtdiDriverLoaded()) {
    status_ = FT_OTHER_ERROR;
    return false;
  }
  status_ = GetFtdiDriver().FT_Write(handle_, const_cast<void*>(buffer), count, &done);
  return status_ == FT_OK;
}

// The shared gate of the setters: the result of call becomes the new status, so one refused
// setting also blocks the settings, reads and writes after it.
template <class Call>
bool CommDevFtdi::Setter(Call call) {
  if (status_ != FT_OK) return false;
  status_ = IsFtdiDriverLoaded() ? call(GetFtdiDriver()) : FT_OTHER_ERROR;
  return status_ == FT_OK;
}

bool CommDevFtdi::SetTimeouts(DWORD readMs, DWORD writeMs) {
  return Setter([&](const FtdiDriver& d) { return d.FT_SetTimeouts(handle_, readMs, writeMs); });
}

bool CommDevFtdi::SetBaudRate(ULONG baud) {
  return Setter([&](const FtdiDriver& d) { return d.FT_SetBaudRate(handle_, baud); });
}

bool CommDevFtdi::SetDataCharacteristics(BYTE bits, BYTE stopBits, BYTE parity) {
  return Setter([&](const FtdiDriver& d) { return d.FT_SetDataCharacteristics(handle_, bits, stopBits, parity); });
}

bool CommDevFtdi::SetLatencyTimer(BYTE ms) {
  return Setter([&](const FtdiDriver& d) { return d.FT_SetLatencyTimer(handle_, ms); });
}

bool CommDevFtdi::SetUsbParameters(DWORD inSize, DWORD outSize) {
  return Setter([&](const FtdiDriver& d) { return d.FT_SetUSBParameters(handle_, inSize, outSize); });
}
