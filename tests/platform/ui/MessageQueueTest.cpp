// Posting and sending across threads, timers on the manual clock, message order, exceptions in
// handlers and the PreTranslateMessage chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/base/CWinThread.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/UiHarness.h"
#include "ProbeWnd.h"

using pm::test::EventLog;
using pm::test::Only;
using pm::test::ProbeWnd;

namespace {

class Queue : public ::testing::Test {
 protected:
  pm::UiHarness ui{640, 480};
  EventLog log;
  ProbeWnd top{"top", &log};
  void SetUp() override { ASSERT_TRUE(top.MakeTop(CRect(0, 0, 200, 200))); }
};

class CapturedLog {
 public:
  CapturedLog() {
    previous_ = pm::PlatformLogSink::Set([this](const std::wstring& line) { lines.push_back(line); });
  }
  ~CapturedLog() { pm::PlatformLogSink::Set(previous_); }
  std::vector<std::wstring> lines;

 private:
  pm::PlatformLogSink::Sink previous_;
};

// Runs a message loop on its own thread with one window that belongs to that thread.
class WorkerWindowThread {
 public:
  explicit WorkerWindowThread(std::function<LRESULT(UINT, WPARAM, LPARAM)> onApp) {
    thread_ = std::thread([this, onApp] {
      ProbeWnd wnd("worker", nullptr);
      wnd.onApp = onApp;
      wnd.MakeTop(CRect(0, 0, 10, 10));
      threadId_ = GetCurrentThreadId();
      hwnd_ = wnd.m_hWnd;
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    });
    while (!hwnd_.load()) std::this_thread::yield();
  }
  ~WorkerWindowThread() {
    PostThreadMessage(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_.load(); }

 private:
  std::thread thread_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<HWND> hwnd_{nullptr};
};

}  // namespace

TEST_F(Queue, MessagesPostedFromAnotherThreadArriveInOrder) {
  std::vector<WPARAM> got;
  top.onApp = [&](UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_APP + 8) got.push_back(w);
    return LRESULT(0);
  };
  const HWND target = top.m_hWnd;
  std::thread poster([target] {
    for (WPARAM i = 0; i < 200; ++i) ::PostMessage(target, WM_APP + 8, i, 1);
  });
  poster.join();
  ui.RunUntilIdle();
  ASSERT_EQ(got.size(), 200u);
  for (WPARAM i = 0; i < 200; ++i) EXPECT_EQ(got[i], i);
}

TEST_F(Queue, MessagePostedToAWindowDestroyedMeanwhileIsDropped) {
  ProbeWnd child("child", &log);
  ASSERT_TRUE(child.MakeChild(&top, CRect(0, 0, 10, 10)));
  int handled = 0;
  child.onApp = [&](UINT, WPARAM, LPARAM) { return LRESULT(++handled); };
  ASSERT_TRUE(child.PostMessage(WM_APP + 1));
  child.DestroyWindow();
  ui.RunUntilIdle();
  EXPECT_EQ(handled, 0);
}

TEST_F(Queue, SendAcrossThreadsWaitsForTheResultAndServesSendsBackMeanwhile) {
  top.onApp = [](UINT msg, WPARAM w, LPARAM) { return msg == WM_APP + 2 ? LRESULT(w * 10) : LRESULT(0); };
  const HWND ui_hwnd = top.m_hWnd;
  // The worker's handler sends back to this thread's window while this thread waits for it.
  WorkerWindowThread worker([ui_hwnd](UINT msg, WPARAM w, LPARAM) {
    if (msg != WM_APP + 1) return LRESULT(0);
    return ::SendMessage(ui_hwnd, WM_APP + 2, w, 0) + 1;
  });
  EXPECT_EQ(::SendMessage(worker.hwnd(), WM_APP + 1, 7, 0), 71);
  EXPECT_EQ(::SendMessage(worker.hwnd(), WM_APP + 1, 3, 0), 31);
}

TEST_F(Queue, SendToAnInvalidHandleReturnsZero) {
  EXPECT_EQ(::SendMessage(reinterpret_cast<HWND>(std::uintptr_t{12345}), WM_APP, 0, 0), 0);
  EXPECT_EQ(GetLastError(), 1400u);
}

TEST_F(Queue, TimersFireByIdOnTheManualClock) {
  ASSERT_EQ(top.SetTimer(1, 100), 1u);
  ASSERT_EQ(top.SetTimer(2, 250), 2u);
  ui.AdvanceClock(500);
  using Fired = std::vector<std::pair<UINT_PTR, std::uint64_t>>;
  EXPECT_EQ(top.timers, (Fired{{1, 100}, {1, 200}, {2, 250}, {1, 300}, {1, 400}, {1, 500}, {2, 500}}));

  top.timers.clear();
  EXPECT_TRUE(top.KillTimer(1));
  EXPECT_FALSE(top.KillTimer(1));
  ASSERT_EQ(top.SetTimer(2, 50), 2u);  // setting an id again restarts it with the new interval
  ui.AdvanceClock(100);
  EXPECT_EQ(top.timers, (Fired{{2, 550}, {2, 600}}));

  top.timers.clear();
  top.KillTimer(2);
  top.SetTimer(3, 0);  // below the minimum of 10 ms
  ui.AdvanceClock(9);
  EXPECT_TRUE(top.timers.empty());
  ui.AdvanceClock(1);
  EXPECT_EQ(top.timers, (Fired{{3, 610}}));
}

// An engine that paces itself by sleeping on the test's clock moves it while the page's
// handler runs; a handler slower than that must not keep a run from ever ending.
TEST_F(Queue, ATimerKeptDueByTheClockMovingDuringItsHandlerFiresOncePerRun) {
  ui.RunUntilIdle();
  top.onTimer = [&](UINT_PTR) { ui.Clock().AdvanceMs(25); };
  ASSERT_EQ(top.SetTimer(1, 10), 1u);
  ui.Clock().AdvanceMs(10);
  EXPECT_EQ(ui.RunUntilIdle(), 1);
  EXPECT_EQ(ui.RunUntilIdle(), 1) << "the tick left due is the next run's";
  using Fired = std::vector<std::pair<UINT_PTR, std::uint64_t>>;
  EXPECT_EQ(top.timers, (Fired{{1, 10}, {1, 35}}));

  top.timers.clear();
  ui.AdvanceClock(30);  // ends although each handler overtakes the target
  EXPECT_EQ(top.timers, (Fired{{1, 60}, {1, 85}, {1, 110}}));
}

TEST_F(Queue, TimersOfADestroyedWindowStop) {
  ProbeWnd child("child", &log);
  ASSERT_TRUE(child.MakeChild(&top, CRect(0, 0, 10, 10)));
  child.SetTimer(4, 20);
  ui.AdvanceClock(20);
  EXPECT_EQ(child.timers.size(), 1u);
  child.DestroyWindow();
  ui.AdvanceClock(100);
  EXPECT_EQ(child.timers.size(), 1u);
  EXPECT_EQ(child.SetTimer(4, 20), 0u);
}

TEST_F(Queue, PostedMessagesComeBeforePaintsAndPaintsBeforeTimers) {
  std::vector<std::string> order;
  top.onApp = [&](UINT, WPARAM, LPARAM) {
    order.push_back("posted");
    return LRESULT(0);
  };
  ui.RunUntilIdle();
  const int paintsBefore = top.paints;
  top.SetTimer(1, 10);
  ui.Clock().AdvanceMs(10);
  top.Invalidate();
  top.PostMessage(WM_APP + 3);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_APP + 3u);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  DispatchMessage(&msg);
  EXPECT_EQ(top.paints, paintsBefore + 1);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, ExceptionInAHandlerIsLoggedAndTheLoopGoesOn) {
  CapturedLog captured;
  int after = 0;
  top.onApp = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_APP + 1) throw std::runtime_error("boom");
    ++after;
    return 0;
  };
  top.PostMessage(WM_APP + 1);
  top.PostMessage(WM_APP + 2);
  ui.RunUntilIdle();
  EXPECT_EQ(after, 1);
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_NE(captured.lines[0].find(L"0x8001"), std::wstring::npos);
  EXPECT_NE(captured.lines[0].find(L"boom"), std::wstring::npos);
}

TEST_F(Queue, PreTranslateRunsFromTheTargetUpAndStopsWhereConsumed) {
  ProbeWnd mid("mid", &log), leaf("leaf", &log), other("other", &log);
  ASSERT_TRUE(mid.MakeChild(&top, CRect(0, 0, 100, 100)));
  ASSERT_TRUE(leaf.MakeChild(&mid, CRect(0, 0, 50, 50)));
  ASSERT_TRUE(other.MakeTop(CRect(300, 0, 350, 50)));
  pm::SetMainWindow(&top);
  leaf.SetFocus();
  ui.PostKey(VK_F4);
  ui.RunUntilIdle();
  EXPECT_EQ(Only(log, "pre"), (EventLog{"leaf:pre 115", "mid:pre 115", "top:pre 115"}));
  EXPECT_EQ(leaf.keyDowns, (std::vector<UINT>{VK_F4}));

  log.clear();
  mid.onPreTranslate = [](MSG* m) { return m->message == WM_KEYDOWN && m->wParam == VK_F6 ? TRUE : FALSE; };
  ui.PostKey(VK_F6);
  ui.RunUntilIdle();
  EXPECT_EQ(Only(log, "pre"), (EventLog{"leaf:pre 117", "mid:pre 117"}));
  EXPECT_EQ(leaf.keyDowns, (std::vector<UINT>{VK_F4}));

  // A window of another top-level tree: its own chain, then the main window's.
  log.clear();
  other.SetFocus();
  ui.PostKey(VK_F4);
  ui.RunUntilIdle();
  EXPECT_EQ(Only(log, "pre"), (EventLog{"other:pre 115", "top:pre 115"}));
  pm::SetMainWindow(nullptr);
}

TEST_F(Queue, KeysInjectedFromAnotherThreadReachTheUiThreadsFocusWindow) {
  pm::SetMainWindow(&top);
  ProbeWnd field("field", &log);
  ASSERT_TRUE(field.MakeChild(&top, CRect(0, 0, 10, 10)));
  field.SetFocus();
  UINT injected = 0;
  std::thread other([&] {
    INPUT in[2];
    in[0].ki.wVk = VK_F8;
    in[1].ki.wVk = VK_F8;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    injected = SendInput(2, in, sizeof(INPUT));
  });
  other.join();
  EXPECT_EQ(injected, 2u);
  ui.RunUntilIdle();
  EXPECT_EQ(field.keyDowns, (std::vector<UINT>{VK_F8}));
  EXPECT_EQ(field.keyUpFlags.size(), 1u);
  EXPECT_TRUE(top.keyDowns.empty());
  pm::SetMainWindow(nullptr);
}

// A key's handler posts a notice that moves the focus: the key typed right after it must wait
// for the notice, as on the desktop, or it acts on the window the notice was about to leave.
TEST_F(Queue, WhatAKeyPostedRunsBeforeTheNextTypedAheadKeyFindsItsWindow) {
  pm::SetMainWindow(&top);
  ProbeWnd first("first", &log);
  ProbeWnd second("second", &log);
  ASSERT_TRUE(first.MakeChild(&top, CRect(0, 0, 50, 50)));
  ASSERT_TRUE(second.MakeChild(&top, CRect(50, 0, 100, 50)));
  first.SetFocus();
  first.onKey = [&](UINT) { top.PostMessage(WM_APP + 1); };
  top.onApp = [&](UINT, WPARAM, LPARAM) {
    second.SetFocus();
    return LRESULT(0);
  };
  for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
    pm::QueueInputKey(vk, true);
    pm::QueueInputKey(vk, false);
  }
  ui.RunUntilIdle();
  EXPECT_EQ(first.keyDowns, (std::vector<UINT>{VK_RETURN}));
  EXPECT_EQ(second.keyDowns, (std::vector<UINT>{VK_ESCAPE}));
  pm::SetMainWindow(nullptr);
}

// The pump of a step that keeps the thread busy runs timers and posted messages but no input:
// keys, characters, taps and the desktop's close wait, in their order, for the loop after it,
// and the queued keys then go where the step left the focus.
TEST_F(Queue, AStepsPumpHoldsInputInItsOrderForTheLoopAfterIt) {
  pm::SetMainWindow(&top);
  ProbeWnd field("field", &log);
  ProbeWnd later("later", &log);
  ProbeWnd closable("closable", &log);
  ASSERT_TRUE(field.MakeChild(&top, CRect(0, 0, 100, 100)));
  ASSERT_TRUE(later.MakeChild(&top, CRect(100, 0, 200, 100)));
  ASSERT_TRUE(closable.MakeTop(CRect(300, 300, 320, 320)));
  field.SetFocus();
  int apps = 0;
  top.onApp = [&](UINT, WPARAM, LPARAM) {
    ++apps;
    later.SetFocus();
    return LRESULT(0);
  };
  top.SetTimer(1, 50);
  pm::QueueInputKey(VK_F2, true);
  pm::QueueInputKey(VK_F2, false);
  ui.Tap(POINT{10, 10});
  pm::QueueInputChar(L'x');
  closable.PostMessage(WM_SYSCOMMAND, SC_CLOSE);
  top.PostMessage(WM_APP + 3);
  ui.Clock().AdvanceMs(60);

  EXPECT_TRUE(pm::PumpExceptInput());
  EXPECT_EQ(apps, 1);
  EXPECT_EQ(top.timers.size(), 1u);
  EXPECT_TRUE(field.keyDowns.empty());
  EXPECT_TRUE(later.keyDowns.empty());
  EXPECT_TRUE(field.clicks.empty());
  EXPECT_TRUE(later.chars.empty());
  EXPECT_TRUE(IsWindow(closable.m_hWnd));

  ui.RunUntilIdle();
  EXPECT_EQ(later.keyDowns, (std::vector<UINT>{VK_F2}));
  EXPECT_EQ(later.chars, (std::vector<wchar_t>{L'x'}));
  EXPECT_EQ(field.clicks.size(), 1u);
  EXPECT_FALSE(IsWindow(closable.m_hWnd));
  EXPECT_EQ(Only(log, "later:pre"), (EventLog{"later:pre 113"}));
  const auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
  EXPECT_LT(at("later:pre 113"), at("field:down 10,10"));
  EXPECT_LT(at("field:down 10,10"), at("closable:destroy"));
  top.KillTimer(1);
  pm::SetMainWindow(nullptr);
}

// A step that ends later by itself (a measurement asked to stop, whose end a timer finds)
// holds input while it says so: the timer and posted messages run, keys, characters and taps
// wait in their order and act on what the step's end left. A modal window opened meanwhile
// takes its own keys; a hold that outlasts its limit lets input through, with a log line.
TEST_F(Queue, AHoldKeepsInputQueuedInItsOrderUntilTheStepHasEnded) {
  pm::SetMainWindow(&top);
  pm::MessageQueue& q = pm::MessageQueue::Current();
  top.SetFocus();
  bool ending = true;
  int apps = 0;
  q.HoldInputWhile(&top, [&] { return ending; });
  top.onTimer = [&](UINT_PTR) { ending = false; };
  top.onApp = [&](UINT, WPARAM, LPARAM) { return LRESULT(++apps); };
  top.SetTimer(1, 125);
  ui.PostKey(VK_RETURN);
  pm::QueueInputKey(VK_ESCAPE, true);
  pm::QueueInputKey(VK_ESCAPE, false);
  pm::QueueInputChar(L'x');
  ui.Tap(POINT{10, 10});
  top.PostMessage(WM_APP + 1);
  ui.AdvanceClock(100);
  EXPECT_EQ(apps, 1);
  EXPECT_TRUE(top.keyDowns.empty());
  EXPECT_TRUE(top.chars.empty());
  EXPECT_TRUE(top.clicks.empty());
  EXPECT_TRUE(q.IsInputHeld());

  ui.AdvanceClock(25);  // the timer finds the end; the keys follow in their order
  EXPECT_EQ(top.keyDowns, (std::vector<UINT>{VK_RETURN, VK_ESCAPE}));
  EXPECT_EQ(top.chars, (std::vector<wchar_t>{L'\r', L'\x1B', L'x'}));
  EXPECT_EQ(top.clicks.size(), 1u);

  // A window the step's end opens takes the keys typed meanwhile.
  ending = true;
  top.onTimer = [&](UINT_PTR) {
    top.KillTimer(1);
    ProbeWnd box("box", &log);
    box.onKey = [&](UINT) { box.EndModalLoop(0); };
    ASSERT_TRUE(box.MakeChild(&top, CRect(0, 0, 10, 10)));
    box.SetFocus();
    box.RunModalLoop();
    EXPECT_EQ(box.keyDowns, (std::vector<UINT>{VK_F2}));
    ending = false;
  };
  top.SetTimer(1, 125);
  pm::QueueInputKey(VK_F2, true);
  pm::QueueInputKey(VK_F2, false);
  ui.AdvanceClock(150);
  EXPECT_EQ(top.keyDowns.size(), 2u);
  EXPECT_FALSE(q.IsInputHeld());

  // A step that never ends keeps input no longer than the limit.
  CapturedLog captured;
  top.onTimer = nullptr;
  ending = true;
  top.SetFocus();
  ui.PostKey(VK_F3);
  ui.AdvanceClock(pm::MessageQueue::kInputHoldLimitMs - 10);
  EXPECT_EQ(top.keyDowns.size(), 2u);
  ui.AdvanceClock(20);
  EXPECT_EQ(top.keyDowns.back(), static_cast<UINT>(VK_F3));
  EXPECT_EQ(captured.lines.size(), 1u);
  // Once ended, the owner's hold holds nothing.
  q.EndInputHold(&top);
  ui.PostKey(VK_F4);
  ui.RunUntilIdle();
  EXPECT_EQ(top.keyDowns.back(), static_cast<UINT>(VK_F4));
  pm::SetMainWindow(nullptr);
}

TEST_F(Queue, AStepsPumpLeavesAQuitToTheLoopThatOwnsTheQueue) {
  top.PostMessage(WM_APP + 3);
  PostQuitMessage(7);
  EXPECT_FALSE(pm::PumpExceptInput());
  MSG msg;
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 7u);
}
