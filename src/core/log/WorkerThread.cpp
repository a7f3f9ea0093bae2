/*
 * Runs one stored function on a system thread and ends it through a stop event. Start launches
 * Entry, which passes control to RunBody on the same object. Stop, the destructor and a repeated
 * Start go through EndThread, which signals the event and waits on the thread handle; the thread
 * object is deleted after that wait.
 */
#include "core/log/WorkerThread.h"

#include <exception>

#include "core/log/Logger.h"
#include "platform/base/CWinThread.h"
#include "platform/base/LastError.h"

WorkerThread::~WorkerThread() {
  if (!thread_) return;
  if (!EndThread(kDestroyWaitMs, L"waiting until it ends")) WaitForSingleObject(thread_->m_hThread, INFINITE);
  ReleaseThread();
}

bool WorkerThread::Start(Body body) {
  // The old thread may still be running the old body: it must end before the body is replaced.
  if (thread_) {
    EndThread(INFINITE, L"");
    ReleaseThread();
  }
  body_ = std::move(body);
  // The event is manual-reset, so the request that ended the previous thread would still be set
  // and the new body would find KeepRunning() false at once.
  stopEvent_.ResetEvent();
  if (!body_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }

  // Created suspended so that auto-delete is off and thread_ is stored before the body can run; a
  // thread object that deleted itself would leave thread_ dangling.
  CWinThread* thread = AfxBeginThread(&WorkerThread::Entry, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!thread) return false;
  thread->m_bAutoDelete = FALSE;
  thread_ = thread;
  thread_->ResumeThread();
  return true;
}

bool WorkerThread::KeepRunning() const { return WaitForSingleObject(stopEvent_, 0) == WAIT_TIMEOUT; }

DWORD WorkerThread::Wait(DWORD milliseconds) const { return WaitForSingleObject(stopEvent_, milliseconds); }

void WorkerThread::RequestStop() { stopEvent_.SetEvent(); }

void WorkerThread::Stop(DWORD milliseconds) {
  if (!thread_) return;
  if (EndThread(milliseconds, L"kept until it ends")) ReleaseThread();
}

bool WorkerThread::IsRunning() const {
  return thread_ && WaitForSingleObject(thread_->m_hThread, 0) == WAIT_TIMEOUT;
}

UINT WorkerThread::Entry(void* param) {
  static_cast<WorkerThread*>(param)->RunBody();
  return 0;
}

void WorkerThread::RunBody() {
  // An exception leaving the thread function would terminate the program, so it ends here as a log
  // line.
  try {
    body_();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"WorkerThread: thread %u ended by an exception: %hs", GetCurrentThreadId(), e.what());
  } catch (...) {
    MainLog.WriteLog(0, L"WorkerThread: thread %u ended by an unknown exception", GetCurrentThreadId());
  }
  // The last use of this object by the thread: the owner waits for the thread's end,
  // not for this event, before it lets the object go.
  stopEvent_.SetEvent();
}

bool WorkerThread::EndThread(DWORD milliseconds, const wchar_t* whatNext) {
  RequestStop();
  if (WaitForSingleObject(thread_->m_hThread, milliseconds) == WAIT_OBJECT_0) return true;
  MainLog.WriteLog(0, L"WorkerThread: thread %u did not end within %u ms after the stop request; %s",
                   thread_->m_nThreadID, milliseconds, whatNext);
  return false;
}

void WorkerThread::ReleaseThread() {
  delete thread_;
  thread_ = nullptr;
}
