/*
 * Keeps, draws and tracks the scroll bars that belong to a window itself. One layout, computed
 * from range, page and track position, serves painting, hit testing and dragging, so what is drawn
 * and what reacts to the mouse agree. Mouse input goes through a per-thread tracking record from
 * press to release and comes out as posted scroll messages. The position itself moves only when
 * the window answers with the set calls at the end, which store the clamped values and ask for a
 * repaint.
 */
#include "platform/ui/ScrollBar.h"

#include <algorithm>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowNode.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndDc.h"

namespace pm {

namespace {

constexpr int kMinThumb = 8;

// Along the bar's length: start and end of a rectangle.
int Lo(const CRect& r, bool vertical) { return vertical ? r.top : r.left; }
int Hi(const CRect& r, bool vertical) { return vertical ? r.bottom : r.right; }

// The inverse of Lo and Hi: builds a piece of the bar from its extent along the length, keeping
// the full thickness.
CRect Span(const CRect& bar, bool vertical, int lo, int hi) {
  return vertical ? CRect(bar.left, lo, bar.right, hi) : CRect(lo, bar.top, hi, bar.bottom);
}

// The press being followed: which window's bar, what it started and, for the thumb, where
// the thumb was grabbed.
struct Tracking {
  // Null means that no press is being followed.
  HWND hwnd = nullptr;
  int bar = SB_VERT;
  // A scroll code, or -1 for a press that was taken but started nothing.
  int code = -1;
  // Distance from the thumb's start to the pointer at the press. Subtracting it while dragging
  // keeps the thumb from jumping to the pointer.
  int grab = 0;
  POINT last{};  // where the mouse is now, on the screen
};
thread_local Tracking t_tracking;

// A held arrow or track repeats its code, as a standard scroll bar does: first after a pause,
// then steadily, while the mouse stays over what was pressed (a page repeat stops where the
// thumb reaches the mouse).
constexpr UINT_PTR kRepeatTimer = 0xFFFE;  // the bar's own timer on its window
constexpr UINT kFirstRepeatMs = 200;
constexpr UINT kNextRepeatMs = 50;

UINT ScrollMessage(int bar) { return bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL; }

// Posts, so the window's scroll handler runs later from the queue and not inside the mouse or
// timer code. The message holds only the low 16 bits of pos: 70000 arrives as 4464, while the full
// value can be read as the track position with GetScrollInfo.
void Send(CWnd* wnd, int bar, int code, int pos = 0) {
  wnd->PostMessage(ScrollMessage(bar), MAKEWPARAM(static_cast<UINT>(code), static_cast<UINT>(pos)), 0);
}

// The bar of the window under the point that the point is on (window coordinates in *at).
bool BarAt(WindowNode* n, POINT screenPoint, int* bar, CPoint* at) {
  CRect window;
  n->wnd->GetWindowRect(&window);
  const CPoint p(screenPoint.x - window.left, screenPoint.y - window.top);
  for (int b : {SB_VERT, SB_HORZ}) {
    if (n->ScrollBarRect(b).PtInRect(p)) {
      *bar = b;
      *at = p;
      return true;
    }
  }
  return false;
}

// Turns the pointer into a thumb start and posts SB_THUMBTRACK only when that gives a new
// position, so small moves within one position stay silent. Only trackPos changes here; pos waits
// for the window to set it.
void FollowThumb(WindowNode* n, POINT screenPoint) {
  CRect window;
  n->wnd->GetWindowRect(&window);
  const bool vertical = t_tracking.bar == SB_VERT;
  const int along = vertical ? screenPoint.y - window.top : screenPoint.x - window.left;
  WindowScrollBar& sb = n->bars[t_tracking.bar];
  const int pos = sb.PosForThumbStart(n->ScrollBarRect(t_tracking.bar), vertical, along - t_tracking.grab);
  if (pos == sb.trackPos) return;
  sb.trackPos = pos;
  Send(n->wnd, t_tracking.bar, SB_THUMBTRACK, pos);
}

// Timer callback of a held arrow or track. It stops its own timer once the press has ended,
// belongs to another window or is a thumb drag.
void Repeat(HWND hwnd, UINT, UINT_PTR, DWORD) {
  CWnd* wnd = CWnd::FromHandle(hwnd);
  WindowNode* n = WindowNode::Of(wnd);
  if (!n) return;
  if (t_tracking.hwnd != hwnd || t_tracking.code < 0 || t_tracking.code == SB_THUMBTRACK) {
    n->queue->KillTimer(hwnd, kRepeatTimer);
    return;
  }
  // Sets the same timer id again with the shorter interval, so the first pause is followed by the
  // steady rate. This comes before the pointer test: with the mouse off the pressed part nothing
  // is sent, but repeating resumes when it returns.
  n->queue->SetTimer(hwnd, kRepeatTimer, kNextRepeatMs, Repeat);
  int bar = SB_VERT;
  CPoint at;
  if (!BarAt(n, t_tracking.last, &bar, &at) || bar != t_tracking.bar) return;
  const WindowScrollBar& sb = n->bars[bar];
  if (sb.HitCode(n->ScrollBarRect(bar), bar == SB_VERT, at) == t_tracking.code) Send(wnd, bar, t_tracking.code);
}

}  // namespace

// The last position that still shows a full page: range 0..99 with page 10 gives 90. A page of 0
// counts as 1, so the position can then reach max. The sum is done in 64 bits because page is
// unsigned and max may be near the int limits.
int WindowScrollBar::MaxPos() const {
  const long long last = static_cast<long long>(max) - std::max<long long>(page, 1) + 1;
  return static_cast<int>(std::max<long long>(min, last));
}

// Applies range, page and position in that order, as each limits the next. The position is clamped
// even if only the range or page was given: with 0..99 and pos 90, raising the page from 10 to 20
// moves pos to 80. Setting anything also returns trackPos to pos, even during a drag.
void WindowScrollBar::Set(const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    min = info.nMin;
    max = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) page = info.nPage;
  const long long span = static_cast<long long>(max) - min + 1;
  if (static_cast<long long>(page) > span) page = static_cast<UINT>(span);
  if (info.fMask & SIF_POS) pos = info.nPos;
  pos = std::clamp(pos, min, MaxPos());
  trackPos = pos;
}

void WindowScrollBar::Get(SCROLLINFO* info) const {
  if (info->fMask & SIF_RANGE) {
    info->nMin = min;
    info->nMax = max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = page;
  if (info->fMask & SIF_POS) info->nPos = pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = trackPos;
}

// Places the parts along the bar. With a track of 100, range 0..99 and page 10, the thumb is 10
// long; at trackPos 45 of at most 90 it starts 45 into the track, and at 90 it touches the end.
// The thumb follows trackPos, not pos, so it can move ahead of the window during a drag.
WindowScrollBar::Parts WindowScrollBar::Layout(const CRect& bar, bool vertical) const {
  Parts p;
  const int lo = Lo(bar, vertical);
  const int hi = Hi(bar, vertical);
  // Arrows are square, or share a bar too short for two.
  const int arrow = std::min(kScrollBarSize, (hi - lo) / 2);
  p.lowArrow = Span(bar, vertical, lo, lo + arrow);
  p.highArrow = Span(bar, vertical, hi - arrow, hi);
  p.track = Span(bar, vertical, lo + arrow, hi - arrow);
  const int track = hi - lo - 2 * arrow;
  // Also guarantees that the clamp of the thumb length below has a lower bound no greater than its
  // upper one.
  if (!Scrollable() || track < kMinThumb) return p;  // no thumb
  const long long span = static_cast<long long>(max) - min + 1;
  int length = page ? static_cast<int>(track * static_cast<long long>(page) / span) : kScrollBarSize;
  length = std::clamp(length, kMinThumb, track);
  const int range = MaxPos() - min;
  const int start = range > 0 ? static_cast<int>((track - length) * static_cast<long long>(trackPos - min) / range) : 0;
  p.thumb = Span(bar, vertical, lo + arrow + start, lo + arrow + start + length);
  return p;
}

// Returns the vertical names for both directions, since the left and right codes have the same
// numbers. -1 means that the point starts nothing: outside the bar, nothing to scroll, or no room
// for a thumb.
int WindowScrollBar::HitCode(const CRect& bar, bool vertical, CPoint point) const {
  if (!bar.PtInRect(point) || !Scrollable()) return -1;
  const Parts p = Layout(bar, vertical);
  const int at = vertical ? point.y : point.x;
  if (p.lowArrow.PtInRect(point)) return SB_LINEUP;
  if (p.highArrow.PtInRect(point)) return SB_LINEDOWN;
  if (p.thumb.IsRectEmpty()) return -1;
  if (at < Lo(p.thumb, vertical)) return SB_PAGEUP;
  if (at >= Hi(p.thumb, vertical)) return SB_PAGEDOWN;
  return SB_THUMBTRACK;
}

// Reverses Layout for a wanted thumb start, held within the track. With 90 pixels of free travel
// and 10 positions, offset 40 gives 4 and offset 41 gives 5. A thumb that fills the track has no
// travel and yields min.
int WindowScrollBar::PosForThumbStart(const CRect& bar, bool vertical, int thumbStart) const {
  const Parts p = Layout(bar, vertical);
  if (p.thumb.IsRectEmpty()) return pos;
  const int free = (Hi(p.track, vertical) - Lo(p.track, vertical)) - (Hi(p.thumb, vertical) - Lo(p.thumb, vertical));
  if (free <= 0) return min;
  const int offset = std::clamp(thumbStart - Lo(p.track, vertical), 0, free);
  const long long range = static_cast<long long>(MaxPos()) - min;
  // Rounded to the nearest position, so the thumb follows the pointer both ways alike.
  return min + static_cast<int>((offset * range * 2 + free) / (2 * free));
}

void WindowScrollBar::Paint(CDC* dc, const CRect& bar, bool vertical) const {
  const Parts p = Layout(bar, vertical);
  dc->FillSolidRect(&bar, RGB(0xE6, 0xE6, 0xE6));
  const COLORREF ink = Scrollable() ? RGB(0x50, 0x50, 0x50) : RGB(0xA8, 0xA8, 0xA8);
  CBrush inkBrush(ink);
  // A null pen leaves the triangles without an outline, so they cover just the filled shape.
  CPen none(PS_NULL, 0, RGB(0, 0, 0));
  CBrush* oldBrush = dc->SelectObject(&inkBrush);
  CPen* oldPen = dc->SelectObject(&none);
  for (int end = 0; end < 2; ++end) {
    const CRect& a = end ? p.highArrow : p.lowArrow;
    const CPoint c = a.CenterPoint();
    // With s = 4 the upper arrow's base lies 2 below the centre and its tip 3 above it.
    const int s = std::max(2, std::min(a.Width(), a.Height()) / 4);
    const int d = end ? s : -s;  // the tip points away from the track
    POINT tri[3];
    if (vertical) {
      tri[0] = {c.x - s, c.y - d / 2};
      tri[1] = {c.x + s, c.y - d / 2};
      tri[2] = {c.x, c.y + d / 2 + (end ? 1 : -1)};
    } else {
      tri[0] = {c.x - d / 2, c.y - s};
      tri[1] = {c.x - d / 2, c.y + s};
      tri[2] = {c.x + d / 2 + (end ? 1 : -1), c.y};
    }
    dc->Polygon(tri, 3);
  }
  // The old objects go back before inkBrush and none are destroyed at the end of the function, so
  // the device context isn't left holding dead ones.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  if (!p.thumb.IsRectEmpty()) {
    CRect t = p.thumb;
    // Narrows the thumb across the bar only for drawing; the hit test still uses its full
    // thickness.
    t.DeflateRect(vertical ? 2 : 0, vertical ? 0 : 2);
    dc->FillSolidRect(&t, RGB(0xA0, 0xA0, 0xA0));
  }
}

// Returns true when the bar has used up the message. From a press until the release this holds for
// whatever mouse message comes in, wherever the pointer is, so dragging works outside the bar too.
bool ScrollBarMouse(UINT message, POINT screenPoint) {
  MessageQueue& q = MessageQueue::Current();
  if (t_tracking.hwnd) {
    CWnd* wnd = CWnd::FromHandle(t_tracking.hwnd);
    WindowNode* n = WindowNode::Of(wnd);
    // The window went away during the press: tracking is dropped and the message is left to the
    // caller.
    if (!n) {
      t_tracking = {};
      return false;
    }
    t_tracking.last = screenPoint;
    if (message == WM_MOUSEMOVE && t_tracking.code == SB_THUMBTRACK) FollowThumb(n, screenPoint);
    if (message == WM_LBUTTONUP) {
      n->queue->KillTimer(t_tracking.hwnd, kRepeatTimer);
      // A drag ends with its final position first and SB_ENDSCROLL after it; a press with code -1
      // ends without a message.
      if (t_tracking.code == SB_THUMBTRACK) Send(wnd, t_tracking.bar, SB_THUMBPOSITION, n->bars[t_tracking.bar].trackPos);
      if (t_tracking.code >= 0) Send(wnd, t_tracking.bar, SB_ENDSCROLL);
      t_tracking = {};
    }
    return true;
  }
  // The second press of a quick pair arrives as a double-click and must count as a press, or fast
  // clicking on an arrow would lose steps.
  if ((message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK) || q.capture) return false;
  WindowNode* n = WindowNode::Of(CWnd::WindowFromPoint(screenPoint));
  int bar = SB_VERT;
  CPoint at;
  if (!n || !n->Enabled() || !BarAt(n, screenPoint, &bar, &at)) return false;
  const bool vertical = bar == SB_VERT;
  const WindowScrollBar& sb = n->bars[bar];
  const CRect rect = n->ScrollBarRect(bar);
  const int code = sb.HitCode(rect, vertical, at);
  // A bar with nothing to scroll still takes the press and its release (code -1).
  t_tracking = Tracking{n->hwnd, bar, code, 0, screenPoint};
  if (code < 0) return true;
  if (code == SB_THUMBTRACK) {
    t_tracking.grab = (vertical ? at.y : at.x) - Lo(sb.Layout(rect, vertical).thumb, vertical);
  } else {
    // The first step is posted at once, so even a short click scrolls; the timer adds steps only
    // if the button stays down.
    Send(n->wnd, bar, code);
    n->queue->SetTimer(n->hwnd, kRepeatTimer, kFirstRepeatMs, Repeat);
  }
  return true;
}

}  // namespace pm

// ---- The window's calls ----

namespace {

// Null for a window without a node and for values such as SB_BOTH, which must not be used as an
// index into bars.
pm::WindowScrollBar* BarOf(const CWnd* wnd, int bar) {
  pm::WindowNode* n = pm::WindowNode::Of(wnd);
  if (!n || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &n->bars[bar];
}

// Only marks the frame for a later paint; nothing is drawn here.
void RedrawBars(const CWnd* wnd, BOOL redraw) {
  pm::WindowNode* n = pm::WindowNode::Of(wnd);
  if (!redraw || !n || !(n->style & (WS_VSCROLL | WS_HSCROLL)) || !n->Visible()) return;
  n->frameDirty = true;
  n->NeedsPaint();
}

}  // namespace

// Returns the position after clamping, which may differ from the one asked for: 95 in 0..99 with
// page 10 gives 90.
int CWnd::SetScrollInfo(int bar, LPCSCROLLINFO info, BOOL redraw) {
  pm::WindowScrollBar* sb = BarOf(this, bar);
  if (!sb || !info) return 0;
  sb->Set(*info);
  RedrawBars(this, redraw);
  return sb->pos;
}

// The mask argument replaces whatever fMask the caller had set, and fields outside it keep their
// values.
BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const {
  const pm::WindowScrollBar* sb = BarOf(this, bar);
  if (!sb || !info) return FALSE;
  info->fMask = mask;
  sb->Get(info);
  return TRUE;
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = minPos;
  info.nMax = maxPos;
  SetScrollInfo(bar, &info, redraw);
}

void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const {
  const pm::WindowScrollBar* sb = BarOf(this, bar);
  if (minPos) *minPos = sb ? sb->min : 0;
  if (maxPos) *maxPos = sb ? sb->max : 0;
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
  pm::WindowScrollBar* sb = BarOf(this, bar);
  if (!sb) return 0;
  // Read before the set call overwrites it.
  const int previous = sb->pos;
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(bar, &info, redraw);
  return previous;
}

int CWnd::GetScrollPos(int bar) const {
  const pm::WindowScrollBar* sb = BarOf(this, bar);
  return sb ? sb->pos : 0;
}

void CWnd::ShowScrollBar(UINT bar, BOOL show) {
  pm::WindowNode* n = pm::WindowNode::Of(this);
  if (!n) return;
  DWORD flags = 0;
  if (bar == SB_VERT || bar == SB_BOTH) flags |= WS_VSCROLL;
  if (bar == SB_HORZ || bar == SB_BOTH) flags |= WS_HSCROLL;
  const DWORD next = show ? (n->style | flags) : (n->style & ~flags);
  // The style is stored before WM_SIZE goes out, so a size handler that repeats the same call ends
  // here instead of recursing.
  if (next == n->style) return;
  n->style = next;
  // The WM_SIZE handler may destroy the window, so the handle is copied first and checked before
  // the node is used again.
  const HWND self = m_hWnd;
  const CRect client = n->ClientRectInWindow();
  // The outer size is unchanged, but the bar takes or frees client space, so the window must lay
  // out its content for the new client size.
  Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  if (!IsWindow(self)) return;
  CRect whole;
  if (n->SurfaceArea(true, &whole)) pm::InvalidateFrom(n, whole, true, true);
}
