/*
 * Copies a window's pixels out of its top-level window's surface once pending painting is done,
 * giving an empty surface when the window is hidden or has nothing to read from.
 */
#include "platform/ui/WindowPicture.h"

#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowNode.h"
#include "platform/ui/Wnd.h"

namespace pm {

Surface CaptureWindowPicture(CWnd& wnd, bool wholeWindow) {
  MessageQueue::Current().PaintAll();
  WindowNode* node = WindowNode::Of(&wnd);
  if (!node || !node->Visible()) return Surface();
  WindowNode* top = node->TopLevel();
  if (!top->surface || top->surface->IsEmpty()) return Surface();
  const CPoint origin = node->SurfaceOrigin(wholeWindow);
  const CSize size = wholeWindow ? node->rect.Size() : node->ClientRectInWindow().Size();
  Surface out(size.cx, size.cy);
  if (out.IsEmpty()) return out;
  const Surface& src = *top->surface;
  for (int y = 0; y < out.Height(); ++y) {
    const int sy = y + origin.y;
    // Rows and columns beyond the top-level surface are skipped and keep the opaque black that out
    // starts with.
    if (sy < 0 || sy >= src.Height()) continue;
    for (int x = 0; x < out.Width(); ++x) {
      const int sx = x + origin.x;
      if (sx >= 0 && sx < src.Width()) out.Row(y)[x] = src.Row(sy)[sx];
    }
  }
  return out;
}

}  // namespace pm
