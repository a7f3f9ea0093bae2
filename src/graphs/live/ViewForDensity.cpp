/*
 * Keeps the density cursor as a pane together with a class number, set by clicks and corrected by
 * ClampCursor when the panes' class ranges have changed.
 */
#include "graphs/live/ViewForDensity.h"

#include "graphs/live/WindowForDensity.h"

ViewForDensity::ViewForDensity(WindowForDensity* positive, WindowForDensity* negative)
    : positive_(positive), negative_(negative), current_(negative) {}

bool ViewForDensity::OnClick(POINT point) {
  for (SignalWindow* window : windows_) {
    const RECT& r = window->GetOuterRect();
    // Right and bottom edges are exclusive, so a point on a shared edge belongs to one pane.
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
    int k = 0;
    if (window->FindCursorAt(point, k)) {
      cursor_ = k;
      current_ = static_cast<WindowForDensity*>(window);
      return true;
    }
  }
  return false;
}

void ViewForDensity::RebuildPanes() {
  windows_.clear();
  if (!negative_->IsEmpty()) AddWindow(negative_);
  if (!positive_->IsEmpty()) AddWindow(positive_);
}

// With classes 3 to 8, a cursor at 10 becomes 8. A cursor at 2 jumps to the other pane's first
// class, or becomes 3 if that pane is empty.
void ViewForDensity::ClampCursor() {
  WindowForDensity* other = current_ == positive_ ? negative_ : positive_;
  if (current_->IsEmpty()) {
    current_ = other;
    cursor_ = current_->GetFirstClass();
    return;
  }
  if (cursor_ > current_->GetLastClass()) {
    cursor_ = current_->GetLastClass();
    return;
  }
  if (cursor_ < current_->GetFirstClass()) {
    if (!positive_->IsEmpty() && !other->IsEmpty()) {
      current_ = other;
      cursor_ = current_->GetFirstClass();
    } else {
      cursor_ = current_->GetFirstClass();
    }
  }
}
