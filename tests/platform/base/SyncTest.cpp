/*
 * Checks critical sections, events, waits on one or several objects, and threads behind their
 * Windows and MFC calls. The tests start real threads and show two kinds of things: that something
 * happens, by waiting up to kLongMs, and that something does not happen, by allowing it kSettle or
 * a short timeout. Events pass the turns between threads, and ProbeBody reports through
 * ThreadProbe what a started thread did. A thread that uses a test's locals must be joined, or be
 * done with them, before the test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/CWinThread.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/Sync.h"
#include "platform/base/TextCodec.h"

namespace {

using namespace std::chrono_literals;

// Long enough for any healthy wake-up on a loaded machine; only reached when a test fails.
constexpr DWORD kLongMs = 5000;
// How long a thread gets to show that it did something it must not do.
constexpr auto kSettle = 100ms;

// Polls a condition that another thread makes true.
template <class F>
bool Eventually(F condition) {
  // The steady clock keeps the limit right when the system time is changed. The condition is tried
  // before the limit is looked at, so one that already holds succeeds without a sleep.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// An event handle closed at the end of the test.
class EventHandle {
 public:
  // The order is that of CreateEvent: manual reset first, then the initial state.
  // EventHandle(TRUE, FALSE) stays signalled for all once set, EventHandle(FALSE, FALSE) lets one
  // waiter through per signal.
  EventHandle(BOOL manualReset, BOOL initialState)
      : handle_(CreateEvent(nullptr, manualReset, initialState, nullptr)) {}
  ~EventHandle() { CloseHandle(handle_); }
  EventHandle(const EventHandle&) = delete;
  EventHandle& operator=(const EventHandle&) = delete;
  operator HANDLE() const { return handle_; }  // NOLINT(google-explicit-constructor)

 private:
  HANDLE handle_;
};

// Collects what the platform logs while it lives.
class LogCapture {
 public:
  // The sink may be called as soon as it is set, so lock_ and lines_ must exist by then. They do
  // because previous_, whose initialiser sets the sink, is declared last.
  LogCapture()
      : previous_(pm::PlatformLogSink::Set([this](const std::wstring& line) {
          std::lock_guard<std::mutex> g(lock_);
          lines_.push_back(line);
        })) {}
  // Takes the sink out before the members it writes to are destroyed.
  ~LogCapture() { pm::PlatformLogSink::Set(previous_); }
  // Returns a copy made under the lock, since other threads may be adding lines.
  std::vector<std::wstring> Lines() {
    std::lock_guard<std::mutex> g(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::vector<std::wstring> lines_;
  pm::PlatformLogSink::Sink previous_;
};

// ---- Critical sections

TEST(CriticalSection, OwnerReentersAndOthersWaitForTheLastUnlock) {
  // Two locks need two unlocks. The second thread signals acquired only once it is in, so each
  // timeout shows it still outside.
  CCriticalSection cs;
  ASSERT_TRUE(cs.Lock());
  ASSERT_TRUE(cs.Lock());

  EventHandle acquired(TRUE, FALSE);
  std::thread other([&] {
    cs.Lock();
    SetEvent(acquired);
    cs.Unlock();
  });

  EXPECT_EQ(WaitForSingleObject(acquired, 50), WAIT_TIMEOUT);
  EXPECT_TRUE(cs.Unlock());
  EXPECT_EQ(WaitForSingleObject(acquired, 50), WAIT_TIMEOUT) << "one of two locks is still held";
  EXPECT_TRUE(cs.Unlock());
  EXPECT_EQ(WaitForSingleObject(acquired, kLongMs), WAIT_OBJECT_0);
  other.join();
}

TEST(CriticalSection, UnlockByANonOwnerFailsAndReleasesNothing) {
  CCriticalSection cs;
  EXPECT_FALSE(cs.Unlock()) << "not locked at all";

  cs.Lock();
  // Starts as TRUE, so the FALSE below can only come from the thread's Unlock.
  BOOL foreignUnlock = TRUE;
  std::thread([&] { foreignUnlock = cs.Unlock(); }).join();
  EXPECT_FALSE(foreignUnlock);

  EventHandle acquired(TRUE, FALSE);
  std::thread other([&] {
    cs.Lock();
    SetEvent(acquired);
    cs.Unlock();
  });
  EXPECT_EQ(WaitForSingleObject(acquired, 50), WAIT_TIMEOUT) << "the owner still holds it";
  EXPECT_TRUE(cs.Unlock());
  EXPECT_EQ(WaitForSingleObject(acquired, kLongMs), WAIT_OBJECT_0);
  other.join();
}

TEST(CriticalSection, SingleLockReleasesOnceAtScopeEnd) {
  CCriticalSection cs;
  {
    // If the guard's second Lock nested, a single unlock at the end of the scope would leave one
    // lock behind and the thread below could not get in.
    CSingleLock lock(&cs, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(lock.Lock()) << "a second Lock of the same guard must not nest";
  }
  BOOL freeForOthers = FALSE;
  // Tried from another thread, because the owner could enter again even if the section were still
  // locked.
  std::thread([&] {
    CSingleLock lock(&cs);
    freeForOthers = lock.Lock();
  }).join();
  EXPECT_TRUE(freeForOthers);

  CSingleLock empty(nullptr, TRUE);
  EXPECT_FALSE(empty.IsLocked());
  EXPECT_FALSE(empty.Lock());
}

// ---- Events

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSignalled) {
  EventHandle ev(TRUE, FALSE);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(ev, kLongMs) == WAIT_OBJECT_0) ++released;
    });
  }
  // Gives the three threads time to reach their waits. One that comes later still passes, since
  // the event stays set.
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(released.load(), 0);
  ASSERT_TRUE(SetEvent(ev));
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 3);

  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0) << "a satisfied wait does not reset it";
  ASSERT_TRUE(ResetEvent(ev));
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
}

TEST(Event, AutoResetWakesExactlyOneWaiterPerSignal) {
  EventHandle ev(FALSE, FALSE);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(ev, kLongMs) == WAIT_OBJECT_0) ++released;
    });
  }
  std::this_thread::sleep_for(kSettle);
  // Each signal is sent only after the one before has been taken, since two signals without a
  // waiter in between count as one. The first check waits for at least the expected count; the
  // pause after it gives a wrongly woken second thread time to show up.
  for (int expected = 1; expected <= 3; ++expected) {
    ASSERT_TRUE(SetEvent(ev));
    ASSERT_TRUE(Eventually([&] { return released.load() >= expected; }));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(released.load(), expected);
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT) << "each signal was consumed by its waiter";
}

TEST(Event, AutoResetIsConsumedByTheWaitItSatisfies) {
  EventHandle ev(FALSE, TRUE);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0) << "created signalled";
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  SetEvent(ev);
  SetEvent(ev);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT) << "two signals without a waiter count once";
}

TEST(Event, TimedWaitTimesOutAfterItsTime) {
  EventHandle ev(TRUE, FALSE);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(ev, 60), WAIT_TIMEOUT);
  // Only the lower bound is checked; on a loaded machine the wait may end later.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);

  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    SetEvent(ev);
  });
  EXPECT_EQ(WaitForSingleObject(ev, kLongMs), WAIT_OBJECT_0) << "a set during a timed wait ends it";
  setter.join();
}

TEST(Event, ClassFormWaitsAndConvertsToAHandle) {
  CEvent autoEvent;  // auto-reset, not signalled
  EXPECT_FALSE(autoEvent.Lock(0));
  autoEvent.SetEvent();
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(autoEvent.Lock(20));

  // CEvent takes the initial state first and manual reset second, the reverse of CreateEvent; with
  // two TRUEs the order does not show here.
  CEvent manual(TRUE, TRUE);
  EXPECT_TRUE(manual.Lock(0));
  EXPECT_TRUE(manual.Lock(0));
  EXPECT_TRUE(SetEvent(manual));
  manual.ResetEvent();
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  std::thread setter([&] { autoEvent.SetEvent(); });
  // For an event, taking the lock means waiting for its signal, so the guard gets in once the
  // setter has run.
  CSingleLock lock(&autoEvent);
  EXPECT_TRUE(lock.Lock(kLongMs));
  setter.join();
}

TEST(Event, CreationFailures) {
  SetLastError(0);
  // A named event is refused outright and not replaced by an unnamed one: a caller that meant to
  // share it would otherwise wait on an event nobody else can reach.
  EXPECT_EQ(CreateEvent(nullptr, TRUE, FALSE, L"Global\\Named"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

  HANDLE unnamed = CreateEvent(nullptr, TRUE, FALSE, L"");
  EXPECT_NE(unnamed, nullptr) << "an empty name is no name";
  CloseHandle(unnamed);

  pm::FaultScope faults;
  // The fault hits the first call from here and is used up by it, so the next create works again.
  pm::FailCall("CreateEvent", 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(CreateEvent(nullptr, FALSE, FALSE, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  HANDLE next = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  EXPECT_NE(next, nullptr);
  CloseHandle(next);
}

TEST(Handles, CallsOnHandlesThatAreNotOpenFail) {
  // Nothing is opened between this close and the checks, so the old handle value cannot already
  // stand for a new object.
  HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(closed));

  struct Case {
    const char* what;
    HANDLE handle;
  };
  const Case cases[] = {
      {"null", nullptr},
      {"invalid value", INVALID_HANDLE_VALUE},
      {"closed", closed},
      {"made up", reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7777770))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(c.handle, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(SetEvent(c.handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ResetEvent(c.handle));
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(c.handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

// ---- Waits on several objects

TEST(WaitMultiple, AnyGivesTheIndexOfTheSignalledObject) {
  EventHandle a(FALSE, FALSE), b(FALSE, FALSE), c(TRUE, FALSE);
  const HANDLE handles[] = {a, b, c};
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 20), WAIT_TIMEOUT);

  // c is set before b, yet b at index 1 is reported: the position in the array decides, not the
  // order of the signals. Only the reported object is consumed, so c is still there for the second
  // wait.
  SetEvent(c);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1) << "the lowest index wins";
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2) << "b was consumed, c is manual";

  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    SetEvent(a);
  });
  // c would stay signalled and end the next wait with index 2; with it reset, only a is left to
  // end it.
  ResetEvent(c);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, kLongMs), WAIT_OBJECT_0);
  setter.join();
}

TEST(WaitMultiple, AllConsumesNothingUntilEveryObjectIsSignalled) {
  // Both reset automatically, so a wait that took a while b was still missing would lose a's
  // signal. The failed wait must leave it, and the successful one takes both together.
  EventHandle a(FALSE, TRUE), b(FALSE, FALSE);
  const HANDLE handles[] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 20), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0) << "a stayed signalled through the failed wait";

  SetEvent(a);
  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    SetEvent(b);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, kLongMs), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
}

TEST(WaitMultiple, BadArgumentsFail) {
  EventHandle a(TRUE, TRUE);
  const HANDLE twice[] = {a, a};
  std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, static_cast<HANDLE>(a));

  struct Case {
    const char* what;
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  };
  const Case cases[] = {
      {"no handles", 0, twice, FALSE, ERROR_INVALID_PARAMETER},
      {"null array", 1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
      {"more than the maximum", MAXIMUM_WAIT_OBJECTS + 1, tooMany.data(), FALSE, ERROR_INVALID_PARAMETER},
      {"same object twice for all", 2, twice, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0) << "twice is fine for any";

  // a is signalled and comes first, yet the bad handle behind it makes the whole wait fail: a
  // ready object does not hide a bad one.
  const HANDLE withBad[] = {a, nullptr};
  SetLastError(0);
  EXPECT_EQ(WaitForMultipleObjects(2, withBad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// ---- Threads

struct ThreadProbe {
  std::atomic<bool> ran{false};
  std::atomic<DWORD> seenId{0};
  HANDLE release = nullptr;  // when set, the body waits for it before returning
  UINT result = 42;
};

// Copies what it needs later before it sets ran, because a test may return, and its probe with it,
// as soon as it sees that flag. seenId is stored first, so whoever sees ran also sees the id.
UINT ProbeBody(void* param) {
  auto* probe = static_cast<ThreadProbe*>(param);
  const HANDLE release = probe->release;
  const UINT result = probe->result;
  probe->seenId = GetCurrentThreadId();
  probe->ran = true;  // the probe may be gone from here on
  if (release) WaitForSingleObject(release, kLongMs);
  return result;
}

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume) {
  ThreadProbe probe;
  CWinThread* thread = AfxBeginThread(ProbeBody, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  // Turned off while the thread is still suspended, so it cannot end and delete itself first. From
  // here the test owns the object and must delete it.
  thread->m_bAutoDelete = FALSE;

  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(probe.ran.load());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 0), WAIT_TIMEOUT);

  EXPECT_EQ(thread->ResumeThread(), 1u) << "the count before the resume";
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, kLongMs), WAIT_OBJECT_0);
  EXPECT_TRUE(probe.ran.load());
  EXPECT_EQ(probe.seenId.load(), thread->m_nThreadID);
  EXPECT_NE(thread->m_nThreadID, GetCurrentThreadId());
  ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(thread->ResumeThread(), 0u);
  delete thread;
}

TEST(Thread, HandleStaysUnsignalledWhileTheBodyRuns) {
  EventHandle release(TRUE, FALSE);
  ThreadProbe probe;
  // Holds the body after it has set ran, so there is a span in which the thread is known to be
  // running.
  probe.release = release;
  probe.result = 7;
  CWinThread* thread = AfxBeginThread(ProbeBody, &probe, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_TRUE(SetThreadPriorityBoost(thread->m_hThread, TRUE));
  thread->ResumeThread();

  ASSERT_TRUE(Eventually([&] { return probe.ran.load(); }));
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 30), WAIT_TIMEOUT);
  SetEvent(release);
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, kLongMs), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 7u);
  delete thread;
}

TEST(Thread, WaitForAllThreadsEndsWhenTheLastOneHas) {
  EventHandle release(TRUE, FALSE);
  ThreadProbe probes[3];
  std::vector<CWinThread*> threads;
  std::vector<HANDLE> handles;
  for (auto& p : probes) {
    p.release = release;
    CWinThread* t = AfxBeginThread(ProbeBody, &p, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    threads.push_back(t);
    handles.push_back(t->m_hThread);
  }
  // One manual-reset event holds all three bodies, so this wait must time out, and a single
  // SetEvent then lets them all go.
  EXPECT_EQ(WaitForMultipleObjects(3, handles.data(), TRUE, 30), WAIT_TIMEOUT);
  SetEvent(release);
  EXPECT_EQ(WaitForMultipleObjects(3, handles.data(), TRUE, INFINITE), WAIT_OBJECT_0);
  for (CWinThread* t : threads) {
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, 42u);
    delete t;
  }
}

TEST(Thread, AutoDeletingThreadDeletesItselfAndClosesItsHandle) {
  ThreadProbe probe;
  CWinThread* thread = AfxBeginThread(ProbeBody, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  // The handle is copied before the resume, since the object may not be touched after it. A wait
  // on it gives WAIT_TIMEOUT while the body runs and fails once the handle is closed; that failure
  // is the sign polled for.
  const HANDLE handle = thread->m_hThread;
  thread->ResumeThread();  // the object may be gone from here on
  ASSERT_TRUE(Eventually([&] { return WaitForSingleObject(handle, 0) == WAIT_FAILED; }));
  EXPECT_TRUE(probe.ran.load());
}

TEST(Thread, NotSuspendedStartsAtOnce) {
  ThreadProbe probe;
  // The pointer is only compared with null; the thread deletes its object itself and may have done
  // so already.
  ASSERT_NE(AfxBeginThread(ProbeBody, &probe), nullptr);
  EXPECT_TRUE(Eventually([&] { return probe.ran.load(); }));
}

TEST(Thread, DeletedBeforeResumeNeverRunsItsBody) {
  ThreadProbe probe;
  CWinThread* thread = AfxBeginThread(ProbeBody, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  delete thread;
  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(probe.ran.load());
}

TEST(Thread, DeletedWhileRunningLetsTheBodyFinish) {
  EventHandle release(TRUE, FALSE);
  std::atomic<bool> finished{false};
  struct Body {
    HANDLE release;
    std::atomic<bool>* finished;
  } body{release, &finished};
  CWinThread* thread = AfxBeginThread(
      [](void* p) -> UINT {
        auto* b = static_cast<Body*>(p);
        WaitForSingleObject(b->release, kLongMs);
        *b->finished = true;
        return 0;
      },
      &body, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  // The event is not yet set, so the body is still in its wait or on the way to it when the object
  // goes.
  delete thread;
  SetEvent(release);
  // Also keeps body, finished and release alive until the thread is done with them; finished is
  // the last of them it touches.
  EXPECT_TRUE(Eventually([&] { return finished.load(); }));
}

TEST(Thread, EscapingExceptionIsLoggedAndEndsTheThread) {
  LogCapture log;
  struct Case {
    const char* what;
    AFX_THREADPROC body;
    const wchar_t* logged;
  };
  // The bodies differ in what they throw: a standard exception brings a text for the log, a thrown
  // 17 has none.
  const Case cases[] = {
      {"standard exception", [](void*) -> UINT { throw std::runtime_error("sensor gone"); },
       L"ended by an exception: sensor gone"},
      {"anything else", [](void*) -> UINT { throw 17; }, L"ended by an unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWinThread* thread = AfxBeginThread(c.body, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, kLongMs), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread->m_hThread, &code);
    EXPECT_EQ(code, pm::kUncaughtExceptionExitCode);
    // The line must be logged before the thread's end is signalled, or it could be missing here.
    // log collects over both rounds, so this round's line is the last one.
    const auto lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.logged), std::wstring::npos) << pm::WideToUtf8(lines.back());
    EXPECT_NE(lines.back().find(std::to_wstring(thread->m_nThreadID)), std::wstring::npos);
    delete thread;
  }
}

TEST(Thread, StartFailures) {
  ThreadProbe probe;
  struct Case {
    const char* what;
    AFX_THREADPROC body;
    int priority;
  };
  // 3 lies between THREAD_PRIORITY_HIGHEST (2) and THREAD_PRIORITY_TIME_CRITICAL (15) and names no
  // level.
  const Case cases[] = {
      {"no body", nullptr, THREAD_PRIORITY_NORMAL},
      {"priority that does not exist", ProbeBody, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(AfxBeginThread(c.body, &probe, c.priority), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }

  pm::FaultScope faults;
  pm::FailCall("AfxBeginThread", 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(AfxBeginThread(ProbeBody, &probe), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  // A start reported as failed must not run the body later either.
  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(probe.ran.load());
}

TEST(Thread, CallsWithTheWrongKindOfHandleOrArgumentFail) {
  // The handle is open, but it is an event's: thread calls have to check the kind of object as
  // well. SetEvent on a thread's handle below is the same check the other way round.
  EventHandle ev(TRUE, FALSE);
  DWORD code = 0;
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(ev, &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetThreadPriorityBoost(ev, TRUE));

  ThreadProbe probe;
  CWinThread* thread = AfxBeginThread(ProbeBody, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(thread->m_hThread, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(SetEvent(thread->m_hThread));
  EXPECT_FALSE(thread->SetThreadPriority(5));
  EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(thread->SetThreadPriority(THREAD_PRIORITY_LOWEST));
  EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_LOWEST);
  // Run to its end before the delete, so that the body is done with probe, which goes out of scope
  // here.
  thread->ResumeThread();
  WaitForSingleObject(thread->m_hThread, kLongMs);
  delete thread;
}

}  // namespace
