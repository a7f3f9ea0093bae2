/*
 * Turns percent entries into window moves: SetEntry fills a map keyed by window pointer, and
 * ApplyAll lets the entries read their parent's current client size and move the child to match.
 */
#include "controls/layout/ChildLayout.h"

#include <cmath>

#include "platform/ui/Wnd.h"

namespace {
// Halves round away from zero: 50 percent of 333 is 166.5 and gives 167.
int Percent(int size, float percent) {
  return static_cast<int>(std::lround(static_cast<float>(size) * percent / 100.0f));
}
}  // namespace

void PercentLayout::Apply(CWnd* child) const {
  if (flags == 0 || !child || !IsWindow(child->GetSafeHwnd())) return;
  CWnd* parent = child->GetParent();
  if (!parent) return;
  CRect now;
  child->GetWindowRect(&now);
  // MoveWindow takes a child's place in the parent's client coordinates, so the screen rectangle
  // is converted before edges without a flag are reused from it.
  parent->ScreenToClient(&now);
  CRect client;
  parent->GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();
  CRect r = now;
  if (flags & kLeft) r.left = Percent(w, left);
  if (flags & kRight) r.right = Percent(w, right);
  if (flags & kTop) r.top = Percent(h, top);
  if (flags & kBottom) r.bottom = Percent(h, bottom);
  child->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  child->Invalidate();
}

void ChildLayout::SetEntry(CWnd* window, float left, float top, float right, float bottom, std::uint32_t flags) {
  if (!window) return;
  entries_[window] = PercentLayout{left, top, right, bottom, flags};
}

void ChildLayout::ApplyAll() const {
  for (const auto& [window, layout] : entries_) layout.Apply(window);
}

const PercentLayout* ChildLayout::Find(CWnd* window) const {
  const auto it = entries_.find(window);
  return it == entries_.end() ? nullptr : &it->second;
}
