/*
 * Clears the memory picture to the graph background, adds the optional frame and leaves the
 * content to the owner.
 */
#include "graphs/meters/CGraphPlain.h"

#include "controls/Theme.h"

namespace {

constexpr int kBackgroundBrush = 0;
constexpr int kFrameBrush = 2;

}  // namespace

CDC* CGraphPlain::BeginDraw() {
  Theme& theme = GetTheme();
  m_memDC.FillRect(&m_clientRect, &theme.graphBrushes[kBackgroundBrush]);
  // The frame follows the fill, which would otherwise cover it.
  if (framed_) m_memDC.FrameRgn(&m_clipRgn, &theme.graphBrushes[kFrameBrush], kFrameWidth, kFrameWidth);
  return &m_memDC;
}

RECT CGraphPlain::GetInnerRect() const {
  RECT r = m_clientRect;
  if (framed_) {
    r.left += kFrameWidth;
    r.top += kFrameWidth;
    r.right -= kFrameWidth;
    r.bottom -= kFrameWidth;
  }
  return r;
}

void CGraphPlain::Invalidate() {
  // The base method is named explicitly because this one hides it.
  if (m_hWnd != nullptr) CWndDoubleBuffer::Invalidate(FALSE);
}
