#include "controls/entry/smart/Display.h"

#include <algorithm>
#include <cmath>

#include "controls/ThemeText.h"
#include "platform/ui/WndDc.h"

namespace smart {

Display::Display() = default;
Display::~Display() { DestroyWindow(); }

BOOL Display::Create(CWnd* parent, const RECT& rect, const Style& style, const CString& text) {
  style_ = style;
  text_ = text;
  return CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, 1);
}

void Display::SetText(const CString& text, bool repaint) {
  text_ = text;
  if (repaint && m_hWnd) Invalidate();
}

void Display::ActivateEntry() {
  if (!entry_) return;
  // The entry's dialog may end in a rebuild of the cells that removes this display.
  const HWND self = m_hWnd;
  entry_->Execute(this);
  if (self && IsWindow(self)) Invalidate();
}

int Display::PercentOfSide(float percent) const {
  CRect client;
  GetClientRect(&client);
  return static_cast<int>(std::lround(std::min(client.Width(), client.Height()) * percent / 100.0));
}

void Display::GetContentRect(CRect& rect) {
  GetClientRect(&rect);
  const int inset = static_cast<int>(
      std::lround(std::min(rect.Width(), rect.Height()) * (style_.contentMargin + style_.frameWidth) / 100.0));
  rect.DeflateRect(inset, inset);
}

void Display::FitFont(const ThemeFontTable& table, const CString& text) {
  CRect content;
  GetContentRect(content);
  CClientDC dc(this);
  const int index = FindFittingFontIndex(table, dc, content.Width(), content.Height(), text, 29);
  style_.font = GetThemeObjectClamped(table, std::max(index, 0));
}

void Display::FitCommonFont(CDC* dc, const ThemeFontTable& table, int& index) {
  if (text_.IsEmpty() || style_.hidden) return;
  CRect content;
  GetContentRect(content);
  CString text = text_;  // fitting wraps a copy: the display keeps its own text
  FitFontToText(dc, table, index, text, content.Width(), content.Height(), style_.wrap);
}

BOOL Display::OnEraseBkgnd(CDC*) { return TRUE; }

void Display::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  if (style_.frameWidth > 0) {
    dc.FillSolidRect(&r, style_.frameColour);
    const int frame = PercentOfSide(style_.frameWidth);
    r.DeflateRect(frame, frame);
  }
  const bool pressed = style_.pressable && GetCapture() == this;
  dc.FillSolidRect(&r, pressed ? style_.pressedColour : style_.backgroundColour);
  dc.SetTextColor(style_.textColour);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = style_.font ? dc.SelectObject(style_.font) : nullptr;
  CRect content;
  GetContentRect(content);
  if (style_.wrap) {
    WrapTextToWidth(&dc, text_, content.Width(), false);
    DrawTextInRect(&dc, text_, content, style_.textFormat);
  } else {
    dc.DrawText(text_, &content, style_.textFormat | DT_SINGLELINE | DT_NOPREFIX);
  }
  PaintContent(&dc);
  if (old) dc.SelectObject(old);
}

void Display::OnLButtonDown(UINT, CPoint) {
  if (!style_.pressable) return;
  SetCapture();
  Invalidate();
}

void Display::OnLButtonUp(UINT, CPoint point) {
  const bool held = GetCapture() == this;
  if (held) {
    ReleaseCapture();
    // The press has ended: show it so before an edit action's dialog opens over the display,
    // or the pressed look stays on screen under the dialog.
    Invalidate();
    UpdateWindow();
  }
  CRect client;
  GetClientRect(&client);
  const HWND self = m_hWnd;
  // A press released outside the display is a change of mind.
  if (client.PtInRect(point) && entry_) entry_->Execute(this);
  if (IsWindow(self)) Invalidate();
}

}  // namespace smart
