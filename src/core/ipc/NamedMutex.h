#pragma once
// A mutex shared by name between processes (see platform/base/Mutex.h). Taking it waits
// at most the wait limit, so that a peer that hangs while holding it cannot hang us too;
// a mutex left behind by a process that died while holding it is taken at once. Both
// are logged. Recursive for the owning thread: nested Lock/Unlock pairs are balanced.

#include <string>

#include "platform/base/WinTypes.h"

class NamedMutex {
 public:
  static constexpr DWORD kWaitLimitMs = 5000;

  NamedMutex() = default;
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Creates the mutex or opens the existing one of that name. False, and nothing else,
  // when a handle is held already; else true when a handle is held afterwards.
  bool Create(const std::string& name);
  // True when taken within the wait limit (or taken over from a dead holder); false
  // without a handle or when the limit ran out.
  bool Lock();
  bool Unlock();
  // Releases once (a failure is ignored) and closes the handle.
  void Close();

  HANDLE GetHandle() const { return handle_; }
  const std::string& GetName() const { return name_; }
  void SetWaitLimit(DWORD milliseconds) { waitLimitMs_ = milliseconds; }

 private:
  HANDLE handle_ = nullptr;
  std::string name_;
  DWORD waitLimitMs_ = kWaitLimitMs;
};
