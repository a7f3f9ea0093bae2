#pragma once
// One instance of the program per computer: an exclusive flock on
// "pm-<name>.lock" in $XDG_RUNTIME_DIR (else /tmp). The kernel drops the lock with the
// process, so a crashed instance never blocks the next start. The descriptor is not
// inherited by programs started while it is held.

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace pm {

inline constexpr char kInstanceLockName[] = "M7100_RUNNING";

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock. False with ERROR_ALREADY_EXISTS (183) when another process holds it,
  // else with the error of opening the file (another user's lock file in /tmp: 5).
  bool Acquire(const std::string& name = kInstanceLockName);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }
  // The lock file's path for a name, in the runtime folder.
  static std::string PathFor(const std::string& name);

 private:
  int fd_ = -1;
};

// The runtime folder of the lock files; an empty text restores $XDG_RUNTIME_DIR (else /tmp).
// Tests point it at their own folder.
void SetInstanceLockFolder(const std::string& folder);

// The restart of the program: releases the lock, then starts argv (empty: the running
// program's own file, no arguments) in the root folder "/" and lets it run on. The pending
// update of the page services is started the same way. Answers whether it started (the
// last error set otherwise).
bool StartAfterRelease(InstanceLock& lock, const std::vector<std::string>& argv = {});

}  // namespace pm
