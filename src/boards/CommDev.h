#pragma once
// A byte-stream device that is opened by name, read and written in blocks and closed, and
// that keeps the status of its last call (0 is success). A failed call leaves its status,
// which blocks every later read and write until the device is closed (and opened again).
// A device is used by one thread at a time.

#include <string>

#include "platform/base/WinTypes.h"

class CommDev {
 public:
  virtual ~CommDev() = default;
  bool IsOk() const { return GetStatus() == 0; }
  virtual std::int32_t GetStatus() const = 0;
  // The words for the last status (narrow text in the ANSI code page).
  virtual std::string GetStatusText() const = 0;
  virtual bool Open(const std::string& name) = 0;
  virtual bool Close() = 0;
  // A read or write that moved fewer bytes than asked has run into the device's time-out.
  virtual bool Read(void* buffer, DWORD count, DWORD& done) = 0;
  virtual bool Write(const void* buffer, DWORD count, DWORD& done) = 0;
  // Ends the blocking read under way (or the next one) at once, as its time-out would; the
  // one call another thread may make. A device whose reads cannot be woken keeps to its
  // time-out.
  virtual void CancelRead() {}

  // The name the device was last opened with.
  const std::string& GetName() const { return name_; }

 protected:
  std::string name_;
};
