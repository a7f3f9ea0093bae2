#pragma once
// The class form of a worker: the body is the virtual Run, which loops while
// worker_.KeepRunning() holds and sleeps with WaitStop().
//
// Run uses the subclass's members, which are gone before this base (and the embedded
// worker, which waits for the thread) is destroyed: a subclass whose Run uses its own
// members stops the thread in its own destructor. With a finite stop timeout that runs
// out, the thread keeps running (see WorkerThread); such a subclass must not be
// destroyed before its Run has returned.

#include "core/log/WorkerThread.h"
#include "platform/base/WinTypes.h"

class Thread {
 public:
  Thread() = default;
  virtual ~Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts a thread that runs Run, ending a previous one first.
  bool Start();
  // Signals the stop event, then calls OnStopRequest. Any thread may call it.
  void RequestStop();
  // Stops with the stop timeout.
  void Stop();
  // The interruptible sleep of Run: WAIT_OBJECT_0 when a stop was requested, else WAIT_TIMEOUT.
  DWORD WaitStop(DWORD milliseconds);

 protected:
  virtual void Run() = 0;
  // Called after a stop was requested, on the requesting thread.
  virtual void OnStopRequest() {}

  WorkerThread worker_;
  // Milliseconds Stop waits for Run to return; -1 (INFINITE) waits without limit.
  int stopTimeoutMs_ = -1;
};
