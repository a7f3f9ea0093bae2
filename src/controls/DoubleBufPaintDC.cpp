/*
 * Creates the memory bitmap in the constructor and copies it to the window in the destructor,
 * while m_paintDC is still open.
 */
#include "controls/DoubleBufPaintDC.h"

DoubleBufPaintDC::DoubleBufPaintDC(CWnd* wnd) : m_paintDC(wnd) {
  wnd->GetClientRect(&m_clientRect);
  CreateCompatibleDC(&m_paintDC);
  if (m_bitmap.CreateCompatibleBitmap(&m_paintDC, m_clientRect.Width(), m_clientRect.Height()))
    SelectObject(&m_bitmap);
}

DoubleBufPaintDC::~DoubleBufPaintDC() {
  if (m_bitmap.GetSafeHandle()) {
    m_paintDC.BitBlt(m_clientRect.left, m_clientRect.top, m_clientRect.Width(), m_clientRect.Height(), this, 0, 0,
                     SRCCOPY);
  }
  // The DC goes first: a bitmap still selected into one cannot be deleted.
  DeleteDC();
  m_bitmap.DeleteObject();
}
