/*
 * Builds, sizes and paints a disabled notice window over the main window. The constructor fixes
 * the geometry once from the first text; later changes of text repaint the same box without
 * measuring again. SetText and SetSecondLine store their text and go through Repaint, which draws
 * straight into the base class's memory picture and blits it, so Draw and OnResize stay empty. The
 * progress bar is a window of its own and is updated without Repaint.
 */
#include "controls/dialogs/CNotifyWnd.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/draw/ProgresBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "settings/texts/TextsCommon.h"

namespace {
CFont& NoticeFont() { return GetTheme().Font(1); }   // F2
CFont& SecondFont() { return GetTheme().Font(3); }   // F4
}  // namespace

CNotifyWnd::CNotifyWnd(const CString& text, bool atCorner, bool withProgress) : text_(text) {
  CWnd* main = AfxGetMainWnd();
  if (!main || !CWndDoubleBuffer::Create(main, CRect(), 0)) return;
  const int h = GetFontHeight(&NoticeFont());
  const int height = withProgress ? 4 * h : 3 * h;
  const CRect page(PageArea);
  const int pageWidth = std::max(0, static_cast<int>(page.Width()));
  int width = pageWidth / 5;
  // An empty text is measured as the Init text, so the box still has a usable width for a line set
  // later.
  const CString measured = text.IsEmpty() ? g_TextsDeviceMsg.Init : text;
  const int textWidth = GetTextSizeInFont(&NoticeFont(), measured).cx;
  // The notice takes a fifth of the page or the text plus a quarter, whichever is wider. On a page
  // 800 wide the minimum is 160: a text of 100 needs 125 and gets 160, one of 200 gets 250.
  if (textWidth * 5 / 4 >= width) width = textWidth * 5 / 4;
  width = std::min(width, pageWidth);
  const int x = atCorner ? page.right - width : page.left + (page.right - page.left) / 2 - width / 2;
  const int y = atCorner ? page.bottom - height : page.top + (page.bottom - page.top) / 2 - height / 2;
  SetWindowPos(&CWnd::wndTop, x, y, width, height, 0);
  if (withProgress) {
    bar_ = std::make_unique<ProgresBar>();
    // With a font height of 20 the bar runs from 45 to 60 in a window 80 high.
    const int top = 2 * h + 5;
    bar_->Create(this, 10, top, width - 10, top + 3 * h / 4,
                 &GetTheme().interfaceBrushes[Theme::kProgressBrush]);
  }
  EnableWindow(FALSE);
  Repaint();
}

CNotifyWnd::~CNotifyWnd() {
  // The bar was created on this window, so it goes while its parent still exists.
  bar_.reset();
  DestroyWindow();
}

void CNotifyWnd::OnResize(int /*width*/, int /*height*/) {}
void CNotifyWnd::Draw(CDC* /*dc*/) {}

void CNotifyWnd::SetText(const CString& text) {
  if (text == text_) return;
  text_ = text;
  Repaint();
}

void CNotifyWnd::SetSecondLine(const CString& text) {
  if (text == secondLine_) return;
  secondLine_ = text;
  Repaint();
}

void CNotifyWnd::SetPercent(int percent) {
  if (!bar_) return;
  CString text;
  text.Format(L"%d%%", percent);
  bar_->SetPos(percent, text);
  bar_->UpdateWindow();
}

void CNotifyWnd::Repaint() {
  // When the constructor gave up early there is no window; the setters then only store their
  // texts.
  if (!m_hWnd || m_width <= 0 || m_height <= 0) return;
  ++repaints_;
  CDC& dc = m_memDC;
  Theme& theme = GetTheme();
  CBrush* oldBrush = dc.SelectObject(&theme.interfaceBrushes[Theme::kDialogBackgroundBrush]);
  CFont* oldFont = dc.SelectObject(&NoticeFont());
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  CRect box(0, 0, m_width, m_height);
  dc.Rectangle(&box);
  OnBeforeText(&dc);
  box.top = GetFontHeight(&NoticeFont());
  dc.DrawText(text_, &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (!secondLine_.IsEmpty()) {
    box.bottom -= 5;
    // The first font was saved in oldFont, so this second selection needs no saving of its own.
    dc.SelectObject(&SecondFont());
    dc.DrawText(secondLine_, &box, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  }
  OnAfterText(&dc);
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
  dc.SelectObject(oldBrush);
  BlitNow();
}
