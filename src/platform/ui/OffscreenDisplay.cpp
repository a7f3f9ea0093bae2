#include "platform/ui/OffscreenDisplay.h"

#include <algorithm>

#include "platform/ui/Wnd.h"

namespace pm {

OffscreenDisplay::OffscreenDisplay(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), screen_(width_, height_) {}

OffscreenDisplay::~OffscreenDisplay() = default;

void OffscreenDisplay::Present(CWnd& topLevel, const Surface& surface, const RECT& dirty) {
  CRect where;
  topLevel.GetWindowRect(&where);
  CRect part(dirty);
  part.IntersectRect(part, CRect(0, 0, surface.Width(), surface.Height()));
  for (int y = part.top; y < part.bottom; ++y) {
    const int sy = y + where.top;
    if (sy < 0 || sy >= screen_.Height()) continue;
    const std::uint32_t* src = surface.Row(y);
    std::uint32_t* dst = screen_.Row(sy);
    for (int x = part.left; x < part.right; ++x) {
      const int sx = x + where.left;
      if (sx >= 0 && sx < screen_.Width()) dst[sx] = src[x];
    }
  }
}

}  // namespace pm
