// The mouse of a graph: a click selects the graph (posted to the parent) or sets the cursor,
// a double click toggles the single-graph view, a drag scrolls and the wheel zooms through
// the graph's view. Moves and wheel turns are coalesced: an event is skipped while a newer
// one of its kind is queued or the window still has to repaint, so a slow redraw never
// builds up a backlog.

#include "buffers/DataBuffer.h"
#include "core/log/Logger.h"
#include "graphs/base/BufferLock.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/View.h"
#include "platform/ui/Messages.h"

namespace {

constexpr double kWheelZoomIn = 1.2;
constexpr double kWheelZoomOut = 0.8333333333333334;

}  // namespace

bool CGraph::IsEventStale(UINT message) const {
  if (m_hWnd == nullptr) return false;
  RECT pending;
  if (GetUpdateRect(&pending, FALSE)) return true;
  MSG queued;
  return PeekMessage(&queued, m_hWnd, message, message, PM_NOREMOVE) != FALSE;
}

void CGraph::OnLButtonDown(UINT, CPoint point) {
  SetCapture();
  pressPoint_ = point;
  if (view_ != nullptr) {
    BufferLock lock(buffer_);
    if (IsDataValid()) {
      view_->OnButtonDown(point.x, point.y);
    } else {
      view_->OnButtonDown(-1, -1);
    }
  }
  if (selected_ || cursorMode) {
    // The debug log tells what a tap read, so a reading said to be wrong can be traced.
    if (SetCursorFromPoint(point.x, point.y))
      MainLog.WriteLog(1, L"Graph %d: a tap at x %d read %s", graphIndex_, point.x, cursorText_);
  } else if (CWnd* parent = GetParent()) {
    parent->PostMessage(kGraphClickedMessage, 0, static_cast<LPARAM>(graphIndex_));
  }
}

void CGraph::OnLButtonDblClk(UINT, CPoint) {
  SetCapture();
  if (CWnd* parent = GetParent()) parent->PostMessage(kGraphDoubleClickedMessage, 0, static_cast<LPARAM>(graphIndex_));
}

void CGraph::OnLButtonUp(UINT flags, CPoint point) {
  ReleaseCapture();
  CWndDoubleBuffer::OnLButtonUp(flags, point);
}

void CGraph::OnMouseMove(UINT flags, CPoint point) {
  if ((flags & MK_LBUTTON) == 0 || view_ == nullptr || IsEventStale(WM_MOUSEMOVE)) return;
  if (CanPan()) {
    bool changed = false;
    {
      BufferLock lock(buffer_);
      changed = view_->OnDrag(pressPoint_.x, pressPoint_.y, point.x, point.y);
      if (changed && placed_) RefreshStep();
    }
    if (changed) {
      SyncOverlayCursors();
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kGraphViewMovedMessage, 2, 0);
    }
  } else if (CanMoveCursorHorizontally()) {
    SetCursorFromPoint(point.x, point.y);
  }
}

BOOL CGraph::OnMouseWheel(UINT, short delta, CPoint point) {
  if (IsEventStale(WM_MOUSEWHEEL)) return TRUE;
  ScreenToClient(&point);
  if (!CanZoom() || view_ == nullptr) return TRUE;
  {
    BufferLock lock(buffer_);
    const double factor = delta > 0 ? kWheelZoomIn : kWheelZoomOut;
    if (!view_->OnMouseWheel(point.x, point.y, factor, true, true)) return TRUE;
    if (placed_) RefreshStep();
  }
  SyncOverlayCursors();
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kGraphViewMovedMessage, 2, 0);
  return TRUE;
}
