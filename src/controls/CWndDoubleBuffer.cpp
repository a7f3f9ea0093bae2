/*
 * Separates drawing from painting: Redraw lets the subclass draw into the memory device context,
 * and OnPaint, BlitNow and CopyTo only copy the result. OnSize replaces both context and bitmap,
 * so earlier content and any objects a subclass selected are gone, and OnResize is its chance to
 * set them up again.
 */
#include "controls/CWndDoubleBuffer.h"

#include "controls/Theme.h"
#include "platform/ui/WndDc.h"

CWndDoubleBuffer::CWndDoubleBuffer() { MakeMemoryDc(nullptr); }

CWndDoubleBuffer::~CWndDoubleBuffer() {
  DestroyWindow();
  m_memDC.DeleteDC();
  m_memBitmap.DeleteObject();
  m_clipRgn.DeleteObject();
}

void CWndDoubleBuffer::MakeMemoryDc(CDC* compatible) {
  m_memDC.CreateCompatibleDC(compatible);
  m_memDC.SetBkMode(OPAQUE);
  m_memDC.SetBkColor(GetTheme().Colour(Theme::kGraphBackgroundWord));
}

BOOL CWndDoubleBuffer::Create(CWnd* parent, const RECT& rect, UINT id) {
  return CreateWithStyle(parent, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, id);
}

BOOL CWndDoubleBuffer::CreateWithStyle(CWnd* parent, DWORD style, const RECT& rect, UINT id) {
  return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

void CWndDoubleBuffer::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The context goes before the bitmap, since a bitmap still selected in a live context cannot be
  // deleted.
  m_memDC.DeleteDC();
  m_memBitmap.DeleteObject();
  CDC* windowDc = GetDC();
  MakeMemoryDc(windowDc);
  if (cx > 0 && cy > 0 && m_memBitmap.CreateCompatibleBitmap(windowDc, cx, cy)) m_memDC.SelectObject(&m_memBitmap);
  ReleaseDC(windowDc);
  m_width = cx;
  m_height = cy;
  m_clientRect = CRect(0, 0, cx, cy);
  m_clipRgn.DeleteObject();
  m_clipRgn.CreateRectRgn(0, 0, cx, cy);
  if (cx >= 1 && cy >= 1) OnResize(cx, cy);
}

void CWndDoubleBuffer::OnPaint() {
  CPaintDC dc(this);
  dc.BitBlt(0, 0, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);
}

// TRUE tells Windows that the background is done, which avoids a flash before the copy.
BOOL CWndDoubleBuffer::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void CWndDoubleBuffer::Redraw() {
  // Draws even without a window; only the invalidation needs one.
  Draw(&m_memDC);
  if (m_hWnd) Invalidate(FALSE);
}

void CWndDoubleBuffer::BlitNow() {
  if (m_hWnd == nullptr) return;
  CClientDC dc(this);
  dc.BitBlt(0, 0, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);
}

void CWndDoubleBuffer::CopyTo(CDC* dc) {
  if (dc) dc->BitBlt(0, 0, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);
}

void CWndDoubleBuffer::OnResize(int /*width*/, int /*height*/) {}

void CWndDoubleBuffer::Draw(CDC* /*dc*/) {}
