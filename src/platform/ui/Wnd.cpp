/*
 * Keeps windows as a tree of nodes, each owned by its CWnd, under handles in a process-wide table,
 * and turns messages into calls of virtual handlers. A message goes through Dispatch, WindowProc
 * and OnWndMsg to a registered handler or an On method, and what these leave over ends in
 * DefWindowProc. Invalidating collects areas in the nodes and a waiting list in the top-level
 * node, from which FirstToPaint picks the window that PaintNode paints next. Focus, capture,
 * timers and modal loops are in the thread's message queue. A handler may destroy its own window,
 * so code that dispatches keeps the HWND and looks it up again before it touches the node.
 */
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "platform/base/CWinThread.h"
#include "platform/base/Format.h"
#include "platform/base/InputWatch.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Display.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/Surface.h"
#include "platform/ui/WindowNode.h"
#include "platform/ui/WndDc.h"

namespace {

constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorTopLevelChild = 1406;  // a WS_CHILD window without a parent
constexpr UINT kMinTimerMs = 10;

// Owns neither side. The weak pointer lets a queue end with its thread while windows are still
// listed; QueueOfWindow then gives null.
struct RegistryEntry {
  CWnd* wnd;
  std::weak_ptr<pm::MessageQueue> queue;
};

// Handle -> window, readable from any thread (posting looks up the owner's queue here).
struct Registry {
  // Held only for one lookup or change of the map, never while a handler runs, so handlers are
  // free to look up handles themselves.
  std::mutex mutex;
  std::unordered_map<HWND, RegistryEntry> map;
  // Register adds 2 before use, so the first handle is 0x10002. Numbers are not handed out again
  // after Unregister, so a stale handle finds nothing instead of a newer window.
  std::uintptr_t next = 0x10000;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry();  // never destroyed: windows may outlive statics
  return *registry;
}

// Not owned. The CWnd destructor resets it when this window's object goes, so AfxGetMainWnd does
// not return a dead pointer.
std::atomic<CWnd*> g_mainWnd{nullptr};
std::atomic<int> g_screenWidth{1024};
std::atomic<int> g_screenHeight{768};

HWND Register(CWnd* wnd, const std::shared_ptr<pm::MessageQueue>& queue) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.next += 2;
  HWND h = reinterpret_cast<HWND>(r.next);
  r.map.emplace(h, RegistryEntry{wnd, queue});
  return h;
}

// From here on FromHandle gives null and IsWindow is false for the handle, which is what the
// checks after each dispatch rely on.
void Unregister(HWND h) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.map.erase(h);
}

pm::WindowNode* NodeOf(HWND h) {
  return pm::WindowNode::Of(CWnd::FromHandle(h));
}

void LogException(UINT message, const char* what) { pm::LogDispatchException(message, what); }

// Pre-order, children from the top of the z-order (creation order for children).
void CollectSubtree(pm::WindowNode* n, std::vector<pm::WindowNode*>& out) {
  // The parent goes in before its children. DestroyWindow needs this for its WM_DESTROY order, and
  // EnumChildWindows skips index 0 because it is the root itself.
  out.push_back(n);
  for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) CollectSubtree(*it, out);
}

}  // namespace

// Markers without a window of their own: SetWindowPos compares their addresses only, so a copy of
// one would not be recognised.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

// ---- WindowNode -------------------------------------------------------------------------------
namespace pm {

WindowNode::WindowNode() = default;

WindowNode* WindowNode::Of(const CWnd* wnd) { return wnd ? wnd->node_.get() : nullptr; }
WindowNode::~WindowNode() = default;

int WindowNode::Border() const { return (style & WS_BORDER) ? 1 : 0; }

// In window coordinates, with (0, 0) at the outer corner. A 100 x 50 window with a border and no
// bars gives (1, 1)-(99, 49). When border and bars need more than there is, the far edge is pulled
// back to the near one, so the area becomes empty but never negative.
CRect WindowNode::ClientRectInWindow() const {
  const int b = Border();
  CRect r(b, b, rect.Width() - b, rect.Height() - b);
  if (style & WS_VSCROLL) r.right -= kScrollBarSize;
  if (style & WS_HSCROLL) r.bottom -= kScrollBarSize;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The bars lie outside the client area, to its right and below it, and end at its edges. The
// square where they would meet therefore belongs to neither, and PaintFrame fills it.
CRect WindowNode::ScrollBarRect(int bar) const {
  const DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (!(style & flag)) return CRect();
  const CRect c = ClientRectInWindow();
  CRect r = bar == SB_VERT ? CRect(c.right, c.top, c.right + kScrollBarSize, c.bottom)
                           : CRect(c.left, c.bottom, c.right, c.bottom + kScrollBarSize);
  // Bars that do not fit inside the frame are cut to it.
  const int b = Border();
  // The max keeps the limits from turning inside out in a window narrower or lower than its two
  // borders.
  r.IntersectRect(r, CRect(b, b, std::max(b, rect.Width() - b), std::max(b, rect.Height() - b)));
  return r;
}

bool WindowNode::HasFrame() const { return Border() || (style & (WS_VSCROLL | WS_HSCROLL)); }

void WindowNode::PaintFrame() {
  // Cleared first, also when nothing can be drawn below. If it stayed set, FirstToPaint would pick
  // this window again and the loop in UpdateWindow would not end.
  frameDirty = false;
  if (!HasFrame()) return;
  CDC dc;
  if (!AttachWindowDc(dc, *wnd, true, nullptr)) {
    dc.DetachSurface();
    return;
  }
  if (Border()) {
    CRect r(0, 0, rect.Width(), rect.Height());
    CBrush black(RGB(0, 0, 0));
    dc.FrameRect(&r, &black);
  }
  for (int bar : {SB_VERT, SB_HORZ}) {
    const CRect r = ScrollBarRect(bar);
    if (!r.IsRectEmpty()) bars[bar].Paint(&dc, r, bar == SB_VERT);
  }
  // The corner between two bars.
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    const CRect v = ScrollBarRect(SB_VERT);
    const CRect h = ScrollBarRect(SB_HORZ);
    const CRect corner(v.left, h.top, v.right, h.bottom);
    if (!corner.IsRectEmpty()) dc.FillSolidRect(&corner, RGB(0xE6, 0xE6, 0xE6));
  }
  dc.DetachSurface();
  FrameDrawn();
}

void WindowNode::FrameDrawn() {
  // The frame is the window less its client area, whose pixels stayed as they were: only the
  // four strips around it are shown again and repainted by the windows above them.
  CRect whole;
  if (!SurfaceArea(true, &whole)) return;
  const CRect c = ClientRectInWindow();
  const int w = rect.Width();
  const int h = rect.Height();
  const CPoint o = SurfaceOrigin(true);
  WindowNode* top = TopLevel();
  // The strips do not overlap. A 100 x 50 window with only a border gives (0, 0)-(100, 1), (0,
  // 49)-(100, 50), (0, 1)-(1, 49) and (99, 1)-(100, 49).
  for (CRect strip : {CRect(0, 0, w, c.top), CRect(0, c.bottom, w, h), CRect(0, c.top, c.left, c.bottom),
                      CRect(c.right, c.top, w, c.bottom)}) {
    strip.OffsetRect(o.x, o.y);
    if (!strip.IntersectRect(strip, whole)) continue;
    top->dirty.Add(strip);
    // The window itself is left out, or drawing the frame would mark the frame dirty again. Its
    // children are clipped to the client area and so miss the strips; in effect only windows
    // higher in painting order are marked.
    InvalidateFrom(this, strip, true, false);
  }
}

// Follows parents only, not owners: an owned dialog is its own top level, with its own surface and
// waiting list.
WindowNode* WindowNode::TopLevel() {
  WindowNode* n = this;
  while (n->parent) n = n->parent;
  return n;
}

// Needs the flag on the window and on every ancestor. A child may have WS_VISIBLE set and still
// not be visible because its parent is hidden.
bool WindowNode::Visible() const {
  for (const WindowNode* n = this; n; n = n->parent) {
    if (!(n->style & WS_VISIBLE)) return false;
  }
  return true;
}

bool WindowNode::Enabled() const {
  for (const WindowNode* n = this; n; n = n->parent) {
    if (n->style & WS_DISABLED) return false;
  }
  return true;
}

// Position on the surface shared by the whole tree. The top-level window's own rect is not added,
// as its surface starts at its corner. A child at (10, 20) in a bordered top-level window starts
// at (11, 21); if the child has a border too, its client area starts at (12, 22).
CPoint WindowNode::SurfaceOrigin(bool wholeWindow) const {
  CPoint p(0, 0);
  if (!wholeWindow) p.Offset(Border(), Border());
  for (const WindowNode* n = this; n->parent; n = n->parent) {
    p.Offset(n->rect.left + n->parent->Border(), n->rect.top + n->parent->Border());
  }
  return p;
}

// The part of the window that can show, in surface coordinates: cut by the client area of each
// ancestor and by the surface bounds. Windows lying over it are not subtracted. False means hidden
// or cut away entirely, and then out is left untouched.
bool WindowNode::SurfaceArea(bool wholeWindow, CRect* out) const {
  if (!Visible()) return false;
  CRect area = wholeWindow ? CRect(0, 0, rect.Width(), rect.Height()) : ClientRectInWindow();
  CPoint origin = SurfaceOrigin(true);
  area.OffsetRect(origin.x, origin.y);
  for (const WindowNode* a = parent; a; a = a->parent) {
    CRect client = a->ClientRectInWindow();
    CPoint o = a->SurfaceOrigin(true);
    client.OffsetRect(o.x, o.y);
    if (!area.IntersectRect(area, client)) return false;
  }
  const WindowNode* top = this;
  while (top->parent) top = top->parent;
  CRect bounds(0, 0, top->rect.Width(), top->rect.Height());
  if (!area.IntersectRect(area, bounds)) return false;
  *out = area;
  return true;
}

// The waiting flag mirrors membership in the top-level node's list, so a window is listed once
// however often it is invalidated. The list holds raw pointers, so a node must call StopWaiting
// before it is freed.
void WindowNode::NeedsPaint() {
  if (waiting) return;
  waiting = true;
  TopLevel()->waitingForPaint.push_back(this);
}

// Finds the list through the parent chain, so it has to run while the node still has its parent
// and the top-level node is alive. DestroyState, which goes children first, meets this.
void WindowNode::StopWaiting() {
  if (!waiting) return;
  waiting = false;
  auto& list = TopLevel()->waitingForPaint;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

namespace {

// Adds the part of one window inside the surface area to its update region (and its frame).
void MarkForPaint(WindowNode* n, const CRect& surfaceArea, bool erase) {
  bool marked = false;
  CRect clientArea;
  const bool clientShown = n->SurfaceArea(false, &clientArea);
  CRect client;
  if (clientShown && client.IntersectRect(clientArea, surfaceArea)) {
    // Areas travel between windows in surface coordinates, but each update region is kept in its
    // own client coordinates.
    const CPoint o = n->SurfaceOrigin(false);
    client.OffsetRect(-o.x, -o.y);
    n->update.Add(client);
    // Once asked for, erasing stays asked for until the window is painted or fully validated, even
    // if later calls do not want it.
    n->erase = n->erase || erase;
    marked = true;
  }
  // The frame only where the area reaches past the client area.
  CRect whole;
  if (n->HasFrame() && n->SurfaceArea(true, &whole) && whole.IntersectRect(whole, surfaceArea)) {
    CRect inside;
    // Here whole is already cut to the invalid area. With a client area of (1, 1)-(99, 49), an
    // area (10, 10)-(20, 20) lies wholly inside and the frame is left alone; (0, 0)-(20, 20) cuts
    // down to (1, 1)-(20, 20), differs, and the frame is marked.
    if (!clientShown || !inside.IntersectRect(whole, clientArea) || inside != whole) {
      n->frameDirty = true;
      marked = true;
    }
  }
  if (marked) n->NeedsPaint();
}

// A visible window and its descendants that reach into the area. Children never draw outside
// their parent, so a window outside the area takes its subtree with it.
void MarkSubtree(WindowNode* n, const CRect& surfaceArea, bool erase) {
  if (!(n->style & WS_VISIBLE)) return;
  CRect whole;
  if (!n->SurfaceArea(true, &whole) || !whole.IntersectRect(whole, surfaceArea)) return;
  MarkForPaint(n, surfaceArea, erase);
  for (WindowNode* c : n->children) MarkSubtree(c, surfaceArea, erase);
}

// Hidden windows and those below a window with redraw off are held back. Their update regions and
// places in the waiting list stay, so they are painted when the state changes.
bool Paintable(const WindowNode* n) {
  for (; n; n = n->parent) {
    if (!(n->style & WS_VISIBLE) || !n->redraw) return false;
  }
  return true;
}

bool InSubtree(const WindowNode* n, const WindowNode* root) {
  for (; n; n = n->parent) {
    if (n == root) return true;
  }
  return false;
}

int Depth(const WindowNode* n) {
  int depth = 0;
  for (; n->parent; n = n->parent) ++depth;
  return depth;
}

// Whether a is painted before b (windows of one tree): a parent comes before its subtree,
// and siblings bottom to top with their subtrees.
bool PaintedBefore(const WindowNode* a, const WindowNode* b) {
  const int depthA = Depth(a);
  const int depthB = Depth(b);
  // Lifts the deeper window to the other's level so that the two can be compared as siblings. If
  // A1 is a child of A, and B is a sibling above A, A1 is lifted to A; A comes before B in the
  // list, so A1 is painted before B.
  for (int d = depthA; d > depthB; --d) a = a->parent;
  for (int d = depthB; d > depthA; --d) b = b->parent;
  // One holds the other (or they are one window).
  if (a == b) return depthA < depthB;
  // Both are at equal depth here, so they reach their roots in the same step and the loop ends
  // even for windows of different trees.
  while (a->parent != b->parent) {
    a = a->parent;
    b = b->parent;
  }
  if (a->parent == nullptr) return false;  // not one tree
  const auto& sib = a->parent->children;
  return std::find(sib.begin(), sib.end(), a) < std::find(sib.begin(), sib.end(), b);
}

}  // namespace

// Marks what must be painted when the pixels of an area, in surface coordinates, change at start's
// place in the painting order. A tree shares one surface, so painting a lower window overwrites
// those above it and they have to follow. Windows earlier in the order, such as lower siblings and
// the ancestors, are not marked.
void InvalidateFrom(WindowNode* start, const CRect& surfaceArea, bool erase, bool includeStart) {
  if (surfaceArea.IsRectEmpty() || !start->Visible()) return;
  // Painting order is pre-order with children bottom to top: after start come its subtree,
  // then its higher siblings' subtrees, then those of each ancestor's higher siblings.
  if (includeStart) MarkForPaint(start, surfaceArea, erase);
  for (WindowNode* c : start->children) MarkSubtree(c, surfaceArea, erase);
  for (WindowNode* n = start; n->parent; n = n->parent) {
    const auto& sib = n->parent->children;
    for (auto it = std::find(sib.begin(), sib.end(), n) + 1; it < sib.end(); ++it) {
      MarkSubtree(*it, surfaceArea, erase);
    }
  }
}

// Gives the waiting window that comes first in painting order, or null when none can be painted
// now. The optional root limits the choice to one subtree; the cleaning of the list covers the
// whole tree either way.
WindowNode* FirstToPaint(WindowNode* top, const WindowNode* within) {
  auto& list = top->waitingForPaint;
  WindowNode* best = nullptr;
  for (std::size_t i = 0; i < list.size();) {
    WindowNode* n = list[i];
    // Validating only empties the update region and leaves the window in the list, so entries with
    // nothing left to do are dropped here. The index stays put after an erase because the next
    // entry has moved into its place.
    if (n->update.IsEmpty() && !n->frameDirty) {
      n->waiting = false;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
    if (!Paintable(n) || (within && !InSubtree(n, within))) continue;
    if (!best || PaintedBefore(n, best)) best = n;
  }
  return best;
}

void PaintNode(WindowNode* node) {
  CWnd* wnd = node->wnd;
  // Kept because the WM_PAINT handler may destroy the window and free node; after the dispatch
  // only the handle is used.
  HWND h = node->hwnd;
  if (node->frameDirty) node->PaintFrame();
  if (node->update.IsEmpty()) return;
  // The windows drawn after this one must show over what it paints now, also those that
  // already painted there out of order (UpdateWindow of a window above a waiting one).
  CRect covered = node->update.Bounds();
  // Worked out before the handler runs, since it may empty the update region or move the window.
  const CPoint origin = node->SurfaceOrigin(false);
  covered.OffsetRect(origin.x, origin.y);
  wnd->Dispatch(WM_PAINT, 0, 0);
  // A handler that did not begin painting leaves the area valid, as the default handling does.
  if (WindowNode* n = NodeOf(h)) {
    // Whatever the handler did, the region must be empty afterwards, or FirstToPaint would return
    // the same window without end. Windows above are then marked without erasing, and start is
    // left out because it has just been painted.
    n->update.Clear();
    n->erase = false;
    InvalidateFrom(n, covered, false, false);
  }
}

// May be called from any thread. The shared pointer keeps the queue alive while the caller uses
// it, even if the owning thread ends meanwhile. Null for an unknown handle or a queue already
// gone.
std::shared_ptr<MessageQueue> QueueOfWindow(HWND hwnd) {
  if (!hwnd) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.map.find(hwnd);
  return it == r.map.end() ? nullptr : it->second.queue.lock();
}

void LogDispatchException(UINT message, const char* what) {
  pm::PlatformLogSink::Write(pm::FormatW(L"Exception while handling window message 0x%04X: %hs", message, what));
}

// ---- Process-wide settings --------------------------------------------------------------------

void SetMainWindow(CWnd* wnd) { g_mainWnd.store(wnd); }

void SetScreenSize(int width, int height) {
  g_screenWidth.store(width);
  g_screenHeight.store(height);
}

namespace {

// Keys, characters and the left button count. Mouse moves, the wheel and the right button do not,
// so RouteMessage passes them on without an InputHandling object.
bool IsUserInput(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return true;
    default: return false;
  }
}

void RouteTaken(MSG* msg) {
  // A message taken here is neither translated nor dispatched, so a key used as a shortcut
  // produces no WM_CHAR.
  if (PreTranslateThroughTree(msg)) return;
  TranslateMessage(msg);
  DispatchMessage(msg);
}

}  // namespace

void RouteMessage(MSG* msg) {
  if (!IsUserInput(msg->message)) return RouteTaken(msg);
  // Lives until the routing returns, which includes any modal loop that a handler starts in
  // between.
  const InputHandling handling;
  RouteTaken(msg);
}

// Offers the message to its window, then to each parent, and from a top-level window on to its
// owner, because GetParent returns the owner there. The first TRUE ends the walk. Messages without
// a window are not offered to anyone.
BOOL PreTranslateThroughTree(MSG* msg) {
  if (!msg->hwnd) return FALSE;
  CWnd* target = CWnd::FromHandle(msg->hwnd);
  if (!target) return FALSE;
  HWND top = nullptr;
  for (HWND h = msg->hwnd; h;) {
    CWnd* w = CWnd::FromHandle(h);
    if (!w) break;
    top = h;
    if (w->PreTranslateMessage(msg)) return TRUE;
    w = CWnd::FromHandle(h);  // the handler may have destroyed it
    if (!w) break;
    CWnd* p = w->GetParent();
    h = p ? p->m_hWnd : nullptr;
  }
  CWnd* main = AfxGetMainWnd();
  // The main window gets the last chance even if it is not an ancestor. The comparison with top
  // keeps it from being asked twice when the walk ended at it.
  if (main && main->m_hWnd && main->m_hWnd != top && IsWindow(main->m_hWnd)) {
    return main->PreTranslateMessage(msg);
  }
  return FALSE;
}

}  // namespace pm

CWnd* AfxGetMainWnd() { return g_mainWnd.load(); }

namespace {
// The cursor is shown while this is 0 or more. One ShowCursor(FALSE) gives -1 and hides it; after
// two of them it takes two ShowCursor(TRUE) calls to show it again.
std::atomic<int> g_cursorCount{0};
}  // namespace

int ShowCursor(BOOL show) { return show ? ++g_cursorCount : --g_cursorCount; }

bool pm::IsCursorShown() { return g_cursorCount.load() >= 0; }

// The virtual screen equals the screen, as with a single display at (0, 0). An index not listed
// gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
      return g_screenWidth.load();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return g_screenHeight.load();
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return pm::kScrollBarSize;
    default:
      return 0;
  }
}

// Stays true during WM_DESTROY and WM_NCDESTROY, until OnNcDestroy takes the handle out of the
// table.
BOOL IsWindow(HWND hwnd) { return CWnd::FromHandle(hwnd) != nullptr; }

int GetClassName(HWND hwnd, wchar_t* className, int maxCount) {
  const pm::WindowNode* node = pm::WindowNode::Of(CWnd::FromHandle(hwnd));
  if (!node) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  if (!className || maxCount <= 0) return 0;
  // One place is kept for the terminator: a name of 6 characters with maxCount 4 is cut to 3
  // characters, and 3 is returned.
  const int length = std::min(node->className.GetLength(), maxCount - 1);
  std::wmemcpy(className, node->className.GetString(), static_cast<std::size_t>(length));
  className[length] = L'\0';
  return length;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  // Only the calling thread's own windows can be listed, since the queue holding them belongs to
  // that thread.
  if (!proc || threadId != GetCurrentThreadId()) return FALSE;
  std::vector<HWND> tops;
  // Handles are copied first because the callback may create, destroy or reorder windows. One that
  // is gone by its turn is skipped, and new ones are not visited.
  for (CWnd* w : pm::MessageQueue::Current().TopLevels()) tops.push_back(w->m_hWnd);
  for (HWND h : tops) {
    if (IsWindow(h) && !proc(h, lParam)) break;
  }
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  pm::WindowNode* n = NodeOf(parent);
  if (!n || !proc) return FALSE;
  std::vector<pm::WindowNode*> all;
  CollectSubtree(n, all);
  std::vector<HWND> handles;
  // Takes descendants at any depth, parents before their children and topmost siblings first.
  // Index 0 is the window that was asked about.
  for (std::size_t i = 1; i < all.size(); ++i) handles.push_back(all[i]->hwnd);
  for (HWND h : handles) {
    if (IsWindow(h) && !proc(h, lParam)) break;
  }
  return TRUE;
}

HWND GetFocus() { return pm::MessageQueue::Current().focus; }
HWND GetCapture() { return pm::MessageQueue::Current().capture; }

BOOL ReleaseCapture() {
  pm::MessageQueue& q = pm::MessageQueue::Current();
  HWND old = q.capture;
  // Cleared before the message goes out, so a handler that calls GetCapture already finds none and
  // one that sets a new capture is not undone.
  q.capture = nullptr;
  if (CWnd* w = CWnd::FromHandle(old)) w->SendMessage(WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

namespace {

// Unlike NodeOf, it also sets the last error, for the functions that report a bad handle to the
// caller that way.
pm::WindowNode* NodeOfHandle(HWND hwnd) {
  CWnd* wnd = CWnd::FromHandle(hwnd);
  pm::WindowNode* node = pm::WindowNode::Of(wnd);
  if (!node) SetLastError(kErrorInvalidWindowHandle);
  return node;
}

}  // namespace

// A name is held once: setting it again replaces the value. Values are only stored, so freeing
// what a handle stands for, including a replaced one, stays with the caller.
BOOL SetProp(HWND hwnd, const wchar_t* name, HANDLE value) {
  pm::WindowNode* node = NodeOfHandle(hwnd);
  if (!node) return FALSE;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (auto& p : node->properties) {
    if (p.first == name) {
      p.second = value;
      return TRUE;
    }
  }
  node->properties.emplace_back(CString(name), value);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, const wchar_t* name) {
  pm::WindowNode* node = NodeOfHandle(hwnd);
  if (!node || !name) return nullptr;
  for (const auto& p : node->properties) {
    if (p.first == name) return p.second;
  }
  return nullptr;
}

// Hands the value back to the caller and forgets it. Null can also mean that the name was not set
// or was set to null.
HANDLE RemoveProp(HWND hwnd, const wchar_t* name) {
  pm::WindowNode* node = NodeOfHandle(hwnd);
  if (!node || !name) return nullptr;
  for (auto it = node->properties.begin(); it != node->properties.end(); ++it) {
    if (it->first != name) continue;
    HANDLE value = it->second;
    node->properties.erase(it);
    return value;
  }
  return nullptr;
}

// Checks the handle only; the flags have no effect.
BOOL RegisterTouchWindow(HWND hwnd, ULONG /*flags*/) {
  if (!IsWindow(hwnd)) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  return TRUE;
}

// ---- CWnd ---------------------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Tells any Dispatch of this object still on the stack not to write to it when it returns.
  if (alive_) *alive_ = false;
  // Virtual calls no longer reach derived classes at this point, so their overrides of OnDestroy
  // and the like do not run. A class that needs them has to destroy its window before its
  // destructor ends.
  if (node_) DestroyWindow();
  if (g_mainWnd.load() == this) g_mainWnd.store(nullptr);
}

// Null for a null, unknown or already destroyed handle, so it serves as the test for whether a
// window still exists. The lock covers the lookup, not the later use of the pointer.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.map.find(hwnd);
  return it == r.map.end() ? nullptr : it->second.wnd;
}

BOOL CWnd::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* context) {
  return CreateWindowState(0, className, windowName, style, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param) {
  return CreateWindowState(exStyle, className, windowName, style, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT id, void* param) {
  // Turns position and size into edges: x 10, y 20, 100 wide and 50 high become (10, 20)-(110,
  // 70).
  return CreateEx(exStyle, className, windowName, style, CRect(x, y, x + width, y + height), FromHandle(parent),
                  id, param);
}

// The node is complete, registered and linked into the tree before WM_CREATE is sent, because
// handlers use the handle and may create children. Checks that fail before that leave nothing
// behind. Afterwards each dispatch may destroy the window, which ends the creation with FALSE.
BOOL CWnd::CreateWindowState(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                             const RECT& rect, CWnd* parent, UINT id, void* param) {
  // One CWnd holds one window at a time; it can be used again after OnNcDestroy has freed the
  // node.
  if (node_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool child = (style & WS_CHILD) != 0;
  if (child && (!parent || !parent->node_)) {
    SetLastError(parent ? kErrorInvalidWindowHandle : kErrorTopLevelChild);
    return FALSE;
  }
  if (parent && !parent->node_) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  auto queue = pm::MessageQueue::CurrentShared();
  auto node = std::make_unique<pm::WindowNode>();
  node->wnd = this;
  node->rect = CRect(rect);
  // Swaps reversed edges, so that the width and height used for the surface and the client area
  // are not negative.
  node->rect.NormalizeRect();
  node->style = style;
  node->exStyle = exStyle;
  node->id = child ? id : 0;
  node->text = windowName ? windowName : L"";
  node->className = className ? className : L"";
  node->queue = queue;
  if (child) {
    node->parent = parent->node_.get();
    // Children are listed bottom to top, and a new one goes to the bottom. Creating A, B and C
    // gives C, B, A; read from the back this is creation order, which GetNextDlgTabItem uses as
    // tab order.
    node->parent->children.insert(node->parent->children.begin(), node.get());
  } else {
    // Only windows without WS_CHILD have a surface; children draw on that of their top-level
    // window. The parent passed in becomes the owner and takes no part in clipping or visibility.
    node->owner = parent;
    node->surface = std::make_unique<pm::Surface>(node->rect.Width(), node->rect.Height());
  }
  node->hwnd = Register(this, queue);
  m_hWnd = node->hwnd;
  node_ = std::move(node);
  if (!child) queue->AddTopLevel(this);

  // A local copy, since m_hWnd becomes null with the window and the object itself may be deleted
  // by a handler.
  const HWND self = m_hWnd;
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hMenu = id;
  cs.hwndParent = pm::SafeHwnd(parent);
  cs.x = node_->rect.left;
  cs.y = node_->rect.top;
  cs.cx = node_->rect.Width();
  cs.cy = node_->rect.Height();
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  const LRESULT created = Dispatch(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
  if (!IsWindow(self)) return FALSE;
  // WM_CREATE refuses the window with -1. The error is set after DestroyWindow, so handlers that
  // run during it cannot replace it.
  if (created == -1) {
    DestroyWindow();
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const CRect client = node_->ClientRectInWindow();
  Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  if (!IsWindow(self)) return FALSE;
  // Reports the corner of the client area, not of the window: a bordered child at (10, 20) gets
  // (11, 21).
  Dispatch(WM_MOVE, 0, MAKELPARAM(node_->rect.left + client.left, node_->rect.top + client.top));
  if (!IsWindow(self)) return FALSE;
  if (node_->Visible()) {
    CRect whole;
    if (node_->SurfaceArea(true, &whole)) pm::InvalidateFrom(node_.get(), whole, true, true);
  }
  return TRUE;
}

// Works in fixed stages: uncover what lies below, move focus and capture away, send WM_DESTROY
// from the parent down, then free the state from the children up. During WM_DESTROY all windows of
// the subtree therefore still have their nodes, unless a handler ended one early.
BOOL CWnd::DestroyWindow() {
  if (!node_) return FALSE;
  // A handler that calls this again during the destruction gets TRUE, and the running call
  // completes the work.
  if (node_->destroying) return TRUE;
  const HWND self = m_hWnd;
  // Hiding first lets what was under the window be painted again.
  if (node_->Visible() && node_->parent) {
    CRect whole;
    if (node_->SurfaceArea(true, &whole)) {
      // With the flag off, neither this window nor its children are marked in the area. It is set
      // again at once because handlers that follow may still ask for the style, and nothing is
      // dispatched in between.
      node_->style &= ~WS_VISIBLE;
      pm::InvalidateFrom(node_->parent, whole, true, true);
      node_->style |= WS_VISIBLE;
    }
  } else if (node_->Visible()) {
    node_->queue->Uncover(node_->rect);
  }
  std::vector<pm::WindowNode*> all;
  CollectSubtree(node_.get(), all);
  std::vector<HWND> handles;
  for (pm::WindowNode* n : all) {
    // The whole subtree is flagged before the first message, so focus is not handed to a window
    // that is going as well.
    n->destroying = true;
    handles.push_back(n->hwnd);
  }
  // Focus and capture leave the windows that go.
  pm::MessageQueue& q = *node_->queue;
  if (std::find(handles.begin(), handles.end(), q.focus) != handles.end()) {
    CWnd* parent = GetParent();
    HWND old = q.focus;
    // Emptied before WM_KILLFOCUS, so the handler does not see a dying window as the focus. The
    // parent gets the focus only if that handler left it alive.
    q.focus = nullptr;
    if (CWnd* w = FromHandle(old)) w->Dispatch(WM_KILLFOCUS, reinterpret_cast<WPARAM>(pm::SafeHwnd(parent)), 0);
    if (parent && IsWindow(parent->m_hWnd) && !parent->node_->destroying) parent->SetFocus();
  }
  if (std::find(handles.begin(), handles.end(), q.capture) != handles.end()) ReleaseCapture();
  // WM_DESTROY parent first.
  for (HWND h : handles) {
    if (CWnd* w = FromHandle(h)) w->Dispatch(WM_DESTROY, 0, 0);
  }
  // State removed children first.
  if (CWnd* w = FromHandle(self)) w->DestroyState();
  return TRUE;
}

void CWnd::DestroyState() {
  // A copy, because each child removes itself from the list of its parent while this loop runs.
  std::vector<pm::WindowNode*> kids = node_->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if ((*it)->wnd->node_) (*it)->wnd->DestroyState();
  }
  pm::WindowNode* n = node_.get();
  // DCs still held from GetDC or GetWindowDC let go of the surface before they are destroyed.
  for (auto& dc : n->dcs) dc->DetachSurface();
  n->dcs.clear();
  n->StopWaiting();
  if (n->parent) {
    auto& siblings = n->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), n), siblings.end());
  } else {
    n->queue->RemoveTopLevel(this);
  }
  n->queue->DropWindow(n->hwnd);
  // Looked at again although DestroyWindow moved both away: a WM_DESTROY handler may have set them
  // back to this window.
  if (n->queue->focus == n->hwnd) n->queue->focus = nullptr;
  if (n->queue->capture == n->hwnd) n->queue->capture = nullptr;
  // A modal loop run by this window must not wait on a window that no longer exists. It ends with
  // -1, which RunModalLoop returns.
  for (auto* loop : n->queue->modalLoops) {
    if (loop->hwnd == n->hwnd && !loop->ended) {
      loop->ended = true;
      loop->result = -1;
    }
  }
  // Lives on the stack because the object may be deleted during WM_NCDESTROY. OnNcDestroy sets it
  // through the node, and when it is set, no member may be touched any more.
  bool detached = false;
  n->detached = &detached;
  Dispatch(WM_NCDESTROY, 0, 0);
  if (!detached) {
    // A handler that did not pass WM_NCDESTROY on: finish here.
    CWnd::OnNcDestroy();
  }
}

// Last step of a window's life. The handle goes first and node_ is empty before the node is freed,
// so the object counts as having no window from then on. PostNcDestroy comes last because an
// override may delete the object.
void CWnd::OnNcDestroy() {
  if (!node_) return;
  if (node_->detached) *node_->detached = true;
  Unregister(m_hWnd);
  m_hWnd = nullptr;
  std::unique_ptr<pm::WindowNode> gone = std::move(node_);
  gone.reset();
  PostNcDestroy();
}

// ---- Tree ----

CWnd* CWnd::GetParent() const {
  if (!node_) return nullptr;
  if (node_->parent) return node_->parent->wnd;
  // For a top-level window this is the owner, so callers walking up cross from a dialog to the
  // window that opened it. GetTopLevelParent does not.
  return node_->owner;
}

CWnd* CWnd::GetTopLevelParent() const {
  if (!node_) return nullptr;
  return node_->TopLevel()->wnd;
}

CWnd* CWnd::GetWindow(UINT cmd) const {
  if (!node_) return nullptr;
  const pm::WindowNode* n = node_.get();
  // The back of the list is the top of the z-order, so this is the topmost child.
  if (cmd == GW_CHILD) return n->children.empty() ? nullptr : n->children.back()->wnd;
  if (cmd == GW_OWNER) return n->owner;
  // The remaining commands are about siblings; a top-level window has none here and gets null.
  if (!n->parent) return nullptr;
  const auto& sib = n->parent->children;  // bottom to top
  auto it = std::find(sib.begin(), sib.end(), n);
  switch (cmd) {
    case GW_HWNDFIRST:
      return sib.back()->wnd;
    case GW_HWNDLAST:
      return sib.front()->wnd;
    case GW_HWNDNEXT:  // the next lower one
      return it == sib.begin() ? nullptr : (*(it - 1))->wnd;
    case GW_HWNDPREV:
      return (it + 1) == sib.end() ? nullptr : (*(it + 1))->wnd;
    default:
      return nullptr;
  }
}

// Searches direct children from the top. If an id occurs twice, the topmost wins, which is the
// first created as long as the z-order was not changed.
CWnd* CWnd::GetDlgItem(int id) const {
  if (!node_) return nullptr;
  for (auto it = node_->children.rbegin(); it != node_->children.rend(); ++it) {
    if (static_cast<int>((*it)->id) == id) return (*it)->wnd;
  }
  return nullptr;
}

int CWnd::GetDlgCtrlID() const { return node_ ? static_cast<int>(node_->id) : 0; }

int CWnd::SetDlgCtrlID(int id) {
  if (!node_) return 0;
  const int old = static_cast<int>(node_->id);
  node_->id = static_cast<UINT>(id);
  return old;
}

// True at any depth, but not for the window itself and not for windows it merely owns.
BOOL CWnd::IsChild(const CWnd* wnd) const {
  if (!node_ || !wnd || !wnd->node_) return FALSE;
  for (const pm::WindowNode* n = wnd->node_->parent; n; n = n->parent) {
    if (n == node_.get()) return TRUE;
  }
  return FALSE;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* ctl, BOOL previous) const {
  if (!node_ || node_->children.empty()) return nullptr;
  // Tab order is the z-order from the top.
  std::vector<pm::WindowNode*> order(node_->children.rbegin(), node_->children.rend());
  const int count = static_cast<int>(order.size());
  int start = -1;
  for (int i = 0; i < count; ++i) {
    if (ctl && order[static_cast<size_t>(i)]->wnd == ctl) start = i;
  }
  const int step = previous ? -1 : 1;
  // Without a valid start, the first step has to land on an end: forward from count - 1 wraps to
  // 0, and backward from 0 wraps to count - 1.
  if (start < 0) start = previous ? 0 : count - 1;
  for (int k = 1; k <= count; ++k) {
    // Count is added because the remainder can be negative. With 3 children, going back from 0: -1
    // % 3 is -1, plus 3 is 2, the last one. The final round reaches the start again, so a lone
    // eligible control returns itself.
    const int i = ((start + step * k) % count + count) % count;
    pm::WindowNode* n = order[static_cast<size_t>(i)];
    if ((n->style & WS_TABSTOP) && (n->style & WS_VISIBLE) && !(n->style & WS_DISABLED)) return n->wnd;
  }
  // No child can take the tab: the caller gets its own control back, or null if it gave none.
  return ctl;
}

// ---- Geometry ----

void CWnd::GetClientRect(RECT* rect) const {
  if (!rect) return;
  if (!node_) {
    *rect = RECT{};
    return;
  }
  const CRect c = node_->ClientRectInWindow();
  *rect = CRect(0, 0, c.Width(), c.Height());
}

void CWnd::GetWindowRect(RECT* rect) const {
  if (!rect) return;
  if (!node_) {
    *rect = RECT{};
    return;
  }
  CRect r = node_->rect;
  // A child's rect is relative to its parent's client area and needs that area's screen position
  // added. A top-level rect already is in screen coordinates.
  if (node_->parent) {
    CPoint o(0, 0);
    node_->parent->wnd->ClientToScreen(&o);
    r.OffsetRect(o.x, o.y);
  }
  *rect = r;
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
  if (!node_ || !placement) return FALSE;
  placement->flags = 0;
  placement->showCmd = (node_->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
  placement->rcNormalPosition = node_->rect;
  return TRUE;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
  if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// The order matters: the old place is marked while rect still holds it, then rect and surface
// change, then the window is told, and the new place is marked last. A null insertAfter leaves the
// z-order alone, and only children have one here. TRUE is also returned when a handler destroyed
// the window on the way.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!node_) return FALSE;
  const HWND self = m_hWnd;
  pm::WindowNode* n = node_.get();
  const bool redraw = !(flags & SWP_NOREDRAW);
  CRect newRect = n->rect;
  if (!(flags & SWP_NOMOVE)) newRect.MoveToXY(x, y);
  if (!(flags & SWP_NOSIZE)) {
    // The size is applied from the corner after the move: (10, 10)-(30, 20) moved to (50, 60) with
    // size 40 x 5 becomes (50, 60)-(90, 65). Negative sizes count as 0.
    newRect.right = newRect.left + std::max(cx, 0);
    newRect.bottom = newRect.top + std::max(cy, 0);
  }
  const bool moved = newRect.TopLeft() != n->rect.TopLeft();
  const bool sized = newRect.Width() != n->rect.Width() || newRect.Height() != n->rect.Height();
  bool zChanged = false;
  if (!(flags & SWP_NOZORDER) && n->parent && insertAfter) {
    auto& sib = n->parent->children;
    auto self_it = std::find(sib.begin(), sib.end(), n);
    // Removed before the new place is searched, since erasing would make an iterator found earlier
    // invalid.
    sib.erase(self_it);
    if (insertAfter == &wndTop || insertAfter == &wndTopMost || insertAfter == &wndNoTopMost) {
      sib.push_back(n);
    } else if (insertAfter == &wndBottom) {
      sib.insert(sib.begin(), n);
    } else {
      // Below insertAfter: just before it in the bottom-to-top list.
      auto at = std::find_if(sib.begin(), sib.end(), [&](pm::WindowNode* s) { return s->wnd == insertAfter; });
      // With C, B, A from bottom to top, placing A after C first leaves C, B and then gives A, C,
      // B, so A is directly below C. If insertAfter is not a sibling, the window goes to the top.
      sib.insert(at == sib.end() ? sib.end() : at, n);
    }
    zChanged = true;
  }
  if ((moved || sized) && redraw && n->parent) {
    CRect old;
    if (n->SurfaceArea(true, &old)) {
      // As in DestroyWindow, the flag is off only while the old place is marked, so the parent and
      // the siblings are marked there but not the window that is leaving.
      n->style &= ~WS_VISIBLE;
      pm::InvalidateFrom(n->parent, old, true, true);
      n->style |= WS_VISIBLE;
    }
  } else if ((moved || sized) && !n->parent && n->Visible()) {
    n->queue->Uncover(n->rect);
  }
  n->rect = newRect;
  // The old picture is dropped with the old surface; a move alone keeps it.
  if (sized && !n->parent) n->surface = std::make_unique<pm::Surface>(newRect.Width(), newRect.Height());
  if (moved || sized) {
    WINDOWPOS pos;
    pos.hwnd = self;
    pos.x = newRect.left;
    pos.y = newRect.top;
    pos.cx = newRect.Width();
    pos.cy = newRect.Height();
    // Says what really changed, not what the caller asked for. DefWindowProc reads these flags to
    // decide whether WM_SIZE and WM_MOVE follow.
    pos.flags = (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
    Dispatch(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (!IsWindow(self)) return TRUE;
  }
  if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
  if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOWNA);
  if (!IsWindow(self)) return TRUE;
  if ((moved || sized || zChanged) && redraw) {
    CRect whole;
    if (node_->SurfaceArea(true, &whole)) pm::InvalidateFrom(node_.get(), whole, true, true);
  }
  return TRUE;
}

void CWnd::BringWindowToTop() { SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// A child is placed in its parent's client coordinates, so the rect of another window to centre on
// has to be converted from the screen first. A top-level window is centred on the given window,
// else its owner, else the screen.
void CWnd::CenterWindow(CWnd* alternateOwner) {
  if (!node_) return;
  CRect area;
  CWnd* around = alternateOwner ? alternateOwner : GetParent();
  if (node_->parent) {
    node_->parent->wnd->GetClientRect(&area);
    if (alternateOwner && alternateOwner != node_->parent->wnd) {
      alternateOwner->GetWindowRect(&area);
      node_->parent->wnd->ScreenToClient(&area);
    }
  } else if (around && around->node_) {
    around->GetWindowRect(&area);
  } else {
    area = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  const int w = node_->rect.Width();
  const int h = node_->rect.Height();
  // In an 800 x 600 area starting at (0, 0), a 200 x 100 window goes to (300, 250). A window
  // larger than the area gets a corner left of or above it.
  SetWindowPos(nullptr, area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

// Adds the place on the surface and the top-level window's place on the screen. With a bordered
// top-level window at (100, 50) and a borderless child at (10, 20), the child's (0, 0) becomes
// (111, 71).
void CWnd::ClientToScreen(POINT* point) const {
  if (!node_ || !point) return;
  const pm::WindowNode* top = node_.get();
  while (top->parent) top = top->parent;
  const CPoint o = node_->SurfaceOrigin(false);
  point->x += o.x + top->rect.left;
  point->y += o.y + top->rect.top;
}

void CWnd::ClientToScreen(RECT* rect) const {
  if (!rect) return;
  POINT a{rect->left, rect->top};
  POINT b{rect->right, rect->bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  *rect = CRect(a, b);
}

void CWnd::ScreenToClient(POINT* point) const {
  if (!node_ || !point) return;
  // Maps the client corner to the screen and subtracts it, so the two directions cannot drift
  // apart.
  POINT o{0, 0};
  ClientToScreen(&o);
  point->x -= o.x;
  point->y -= o.y;
}

void CWnd::ScreenToClient(RECT* rect) const {
  if (!rect) return;
  POINT a{rect->left, rect->top};
  POINT b{rect->right, rect->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *rect = CRect(a, b);
}

// Goes by way of screen coordinates, so the windows need not be in one tree. A null target leaves
// the result in screen coordinates.
void CWnd::MapWindowPoints(CWnd* to, RECT* rect) const {
  if (!rect) return;
  ClientToScreen(rect);
  if (to) to->ScreenToClient(rect);
}

void CWnd::MapWindowPoints(CWnd* to, POINT* points, UINT count) const {
  for (UINT i = 0; points && i < count; ++i) {
    ClientToScreen(&points[i]);
    if (to) to->ScreenToClient(&points[i]);
  }
}

// Looks one level deep and finds disabled children too, unlike WindowFromPoint. Null outside the
// client area, the window itself where no visible child lies.
CWnd* CWnd::ChildWindowFromPoint(POINT point) const {
  if (!node_) return nullptr;
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) return nullptr;
  for (auto it = node_->children.rbegin(); it != node_->children.rend(); ++it) {
    if (((*it)->style & WS_VISIBLE) && (*it)->rect.PtInRect(point)) return (*it)->wnd;
  }
  return const_cast<CWnd*>(this);
}

// Takes a screen point and goes down from the topmost window of this thread that contains it,
// converting the point at each level.
CWnd* CWnd::WindowFromPoint(POINT point) {
  const auto& tops = pm::MessageQueue::Current().TopLevels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    pm::WindowNode* n = (*it)->node_.get();
    if (!n || !(n->style & WS_VISIBLE) || !n->rect.PtInRect(point)) continue;
    CPoint p(point.x - n->rect.left, point.y - n->rect.top);
    for (;;) {
      const CRect client = n->ClientRectInWindow();
      // On the border or a scroll bar: the window itself is hit, as its children reach no further
      // than the client area.
      if (!client.PtInRect(p)) return n->wnd;
      p.Offset(-client.left, -client.top);
      pm::WindowNode* hit = nullptr;
      for (auto c = n->children.rbegin(); c != n->children.rend(); ++c) {
        if (((*c)->style & WS_VISIBLE) && (*c)->rect.PtInRect(p)) {
          hit = *c;
          break;
        }
      }
      // A disabled window does not take the mouse: what lies under it (its parent) does.
      if (!hit || (hit->style & WS_DISABLED)) return n->wnd;
      p.Offset(-hit->rect.left, -hit->rect.top);
      n = hit;
    }
  }
  return nullptr;
}

// ---- State ----

BOOL CWnd::ShowWindow(int command) {
  if (!node_) return FALSE;
  const HWND self = m_hWnd;
  const bool wasVisible = (node_->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  // Compares the window's own flag only, so a child of a hidden parent can be shown or hidden in
  // advance. Without a change no message is sent. Each command except SW_HIDE counts as showing.
  if (show == wasVisible) return wasVisible;
  if (!show) {
    CRect whole;
    // Taken before the flag is cleared, as SurfaceArea gives nothing for a hidden window.
    const bool had = node_->SurfaceArea(true, &whole);
    pm::MessageQueue& q = *node_->queue;
    CWnd* focusWnd = FromHandle(q.focus);
    // The focus may not stay in a window that is being hidden. It goes to the parent, or from a
    // top-level window to nobody. These handlers run while the window is still visible and may
    // destroy it.
    if (focusWnd && (focusWnd == this || IsChild(focusWnd))) {
      CWnd* parent = node_->parent ? node_->parent->wnd : nullptr;
      if (parent) {
        parent->SetFocus();
      } else {
        q.focus = nullptr;
        focusWnd->Dispatch(WM_KILLFOCUS, 0, 0);
      }
    }
    if (!IsWindow(self)) return wasVisible;
    node_->style &= ~WS_VISIBLE;
    if (had && node_->parent) pm::InvalidateFrom(node_->parent, whole, true, true);
    if (!node_->parent) node_->queue->Uncover(node_->rect);
    Dispatch(WM_SHOWWINDOW, FALSE, 0);
  } else {
    node_->style |= WS_VISIBLE;
    Dispatch(WM_SHOWWINDOW, TRUE, 0);
    if (!IsWindow(self)) return wasVisible;
    CRect whole;
    if (node_->SurfaceArea(true, &whole)) pm::InvalidateFrom(node_.get(), whole, true, true);
  }
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return node_ && node_->Visible(); }

// Returns whether the window was disabled before. Disabling first takes focus and capture away
// from the window and its descendants; unlike hiding, it does not pass the focus to the parent.
BOOL CWnd::EnableWindow(BOOL enable) {
  if (!node_) return FALSE;
  const bool wasDisabled = (node_->style & WS_DISABLED) != 0;
  if (enable == !wasDisabled) return wasDisabled;
  const HWND self = m_hWnd;
  if (!enable) {
    pm::MessageQueue& q = *node_->queue;
    CWnd* focusWnd = FromHandle(q.focus);
    if (focusWnd && (focusWnd == this || IsChild(focusWnd))) {
      q.focus = nullptr;
      focusWnd->Dispatch(WM_KILLFOCUS, 0, 0);
    }
    if (!IsWindow(self)) return wasDisabled;
    if (q.capture == self || IsChild(FromHandle(q.capture))) ReleaseCapture();
    if (!IsWindow(self)) return wasDisabled;
    node_->style |= WS_DISABLED;
  } else {
    node_->style &= ~WS_DISABLED;
  }
  Dispatch(WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// Looks at the window's own flag only, while SetFocus also refuses a window with a disabled
// ancestor.
BOOL CWnd::IsWindowEnabled() const { return node_ && !(node_->style & WS_DISABLED); }

CWnd* CWnd::SetFocus() {
  if (!node_ || !node_->Enabled()) return nullptr;
  pm::MessageQueue& q = *node_->queue;
  const HWND self = m_hWnd;
  const HWND old = q.focus;
  CWnd* oldWnd = FromHandle(old);
  if (old == self) return this;
  // Set before the messages, so both handlers see the new focus.
  q.focus = self;
  if (oldWnd) oldWnd->Dispatch(WM_KILLFOCUS, reinterpret_cast<WPARAM>(self), 0);
  // The WM_KILLFOCUS handler may have destroyed this window or moved the focus elsewhere, in which
  // case WM_SETFOCUS would be wrong.
  if (CWnd* w = FromHandle(self); w && q.focus == self) {
    w->Dispatch(WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return FromHandle(old);
}

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

// Works on the calling thread's queue. The previous holder is told who took over, unless it is
// this same window.
CWnd* CWnd::SetCapture() {
  pm::MessageQueue& q = pm::MessageQueue::Current();
  const HWND old = q.capture;
  if (!node_) return FromHandle(old);
  q.capture = m_hWnd;
  if (old && old != m_hWnd) {
    if (CWnd* w = FromHandle(old)) w->Dispatch(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
  }
  return FromHandle(old);
}

CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

void CWnd::SetWindowText(const wchar_t* text) {
  // Sent as a message so that a class handling WM_SETTEXT notices the change; the text itself is
  // stored in DefWindowProc.
  if (node_) SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L""));
}

void CWnd::GetWindowText(CString& text) const { text = node_ ? node_->text : CString(); }

int CWnd::GetWindowText(wchar_t* buffer, int maxCount) const {
  if (!buffer || maxCount <= 0) return 0;
  if (!node_) {
    buffer[0] = L'\0';
    return 0;
  }
  const CString& t = node_->text;
  const int n = std::min(t.GetLength(), maxCount - 1);
  std::copy(t.GetString(), t.GetString() + n, buffer);
  buffer[n] = L'\0';
  return n;
}

int CWnd::GetWindowTextLength() const { return node_ ? node_->text.GetLength() : 0; }

DWORD CWnd::GetStyle() const { return node_ ? node_->style : 0; }
DWORD CWnd::GetExStyle() const { return node_ ? node_->exStyle : 0; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  if (!node_) return FALSE;
  const DWORD old = node_->style;
  const DWORD next = (old & ~remove) | add;
  if (next == old) return FALSE;
  // Visibility and enabling keep their side effects.
  node_->style = (next & ~(WS_VISIBLE | WS_DISABLED)) | (old & (WS_VISIBLE | WS_DISABLED));
  // The two flags were left at their old values above, because EnableWindow and ShowWindow return
  // early when they see no change. The node is tested again after each, as their handlers may
  // destroy the window.
  if ((next ^ old) & WS_DISABLED) EnableWindow((next & WS_DISABLED) ? FALSE : TRUE);
  if (node_ && ((next ^ old) & WS_VISIBLE)) ShowWindow((next & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
  // The flags only decide whether to repaint: a nonzero value invalidates the client area.
  if (node_ && flags) Invalidate();
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT /*flags*/) {
  if (!node_) return FALSE;
  const DWORD old = node_->exStyle;
  node_->exStyle = (old & ~remove) | add;
  return node_->exStyle != old;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  if (node_) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const { return node_ ? CFont::FromHandle(node_->font) : nullptr; }

void CWnd::SetRedraw(BOOL redraw) {
  if (node_) SendMessage(WM_SETREDRAW, redraw, 0);
}

// ---- Painting ----

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

// Takes client coordinates, and null means the whole client area. Children and windows above are
// marked as well. Nothing is recorded for a hidden window; ShowWindow marks all of it when it
// appears.
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
  if (!node_) return;
  CRect area;
  if (!node_->SurfaceArea(false, &area)) return;
  if (rect) {
    CRect r(*rect);
    const CPoint o = node_->SurfaceOrigin(false);
    r.OffsetRect(o.x, o.y);
    if (!area.IntersectRect(area, r)) return;
  }
  pm::InvalidateFrom(node_.get(), area, erase != FALSE, true);
}

void CWnd::InvalidateRgn(CRgn* rgn, BOOL erase) {
  if (!rgn) {
    Invalidate(erase);
    return;
  }
  for (const RECT& r : pm::RegionRects(*rgn)) InvalidateRect(&r, erase);
}

void CWnd::ValidateRect(const RECT* rect) {
  if (!node_) return;
  if (!rect) {
    node_->update.Clear();
    node_->erase = false;
    return;
  }
  // A partial validation keeps the erase request for the rest of the region. The frame is not
  // affected by validating.
  node_->update.Subtract(CRect(*rect));
}

void CWnd::ValidateRgn(CRgn* rgn) {
  if (!rgn) {
    ValidateRect(nullptr);
    return;
  }
  for (const RECT& r : pm::RegionRects(*rgn)) ValidateRect(&r);
}

void CWnd::UpdateWindow() {
  if (!node_ || !node_->Visible()) return;
  const HWND self = m_hWnd;
  // Searches anew after each window, since painting one may mark, move or destroy others. Only
  // this window and its descendants are painted; other marked windows keep waiting.
  for (;;) {
    pm::WindowNode* n = NodeOf(self);
    if (!n) return;
    pm::WindowNode* next = pm::FirstToPaint(n->TopLevel(), n);
    if (!next) return;
    pm::PaintNode(next);
  }
}

BOOL CWnd::RedrawWindow(const RECT* rect, CRgn* rgn, UINT flags) {
  if (!node_) return FALSE;
  // The region counts only when no rect is given. With neither, the whole client area is meant.
  const bool byRegion = !rect && rgn;
  const BOOL erase = (flags & RDW_ERASE) ? TRUE : FALSE;
  if (flags & RDW_INVALIDATE) {
    if (byRegion) {
      InvalidateRgn(rgn, erase);
    } else {
      InvalidateRect(rect, erase);
    }
  }
  if (flags & RDW_VALIDATE) {
    if (byRegion) {
      ValidateRgn(rgn);
    } else {
      ValidateRect(rect);
    }
  }
  // Comes last, so the area invalidated or validated by the same call is already taken into
  // account.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow();
  return TRUE;
}

BOOL CWnd::GetUpdateRect(RECT* rect, BOOL /*erase*/) const {
  if (!node_) return FALSE;
  // The bounding box: for an update region of several parts it also covers valid pixels between
  // them.
  if (rect) *rect = node_->update.Bounds();
  return !node_->update.IsEmpty();
}

int CWnd::GetUpdateRgn(CRgn* rgn, BOOL /*erase*/) const {
  if (!node_ || !rgn) return RGN_ERROR;
  // A region object without a handle is given an empty region first; an existing one is emptied
  // and refilled.
  if (!rgn->GetSafeHandle() && !rgn->CreateRectRgn(0, 0, 0, 0)) return RGN_ERROR;
  rgn->SetRectRgn(0, 0, 0, 0);
  for (const CRect& r : node_->update.Rects()) {
    CRgn part;
    part.CreateRectRgnIndirect(&r);
    rgn->CombineRgn(rgn, &part, RGN_OR);
  }
  CRect box;
  return rgn->GetRgnBox(&box);
}

CDC* CWnd::GetDC() {
  if (!node_) return nullptr;
  // The node owns the DC until ReleaseDC or the destruction of the window. The pointer stays good
  // when the list grows, because the list holds unique pointers.
  node_->dcs.push_back(std::make_unique<CClientDC>(this));
  return node_->dcs.back().get();
}

CDC* CWnd::GetWindowDC() {
  if (!node_) return nullptr;
  node_->dcs.push_back(std::make_unique<CWindowDC>(this));
  return node_->dcs.back().get();
}

int CWnd::ReleaseDC(CDC* dc) {
  if (!node_ || !dc) return 0;
  auto& dcs = node_->dcs;
  auto it = std::find_if(dcs.begin(), dcs.end(), [&](const std::unique_ptr<CDC>& d) { return d.get() == dc; });
  if (it == dcs.end()) return 0;
  // Moved out first, so the list is in order again before the DC's destructor runs.
  std::unique_ptr<CDC> taken = std::move(*it);
  dcs.erase(it);
  taken.reset();
  return 1;
}

// ---- Timers ----

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TimerProc proc) {
  if (!node_) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  // Shorter times are raised to the minimum, so a request for 0 ms is set to 10 ms.
  node_->queue->SetTimer(m_hWnd, id, std::max(elapseMs, kMinTimerMs), proc);
  return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) { return node_ && node_->queue->KillTimer(m_hWnd, id); }

// ---- Messages ----

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
  if (!node_) return;
  std::vector<HWND> kids;
  // Handles are copied because a handler may change the children. Each is looked up before its
  // message, and again before going deeper.
  for (pm::WindowNode* c : node_->children) kids.push_back(c->hwnd);
  for (HWND h : kids) {
    CWnd* w = FromHandle(h);
    if (!w) continue;
    w->SendMessage(message, wParam, lParam);
    if (deep && (w = FromHandle(h)) != nullptr) w->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

// Repeats the current message with its original parameters, so a handler that changes its own
// arguments does not affect the default handling.
LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

// Runs one message to its end. The current message is saved and restored because handlers nest:
// WM_WINDOWPOSCHANGED dispatches WM_SIZE, and Default must mean the outer message again
// afterwards. Exceptions are logged here and go no further; the result is then 0.
LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!alive_) alive_ = std::make_shared<bool>(true);
  // A second owner of the flag, so it can still be read when the handler has deleted this object.
  std::shared_ptr<bool> alive = alive_;
  const CurrentMessage saved = current_;
  current_ = CurrentMessage{message, wParam, lParam};
  LRESULT result = 0;
  try {
    result = WindowProc(message, wParam, lParam);
  } catch (const std::exception& e) {
    LogException(message, e.what());
  } catch (...) {
    LogException(message, "unknown exception");
  }
  if (*alive) current_ = saved;
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// Keeps one handler per message: a new one replaces the old, and an empty one only removes it.
void CWnd::SetMessageHandler(UINT message, MessageHandler handler) {
  auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](const auto& h) { return h.first == message; });
  if (it != handlers_.end()) handlers_.erase(it);
  if (handler) handlers_.emplace_back(message, std::move(handler));
}

// Tries the registered handlers first, so they come before the virtual methods and before
// DefWindowProc. FALSE means not handled, and WindowProc then calls DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  for (const auto& h : handlers_) {
    if (h.first != message) continue;
    const MessageHandler handler = h.second;  // the handler may register another
    *result = handler(wParam, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT answer = 0;
    if (!OnNotify(wParam, lParam, &answer)) return FALSE;
    *result = answer;
    return TRUE;
  }
  LRESULT r = 0;
  // Unpacked for all messages but used only where they carry a position. The macros keep the sign,
  // so a captured mouse left of the window gives a negative x.
  const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const UINT repeat = LOWORD(static_cast<std::uintptr_t>(lParam));
  const UINT keyFlags = HIWORD(static_cast<std::uintptr_t>(lParam));
  switch (message) {
    case WM_CREATE: r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_NCDESTROY: OnNcDestroy(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: r = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); break;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                         HIWORD(static_cast<std::uintptr_t>(lParam))); break;
    case WM_MOVE: OnMove(pt.x, pt.y); break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); break;
    case WM_TIMER: OnTimer(wParam); break;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), repeat, keyFlags); break;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam), repeat, keyFlags); break;
    case WM_SYSKEYDOWN: OnSysKeyDown(static_cast<UINT>(wParam), repeat, keyFlags); break;
    case WM_SYSKEYUP: OnSysKeyUp(static_cast<UINT>(wParam), repeat, keyFlags); break;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam), repeat, keyFlags); break;
    case WM_SYSCHAR: OnSysChar(static_cast<UINT>(wParam), repeat, keyFlags); break;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), pt); break;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), pt); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), pt); break;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), pt); break;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), pt); break;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), pt); break;
    case WM_MOUSEWHEEL: r = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt); break;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); break;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); break;
    case WM_ENABLE: OnEnable(static_cast<BOOL>(wParam)); break;
    case WM_CLOSE: OnClose(); break;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // Null for the window's own scroll bar, which has no control handle in lParam.
      auto* bar = dynamic_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam)));
      const UINT code = LOWORD(static_cast<std::uintptr_t>(wParam));
      const UINT pos = HIWORD(static_cast<std::uintptr_t>(wParam));
      if (message == WM_VSCROLL) {
        OnVScroll(code, pos, bar);
      } else {
        OnHScroll(code, pos, bar);
      }
      break;
    }
    case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); break;
    case WM_QUERYENDSESSION: r = OnQueryEndSession(); break;
    case WM_ENDSESSION: OnEndSession(static_cast<BOOL>(wParam)); break;
    case WM_POWERBROADCAST: r = OnPowerBroadcast(static_cast<UINT>(wParam), lParam); break;
    case WM_CLIPBOARDUPDATE: OnClipboardUpdate(); break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
      CWnd* control = FromHandle(reinterpret_cast<HWND>(lParam));
      // The messages are numbered in the order of the CTLCOLOR values, so the difference is the
      // kind: WM_CTLCOLORMSGBOX gives 0 and WM_CTLCOLORSTATIC gives 6.
      const UINT kind = message - WM_CTLCOLORMSGBOX;
      r = reinterpret_cast<LRESULT>(OnCtlColor(dc, control, kind));
      break;
    }
    default:
      // Messages without a method here, such as WM_SETTEXT or WM_SETFONT, reach DefWindowProc this
      // way.
      return FALSE;
  }
  *result = r;
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A message that arrives after the window was destroyed has nothing left to work on.
  if (!node_) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_PAINT: {
      // As BeginPaint and EndPaint do: a window without a painting of its own still has its
      // background erased where that was asked for (what a destroyed child uncovered).
      CPaintDC dc(this);
      return 0;
    }
    case WM_SETTEXT:
      node_->text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
      return TRUE;
    case WM_GETTEXT:
      return GetWindowText(reinterpret_cast<wchar_t*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return node_->text.GetLength();
    case WM_SETFONT:
      node_->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) Invalidate();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(node_->font);
    case WM_SETREDRAW:
      node_->redraw = wParam != 0;
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      const HWND self = m_hWnd;
      const CRect client = node_->ClientRectInWindow();
      // WM_SIZE and WM_MOVE come from here, so a class that handles WM_WINDOWPOSCHANGED without
      // calling the default gets neither. Without a WINDOWPOS both are sent.
      if (!pos || !(pos->flags & SWP_NOSIZE)) {
        Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
      }
      if (IsWindow(self) && (!pos || !(pos->flags & SWP_NOMOVE))) {
        Dispatch(WM_MOVE, 0, MAKELPARAM(node_->rect.left + client.left, node_->rect.top + client.top));
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Unhandled wheel turns go up to the parent.
      if (node_->parent) return node_->parent->wnd->SendMessage(message, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are used by the system and masked off. Closing is posted, not sent, so
      // the present handler finishes before the window goes.
      if ((wParam & 0xFFF0) == SC_CLOSE) PostMessage(WM_CLOSE);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_POWERBROADCAST:
      // TRUE agrees to the end of the session or the power change; a class that objects has to
      // answer itself.
      return TRUE;
    default:
      return 0;
  }
}

BOOL CWnd::PreTranslateMessage(MSG* /*msg*/) { return FALSE; }

// ---- Modal loops ----

CMenu* CWnd::GetSystemMenu(BOOL revert) {
  if (!node_) return nullptr;
  // Made on first use. Reverting replaces the menu and returns null, so pointers from earlier
  // calls are no longer valid.
  if (!node_->systemMenu || revert) {
    node_->systemMenu = std::make_unique<CMenu>();
    node_->systemMenu->MakeSystemMenu();
  }
  return revert ? nullptr : node_->systemMenu.get();
}

bool pm::IsCloseGreyed(CWnd* wnd) {
  const pm::WindowNode* node = pm::WindowNode::Of(wnd);
  return node && node->systemMenu && (node->systemMenu->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Handles messages until EndModalLoop, the destruction of the window or WM_QUIT ends the loop. The
// record is on this stack frame and the queue only points to it, so loops nest with the innermost
// last in the list.
int CWnd::RunModalLoop(DWORD /*flags*/) {
  pm::MessageQueue& q = pm::MessageQueue::Current();
  pm::MessageQueue::ModalLoop loop{this, m_hWnd, false, -1};
  if (!node_) return -1;
  q.modalLoops.push_back(&loop);
  // The loop leaves the list however it ends, a handler's exception included: a list holding a
  // dead loop would be written to by the next window destroyed.
  struct Unlist {
    pm::MessageQueue& q;
    pm::MessageQueue::ModalLoop* loop;
    ~Unlist() { q.modalLoops.erase(std::remove(q.modalLoops.begin(), q.modalLoops.end(), loop), q.modalLoops.end()); }
  } unlist{q, &loop};
  while (!loop.ended) {
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      // Put back so that the loops further out, and finally the main one, see the quit too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      loop.ended = true;
      loop.result = -1;
      break;
    }
    pm::RouteMessage(&msg);
  }
  // Only the local record is read here, as the window and its object may be gone by now.
  return loop.result;
}

void CWnd::EndModalLoop(int result) {
  if (!node_) return;
  pm::MessageQueue& q = *node_->queue;
  // From the back, so the innermost running loop of this window ends. RunModalLoop returns only
  // when control is back in that loop, after any loops nested inside it.
  for (auto it = q.modalLoops.rbegin(); it != q.modalLoops.rend(); ++it) {
    if ((*it)->hwnd == m_hWnd && !(*it)->ended) {
      (*it)->ended = true;
      (*it)->result = result;
      // Lets a loop that is waiting see that it ended.
      PostMessage(WM_NULL);
      return;
    }
  }
}

BOOL CWnd::ContinueModal() const {
  if (!node_) return FALSE;
  for (auto* loop : node_->queue->modalLoops) {
    if (loop->hwnd == m_hWnd && !loop->ended) return TRUE;
  }
  return FALSE;
}

int pm::EndModalLoopsInside(CWnd* wnd) {
  const pm::WindowNode* node = pm::WindowNode::Of(wnd);
  if (!node) return 0;
  auto& loops = node->queue->modalLoops;
  // Finds the outermost loop of the window; the ones after it were started from inside it. With
  // loops A, B, C and window A, B and C end with -1, A goes on, and the result is 2.
  auto own = std::find_if(loops.begin(), loops.end(), [&](const auto* loop) { return loop->hwnd == node->hwnd; });
  if (own == loops.end()) return 0;
  int ended = 0;
  for (auto it = own + 1; it != loops.end(); ++it) {
    if ((*it)->ended) continue;
    (*it)->ended = true;
    (*it)->result = -1;
    ++ended;
  }
  // Lets a loop that is waiting see that it ended.
  if (ended > 0) wnd->PostMessage(WM_NULL);
  return ended;
}

bool pm::PumpExceptInput() {
  pm::MessageQueue& q = pm::MessageQueue::Current();
  MSG msg;
  while (q.Peek(&msg, nullptr, 0, 0, PM_REMOVE, false)) {
    if (msg.message == WM_QUIT) {
      // Put back for the loop that called, and false tells the caller that the program is
      // quitting.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    DispatchMessage(&msg);
  }
  return true;
}

// ---- Default handlers ----

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
// An override that does not call the base stops here, and WM_SIZE and WM_MOVE are then not sent.
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
// Leads to DestroyWindow, so an override that calls the base must expect the window, and perhaps
// the object, to be gone afterwards.
void CWnd::OnClose() { Default(); }
HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
  // The parent did not answer: the control may answer the reflected message itself.
  if (control) {
    if (HBRUSH own = control->CtlColor(dc, ctlColor)) return own;
  }
  return reinterpret_cast<HBRUSH>(Default());
}
// Null means the control has no brush of its own, and OnCtlColor goes on to the default.
HBRUSH CWnd::CtlColor(CDC*, UINT) { return nullptr; }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
// FALSE lets OnWndMsg report the command as not handled; an override returns TRUE to make the
// result 1.
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
UINT CWnd::OnPowerBroadcast(UINT, LPARAM) { return static_cast<UINT>(Default()); }
void CWnd::OnClipboardUpdate() { Default(); }
