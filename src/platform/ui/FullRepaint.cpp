#include "platform/ui/FullRepaint.h"

#include <algorithm>

#include "platform/ui/Display.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowNode.h"
#include "platform/ui/Wnd.h"

namespace pm {

Surface RepaintFromScratch(const CRect& area) {
  MessageQueue& q = MessageQueue::Current();
  const std::vector<CWnd*> tops = q.TopLevels();
  for (CWnd* top : tops) {
    WindowNode* n = WindowNode::Of(top);
    if (!n || !n->surface) continue;
    // Cleared in place: device contexts handed out keep drawing into this picture.
    n->surface->Fill(Surface::kOpaqueBlack);
    InvalidateFrom(n, CRect(0, 0, n->rect.Width(), n->rect.Height()), true, true);
    n->dirty.Add(CRect(0, 0, n->rect.Width(), n->rect.Height()));
  }
  q.PaintAll();
  Surface out(area.Width(), area.Height());
  if (out.IsEmpty()) return out;
  for (CWnd* top : q.TopLevels()) {
    const WindowNode* n = WindowNode::Of(top);
    if (!n || !n->surface || !(n->style & WS_VISIBLE)) continue;
    CRect part;
    if (!part.IntersectRect(n->rect, area)) continue;
    for (int y = part.top; y < part.bottom; ++y) {
      const std::uint32_t* from = n->surface->Row(y - n->rect.top) + (part.left - n->rect.left);
      std::copy_n(from, part.Width(), out.Row(y - area.top) + (part.left - area.left));
    }
  }
  return out;
}

namespace {

// Anti-aliased edges drawn inside a partial update region come out a few levels apart from the
// same edges drawn in one go (the rasteriser takes another path under a clip of several
// rectangles); a stale or missing pixel differs by far more.
constexpr int kShadeTolerance = 8;

bool SameShade(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (ca - cb > kShadeTolerance || cb - ca > kShadeTolerance) return false;
  }
  return true;
}

}  // namespace

CRect DifferingPart(const Surface& a, const Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) {
    return CRect(0, 0, std::max(a.Width(), b.Width()), std::max(a.Height(), b.Height()));
  }
  CRect differing;
  for (int y = 0; y < a.Height(); ++y) {
    const std::uint32_t* ra = a.Row(y);
    const std::uint32_t* rb = b.Row(y);
    for (int x = 0; x < a.Width(); ++x) {
      if (SameShade(ra[x], rb[x])) continue;
      differing.UnionRect(differing, CRect(x, y, x + 1, y + 1));
    }
  }
  return differing;
}

CRect ScreenDifferenceFromFullRepaint(Surface* shownOut, Surface* fullOut) {
  MessageQueue& q = MessageQueue::Current();
  q.PaintAll();
  Display* d = q.display.load();
  if (!d) return CRect();
  CRect area;
  Surface shown = d->Shown(&area);
  if (shown.IsEmpty()) return CRect();
  Surface full = RepaintFromScratch(area);
  CRect differing = DifferingPart(shown, full);
  if (!differing.IsRectEmpty()) differing.OffsetRect(area.left, area.top);
  if (shownOut) *shownOut = std::move(shown);
  if (fullOut) *fullOut = std::move(full);
  return differing;
}

void CheckScreenWhenIdle(RepaintReport report) {
  MessageQueue& q = MessageQueue::Current();
  q.idleHook = [&q, report = std::move(report), checked = q.presentations]() mutable {
    if (q.presentations == checked) return false;
    Surface shown;
    Surface full;
    const CRect differing = ScreenDifferenceFromFullRepaint(&shown, &full);
    // The repaint presents too: only what the program shows after it is checked again.
    checked = q.presentations;
    if (!differing.IsRectEmpty()) report(differing, shown, full);
    return false;
  };
}

}  // namespace pm

