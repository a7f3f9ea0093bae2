#include "platform/ui/MessageQueue.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/base/CWinThread.h"
#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/WinTime.h"
#include "platform/ui/Display.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/WindowNode.h"
#include "platform/ui/Wnd.h"

namespace pm {

constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorInvalidThreadId = 1444;
// Thread messages that carry input not yet given to a window: a key injected from another
// thread (SendInput) or a key or character read from a display. wParam is the virtual key or
// the character; for a key, bit 0 of lParam is "down", bit 1 "the key's own scan code", bits
// 16 to 23 the scan code.
constexpr UINT kInjectedKeyMessage = WM_APP - 1;
constexpr UINT kQueuedCharMessage = WM_APP - 2;
constexpr UINT kSyncRequestMessage = WM_APP - 3;
constexpr LPARAM kQueuedDownBit = 1;
constexpr LPARAM kQueuedOwnScanBit = 2;
std::array<std::atomic<std::uint8_t>, 256> g_keys{};  // 0x80 down, 0x01 toggled

namespace {

// Longest single wait, so that a clock moved by another thread is noticed.
constexpr std::uint64_t kMaxWaitMs = 50;
constexpr std::uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

struct ThreadQueues {
  std::mutex mutex;
  std::unordered_map<DWORD, std::weak_ptr<MessageQueue>> map;
};
ThreadQueues& TheThreadQueues() {
  static ThreadQueues* q = new ThreadQueues();
  return *q;
}

bool InRange(UINT message, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (message >= lo && message <= hi); }

struct ClickMemory {
  HWND hwnd = nullptr;
  std::uint64_t time = 0;
  POINT pt{};
  bool valid = false;
};
thread_local ClickMemory t_lastClick;
// The keyboard as the messages taken out so far on this thread left it (GetKeyState); g_keys is
// the keyboard now (GetAsyncKeyState).
thread_local std::array<std::uint8_t, 256> t_syncKeys{};

void TrackKeyMessage(const MSG& m) {
  const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  const bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
  if (!down && !up) return;
  std::uint8_t& s = t_syncKeys[m.wParam & 0xFF];
  if (down) {
    const bool repeat = (m.lParam & kKeyRepeatBit) != 0;
    if (!repeat) s ^= 0x01;
    s |= 0x80;
  } else {
    s &= static_cast<std::uint8_t>(~0x80);
  }
}
thread_local POINT t_cursor{};
// While queued input is routed, the messages it makes are gathered here instead of posted.
thread_local std::vector<MSG>* t_routedInput = nullptr;

bool IsQueuedInput(UINT message) { return message == kInjectedKeyMessage || message == kQueuedCharMessage; }

// What the user's hand sent: keys and characters, queued or routed, taps and wheel turns, and
// the desktop's window commands (its close button), which on the desktop come from a click.
bool IsInput(const MSG& m) {
  if (!m.hwnd) return IsQueuedInput(m.message);
  return (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
         (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) || m.message == WM_SYSCOMMAND;
}

// The messages of a queued key or character for the focus window of this moment (none when no
// window takes it).
std::vector<MSG> RouteQueuedInput(const MSG& queued) {
  std::vector<MSG> routed;
  t_routedInput = &routed;
  if (queued.message == kQueuedCharMessage) {
    InputChar(static_cast<wchar_t>(queued.wParam));
  } else {
    const int scan = (queued.lParam & kQueuedOwnScanBit) ? -1 : static_cast<int>((queued.lParam >> 16) & 0xFF);
    InputKey(static_cast<UINT>(queued.wParam), (queued.lParam & kQueuedDownBit) != 0, scan);
  }
  t_routedInput = nullptr;
  return routed;
}

}  // namespace

std::uint8_t SyncKeyState(int virtualKey) { return t_syncKeys[static_cast<std::size_t>(virtualKey & 0xFF)]; }

struct MessageQueue::SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  std::atomic<bool> done{false};
  std::shared_ptr<MessageQueue> sender;
};

struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder() {
    if (queue) queue->Close();
  }
};
thread_local QueueHolder t_holder;

MessageQueue::MessageQueue() : threadId_(GetCurrentThreadId()) {}

MessageQueue::~MessageQueue() { Close(); }

std::shared_ptr<MessageQueue> MessageQueue::CurrentShared() {
  if (!t_holder.queue) {
    t_holder.queue = std::make_shared<MessageQueue>();
    ThreadQueues& tq = TheThreadQueues();
    std::lock_guard<std::mutex> lock(tq.mutex);
    tq.map[t_holder.queue->threadId_] = t_holder.queue;
  }
  return t_holder.queue;
}

MessageQueue& MessageQueue::Current() { return *CurrentShared(); }

std::shared_ptr<MessageQueue> MessageQueue::OfThread(DWORD threadId) {
  ThreadQueues& tq = TheThreadQueues();
  std::lock_guard<std::mutex> lock(tq.mutex);
  auto it = tq.map.find(threadId);
  return it == tq.map.end() ? nullptr : it->second.lock();
}

void MessageQueue::Close() {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    pending.swap(sent_);
  }
  for (auto& sm : pending) {
    sm->done = true;
    sm->sender->Wake();
  }
  ThreadQueues& tq = TheThreadQueues();
  std::lock_guard<std::mutex> lock(tq.mutex);
  auto it = tq.map.find(threadId_);
  if (it != tq.map.end() && (it->second.expired() || it->second.lock().get() == this)) tq.map.erase(it);
}

bool MessageQueue::Post(const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    posted_.push_back(msg);
  }
  Wake();
  return true;
}

void MessageQueue::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
  }
  cv_.notify_all();
  if (Display* d = display.load()) d->Wake();
}

LRESULT MessageQueue::SendFromOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<MessageQueue> self = CurrentShared();
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->message = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->sender = self;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return 0;
    sent_.push_back(sm);
  }
  Wake();
  while (!sm->done) {
    if (self->HandleIncomingSends()) continue;
    std::unique_lock<std::mutex> lock(self->mutex_);
    self->cv_.wait_for(lock, std::chrono::milliseconds(kMaxWaitMs),
                       [&] { return self->woken_ || !self->sent_.empty() || sm->done.load(); });
    self->woken_ = false;
  }
  return sm->result;
}

bool MessageQueue::HandleIncomingSends() {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (sent_.empty()) return any;
      sm = sent_.front();
      sent_.pop_front();
    }
    any = true;
    CWnd* w = CWnd::FromHandle(sm->hwnd);
    sm->result = w ? w->Dispatch(sm->message, sm->wParam, sm->lParam) : 0;
    sm->done = true;
    sm->sender->Wake();
  }
}

void MessageQueue::PostQuit(int exitCode) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    quitCode_ = exitCode;
  }
  Wake();
}

bool MessageQueue::TakePosted(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool withInput) {
  // Posted messages before input, as on the desktop: what a key's handler posted (a list's
  // notice) runs before the next key is routed, so that key acts on what the notice left.
  if (TakeFirstPosted(msg, filter, filterMin, filterMax, remove, false)) return true;
  return withInput && !IsInputHeld() && TakeFirstPosted(msg, filter, filterMin, filterMax, remove, true);
}

void MessageQueue::HoldInputWhile(const void* owner, std::function<bool()> busy) {
  EndInputHold(owner);
  inputHolds_.push_back(InputHold{owner, std::move(busy), false, 0, 0, false});
}

void MessageQueue::EndInputHold(const void* owner) {
  inputHolds_.erase(std::remove_if(inputHolds_.begin(), inputHolds_.end(),
                                   [&](const InputHold& h) { return h.owner == owner; }),
                    inputHolds_.end());
  Wake();  // input held so far may be taken now
}

bool MessageQueue::IsInputHeld() {
  bool held = false;
  // By index: a hold's check may end holds (never add them).
  for (std::size_t i = 0; i < inputHolds_.size(); ++i) {
    const std::function<bool()> busy = inputHolds_[i].busy;
    const bool isBusy = busy && busy();
    if (i >= inputHolds_.size()) break;
    InputHold& hold = inputHolds_[i];
    if (!isBusy) {
      hold.busySeen = false;
      hold.expired = false;
      continue;
    }
    const std::uint64_t now = SteadyMs();
    if (!hold.busySeen) {
      hold.busySeen = true;
      hold.since = now;
      hold.modalDepth = modalLoops.size();
    }
    if (modalLoops.size() > hold.modalDepth) continue;
    if (hold.expired) continue;
    if (now - hold.since > kInputHoldLimitMs) {
      hold.expired = true;
      PlatformLogSink::Write(L"input waited for a step longer than its limit; it goes on");
      continue;
    }
    held = true;
  }
  return held;
}

bool MessageQueue::HasWorkLocked(bool inputHeld) const {
  if (woken_ || !sent_.empty() || quit_) return true;
  if (!inputHeld) return !posted_.empty();
  return std::any_of(posted_.begin(), posted_.end(), [](const MSG& m) { return !IsInput(m); });
}

bool MessageQueue::TakeFirstPosted(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool input) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < posted_.size();) {
    const MSG m = posted_[i];
    if (!m.hwnd && m.message == kSyncRequestMessage) {
      posted_.erase(posted_.begin() + static_cast<std::ptrdiff_t>(i));
      syncDue_ = true;
      syncSerial_ = static_cast<std::uint32_t>(m.wParam);
      continue;
    }
    // Messages of windows destroyed since they were posted are dropped.
    if (m.hwnd && !IsWindow(m.hwnd)) {
      posted_.erase(posted_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (IsInput(m) != input) {
      ++i;
      continue;
    }
    if (!m.hwnd && IsQueuedInput(m.message)) {
      // Input finds its window only now, where the program reaches it: a key typed ahead while
      // the one before opens a menu goes to the menu. Routing may post (outside the lock).
      posted_.erase(posted_.begin() + static_cast<std::ptrdiff_t>(i));
      lock.unlock();
      const std::vector<MSG> routed = RouteQueuedInput(m);
      lock.lock();
      posted_.insert(posted_.begin() + static_cast<std::ptrdiff_t>(std::min(i, posted_.size())), routed.begin(),
                     routed.end());
      continue;
    }
    if ((filter && m.hwnd != filter) || !InRange(m.message, filterMin, filterMax)) {
      ++i;
      continue;
    }
    *msg = m;
    if (remove) {
      TrackKeyMessage(m);
      posted_.erase(posted_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
  }
  return false;
}

bool MessageQueue::TakePaint(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool /*remove*/) {
  if (!InRange(WM_PAINT, filterMin, filterMax)) return false;
  for (CWnd* top : topLevels_) {
    WindowNode* root = pm::WindowNode::Of(top);
    if (!root) continue;
    WindowNode* n = FirstToPaint(root);
    if (!n || (filter && n->hwnd != filter)) continue;
    *msg = MSG{};
    msg->hwnd = n->hwnd;
    msg->message = WM_PAINT;
    msg->time = GetTickCount();
    return true;
  }
  return false;
}

bool MessageQueue::TakeTimer(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  if (!InRange(WM_TIMER, filterMin, filterMax)) return false;
  const std::uint64_t now = SteadyMs();
  Timer* best = nullptr;
  for (Timer& t : timers_) {
    if (t.due > now || (filter && t.hwnd != filter)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  *msg = MSG{};
  msg->hwnd = best->hwnd;
  msg->message = WM_TIMER;
  msg->wParam = best->id;
  msg->lParam = reinterpret_cast<LPARAM>(best->proc);
  msg->time = GetTickCount();
  if (remove) best->due = now + best->interval;
  return true;
}

void MessageQueue::WaitForWork() {
  std::uint64_t waitMs = kMaxWaitMs;
  const std::uint64_t due = NextTimerDue();
  const std::uint64_t now = SteadyMs();
  if (due != UINT64_MAX) waitMs = std::min<std::uint64_t>(waitMs, due > now ? due - now : 0);
  const bool inputHeld = IsInputHeld();
  if (Display* d = display.load(); d && d->HasEventSource()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (HasWorkLocked(inputHeld)) {
        woken_ = false;
        return;
      }
    }
    AnswerSyncIfSettled();
    d->WaitForEvents(static_cast<int>(waitMs));
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = false;
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return HasWorkLocked(inputHeld); });
  woken_ = false;
}

bool MessageQueue::Peek(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT removeFlags, bool withInput) {
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  HandleIncomingSends();
  if (TakePosted(msg, filter, filterMin, filterMax, remove, withInput)) return true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (quit_) {
      if (remove) quit_ = false;
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(quitCode_);
      return true;
    }
  }
  if (TakePaint(msg, filter, filterMin, filterMax, remove)) return true;
  PresentDirty();
  AnswerSyncIfSettled();
  return TakeTimer(msg, filter, filterMin, filterMax, remove);
}

bool MessageQueue::TakeDisplayEvents() {
  Display* d = display.load();
  if (!d || !d->HasEventSource()) return false;
  d->WaitForEvents(0);
  return true;
}

// Once the input before a sync request is handled and what followed is shown, the answer
// goes out, before any due timer: a live page whose repaint outlasts its tick never lets the
// queue go idle.
void MessageQueue::AnswerSyncIfSettled() {
  if (!syncDue_) return;
  Display* d = display.load();
  if (!d || !d->HasEventSource()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!posted_.empty() || !sent_.empty()) return;
  }
  syncDue_ = false;
  d->AnswerSync(syncSerial_);
}

bool MessageQueue::Get(MSG* msg, HWND filter, UINT filterMin, UINT filterMax) {
  for (;;) {
    // Input comes before paints and timers: a loop that waits for messages takes the desktop's
    // waiting events in first, or a page whose repaint outlasts its timer's tick would never let
    // them in. A plain peek leaves them with the desktop: a step that pumps while it works
    // reads no new input, which waits for the loop after it.
    TakeDisplayEvents();
    if (Peek(msg, filter, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
    if (idleHook && idleHook()) continue;
    // Idle, as the class library's idle time: FromHandle's temporary wrappers go.
    ReleaseTemporaryGdiWrappers();
    WaitForWork();
  }
}

void MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TimerProc proc) {
  const std::uint64_t due = SteadyMs() + elapseMs;
  for (Timer& t : timers_) {
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapseMs;
      t.due = due;
      t.proc = proc;
      return;
    }
  }
  timers_.push_back(Timer{hwnd, id, elapseMs, due, proc});
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

void MessageQueue::DropWindow(HWND hwnd) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                timers_.end());
}

std::uint64_t MessageQueue::NextTimerDue() const {
  std::uint64_t due = UINT64_MAX;
  for (const Timer& t : timers_) due = std::min(due, t.due);
  return due;
}

void MessageQueue::AddTopLevel(CWnd* wnd) { topLevels_.push_back(wnd); }

void MessageQueue::RemoveTopLevel(CWnd* wnd) {
  topLevels_.erase(std::remove(topLevels_.begin(), topLevels_.end(), wnd), topLevels_.end());
}

void MessageQueue::PaintAll() {
  MSG msg;
  while (TakePaint(&msg, nullptr, 0, 0, true)) {
    if (WindowNode* n = WindowNode::Of(CWnd::FromHandle(msg.hwnd))) PaintNode(n);
  }
  PresentDirty();
}

void MessageQueue::Uncover(const CRect& screenArea) { uncovered_.Add(screenArea); }

void MessageQueue::PresentDirty() {
  Display* d = display.load();
  // What lies beneath an uncovered part: the background, then every top-level window there.
  // Copies into storage kept for the thread's next frames (the regions keep theirs too).
  thread_local UpdateRegion uncovered;
  thread_local std::vector<CRect> presented;  // screen coordinates, bottom to top
  thread_local std::vector<CWnd*> tops;
  thread_local UpdateRegion dirty;
  uncovered = uncovered_;
  uncovered_.Clear();
  presented.clear();
  for (const CRect& part : uncovered.Rects()) {
    if (d) d->ShowBackground(part);
    presented.push_back(part);
  }
  tops = topLevels_;
  for (CWnd* top : tops) {
    WindowNode* n = pm::WindowNode::Of(top);
    if (!n) continue;
    dirty = n->dirty;
    n->dirty.Clear();
    if (!d || !n->surface || !(n->style & WS_VISIBLE)) continue;
    // Parts presented beneath it are shown again with this window over them.
    for (const CRect& below : presented) {
      CRect overlap;
      if (!overlap.IntersectRect(below, n->rect)) continue;
      overlap.OffsetRect(-n->rect.left, -n->rect.top);
      dirty.Add(overlap);
    }
    for (const CRect& part : dirty.Rects()) {
      d->Present(*top, *n->surface, part);
      ++presentations;
      CRect onScreen(part);
      onScreen.OffsetRect(n->rect.left, n->rect.top);
      presented.push_back(onScreen);
    }
  }
}

// ---- Input ----------------------------------------------------------------------------------

namespace {

CWnd* KeyTarget(MessageQueue& q) {
  if (CWnd* f = CWnd::FromHandle(q.focus)) return f;
  CWnd* main = AfxGetMainWnd();
  if (WindowNode* n = WindowNode::Of(main); n && n->queue.get() == &q) return main;
  for (CWnd* top : q.TopLevels()) {
    if (top->IsWindowVisible()) return top;
  }
  return nullptr;
}

UINT MouseKeys() {
  UINT mk = 0;
  if (g_keys[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (g_keys[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (g_keys[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (g_keys[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

void PostTo(MessageQueue& q, CWnd* target, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = target->m_hWnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  m.pt = t_cursor;
  if (t_routedInput) {
    t_routedInput->push_back(m);
  } else {
    q.Post(m);
  }
}

}  // namespace

namespace {
std::mutex g_lampMutex;
LockLampListener g_lampListener;

void TellLockLamps() {
  LockLampListener listener;
  {
    std::lock_guard<std::mutex> lock(g_lampMutex);
    listener = g_lampListener;
  }
  if (listener) listener((g_keys[VK_NUMLOCK] & 0x01) != 0, (g_keys[VK_CAPITAL] & 0x01) != 0, (g_keys[VK_SCROLL] & 0x01) != 0);
}
}  // namespace

void SetLockLampListener(LockLampListener listener) {
  std::lock_guard<std::mutex> lock(g_lampMutex);
  g_lampListener = std::move(listener);
}

void InputKey(UINT virtualKey, bool down, int scanCode) {
  const UINT vk = virtualKey & 0xFF;
  const bool wasDown = (g_keys[vk] & 0x80) != 0;
  const std::uint8_t before = g_keys[vk];
  std::uint8_t state = before;
  if (down) {
    if (!wasDown && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) state ^= 0x01;
    state |= 0x80;
  } else {
    state &= static_cast<std::uint8_t>(~0x80);
  }
  g_keys[vk] = state;
  if ((state ^ before) & 0x01) TellLockLamps();
  MessageQueue& q = MessageQueue::Current();
  CWnd* target = KeyTarget(q);
  if (!target) return;
  const bool alt = (g_keys[VK_MENU] & 0x80) != 0;
  const bool sys = vk == VK_F10 || vk == VK_MENU || alt;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  const UINT scan = scanCode < 0 ? MapVirtualKey(vk, MAPVK_VK_TO_VSC) : static_cast<UINT>(scanCode);
  LPARAM lParam = 1 | static_cast<LPARAM>((scan & 0xFF) << 16);
  if (alt) lParam |= LPARAM(1) << 29;
  if (!down) lParam |= kKeyRepeatBit | kKeyReleaseBit;
  else if (wasDown) lParam |= kKeyRepeatBit;
  PostTo(q, target, message, vk, lParam);
}

void InputChar(wchar_t ch) {
  MessageQueue& q = MessageQueue::Current();
  if (CWnd* target = KeyTarget(q)) PostTo(q, target, WM_CHAR, static_cast<WPARAM>(ch), 1);
}

void QueueInputKey(UINT virtualKey, bool down) {
  MSG m;
  m.message = kInjectedKeyMessage;
  m.wParam = virtualKey;
  m.lParam = (down ? kQueuedDownBit : 0) | kQueuedOwnScanBit;
  MessageQueue::Current().Post(m);
}

void QueueSyncRequest(std::uint32_t serial) {
  MSG m;
  m.message = kSyncRequestMessage;
  m.wParam = static_cast<WPARAM>(serial);
  MessageQueue::Current().Post(m);
}

void QueueInputChar(wchar_t ch) {
  MSG m;
  m.message = kQueuedCharMessage;
  m.wParam = static_cast<WPARAM>(ch);
  MessageQueue::Current().Post(m);
}

bool InputMouse(UINT message, POINT screenPoint) {
  MessageQueue& q = MessageQueue::Current();
  t_cursor = screenPoint;
  if (message == WM_LBUTTONDOWN) g_keys[VK_LBUTTON] |= 0x80;
  if (message == WM_LBUTTONUP) g_keys[VK_LBUTTON] &= static_cast<std::uint8_t>(~0x80);
  if (message == WM_RBUTTONDOWN) g_keys[VK_RBUTTON] |= 0x80;
  if (message == WM_RBUTTONUP) g_keys[VK_RBUTTON] &= static_cast<std::uint8_t>(~0x80);
  if (ScrollBarMouse(message, screenPoint)) return true;
  CWnd* target = CWnd::FromHandle(q.capture);
  if (!target) {
    target = CWnd::WindowFromPoint(screenPoint);
    WindowNode* n = WindowNode::Of(target);
    if (!n || !n->Enabled()) return false;
  }
  if (message == WM_LBUTTONDOWN) {
    // A second press soon after the first one at about the same place is a double click.
    const std::uint64_t now = SteadyMs();
    ClickMemory& last = t_lastClick;
    if (last.valid && last.hwnd == target->m_hWnd && now - last.time <= kDoubleClickMs &&
        std::abs(last.pt.x - screenPoint.x) <= kDoubleClickDistance &&
        std::abs(last.pt.y - screenPoint.y) <= kDoubleClickDistance) {
      message = WM_LBUTTONDBLCLK;
      last.valid = false;
    } else {
      last = ClickMemory{target->m_hWnd, now, screenPoint, true};
    }
  }
  POINT client = screenPoint;
  target->ScreenToClient(&client);
  PostTo(q, target, message, MouseKeys(), MAKELPARAM(client.x, client.y));
  return true;
}

bool InputWheel(POINT screenPoint, int delta) {
  MessageQueue& q = MessageQueue::Current();
  t_cursor = screenPoint;
  CWnd* target = KeyTarget(q);
  if (!target) return false;
  PostTo(q, target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys()), delta),
         MAKELPARAM(screenPoint.x, screenPoint.y));
  return true;
}

}  // namespace pm

// ---- Thread message calls ----------------------------------------------------------------------

namespace {
// A posted message as the queue keeps it, stamped with the tick count of its posting.
MSG StampedMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  return m;
}
}  // namespace

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<pm::MessageQueue> q = pm::QueueOfWindow(hwnd);
  if (!q) {
    SetLastError(pm::kErrorInvalidWindowHandle);
    return FALSE;
  }
  return q->Post(StampedMessage(hwnd, message, wParam, lParam)) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<pm::MessageQueue> q = pm::QueueOfWindow(hwnd);
  if (!q) {
    SetLastError(pm::kErrorInvalidWindowHandle);
    return 0;
  }
  if (q->ThreadId() == GetCurrentThreadId()) {
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->Dispatch(message, wParam, lParam) : 0;
  }
  return q->SendFromOtherThread(hwnd, message, wParam, lParam);
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<pm::MessageQueue> q = pm::MessageQueue::OfThread(threadId);
  if (!q) {
    SetLastError(pm::kErrorInvalidThreadId);
    return FALSE;
  }
  return q->Post(StampedMessage(nullptr, message, wParam, lParam)) ? TRUE : FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG local;
  MSG* out = msg ? msg : &local;
  return pm::MessageQueue::Current().Get(out, hwnd, filterMin, filterMax) ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  MSG local;
  MSG* out = msg ? msg : &local;
  return pm::MessageQueue::Current().Peek(out, hwnd, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
}

namespace {

// What a key-down types: the pad's keys their digit or sign; every other key what the
// keyboard layout makes of it with the keyboard state so far (a dead key nothing yet: its
// accent waits for the next key, which may bring two characters).
std::wstring CharsOfKey(UINT vk) {
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return std::wstring(1, static_cast<wchar_t>('0' + (vk - VK_NUMPAD0)));
  switch (vk) {
    case VK_DECIMAL: return L".";
    case VK_SUBTRACT: return L"-";
    case VK_ADD: return L"+";
    case VK_MULTIPLY: return L"*";
    case VK_DIVIDE: return L"/";
    default: break;
  }
  BYTE state[256] = {};
  GetKeyboardState(state);
  wchar_t typed[8] = {};
  const int n = ToUnicode(vk, MapVirtualKey(vk, MAPVK_VK_TO_VSC), state, typed, 8, 0);
  return n > 0 ? std::wstring(typed, static_cast<std::size_t>(n)) : std::wstring();
}

bool IsControlCode(wchar_t ch) { return ch < 0x20; }

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !msg->hwnd) return FALSE;
  const std::wstring chars = CharsOfKey(static_cast<UINT>(msg->wParam));
  if (chars.empty()) return FALSE;
  // The display's text input types the printable characters of a keyboard's keys in the
  // desktop's layout; a key-down without a scan code (posted by the program with lParam 0, or
  // injected by an on-screen keyboard) has no typed text behind it, so it is translated here on
  // every display.
  const pm::Display* display = pm::ThreadDisplay();
  const bool fromKeyboard = ((msg->lParam >> 16) & 0xFF) != 0;
  if (display && display->DeliversText() && !IsControlCode(chars[0]) && fromKeyboard) return FALSE;
  // The characters come next, before anything posted later.
  pm::MessageQueue& q = pm::MessageQueue::Current();
  MSG m = *msg;
  m.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  for (auto c = chars.rbegin(); c != chars.rend(); ++c) {
    m.wParam = static_cast<WPARAM>(*c);
    q.PostFront(m);
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  CWnd* w = CWnd::FromHandle(msg->hwnd);
  if (!w || !pm::WindowNode::Of(w)) return 0;
  if (msg->message == WM_PAINT) {
    pm::PaintNode(pm::WindowNode::Of(w));
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<pm::MessageQueue::TimerProc>(msg->lParam);
    try {
      proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    } catch (...) {
      pm::LogDispatchException(WM_TIMER);
    }
    return 0;
  }
  return w->Dispatch(msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) { pm::MessageQueue::Current().PostQuit(exitCode); }

SHORT GetKeyState(int virtualKey) {
  const std::uint8_t s = pm::SyncKeyState(virtualKey);
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
  const std::uint8_t s = pm::g_keys[static_cast<std::size_t>(virtualKey & 0xFF)];
  return static_cast<SHORT>((s & 0x80) ? 0x8000 : 0);
}

UINT SendInput(UINT count, const INPUT* inputs, int size) {
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Keys go to the user-interface thread: the main window's, else the caller's own.
  std::shared_ptr<pm::MessageQueue> q;
  if (CWnd* main = AfxGetMainWnd()) q = pm::QueueOfWindow(main->m_hWnd);
  if (!q) q = pm::MessageQueue::CurrentShared();
  UINT done = 0;
  for (UINT i = 0; i < count; ++i) {
    if (inputs[i].type != INPUT_KEYBOARD) continue;
    const bool down = (inputs[i].ki.dwFlags & KEYEVENTF_KEYUP) == 0;
    const UINT vk = inputs[i].ki.wVk;
    const int scan = inputs[i].ki.wScan & 0xFF;
    if (q->ThreadId() == GetCurrentThreadId()) {
      pm::InputKey(vk, down, scan);
    } else {
      MSG m;
      m.message = pm::kInjectedKeyMessage;
      m.wParam = vk;
      m.lParam = (down ? 1 : 0) | (static_cast<LPARAM>(scan) << 16);
      if (!q->Post(m)) break;
    }
    ++done;
  }
  return done;
}

namespace pm {
void MessageQueue::PostFront(const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    posted_.push_front(msg);
  }
  Wake();
}
}  // namespace pm
