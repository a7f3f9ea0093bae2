/*
 * Paints a framed progress bar with centred text into the memory DC of its double-buffered window,
 * then blits it. Create fixes the geometry and font; each SetPos stores a new position and
 * repaints at once.
 */
#include "controls/draw/ProgresBar.h"

#include <algorithm>
#include <cstdint>

#include "controls/Theme.h"

ProgresBar::ProgresBar() : pen_(PS_SOLID, 1, RGB(0, 0, 0)), background_(RGB(255, 255, 255)) {}

ProgresBar::~ProgresBar() { DestroyWindow(); }

bool ProgresBar::Create(CWnd* parent, int left, int top, int right, int bottom, CBrush* fill) {
  // Only the pointer is kept, so the brush has to outlive the bar; null gives a bar without a
  // fill.
  fill_ = fill;
  if (!parent || !CWndDoubleBuffer::Create(parent, CRect(left, top, right, bottom), 0)) return false;
  const int width = right - left;
  const int height = bottom - top;
  frame_ = CRect(0, 0, width, height);
  filled_ = CRect(1, 1, 1, height);
  font_.DeleteObject();
  font_.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS,
                   DEFAULT_QUALITY, DEFAULT_PITCH, GetTheme().faceName);
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Paint();
  return true;
}

void ProgresBar::OnResize(int /*width*/, int /*height*/) {}

void ProgresBar::SetPos(int percent, const CString& text) {
  text_ = text;
  pos_ = percent;
  // In 64 bits and held within the bar: a done count far past its total gives a percentage
  // whose product with the width overflows an int.
  const std::int64_t right = static_cast<std::int64_t>(percent) * frame_.Width() / 100;
  // In a frame 200 wide, 50 percent puts the right edge at 100 and 150 percent stops at 200.
  filled_.right = static_cast<int>(std::clamp<std::int64_t>(right, 0, frame_.Width()));
  Paint();
}

void ProgresBar::Paint() {
  // SetPos may come before the window exists; it then stores its values and paints nothing.
  if (!m_hWnd || m_width <= 0 || m_height <= 0) return;
  ++paints_;
  CDC& dc = m_memDC;
  CPen* oldPen = dc.SelectObject(&pen_);
  CBrush* oldBrush = dc.SelectObject(&background_);
  dc.Rectangle(&frame_);
  // The fill starts at x = 1, so 0 percent, with its right edge at 0, draws none.
  if (fill_ && filled_.right > filled_.left) {
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(fill_);
    dc.Rectangle(&filled_);
  }
  CFont* oldFont = dc.SelectObject(&font_);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  CRect box = frame_;
  dc.DrawText(text_, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
  // Puts back the brush saved at the start, which also releases the caller's fill brush from the
  // DC.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  BlitNow();
}
