#pragma once
// A background worker: one system thread running a bound function, and a manual-reset
// stop event through which the owner asks the body to finish. A body loops while
// KeepRunning() holds and sleeps with Wait() instead of a plain sleep, so that a stop
// request ends the sleep at once. When the body returns the stop event is signalled,
// so KeepRunning() is false and Wait() returns at once from then on.
//
// The body uses this object (the stop event, the stored body and what it captured)
// until it returns, so a running thread is never let go:
// - Stop() with a finite time that runs out logs the overrun into MainLog and keeps the
//   thread; the object stays "stopping" (IsRunning() true) until the body returns, and
//   a later Stop() releases the finished thread.
// - Start() waits without limit for a previous thread before it replaces the body.
// - The destructor waits kDestroyWaitMs; when that runs out it logs the overrun and
//   then waits on until the body has returned.
// A body that never honours the stop request thus blocks its owner instead of running
// on freed memory.
//
// Start, Stop, IsRunning and the destructor belong to the owner's thread; RequestStop
// may be called from any thread; KeepRunning and Wait are called by the body.

#include <functional>

#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class CWinThread;

class WorkerThread {
 public:
  using Body = std::function<void()>;

  // How long the destructor waits before it logs that the thread overran its stop.
  static constexpr DWORD kDestroyWaitMs = 5000;

  WorkerThread() = default;
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Ends a previous thread (waiting without limit), stores the body and starts a new
  // thread running it. False, with no thread and the stop event reset, when the body is
  // empty or the thread cannot be created.
  bool Start(Body body);
  // True while no stop has been requested.
  bool KeepRunning() const;
  // Waits on the stop event at most that long: WAIT_OBJECT_0 (stop requested or body
  // ended) or WAIT_TIMEOUT.
  DWORD Wait(DWORD milliseconds) const;
  void RequestStop();
  // Requests the stop and waits at most that long; the thread object is released when
  // the thread has ended, else kept (see above). The body stays stored. Nothing happens
  // when there is no thread.
  void Stop(DWORD milliseconds);
  // True while a thread object exists and its thread has not ended.
  bool IsRunning() const;

 private:
  static UINT Entry(void* param);
  void RunBody();
  // Requests the stop and waits for the thread; false (and logged) when the time ran out.
  bool EndThread(DWORD milliseconds, const wchar_t* whatNext);
  void ReleaseThread();

  CWinThread* thread_ = nullptr;
  CEvent stopEvent_{FALSE, TRUE};
  Body body_;
};
