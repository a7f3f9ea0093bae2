/*
 * Fills its whole client area with the frame colour and relies on the child window to cover the
 * middle, so that just the border stays visible.
 */
#include "controls/CWndFramed.h"

#include "platform/ui/WndDc.h"

BOOL CWndFramed::Create(CWnd* parent, const RECT& rect) {
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, 0);
}

void CWndFramed::SetFrameColour(COLORREF colour) {
  frameColour_ = colour;
  if (m_hWnd) Invalidate(TRUE);
}

void CWndFramed::SetFrameWidth(int pixels) {
  frameWidth_ = pixels;
  if (m_hWnd) Invalidate(TRUE);
}

RECT CWndFramed::GetInnerRect() const {
  CRect rect;
  if (m_hWnd) GetClientRect(&rect);
  rect.DeflateRect(frameWidth_, frameWidth_);
  return rect;
}

void CWndFramed::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Only the topmost child is fitted into the inner rectangle; any further children keep their
  // place.
  CWnd* child = GetWindow(GW_CHILD);
  if (child == nullptr) return;
  const RECT inner = GetInnerRect();
  child->MoveWindow(&inner, TRUE);
}

void CWndFramed::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CBrush frame(frameColour_);
  dc.FillRect(&client, &frame);
}
