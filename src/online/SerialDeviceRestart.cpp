/*
 * Keeps one replaceable restart function for the process and calls it, or the platform's own
 * restart when it is empty. The lock and the function are statics built on first use, so they are
 * ready even for a call during static initialization.
 */
#include "online/SerialDeviceRestart.h"

#include <mutex>

#include "core/fs/UtilsError.h"
#include "platform/base/CString.h"
#include "platform/serial/ComPorts.h"

namespace {

void RestartByPlatform(int port) {
  if (pm::RestartSerialDevice(port)) return;
  CString text;
  text.Format(L"Restart of the device of COM%d failed", port);
  throw utils::UtilsErrorWinError::FromLastError(text, CString());
}

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

SerialDeviceRestart& Installed() {
  static SerialDeviceRestart restart;
  return restart;
}

}  // namespace

SerialDeviceRestart SetSerialDeviceRestart(SerialDeviceRestart restart) {
  std::lock_guard<std::mutex> guard(Lock());
  SerialDeviceRestart previous = std::move(Installed());
  Installed() = std::move(restart);
  return previous;
}

void RestartSerialPortDevice(int port) {
  SerialDeviceRestart restart;
  {
    std::lock_guard<std::mutex> guard(Lock());
    // Called from a copy after the lock is released: a long restart does not block an install, and
    // the function may install another itself without a deadlock.
    restart = Installed();
  }
  if (restart) {
    restart(port);
  } else {
    RestartByPlatform(port);
  }
}
