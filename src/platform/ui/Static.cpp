/*
 * Paints a text control and keeps it current. WindowProc lets the base class handle a new text
 * first and then invalidates, which leads to OnPaint; that fills the whole client area and draws
 * the text with the flags DrawTextFormat derives from the style.
 */
#include "platform/ui/Static.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/WindowNode.h"
#include "platform/ui/WndDc.h"

BOOL CStatic::Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"STATIC", text, style, rect, parent, id);
}

namespace {

UINT DrawTextFormat(DWORD style) {
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // DT_VCENTER works only on a single line, so word breaking has to go.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  return format;
}

}  // namespace

LRESULT CStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  if (message == WM_SETTEXT && m_hWnd) Invalidate();
  return result;
}

void CStatic::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  if (CFont* font = GetFont()) dc.SelectObject(font);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkColor(kDialogFaceColor);
  CWnd* parent = GetParent();
  HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(parent->SendMessage(
                              WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(m_hWnd)))
                        : CtlColor(&dc, CTLCOLOR_STATIC);
  // The parent's handler may have destroyed this window while answering, so nothing more is drawn.
  if (!m_hWnd) return;
  if (CBrush* b = brush ? CBrush::FromHandle(brush) : nullptr) {
    dc.FillRect(&rc, b);
  } else {
    dc.FillSolidRect(&rc, kDialogFaceColor);
  }
  // The window's own text, not a copy of it: a repaint allocates nothing.
  if (const pm::WindowNode* node = pm::WindowNode::Of(this)) dc.DrawText(node->text, &rc, DrawTextFormat(GetStyle()));
}

// Claims the background as erased, because OnPaint fills it anyway and erasing first would
// flicker.
BOOL CStatic::OnEraseBkgnd(CDC*) { return TRUE; }
