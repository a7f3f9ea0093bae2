#pragma once
// pm::MessageQueue: the message queue of one user-interface thread. Any thread may post to it;
// the owning thread takes messages out in the Windows order: messages sent from other threads,
// posted messages, input (keys, characters, taps and the desktop's window commands, in the
// order they came), WM_PAINT for windows that need painting (parent before children),
// then WM_TIMER for due timers (timers read pm::Clock). A cross-thread send is queued for the
// owner and the sender waits on its own queue, still handling messages sent to it, so two
// threads sending to each other do not deadlock.
//
// Input (keys, characters, mouse) enters through the Input* calls, which keep the keyboard
// state (repeat bit, GetKeyState) and pick the target window (focus or capture window, or the
// window under the mouse).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UpdateRegion.h"

class CWnd;

namespace pm {

class Display;
struct QueueHolder;

class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
 public:
  MessageQueue();
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // The calling thread's queue, made on first use; it lives as long as the thread or a window
  // posting to it holds it.
  static MessageQueue& Current();
  static std::shared_ptr<MessageQueue> CurrentShared();
  // The queue of a thread that has one (by GetCurrentThreadId), else null.
  static std::shared_ptr<MessageQueue> OfThread(DWORD threadId);

  DWORD ThreadId() const { return threadId_; }

  // Any thread.
  bool Post(const MSG& msg);  // false once the owning thread has ended
  void PostFront(const MSG& msg);
  // Queues a send from another thread and waits for its result (the caller's queue keeps
  // handling messages sent to it). 0 when this queue's thread ends before handling it.
  LRESULT SendFromOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Wake();

  // Owning thread.
  bool Get(MSG* msg, HWND filter, UINT filterMin, UINT filterMax);  // false for WM_QUIT
  // Without input, keys, characters and taps are passed over and stay queued in their order
  // (queued ones not yet routed): a step that pumps the queue while it works leaves them for
  // the loop that runs after it.
  bool Peek(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT removeFlags, bool withInput = true);
  // Handles messages sent from other threads; true when there was one.
  bool HandleIncomingSends();
  void PostQuit(int exitCode);

  // Timers (owning thread).
  using TimerProc = void (*)(HWND, UINT, UINT_PTR, DWORD);
  void SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TimerProc proc = nullptr);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void DropWindow(HWND hwnd);  // forgets its timers (its posted messages are dropped when taken out)
  // Steady-clock time of the next due timer, or UINT64_MAX.
  std::uint64_t NextTimerDue() const;

  // Top-level windows of this thread, in creation order; painted and presented by the queue.
  void AddTopLevel(CWnd* wnd);
  void RemoveTopLevel(CWnd* wnd);
  const std::vector<CWnd*>& TopLevels() const { return topLevels_; }
  // Paints the windows that need painting (parent before children), then presents.
  void PaintAll();
  // Presents what changed, bottom to top: where a lower top-level window's part is presented,
  // the higher ones overlapping it are presented again over it.
  void PresentDirty();
  // A top-level window left this part of the screen (destroyed, hidden, moved or shrunk): the
  // next presentation shows what lies beneath it there.
  void Uncover(const CRect& screenArea);

  // Focus, capture and the keyboard state of this thread.
  HWND focus = nullptr;
  HWND capture = nullptr;
  std::atomic<Display*> display{nullptr};
  std::uint64_t presentations = 0;  // parts handed to the display so far

  // Modal loops running on this thread, innermost last.
  struct ModalLoop {
    CWnd* wnd;
    HWND hwnd;
    bool ended;
    int result;
  };
  std::vector<ModalLoop*> modalLoops;
  // Called when a Get would wait; returns true when it queued something (the harness's script).
  std::function<bool()> idleHook;

  // A step that ends later by itself while the loop goes on (the stop of a measurement, whose
  // end the page's poll finds): while its owner's `busy` says so, input stays queued in its
  // order and everything else runs, so a key typed right after the step began acts on what the
  // step left. A modal window opened after the hold began (a box of the step's end) takes its
  // input as usual. A hold busy for longer than kInputHoldLimitMs (steady clock) lets input through
  // again, so a step that never ends cannot keep the keyboard. One hold per owner; the owner
  // ends it before it goes.
  static constexpr std::uint64_t kInputHoldLimitMs = 2500;
  void HoldInputWhile(const void* owner, std::function<bool()> busy);
  void EndInputHold(const void* owner);
  bool IsInputHeld();


 private:
  struct SentMessage;
  bool TakePosted(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool withInput);
  // The first posted message that is input (or, with input false, that is not).
  bool TakeFirstPosted(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool input);
  bool TakePaint(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove);
  bool TakeTimer(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove);
  void WaitForWork();
  void AnswerSyncIfSettled();
  // Takes the display's waiting events into the queue without waiting; false without a display
  // that has events of its own.
  bool TakeDisplayEvents();
  void Close();  // the owning thread ends: pending sends return 0, later posts fail
  friend struct QueueHolder;

  DWORD threadId_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<MSG> posted_;
  std::deque<std::shared_ptr<SentMessage>> sent_;
  bool woken_ = false;
  bool syncDue_ = false;  // a sync request was reached; answered once settled (owning thread)
  std::uint32_t syncSerial_ = 0;
  bool quit_ = false;
  bool closed_ = false;
  int quitCode_ = 0;

  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    std::uint64_t due;
    TimerProc proc;
  };
  std::vector<Timer> timers_;
  struct InputHold {
    const void* owner;
    std::function<bool()> busy;
    bool busySeen;
    std::uint64_t since;  // steady time the hold was first found busy
    std::size_t modalDepth;  // modal loops running then
    bool expired;
  };
  std::vector<InputHold> inputHolds_;
  // Under mutex_: something waits that the loop would take now (held input does not count).
  bool HasWorkLocked(bool inputHeld) const;
  std::vector<CWnd*> topLevels_;
  UpdateRegion uncovered_;  // screen coordinates
};

// ---- Input into the calling thread's queue (displays, the harness, SendInput) ----
// A key press or release: sets the repeat bit when the key was already down, makes F10 and
// keys with Alt down system keys, and posts to the focus window (else the main window). The
// scan code goes into bits 16 to 23: -1 takes the key's own (a key of a keyboard), SendInput
// gives the one of its event (0 for an on-screen keyboard's).
void InputKey(UINT virtualKey, bool down, int scanCode = -1);
// A character typed (text input): WM_CHAR to the focus window (else the main window).
void InputChar(wchar_t ch);
// A key or a character read from a display, queued as it came: it goes to the window that has
// the focus when the program reaches it, as typed-ahead keys do on the desktop (a key pressed
// while the key before it still opens a menu reaches the menu).
void QueueInputKey(UINT virtualKey, bool down);
void QueueInputChar(wchar_t ch);
// A request read from the display after input, asking to be told when the program has handled
// everything before it: answered through the display (Display::AnswerSync) once the queue has
// reached it and nothing is left to do or to show. Tools driving the program by its desktop
// window wait for that instead of for a time.
void QueueSyncRequest(std::uint32_t serial);
// A mouse event at a screen point: message is WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE,
// WM_RBUTTONDOWN, WM_RBUTTONUP; goes to the capture window or the enabled visible window under
// the point, in its client coordinates. False when no window takes it.
bool InputMouse(UINT message, POINT screenPoint);
// A wheel turn at a screen point: WM_MOUSEWHEEL to the focus window (else the main window).
bool InputWheel(POINT screenPoint, int delta);

}  // namespace pm
