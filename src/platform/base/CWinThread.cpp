/*
 * Runs the caller's functions on detached standard threads, with the state of each in a shared
 * ThreadObject. AfxBeginThread starts the thread with a suspend count of 1, completes the
 * CWinThread and only then resumes it. ThreadEntry waits for that, calls the function through
 * RunGuarded and reports to Finish, which wakes the waiters and decides whether the ending thread
 * deletes the CWinThread. Resume, Detach and Finish may come from different threads, so they work
 * under the object's lock_.
 */
#include "platform/base/CWinThread.h"

#include <condition_variable>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/base/FaultHooks.h"
#include "platform/base/Format.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/SignalObject.h"

namespace {

std::atomic<DWORD> g_lastThreadId{0};
// 0 means that this thread has no id yet; the counter gives its first id as 1.
thread_local DWORD t_threadId = 0;

// Relaxed order is enough, as only the number has to be unique and no other data is published with
// it.
DWORD NewThreadId() { return g_lastThreadId.fetch_add(1, std::memory_order_relaxed) + 1; }

bool IsThreadPriority(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      return true;
    default:
      return false;
  }
}

// An exception that left a std::thread's function would end the whole process through
// std::terminate, so it becomes a log line and an exit code here.
DWORD RunGuarded(AFX_THREADPROC proc, void* param, DWORD id) {
  try {
    return proc(param);
  } catch (const std::exception& e) {
    pm::PlatformLogSink::Write(pm::FormatW(L"Thread %u ended by an exception: %hs", id, e.what()));
  } catch (...) {
    pm::PlatformLogSink::Write(pm::FormatW(L"Thread %u ended by an unknown exception", id));
  }
  return pm::kUncaughtExceptionExitCode;
}

}  // namespace

namespace pm {

// The shared state of one thread: held by its CWinThread, by the handle table and by
// the running thread itself, so each of them may go first.
class ThreadObject : public SignalObject {
 public:
  ThreadObject(CWinThread* owner, DWORD id) : id_(id), owner_(owner) {}

  DWORD Id() const { return id_; }

  DWORD Resume() {
    std::lock_guard<std::mutex> g(lock_);
    const DWORD before = suspendCount_;
    // A count already at 0 stays there and 0 is returned. The usual call finds 1, wakes the thread
    // and returns 1.
    if (suspendCount_ > 0 && --suspendCount_ == 0) resumed_.notify_all();
    return before;
  }

  // The owner lets go; a thread that never ran is told to end without running.
  void Detach(CWinThread* owner) {
    std::lock_guard<std::mutex> g(lock_);
    if (owner_ == owner) owner_ = nullptr;
    // The count starts at 1 and only Resume lowers it, so above 0 means that the function has not
    // begun.
    if (suspendCount_ > 0) {
      abandoned_ = true;
      resumed_.notify_all();
    }
  }

  // False when the thread was abandoned before it was resumed.
  bool AwaitResume() {
    std::unique_lock<std::mutex> g(lock_);
    resumed_.wait(g, [this] { return suspendCount_ == 0 || abandoned_; });
    return suspendCount_ == 0;
  }

  // Marks the end; returns the CWinThread the ending thread must delete, if any.
  CWinThread* Finish(DWORD exitCode) {
    std::lock_guard<std::mutex> g(lock_);
    exitCode_ = exitCode;
    ended_ = true;
    CWinThread* toDelete = nullptr;
    // The flag is read when the thread ends, so the owner can still switch it off while the
    // function runs.
    if (owner_ && owner_->m_bAutoDelete.load()) {
      // Deleting right here would deadlock: the destructor calls Detach, which takes lock_ again.
      toDelete = owner_;
      owner_ = nullptr;
    }
    // The exit code is stored before the wake-up, so a thread that has waited for the end reads
    // the final code.
    WakeWaitersLocked();
    return toDelete;
  }

  DWORD ExitCode() {
    std::lock_guard<std::mutex> g(lock_);
    return ended_ ? exitCode_ : STILL_ACTIVE;
  }

  void SetPriority(int priority) {
    std::lock_guard<std::mutex> g(lock_);
    priority_ = priority;
  }
  int Priority() {
    std::lock_guard<std::mutex> g(lock_);
    return priority_;
  }

 protected:
  bool IsSignalled() const override { return ended_; }

 private:
  const DWORD id_;
  CWinThread* owner_;
  std::condition_variable resumed_;
  DWORD suspendCount_ = 1;
  bool abandoned_ = false;
  bool ended_ = false;
  DWORD exitCode_ = 0;
  int priority_ = THREAD_PRIORITY_NORMAL;
};

namespace {

void ThreadEntry(const std::shared_ptr<ThreadObject>& thread, AFX_THREADPROC proc, void* param) {
  t_threadId = thread->Id();
  if (!thread->AwaitResume()) {
    // Detach has already cleared the owner, so Finish returns null and there is nothing to delete.
    thread->Finish(0);
    return;
  }
  const DWORD exitCode = RunGuarded(proc, param, thread->Id());
  // Null, and so no deletion, when the owner has let go or auto-delete is off. The thread's own
  // reference keeps the ThreadObject alive throughout.
  delete thread->Finish(exitCode);
}

}  // namespace
}  // namespace pm

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority, UINT, DWORD createFlags, void*) {
  if (!proc || !IsThreadPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pm::FaultInjected("AfxBeginThread")) return nullptr;

  // std::make_unique cannot reach the private constructor. The unique_ptr frees the object if
  // thread creation fails below.
  std::unique_ptr<CWinThread> winThread(new CWinThread());
  winThread->m_nThreadID = NewThreadId();
  auto thread = std::make_shared<pm::ThreadObject>(winThread.get(), winThread->m_nThreadID);
  thread->SetPriority(priority);
  try {
    // The thread starts suspended; it is resumed below unless the caller asked otherwise.
    std::thread([thread, proc, param] { pm::ThreadEntry(thread, proc, param); }).detach();
  } catch (const std::system_error&) {
    thread->Detach(winThread.get());
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Both members must be set before the resume, because the function may end at once and its
  // thread then deletes the CWinThread.
  winThread->thread_ = thread;
  winThread->m_hThread = pm::OpenHandle(thread);
  CWinThread* result = winThread.release();
  // After this resume an auto-deleting thread may already be gone: result is not touched again.
  if ((createFlags & CREATE_SUSPENDED) == 0) thread->Resume();
  return result;
}

CWinThread::~CWinThread() {
  // Clears the back pointer before the object goes, so that Finish cannot touch a deleted owner.
  if (thread_) thread_->Detach(this);
  if (m_hThread) ::CloseHandle(m_hThread);
}

DWORD CWinThread::ResumeThread() { return thread_->Resume(); }

BOOL CWinThread::SetThreadPriority(int priority) {
  if (!IsThreadPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  thread_->SetPriority(priority);
  return TRUE;
}

int CWinThread::GetThreadPriority() { return thread_->Priority(); }

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  const auto object = pm::FindHandleOf<pm::ThreadObject>(thread);
  if (!object) return FALSE;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *exitCode = object->ExitCode();
  return TRUE;
}

BOOL SetThreadPriorityBoost(HANDLE thread, BOOL) {
  return pm::FindHandleOf<pm::ThreadObject>(thread) ? TRUE : FALSE;
}

DWORD GetCurrentThreadId() {
  // Threads not started by AfxBeginThread get an id on first asking, from the same counter, so it
  // differs from the ids of started threads.
  if (t_threadId == 0) t_threadId = NewThreadId();
  return t_threadId;
}
