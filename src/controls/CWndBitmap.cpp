/*
 * Keeps a bitmap of the client size selected in a memory device context and copies it to the
 * window on paint. The first resize to a non-empty size creates both; later ones replace the
 * bitmap, so the owner has to draw again after each.
 */
#include "controls/CWndBitmap.h"

#include "controls/Theme.h"
#include "platform/ui/WndDc.h"

CWndBitmap::~CWndBitmap() {
  DestroyWindow();
  // GDI does not delete a bitmap that is still selected, so the original goes back in first.
  if (m_oldBitmap) m_memDC.SelectObject(m_oldBitmap);
  m_memDC.DeleteDC();
  m_bitmap.DeleteObject();
}

void CWndBitmap::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // An empty size keeps the previous bitmap and its content.
  if (cx <= 0 || cy <= 0) return;
  CDC* windowDc = GetDC();
  if (m_oldBitmap == nullptr) {
    m_memDC.CreateCompatibleDC(windowDc);
    m_bitmap.CreateCompatibleBitmap(windowDc, cx, cy);
    m_oldBitmap = m_memDC.SelectObject(&m_bitmap);
  } else {
    m_memDC.SelectObject(m_oldBitmap);
    m_bitmap.DeleteObject();
    m_bitmap.CreateCompatibleBitmap(windowDc, cx, cy);
    m_memDC.SelectObject(&m_bitmap);
  }
  Theme& theme = GetTheme();
  m_memDC.SetBkMode(TRANSPARENT);
  m_memDC.SetBkColor(theme.InterfaceColourOf(Theme::kTextColour));
  m_memDC.SelectObject(&theme.interfaceBrushes[Theme::kTextBrush]);
  if (theme.Font(Theme::kAxisFont).GetSafeHandle()) m_memDC.SelectObject(&theme.Font(Theme::kAxisFont));
  ReleaseDC(windowDc);
}

void CWndBitmap::OnPaint() {
  CPaintDC dc(this);
  if (m_oldBitmap == nullptr) return;
  CRect client;
  GetClientRect(&client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &m_memDC, 0, 0, SRCCOPY);
}
