#include "controls/ChildWindowIterator.h"

#include "platform/ui/Wnd.h"

CWnd* ChildWindowIterator::Next() {
  if (!started_) {
    started_ = true;
    current_ = root_ ? root_->GetWindow(GW_CHILD) : nullptr;
    return current_;
  }
  if (!current_) return nullptr;
  if (CWnd* child = current_->GetWindow(GW_CHILD)) return current_ = child;
  // Up until a window with a next sibling, never past the root.
  for (CWnd* w = current_; w && w != root_; w = w->GetParent()) {
    if (CWnd* next = w->GetWindow(GW_HWNDNEXT)) return current_ = next;
  }
  return current_ = nullptr;
}
