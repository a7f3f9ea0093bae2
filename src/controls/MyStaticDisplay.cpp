/*
 * Keeps a label's text, colour and brush and applies them to the static control. A change is
 * stored first, then passed to the window if there is one, and then the parent is asked to repaint
 * the area beneath a transparent label, which erases nothing itself. CtlColor supplies the stored
 * colour and brush for painting. The text is held apart from the window's own, so it outlives
 * being hidden.
 */
#include "controls/MyStaticDisplay.h"

#include "platform/ui/Dc.h"

namespace {

// On false the rectangle is left as it was, so callers must test the result first.
bool GetNormalRect(CWnd* wnd, RECT& rect) {
  WINDOWPLACEMENT placement;
  if (wnd == nullptr || wnd->m_hWnd == nullptr || !wnd->GetWindowPlacement(&placement)) return false;
  rect = placement.rcNormalPosition;
  return true;
}

}  // namespace

void MyStaticDisplay::SetColours(COLORREF textColour, CBrush* brush) {
  textColour_ = textColour;
  brush_ = brush;
  transparent_ = brush == nullptr;
  if (!m_hWnd) return;
  RefreshParentArea();
  Invalidate(TRUE);
}

BOOL MyStaticDisplay::CreateAt(const CString& text, CWnd* parent, CFont* font, COLORREF textColour, CBrush* brush,
                               int x, int y, int width, int height, DWORD style, bool visible) {
  textColour_ = textColour;
  if (brush != brush_) {
    brush_ = brush;
    transparent_ = brush == nullptr;
  }
  // The created text is the stored one, so that hiding and showing the text keeps it.
  text_ = text;
  const DWORD fullStyle = style | WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0);
  if (!CStatic::Create(shown_ ? text.GetString() : L"", fullStyle, CRect(x, y, x + width, y + height), parent,
                       kControlId))
    return FALSE;
  SetFont(font, TRUE);
  RefreshParentArea();
  return TRUE;
}

void MyStaticDisplay::RefreshParentArea() {
  RECT rect;
  CWnd* parent = m_hWnd ? GetParent() : nullptr;
  if (!transparent_ || parent == nullptr || !GetNormalRect(this, rect)) return;
  parent->InvalidateRect(&rect, TRUE);
}

void MyStaticDisplay::SetText(const wchar_t* text) {
  const wchar_t* newText = text ? text : L"";
  if (text_ == newText) return;
  text_ = newText;
  // While hidden, the new text is only stored; SetVisibleText(true) puts it in the window.
  if (!shown_) return;
  if (m_hWnd) SetWindowText(text_);
  RefreshParentArea();
}

bool MyStaticDisplay::SetVisibleText(bool shown) {
  const bool previous = shown_;
  if (shown == shown_) return previous;
  shown_ = shown;
  if (m_hWnd) SetWindowText(shown_ ? text_.GetString() : L"");
  RefreshParentArea();
  return previous;
}

HBRUSH MyStaticDisplay::CtlColor(CDC* dc, UINT /*ctlColor*/) {
  dc->SetTextColor(textColour_);
  dc->SetBkMode(TRANSPARENT);
  // The null brush paints nothing, so the parent's pixels stay behind the text.
  if (transparent_ || brush_ == nullptr) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  return static_cast<HBRUSH>(*brush_);
}

// Bottom 100 and height 20 give a top of 80; the returned 80 can be the bottom of the next label
// up.
int MyStaticDisplay::PlaceAbove(int left, int right, int bottom, int height) {
  MoveWindow(left, bottom - height, right - left, height);
  return bottom - height;
}

int MyStaticDisplay::PlaceBelow(int left, int right, int top, int height) {
  MoveWindow(left, top, right - left, height);
  return top + height;
}

int GetPlacementTop(CWnd* wnd) {
  RECT rect{};
  return GetNormalRect(wnd, rect) ? rect.top : 0;
}

int GetPlacementBottom(CWnd* wnd) {
  RECT rect{};
  return GetNormalRect(wnd, rect) ? rect.bottom : 0;
}
