/*
 * Composes a screen picture in memory: presenting a window copies its changed pixels to the
 * window's place, background areas turn black, and callers get a clone, so later presents don't
 * alter a picture already handed out.
 */
#include "platform/ui/OffscreenDisplay.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/Wnd.h"

namespace pm {

OffscreenDisplay::OffscreenDisplay(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), screen_(width_, height_) {}

OffscreenDisplay::~OffscreenDisplay() = default;

// Clips twice, first to the surface and then, after the shift to screen coordinates, to the
// screen, so neither row copy runs out of bounds. With the window at left -10 and dirty columns
// 0..50, screen columns 0..40 are filled from surface column 10 on.
void OffscreenDisplay::Present(CWnd& topLevel, const Surface& surface, const RECT& dirty) {
  CRect where;
  topLevel.GetWindowRect(&where);
  // The part inside the window's surface and, moved to its place, inside the screen.
  CRect part(dirty);
  if (!part.IntersectRect(part, CRect(0, 0, surface.Width(), surface.Height()))) return;
  CRect onScreen(part);
  onScreen.OffsetRect(where.left, where.top);
  if (!onScreen.IntersectRect(onScreen, CRect(0, 0, screen_.Width(), screen_.Height()))) return;
  const std::size_t bytes = static_cast<std::size_t>(onScreen.Width()) * 4;
  for (int sy = onScreen.top; sy < onScreen.bottom; ++sy) {
    std::memcpy(screen_.Row(sy) + onScreen.left, surface.Row(sy - where.top) + onScreen.left - where.left, bytes);
  }
}

void OffscreenDisplay::ShowBackground(const RECT& screenArea) {
  CRect part(screenArea);
  if (!part.IntersectRect(part, CRect(0, 0, screen_.Width(), screen_.Height()))) return;
  for (int y = part.top; y < part.bottom; ++y) std::fill_n(screen_.Row(y) + part.left, part.Width(), Surface::kOpaqueBlack);
}

Surface OffscreenDisplay::Shown(CRect* screenArea) const {
  if (screenArea) *screenArea = CRect(0, 0, screen_.Width(), screen_.Height());
  return screen_.Clone();
}

}  // namespace pm
