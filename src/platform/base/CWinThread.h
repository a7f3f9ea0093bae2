#pragma once
// The class library's worker thread: AfxBeginThread starts a function on a new thread
// (a std::thread underneath) and returns its CWinThread. A thread may be created
// suspended and runs once ResumeThread has brought its suspend count to 0. Its handle
// is signalled when the function has returned, so WaitForSingleObject on m_hThread is
// the join. With m_bAutoDelete (the default) the thread deletes its CWinThread when it
// ends; with it switched off the owner deletes it, which closes the handle. Deleting
// it while the thread still runs lets the thread finish on its own; deleting it before
// the thread was ever resumed ends that thread without running the function.
// An exception that escapes the function is caught and logged through
// pm::PlatformLogSink; the thread's exit code is then pm::kUncaughtExceptionExitCode.

#include <atomic>
#include <memory>

#include "platform/base/KernelObject.h"
#include "platform/base/WinTypes.h"

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr DWORD STILL_ACTIVE = 259;

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

using AFX_THREADPROC = UINT (*)(void* param);

namespace pm {
class ThreadObject;
inline constexpr DWORD kUncaughtExceptionExitCode = 0xFFFFFFFFu;
}  // namespace pm

class CWinThread;

// Null, with the last error set, when the function is null, the priority is not one of
// the THREAD_PRIORITY_ values or no thread can be created. The stack size and the
// attributes are not used (threads get the system's default stack).
CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, void* attributes = nullptr);

class CWinThread {
 public:
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;
  virtual ~CWinThread();

  // Lowers the suspend count by one; returns the count before the call.
  DWORD ResumeThread();
  // Linux threads of one process share the processor under one policy here, so the
  // priority is kept for GetThreadPriority but does not change the scheduling.
  BOOL SetThreadPriority(int priority);
  int GetThreadPriority();

  operator HANDLE() const { return m_hThread; }  // NOLINT(google-explicit-constructor)

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  std::atomic<BOOL> m_bAutoDelete{TRUE};

 private:
  friend CWinThread* AfxBeginThread(AFX_THREADPROC, void*, int, UINT, DWORD, void*);
  CWinThread() = default;

  std::shared_ptr<pm::ThreadObject> thread_;
};

// The exit code of the thread, or STILL_ACTIVE while it runs. FALSE with
// ERROR_INVALID_HANDLE for a handle that is not a thread's, ERROR_INVALID_PARAMETER for a null code.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// There is no dynamic priority boost to switch off here; TRUE for a thread's handle.
BOOL SetThreadPriorityBoost(HANDLE thread, BOOL disableBoost);
// Unique per thread of the process; a CWinThread's thread sees its m_nThreadID.
DWORD GetCurrentThreadId();
