/*
 * Keeps a tile's texts and paints them into an off-screen bitmap, which is then copied to the
 * window. The setters only store text, so a change shows after the next DrawTexts. The title is
 * joined to a value when that value is set, not when it is drawn, so it has to be set before the
 * values it should precede.
 */
#include "controls/widgets/InfoWnd.h"

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/draw/WindowHelpers.h"

BOOL InfoWnd::CreateOverMainWindow(const RECT& rect) {
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr || !CreateWithStyle(main, WS_CHILD | WS_CLIPSIBLINGS, rect, 0)) return FALSE;
  // A disabled window gets no mouse or keyboard input, so clicks on the tile reach the main window
  // beneath it.
  EnableWindow(FALSE);
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
  return TRUE;
}

void InfoWnd::MoveBottomRight(int x, int y) {
  if (m_hWnd == nullptr) return;
  const CRect placed = GetWindowRectOf(this);
  if (placed.right == x && placed.bottom == y) return;
  // The corner is turned into a top left position: a tile 100 wide and 40 high with its corner
  // wanted at (300, 200) goes to (200, 160).
  SetWindowPos(nullptr, x - placed.Width(), y - placed.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void InfoWnd::SetTitle(const wchar_t* text) { title_ = text != nullptr ? text : L""; }

void InfoWnd::SetNote(const wchar_t* text) { note_ = text != nullptr ? text : L""; }

CString InfoWnd::ValueLine(const wchar_t* text) const {
  if (text == nullptr) return CString();
  // An empty value stays empty even with a title, since Draw decides by emptiness which lines
  // exist; "title: " alone would count as a line.
  if (title_.IsEmpty() || *text == L'\0') return CString(text);
  return title_ + L": " + text;
}

void InfoWnd::SetFirstValue(const wchar_t* text) { firstValue_ = ValueLine(text); }

void InfoWnd::SetSecondValue(const wchar_t* text) { secondValue_ = ValueLine(text); }

CFont* InfoWnd::FontForLine(CDC* dc, const CString& line) {
  CFont* font = valueFont_ != nullptr ? valueFont_ : &GetTheme().Font(0);
  const CSize size = GetTextSizeInFont(font, line);
  if (size.cx <= m_width && size.cy <= m_height) return font;
  bool fits = false;
  return PickThemeFont(NormalFontTable(), *dc, m_width, m_height, line, fits);
}

void InfoWnd::DrawValueLine(CDC* dc, const CString& line, UINT verticalFormat) {
  dc->SelectObject(FontForLine(dc, line));
  CRect rect = m_clientRect;
  dc->DrawText(line, &rect, DT_CENTER | verticalFormat | DT_SINGLELINE | DT_NOPREFIX);
}

void InfoWnd::Draw(CDC* dc) {
  if (dc == nullptr || m_width <= 0 || m_height <= 0) return;
  Theme& theme = GetTheme();
  CBrush* previousBrush = dc->SelectObject(&theme.interfaceBrushes[Theme::kDialogBackgroundBrush]);
  // The font in place before drawing is remembered here because DrawValueLine selects fonts of its
  // own and leaves them selected.
  CFont* previousFont = dc->SelectObject(valueFont_ != nullptr ? valueFont_ : &theme.Font(0));
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  dc->Rectangle(&m_clientRect);

  // Two lines take the top and the middle, which leaves the lowest third to the note; a single
  // line takes the middle, whichever of the two it is.
  if (!firstValue_.IsEmpty() && !secondValue_.IsEmpty()) {
    DrawValueLine(dc, firstValue_, DT_TOP);
    DrawValueLine(dc, secondValue_, DT_VCENTER);
  } else if (!firstValue_.IsEmpty() || !secondValue_.IsEmpty()) {
    DrawValueLine(dc, firstValue_.IsEmpty() ? secondValue_ : firstValue_, DT_VCENTER);
  }
  if (!note_.IsEmpty()) {
    // Without a note font the note is drawn in the font the last value line left selected, or in
    // the one selected above when there was no line.
    if (noteFont_ != nullptr) dc->SelectObject(noteFont_);
    // Multiplying before dividing keeps the integer result exact enough: a height of 90 gives the
    // band from 60 to 90, while 2 / 3 on its own would be 0.
    CRect third(0, m_height * 2 / 3, m_width, m_height);
    dc->DrawText(note_, &third, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  dc->SetBkMode(previousMode);
  dc->SelectObject(previousFont);
  dc->SelectObject(previousBrush);
}

void InfoWnd::DrawTexts() {
  Draw(&m_memDC);
  BlitNow();
}

void InfoWnd::Close() { DestroyWindow(); }
