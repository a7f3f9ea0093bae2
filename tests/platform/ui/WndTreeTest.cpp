// Window tree, destruction, z-order, hit-testing of taps, focus, capture and key input.

#include <gtest/gtest.h>

#include "platform/base/LastError.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiHarness.h"
#include "ProbeWnd.h"

using pm::test::EventLog;
using pm::test::Only;
using pm::test::ProbeWnd;

namespace {

// Drives the window tree through CWnd calls and simulated input, and checks the messages the
// windows receive and the state left behind. Each test starts with a 400x300 top-level window at
// the screen origin, to which it adds children. The probe windows given the shared log write to it
// in the order their messages arrive, so tests clear it after setup and then compare whole
// sequences. Taps and keys are only queued by the harness and reach a window once RunUntilIdle
// runs, while SendMessage and calls such as DestroyWindow have taken effect when they return. The
// log is declared before the top window because members are destroyed in reverse order, so it
// outlives its writer.
class WndTree : public ::testing::Test {
 protected:
  pm::UiHarness ui{640, 480};
  EventLog log;
  ProbeWnd top{"top", &log};
  void SetUp() override { ASSERT_TRUE(top.MakeTop(CRect(0, 0, 400, 300))); }
};

// A window that deletes itself when its window is gone, as modeless windows do.
class SelfDeleting : public CWnd {
 public:
  // The flag belongs to the caller and must outlive this object, because the destructor writes to
  // it.
  explicit SelfDeleting(bool* deleted) : deleted_(deleted) {}
  ~SelfDeleting() override { *deleted_ = true; }

 protected:
  // This needs an object made with new, and no member may be touched after the delete.
  void PostNcDestroy() override { delete this; }

 private:
  bool* deleted_;
};

// A result of -1 from OnCreate makes the creation fail, which gives the tests a window that is
// refused halfway through.
class RefusesCreation : public CWnd {
 protected:
  int OnCreate(LPCREATESTRUCT) override { return -1; }
};

}  // namespace

TEST_F(WndTree, DestroyTellsParentFirstAndRemovesChildrenFirst) {
  ProbeWnd a("a", &log), a1("a1", &log), b("b", &log);
  ASSERT_TRUE(a.MakeChild(&top, CRect(0, 0, 50, 50)));
  ASSERT_TRUE(a1.MakeChild(&a, CRect(0, 0, 10, 10)));
  ASSERT_TRUE(b.MakeChild(&top, CRect(60, 0, 100, 50)));
  // Saved now because the object's m_hWnd is null once the window is destroyed.
  const HWND ha = a.m_hWnd;
  log.clear();

  ASSERT_TRUE(top.DestroyWindow());

  // The colon in the filter keeps the ncdestroy entries out. Parents come before their children
  // here, and a's whole subtree comes before its sibling b.
  EXPECT_EQ(Only(log, ":destroy"), (EventLog{"top:destroy", "a:destroy", "a1:destroy", "b:destroy"}));
  // The last message runs the other way: a window gets it only after all its children have had
  // theirs, so top comes last.
  EXPECT_EQ(Only(log, "ncdestroy"), (EventLog{"a1:ncdestroy", "a:ncdestroy", "b:ncdestroy", "top:ncdestroy"}));
  // The objects live on without windows; their old handles are dead.
  EXPECT_EQ(a.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(ha));
  EXPECT_EQ(CWnd::FromHandle(ha), nullptr);
  EXPECT_FALSE(::PostMessage(ha, WM_APP + 1, 0, 0));
  EXPECT_EQ(GetLastError(), 1400u);
  // A second destroy of the same object reports failure, since there is no window left to destroy.
  EXPECT_FALSE(a.DestroyWindow());
  // And can get a window again.
  ASSERT_TRUE(top.MakeTop(CRect(0, 0, 100, 100)));
  EXPECT_TRUE(a.MakeChild(&top, CRect(0, 0, 10, 10)));
  // The new window has a different handle, so a stale copy of the old one cannot reach it by
  // accident.
  EXPECT_NE(a.m_hWnd, ha);
}

TEST_F(WndTree, CreationFailuresLeaveNoWindow) {
  CWnd orphan;
  // WS_CHILD with a null parent is refused, and the object stays without a handle.
  EXPECT_FALSE(orphan.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), nullptr, 1));
  EXPECT_EQ(GetLastError(), 1406u);
  EXPECT_EQ(orphan.m_hWnd, nullptr);

  RefusesCreation refused;
  EXPECT_FALSE(refused.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
  EXPECT_EQ(refused.m_hWnd, nullptr);
  // The refused child must also be gone from its parent's list, not just detached from its object.
  EXPECT_EQ(top.GetWindow(GW_CHILD), nullptr);
}

TEST_F(WndTree, CreateSendsCreateThenSize) {
  ProbeWnd a("a", &log);
  log.clear();
  // The outer size is 40x20; the border takes one pixel on each side, which leaves a client area
  // of 38x18.
  ASSERT_TRUE(a.MakeChild(&top, CRect(5, 5, 45, 25), 7, WS_BORDER));
  EXPECT_EQ(log, (EventLog{"a:create", "a:size 38,18"}));
  CRect client;
  a.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 38, 18));
  EXPECT_EQ(top.GetDlgItem(7), &a);
  EXPECT_EQ(a.GetParent(), &top);
  EXPECT_EQ(a.GetTopLevelParent(), &top);
}

TEST_F(WndTree, SelfDeletingWindowIsDeletedAfterItsLastMessage) {
  bool deleted = false;
  auto* w = new SelfDeleting(&deleted);
  ASSERT_TRUE(w->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 3));
  // Destroying the parent destroys the child, which deletes its own object. The pointer w dangles
  // from here on, so only the local flag is read.
  top.DestroyWindow();
  EXPECT_TRUE(deleted);
}

TEST_F(WndTree, MemberChildOfDestroyedParentObjectIsSafe) {
  // C++ destroys members before base classes, so the child object goes first, while its parent's
  // ProbeWnd part still exists.
  struct Owner : ProbeWnd {
    ProbeWnd member{"member", nullptr};
    using ProbeWnd::ProbeWnd;
  };
  auto owner = std::make_unique<Owner>("owner", &log);
  ASSERT_TRUE(owner->MakeChild(&top, CRect(0, 0, 100, 100)));
  ASSERT_TRUE(owner->member.MakeChild(owner.get(), CRect(0, 0, 10, 10)));
  // Copied out because the member object no longer exists after the reset.
  const HWND memberHandle = owner->member.m_hWnd;
  owner.reset();
  EXPECT_FALSE(IsWindow(memberHandle));
  EXPECT_EQ(top.GetWindow(GW_CHILD), nullptr);
}

TEST_F(WndTree, NewChildGoesBelowItsSiblingsAndTapsHitTheTopmost) {
  ProbeWnd a("a", &log), b("b", &log), hidden("hidden", &log);
  ASSERT_TRUE(a.MakeChild(&top, CRect(10, 10, 110, 110), 1, WS_TABSTOP));
  ASSERT_TRUE(b.MakeChild(&top, CRect(50, 50, 150, 150), 2, WS_TABSTOP));
  // Without WS_VISIBLE this window stays hidden. It covers the whole parent and is then raised, so
  // it would swallow every tap if hit-testing ignored visibility.
  ASSERT_TRUE(hidden.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 400, 300), &top, 3));
  hidden.BringWindowToTop();
  // First created is topmost and first in tab order.
  EXPECT_EQ(top.GetWindow(GW_CHILD), &hidden);
  // A null start asks for the first tab stop. The hidden window is passed over although it is
  // first in z-order, and the search wraps from b back to a.
  EXPECT_EQ(top.GetNextDlgTabItem(nullptr), &a);
  EXPECT_EQ(top.GetNextDlgTabItem(&a), &b);
  EXPECT_EQ(top.GetNextDlgTabItem(&b), &a);

  ui.Tap({60, 60});  // both overlap here: a is above b; the hidden window takes nothing
  ui.RunUntilIdle();
  ASSERT_EQ(a.clicks.size(), 1u);
  // Click positions are relative to the window hit: 60 - 10 = 50 on both axes.
  EXPECT_EQ(a.clicks[0], CPoint(50, 50));
  EXPECT_TRUE(b.clicks.empty());

  b.BringWindowToTop();
  ui.Tap({62, 60});
  ui.RunUntilIdle();
  ASSERT_EQ(b.clicks.size(), 1u);
  EXPECT_EQ(b.clicks[0], CPoint(12, 10));
  // Tab order follows z-order, so raising b also makes it the first tab stop.
  EXPECT_EQ(top.GetNextDlgTabItem(nullptr), &b);

  b.EnableWindow(FALSE);  // a disabled window passes the tap to what is under it: the parent
  // This point lies in b alone, since a ends at 110, so only the parent is left to take the tap.
  ui.Tap({140, 140});
  ui.RunUntilIdle();
  EXPECT_EQ(b.clicks.size(), 1u);
  ASSERT_EQ(top.clicks.size(), 1u);
  EXPECT_EQ(top.clicks[0], CPoint(140, 140));

  top.EnableWindow(FALSE);  // nothing under a disabled top-level window takes taps
  // The point is inside a, which is itself still enabled; its disabled top-level window is enough
  // to block the tap.
  ui.Tap({20, 20});
  ui.RunUntilIdle();
  EXPECT_EQ(a.clicks.size(), 1u);
  EXPECT_EQ(top.clicks.size(), 1u);
}

TEST_F(WndTree, SecondQuickTapIsADoubleClickUntilTheClockMoves) {
  ProbeWnd a("a", &log);
  ASSERT_TRUE(a.MakeChild(&top, CRect(0, 0, 100, 100)));
  ui.Tap({10, 10});
  // One pixel away from the first tap still counts as the same place.
  ui.Tap({11, 10});
  ui.RunUntilIdle();
  EXPECT_EQ(Only(log, "a:d"), (EventLog{"a:down 10,10", "a:dblclk"}));
  log.clear();
  // The clock has not moved since the double click, yet this tap is a plain press: a finished
  // double click does not pair with the next tap.
  ui.Tap({10, 10});
  // This moves the harness clock, so the test spends no real time waiting.
  ui.AdvanceClock(600);
  ui.Tap({10, 10});
  ui.RunUntilIdle();
  EXPECT_EQ(Only(log, "a:d"), (EventLog{"a:down 10,10", "a:down 10,10"}));
}

TEST_F(WndTree, CaptureTakesTapsOutsideTheWindow) {
  ProbeWnd a("a", &log);
  ASSERT_TRUE(a.MakeChild(&top, CRect(10, 10, 60, 60)));
  a.SetCapture();
  EXPECT_EQ(CWnd::GetCapture(), &a);
  ui.Tap({200, 150});
  ui.RunUntilIdle();
  ASSERT_EQ(a.clicks.size(), 1u);
  // Captured taps are still given in a's client coordinates, even outside it: 200 - 10 = 190 and
  // 150 - 10 = 140.
  EXPECT_EQ(a.clicks[0], CPoint(190, 140));
  ReleaseCapture();
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  ui.Tap({200, 150});
  ui.RunUntilIdle();
  EXPECT_EQ(a.clicks.size(), 1u);
  EXPECT_EQ(top.clicks.size(), 1u);
}

TEST_F(WndTree, FocusMovesWithKillBeforeSetAndLeavesDisabledHiddenAndDestroyedWindows) {
  ProbeWnd a("a", &log), b("b", &log), c("c", &log);
  ASSERT_TRUE(a.MakeChild(&top, CRect(0, 0, 10, 10)));
  ASSERT_TRUE(b.MakeChild(&top, CRect(20, 0, 30, 10)));
  ASSERT_TRUE(c.MakeChild(&top, CRect(40, 0, 50, 10)));
  a.SetFocus();
  log.clear();
  // SetFocus returns the window that had the focus before, and null when it is refused.
  EXPECT_EQ(b.SetFocus(), &a);
  EXPECT_EQ(Only(log, "focus"), (EventLog{"a:killfocus", "b:setfocus"}));
  EXPECT_EQ(CWnd::GetFocus(), &b);

  c.EnableWindow(FALSE);
  EXPECT_EQ(c.SetFocus(), nullptr);  // refused
  EXPECT_EQ(CWnd::GetFocus(), &b);

  b.EnableWindow(FALSE);  // disabling the focus window takes the focus away
  EXPECT_EQ(::GetFocus(), nullptr);

  a.SetFocus();
  a.ShowWindow(SW_HIDE);  // hiding it gives the focus to the parent
  EXPECT_EQ(CWnd::GetFocus(), &top);

  // It must be visible again to take the focus, so that the destroy below starts from a as the
  // focus window.
  a.ShowWindow(SW_SHOW);
  a.SetFocus();
  a.DestroyWindow();  // so does destroying it
  EXPECT_EQ(CWnd::GetFocus(), &top);
}

TEST_F(WndTree, KeysGoToTheFocusWindowWithTheRepeatBitOnAutoRepeat) {
  ProbeWnd a("a", &log);
  ASSERT_TRUE(a.MakeChild(&top, CRect(0, 0, 10, 10)));
  a.SetFocus();
  // The second argument counts the extra repeats: 2 gives three key-down messages and a single
  // key-up.
  ui.PostKey(VK_F5, 2);
  ui.RunUntilIdle();
  EXPECT_EQ(a.keyDowns, (std::vector<UINT>{VK_F5, VK_F5, VK_F5}));
  ASSERT_EQ(a.keyDownFlags.size(), 3u);
  // The repeat bit tells whether the key was already down before the message, so it is clear on
  // the first press and set on the release.
  EXPECT_EQ(a.keyDownFlags[0] & KF_REPEAT, 0u);
  EXPECT_EQ(a.keyDownFlags[1] & KF_REPEAT, KF_REPEAT);
  EXPECT_EQ(a.keyDownFlags[2] & KF_REPEAT, KF_REPEAT);
  ASSERT_EQ(a.keyUpFlags.size(), 1u);
  EXPECT_EQ(a.keyUpFlags[0] & (KF_UP | KF_REPEAT), KF_UP | KF_REPEAT);
  EXPECT_TRUE(top.keyDowns.empty());
}

TEST_F(WndTree, KeyStateAndSystemKeysAndTranslatedCharacters) {
  top.SetFocus();
  ui.PostKeyDown(VK_F7);
  // The asynchronous state changes as soon as the key is posted; no message has been taken out of
  // the queue yet.
  EXPECT_EQ(GetAsyncKeyState(VK_F7) & 0x8000, 0x8000);
  ui.PostKeyUp(VK_F7);
  EXPECT_EQ(GetAsyncKeyState(VK_F7) & 0x8000, 0);

  ui.PostKey(VK_F10);  // F10 is a system key
  ui.PostKey('A');
  ui.PostKeyDown(VK_SHIFT);
  ui.PostKey('B');
  ui.PostKeyUp(VK_SHIFT);
  ui.PostKey(VK_RETURN);
  ui.PostKey(VK_F2);  // types nothing
  ui.PostChar(L'\u00e9');
  ui.RunUntilIdle();
  EXPECT_EQ(top.sysKeyDowns, (std::vector<UINT>{VK_F10}));
  // Letters come out in lower case unless Shift is down, Return types a carriage return, and the
  // function keys add nothing.
  EXPECT_EQ(top.chars, (std::vector<wchar_t>{L'a', L'B', L'\r', L'\u00e9'}));

  // GetKeyState follows the messages taken out; Caps Lock then shifts the letters.
  ui.PostKeyDown(VK_CAPITAL);
  // The press is still queued, so neither the held bit (0x8000) nor the toggle bit (0x0001) has
  // changed.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x8001, 0);
  ui.PostKeyUp(VK_CAPITAL);
  ui.PostKey('C');
  ui.RunUntilIdle();
  // After the press and release are handled, only the toggle bit remains, so the unshifted C is
  // typed as a capital.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x8001, 1);
  ui.PostKey(VK_CAPITAL);
  ui.PostKey('D');
  ui.RunUntilIdle();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x8001, 0);
  EXPECT_EQ(top.chars, (std::vector<wchar_t>{L'a', L'B', L'\r', L'\u00e9', L'C', L'd'}));
}

TEST_F(WndTree, SendInputTypesIntoTheFocusWindow) {
  pm::SetMainWindow(&top);
  top.SetFocus();
  INPUT in[2];
  in[0].ki.wVk = VK_F3;
  in[1].ki.wVk = VK_F3;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  EXPECT_EQ(SendInput(2, in, sizeof(INPUT)), 2u);
  ui.RunUntilIdle();
  EXPECT_EQ(top.keyDowns, (std::vector<UINT>{VK_F3}));
  EXPECT_EQ(top.keyUpFlags.size(), 1u);
  // The top window dies with the fixture, so its pointer must not stay registered for later tests.
  pm::SetMainWindow(nullptr);
}

// The lamps follow each injected lock key (a press toggles, a release does not); other keys
// and a removed listener tell nothing.
TEST_F(WndTree, LockLampListenerSeesEveryToggleOfTheThreeLocks) {
  pm::SetMainWindow(&top);
  struct Lamps {
    bool num, caps, scroll;
  };
  std::vector<Lamps> seen;
  pm::SetLockLampListener([&](bool n, bool c, bool s) { seen.push_back({n, c, s}); });
  // The starting lock states are read instead of assumed, and the expectations below are relative
  // to them.
  const bool num0 = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  const bool caps0 = (GetKeyState(VK_CAPITAL) & 1) != 0;
  const bool scroll0 = (GetKeyState(VK_SCROLL) & 1) != 0;
  const UINT keys[] = {VK_NUMLOCK, VK_F3, VK_SCROLL, VK_CAPITAL, VK_NUMLOCK};
  std::vector<INPUT> in;
  for (UINT vk : keys) {
    INPUT down;
    down.ki.wVk = static_cast<WORD>(vk);
    INPUT up = down;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(down);
    in.push_back(up);
  }
  // Five keys, each with a press and a release, make ten events. Only four of the presses are lock
  // keys, hence four reports.
  EXPECT_EQ(SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)), 10u);
  ui.RunUntilIdle();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].num, !num0);
  EXPECT_EQ(seen[0].caps, caps0);
  EXPECT_EQ(seen[0].scroll, scroll0);
  EXPECT_EQ(seen[1].scroll, !scroll0);
  EXPECT_EQ(seen[2].caps, !caps0);
  // Num Lock was pressed twice and is back where it started, while the other two locks stay
  // flipped.
  EXPECT_EQ(seen[3].num, num0);
  EXPECT_EQ(seen[3].caps, !caps0);
  EXPECT_EQ(seen[3].scroll, !scroll0);
  EXPECT_EQ((GetKeyState(VK_CAPITAL) & 1) != 0, !caps0);

  // The listener holds a reference to the local vector, so it has to be removed before the test
  // ends.
  pm::SetLockLampListener(nullptr);
  // Each key fills two entries, so index 6 is the press of the fourth key, Caps Lock, and index 4
  // below is that of the third, Scroll Lock.
  EXPECT_EQ(SendInput(2, &in[6], sizeof(INPUT)), 2u);  // Caps Lock back
  ui.RunUntilIdle();
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(SendInput(2, &in[4], sizeof(INPUT)), 2u);  // Scroll Lock back
  ui.RunUntilIdle();
  pm::SetMainWindow(nullptr);
}

TEST_F(WndTree, CoordinatesMapThroughTheTree) {
  ASSERT_TRUE(top.SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  ProbeWnd a("a", &log), a1("a1", &log);
  ASSERT_TRUE(a.MakeChild(&top, CRect(10, 10, 110, 110), 0, WS_BORDER));
  ASSERT_TRUE(a1.MakeChild(&a, CRect(5, 5, 25, 25)));
  POINT p{0, 0};
  a1.ClientToScreen(&p);
  // Each axis adds the top window's position, a's offset, a's one-pixel border and a1's offset,
  // giving (46, 56).
  EXPECT_EQ(CPoint(p), CPoint(30 + 10 + 1 + 5, 40 + 10 + 1 + 5));
  CRect r;
  a1.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(46, 56, 66, 76));
  a1.ScreenToClient(&p);
  EXPECT_EQ(CPoint(p), CPoint(0, 0));
  EXPECT_EQ(CWnd::WindowFromPoint({50, 60}), &a1);
  // This is a's outer corner, 30 + 10 and 40 + 10. The border is outside the client area but still
  // belongs to a.
  EXPECT_EQ(CWnd::WindowFromPoint({40, 50}), &a);  // a's frame
  WINDOWPLACEMENT wp;
  ASSERT_TRUE(a1.GetWindowPlacement(&wp));
  // The placement is in the parent's client coordinates, unlike the screen rectangle above.
  EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(5, 5, 25, 25));
}

TEST_F(WndTree, MoveSendsSizeOnlyWhenTheSizeChanges) {
  ProbeWnd a("a", &log);
  ASSERT_TRUE(a.MakeChild(&top, CRect(0, 0, 10, 10)));
  // Creation logs a size message of its own, which would spoil the check for none.
  log.clear();
  a.MoveWindow(5, 5, 10, 10);
  EXPECT_TRUE(Only(log, "size").empty());
  a.MoveWindow(5, 5, 20, 30);
  EXPECT_EQ(Only(log, "size"), (EventLog{"a:size 20,30"}));
}

namespace {

// Records which virtual handler each message reached, with its arguments.
class RoutedWnd : public CWnd {
 public:
  std::vector<std::string> calls;

 protected:
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override {
    calls.push_back("vscroll " + std::to_string(code) + " " + std::to_string(pos) + (bar ? " bar" : ""));
  }
  void OnHScroll(UINT code, UINT pos, CScrollBar*) override {
    calls.push_back("hscroll " + std::to_string(code) + " " + std::to_string(pos));
  }
  // The TRUE returned here is what the sender gets as the result of WM_COMMAND.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    calls.push_back("command " + std::to_string(LOWORD(static_cast<std::uintptr_t>(wParam))));
    return TRUE;
  }
  // The sender receives the value stored through result, not the TRUE, which only says that the
  // notification was handled.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    calls.push_back("notify " + std::to_string(reinterpret_cast<NMHDR*>(lParam)->code));
    *result = 7;
    return TRUE;
  }
  // The base class is not called, so the default action of a system command, such as closing the
  // window, does not happen.
  void OnSysCommand(UINT id, LPARAM) override { calls.push_back("syscommand " + std::to_string(id)); }
  BOOL OnQueryEndSession() override {
    calls.push_back("queryendsession");
    return FALSE;
  }
  void OnEndSession(BOOL ending) override { calls.push_back("endsession " + std::to_string(ending)); }
  UINT OnPowerBroadcast(UINT event, LPARAM) override {
    calls.push_back("power " + std::to_string(event));
    // The base class supplies the answer that the sender sees.
    return CWnd::OnPowerBroadcast(event, 0);
  }
  void OnClipboardUpdate() override { calls.push_back("clipboard"); }
  void OnWindowPosChanged(WINDOWPOS* pos) override {
    calls.push_back("poschanged " + std::to_string(pos->cx));
    CWnd::OnWindowPosChanged(pos);
  }
};

}  // namespace

TEST_F(WndTree, MessagesOfThePagesReachTheirHandlers) {
  RoutedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 100), &wnd, 5));
  NMHDR header;
  header.code = 42;
  // The low word carries the scroll code and the high word the position. The handle in lParam
  // reaches the handler as a CScrollBar pointer.
  EXPECT_EQ(wnd.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 17), reinterpret_cast<LPARAM>(bar.m_hWnd)), 0);
  wnd.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  EXPECT_EQ(wnd.SendMessage(WM_COMMAND, MAKEWPARAM(12, 0), 0), 1);
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header)), 7);
  wnd.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(wnd.SendMessage(WM_QUERYENDSESSION), FALSE);
  wnd.SendMessage(WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(wnd.SendMessage(WM_POWERBROADCAST, 10, 0), TRUE);
  wnd.SendMessage(WM_CLIPBOARDUPDATE);
  wnd.MoveWindow(0, 0, 60, 60);
  const std::vector<std::string> expected = {
      "vscroll 5 17 bar", "hscroll 3 0", "command 12", "notify 42", "syscommand 61536", "queryendsession",
      "endsession 1", "power 10", "clipboard", "poschanged 60"};
  // The list was never cleared, so this also shows that creating the two windows reached none of
  // the recorded handlers.
  EXPECT_EQ(wnd.calls, expected);
  // Runs the queue first, so that a close that had merely been posted would have taken effect
  // before the check.
  ui.RunUntilIdle();
  EXPECT_TRUE(IsWindow(wnd.m_hWnd)) << "an overridden SC_CLOSE closes nothing";
}

TEST_F(WndTree, RegisteredHandlersTakeApplicationMessagesBeforeTheVirtualOnes) {
  ProbeWnd wnd("wnd", nullptr);
  ASSERT_TRUE(wnd.MakeTop(CRect(0, 0, 50, 50)));
  std::vector<LPARAM> seen;
  wnd.SetMessageHandler(WM_APP + 5, [&](WPARAM wParam, LPARAM lParam) {
    seen.push_back(lParam);
    return static_cast<LRESULT>(wParam * 2);
  });
  // WM_SETTEXT through a handler: the default handling stores the text.
  wnd.SetMessageHandler(WM_SETTEXT, [&](WPARAM, LPARAM) {
    seen.push_back(-1);
    return wnd.Default();
  });
  EXPECT_EQ(wnd.SendMessage(WM_APP + 5, 21, 3), 42);
  // A posted message reaches the same handler, but only when the queue runs, and its result goes
  // nowhere.
  wnd.PostMessage(WM_APP + 5, 1, 4);
  ui.RunUntilIdle();
  wnd.SetWindowText(L"title");
  CString text;
  wnd.GetWindowText(text);
  EXPECT_EQ(text, L"title");
  // One entry each for the sent message, the posted one and the text change, in that order.
  EXPECT_EQ(seen, (std::vector<LPARAM>{3, 4, -1}));
  wnd.SetMessageHandler(WM_APP + 5, nullptr);
  EXPECT_EQ(wnd.SendMessage(WM_APP + 5, 21, 3), 0) << "removed: the default answers";
}

#include "platform/base/SystemVersion.h"
#include "platform/ui/Menu.h"

namespace {

TEST_F(WndTree, ClassNamesAndTheSystemMenusCloseItem) {
  ProbeWnd edit{"edit", &log};
  ASSERT_TRUE(edit.Create(L"Edit", L"", WS_CHILD, CRect(0, 0, 10, 10), &top, 3));
  wchar_t name[16] = {};
  EXPECT_EQ(GetClassName(edit, name, 16), 4);
  EXPECT_STREQ(name, L"Edit");
  // A buffer of three holds two characters and the terminating null.
  EXPECT_EQ(GetClassName(edit, name, 3), 2);  // truncated to the buffer
  EXPECT_STREQ(name, L"Ed");
  EXPECT_EQ(GetClassName(top, name, 16), 0);  // made without one
  // Cleared so that the error read below can only come from the call in between.
  SetLastError(0);
  EXPECT_EQ(GetClassName(nullptr, name, 16), 0);
  EXPECT_EQ(GetLastError(), 1400u);

  CMenu* menu = top.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(pm::IsCloseGreyed(&top));
  // EnableMenuItem returns the item's previous state, so this first call reports it as enabled; an
  // unknown id gives -1.
  EXPECT_EQ(menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_TRUE(pm::IsCloseGreyed(&top));
  EXPECT_EQ(top.GetSystemMenu(FALSE), menu);  // kept with the window
  EXPECT_EQ(menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(menu->EnableMenuItem(0x1234, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));
  // Greyed once more so that the revert has a change to undo.
  menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_EQ(top.GetSystemMenu(TRUE), nullptr);  // revert: all enabled again
  EXPECT_FALSE(pm::IsCloseGreyed(&top));

  // The lowest byte is the major version and the next one the minor, so callers see 6.2.
  const DWORD version = GetVersion();
  EXPECT_EQ(version & 0xFF, 6u);
  EXPECT_EQ((version >> 8) & 0xFF, 2u);
}

}  // namespace

namespace {

TEST_F(WndTree, PropertiesAreKeptPerWindowUntilItIsDestroyed) {
  ProbeWnd child{"child", &log};
  ASSERT_TRUE(child.MakeChild(&top, CRect(0, 0, 10, 10)));
  const HWND hwnd = child.m_hWnd;
  int one = 1;
  int two = 2;
  // The list stores the pointer itself, so the checks compare addresses and not the numbers.
  EXPECT_TRUE(SetProp(hwnd, L"Pen", &one));
  EXPECT_TRUE(SetProp(hwnd, L"pen", &two)) << "names compare exactly";
  EXPECT_EQ(GetProp(hwnd, L"Pen"), &one);
  EXPECT_EQ(GetProp(hwnd, L"pen"), &two);
  EXPECT_EQ(GetProp(top.m_hWnd, L"Pen"), nullptr) << "another window's list";
  EXPECT_TRUE(SetProp(hwnd, L"Pen", &two));
  EXPECT_EQ(GetProp(hwnd, L"Pen"), &two) << "set again: replaced";
  // Removing hands back the stored pointer; a second removal finds nothing and returns null.
  EXPECT_EQ(RemoveProp(hwnd, L"Pen"), &two);
  EXPECT_EQ(GetProp(hwnd, L"Pen"), nullptr);
  EXPECT_EQ(RemoveProp(hwnd, L"Pen"), nullptr);
  EXPECT_FALSE(SetProp(hwnd, nullptr, &one));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // The destroyed window's handle is refused for setting and finds nothing when read, although the
  // child object still exists.
  child.DestroyWindow();
  EXPECT_FALSE(SetProp(hwnd, L"Pen", &one));
  EXPECT_EQ(GetLastError(), 1400u);
  EXPECT_EQ(GetProp(hwnd, L"pen"), nullptr);
  // A new window under the same object starts with an empty list.
  ASSERT_TRUE(child.MakeChild(&top, CRect(0, 0, 10, 10)));
  EXPECT_EQ(GetProp(child.m_hWnd, L"pen"), nullptr);
}

}  // namespace
