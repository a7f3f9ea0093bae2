/*
 * Routes mouse input of a graph to its plot windows and turns clicks into cursor positions or
 * record choices. Presses, drags and wheel turns go to the window under the point, while each kind
 * of view handles a click in its own OnClick. A click that picks a record stores its time in the
 * shared RecordBrowse first and then posts the message, so the receiver finds the time there.
 */
#include "graphs/base/View.h"

#include <cmath>

#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/plot/SignalWindow.h"
#include "platform/ui/Wnd.h"

namespace {

// The right and bottom edges are outside, so two panes that share an edge never both hold a point.
bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

void PostRecordTimeChosen(CWnd* graphWindow) {
  CWnd* parent = graphWindow != nullptr ? graphWindow->GetParent() : nullptr;
  if (parent != nullptr) parent->PostMessage(kRecordTimeChosenMessage, 0, 0);
}

SignalWindow* View::WindowAt(int x, int y) const {
  for (SignalWindow* window : windows_)
    if (window != nullptr && Contains(window->GetPaneRect(), x, y)) return window;
  return nullptr;
}

bool View::FindIndex(POINT point, int& index) const {
  for (SignalWindow* window : windows_)
    if (window != nullptr && window->FindCursorAt(point, index)) return true;
  return false;
}

bool View::OnButtonDown(int x, int y) {
  SignalWindow* window = WindowAt(x, y);
  if (window == nullptr) return false;
  window->BeginDrag();
  return true;
}

bool View::OnDrag(int startX, int startY, int currentX, int currentY) {
  // Looked up by the start point, so a drag stays with its pane when the pointer leaves it.
  SignalWindow* window = WindowAt(startX, startY);
  if (window == nullptr) return false;
  window->DragTo(startX, startY, currentX, currentY);
  return true;
}

bool View::OnMouseWheel(int x, int y, double factor, bool zoomX, bool zoomY) {
  SignalWindow* window = WindowAt(x, y);
  if (window == nullptr) return false;
  window->ZoomAt(x, y, factor, zoomX, zoomY);
  return true;
}

void View::AddWindow(SignalWindow* window) { windows_.push_back(window); }

void ViewDynamics::ApplyCursor(int index) {
  indexWindow_->SetCursor(index);
  indexWindow_->FollowCursor();
  // True only for a triggered measurement shown from its first to its last available index.
  const bool whole = definition_ != nullptr && definition_->IsTriggerControlled() &&
                     indexWindow_->GetFirstShown() == indexWindow_->GetFirstAvailable() &&
                     indexWindow_->GetLastShown() == indexWindow_->GetLastAvailable();
  for (SignalWindow* window : windows_)
    if (window != nullptr) window->SetAbscissaRange(indexWindow_->GetFirstShown(), indexWindow_->GetLastShown(), whole);
}

bool ViewDynamics::OnClick(POINT point) {
  int index = 0;
  if (indexWindow_ == nullptr || !FindIndex(point, index)) return false;
  ApplyCursor(index);
  return true;
}

bool ViewCombined::OnClick(POINT point) {
  if (indexWindow_ == nullptr) return false;
  int index = 0;
  // Stays negative unless the window finds a time, and then only the cursor moves.
  double seconds = -1.0;
  bool found = false;
  for (SignalWindow* window : windows_) {
    if (window != nullptr && window->FindCursor2At(point, index, seconds)) {
      found = true;
      break;
    }
  }
  if (!found) return false;
  ApplyCursor(index);
  if (seconds >= 0.0 && std::isfinite(seconds)) {
    RecordBrowse& browse = GetRecordBrowse();
    // Seconds count from the start of the record range: 2.5 s adds 25,000,000 counts.
    browse.selected = browse.rangeStart + static_cast<std::int64_t>(std::llround(seconds * 1e7));
    PostRecordTimeChosen(graphWindow_);
  }
  return true;
}

bool ViewTrends::OnClick(POINT point) {
  int index = 0;
  if (trendBuffer_ == nullptr || !FindIndex(point, index)) return false;
  const int count = trendBuffer_->GetHistoryCount();
  const FILETIME* times = trendBuffer_->GetHistoryTimes();
  // The index comes from the drawn curve, so it is checked against the history before it is used
  // to read a time.
  if (index < 0 || index >= count || times == nullptr) return false;
  GetRecordBrowse().selected = RecordBrowse::FromFileTime(times[index]);
  PostRecordTimeChosen(graphWindow_);
  return true;
}
