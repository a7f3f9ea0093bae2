/*
 * Implements a text field that edits UTF-16 text in memory and draws it itself. Typing, deleting
 * and ReplaceSel go through Replace, which records the change, then through TextChanged, which
 * stores the window text, tells the parent, scrolls and repaints. Caret, selection ends and line
 * bounds are unit indexes into text_. Line breaks are worked out late: code that needs rows calls
 * Lines(), which first brings font measurements and layout up to date. Only one change can be
 * pending, so Replace settles the layout before it edits the text.
 */
#include "platform/ui/Edit.h"

#include <algorithm>

#include "platform/base/TextCodec.h"
#include "platform/ui/Dc.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/WndDc.h"

using pm::Utf16ToWide;
using pm::WideToUtf16;

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// The high bit of GetKeyState says the key is held; the low bit is its toggle state and is masked
// out.
bool IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool IsControlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

constexpr COLORREF kHighlight = RGB(0, 120, 215);
constexpr COLORREF kHighlightText = RGB(255, 255, 255);
constexpr int kMargin = 2;

}  // namespace

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"Edit", L"", style, rect, parent, id);
}

// Goes straight to the base DefWindowProc: sending WM_SETTEXT to itself would reach WindowProc,
// which resets caret and scrolling and sends the notices again.
void CEdit::StoreText() {
  const std::wstring wide = Utf16ToWide(text_);
  CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

// The message is sent, not queued, so the parent's handler runs before this returns and may call
// back into the control.
void CEdit::Notify(UINT code) {
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), static_cast<int>(code)),
                        reinterpret_cast<LPARAM>(m_hWnd));
  }
}

// With a pair at units 4 and 5, position 5 becomes 4, while 4 and 6 stay.
int CEdit::Clamp(int pos) const {
  pos = std::clamp(pos, 0, static_cast<int>(text_.size()));
  // Never between the two halves of a pair.
  if (pos > 0 && pos < static_cast<int>(text_.size()) && IsLowSurrogate(text_[static_cast<std::size_t>(pos)]) &&
      IsHighSurrogate(text_[static_cast<std::size_t>(pos - 1)])) {
    --pos;
  }
  return pos;
}

// A "\r\n" is one stop: in "a\r\nb" position 3 goes back to 1, so one Backspace removes the whole
// break.
int CEdit::PreviousStop(int pos) const {
  if (pos <= 0) return 0;
  if (pos >= 2 && text_[static_cast<std::size_t>(pos - 1)] == u'\n' && text_[static_cast<std::size_t>(pos - 2)] == u'\r') {
    return pos - 2;
  }
  return Clamp(pos - 1);
}

// Below the text's end the result is greater than pos; the loops that step with it rely on that to
// finish. Half a pair standing alone counts as one unit.
int CEdit::NextStop(int pos) const {
  const int n = static_cast<int>(text_.size());
  if (pos >= n) return n;
  if (pos + 1 < n && text_[static_cast<std::size_t>(pos)] == u'\r' && text_[static_cast<std::size_t>(pos + 1)] == u'\n') {
    return pos + 2;
  }
  if (IsHighSurrogate(text_[static_cast<std::size_t>(pos)]) && pos + 1 < n &&
      IsLowSurrogate(text_[static_cast<std::size_t>(pos + 1)])) {
    return pos + 2;
  }
  return pos + 1;
}

// Edits the text and records the change, nothing more: a caller that gets true must go on with
// TextChanged. An empty insert deletes the selection. The Lines() call that fills before_ also
// applies an earlier pending change, which change_ would otherwise overwrite.
bool CEdit::Replace(const std::u16string& insert) {
  const int s = std::min(anchor_, caret_);
  const int e = std::max(anchor_, caret_);
  // What the change covers on the screen now, so that only that is painted again.
  before_ = {static_cast<int>(Lines().size()), LineOf(s), LineOf(e), topLine_, scrollX_};
  // Room is counted as if the selection were already gone: 10 units with 3 selected and a limit of
  // 12 leave 12 - 7 = 5. Text set from outside may exceed the limit and make room negative; then
  // nothing can be inserted, but deleting still works.
  const int room = limit_ - (static_cast<int>(text_.size()) - (e - s));
  std::u16string piece = insert;
  cut_ = static_cast<int>(piece.size()) > std::max(room, 0);
  if (cut_) {
    std::size_t keep = static_cast<std::size_t>(std::max(room, 0));
    // A cut after the first half of a pair gives up that half too, so the text may end one unit
    // below the limit.
    if (keep > 0 && IsHighSurrogate(piece[keep - 1])) --keep;
    piece.resize(keep);
  }
  if (piece.empty() && s == e) return false;
  text_.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), piece);
  caret_ = anchor_ = s + static_cast<int>(piece.size());
  change_ = {s, e - s, static_cast<int>(piece.size())};
  changePending_ = true;
  return true;
}

// When the text is full and nothing is selected, Replace returns false but sets cut_, so the
// parent gets EN_MAXTEXT without EN_CHANGE.
void CEdit::Type(const std::u16string& text) {
  if (Replace(text)) TextChanged();
  if (cut_) Notify(EN_MAXTEXT);
}

// The order matters: the window text is stored before the parent hears of the change and may read
// it, and scrolling comes before InvalidateChange, which compares the new scroll position with the
// one in before_.
void CEdit::TextChanged() {
  StoreText();
  Notify(EN_UPDATE);
  ScrollCaretIntoView();
  RestartBlink();
  InvalidateChange();
  Notify(EN_CHANGE);
}

void CEdit::InvalidateChange() {
  const auto& lines = Lines();
  CRect client;
  GetClientRect(&client);
  // Scrolling moves everything on show, so a partial repaint would leave old rows behind; a
  // single-line control has just one row and is painted whole.
  if (!IsMultiLine() || before_.topLine != topLine_ || before_.scrollX != scrollX_) {
    Invalidate(FALSE);
    return;
  }
  const int h = LineHeight();
  // The lines broken anew, the old selection and caret, and the caret now.
  const int first = std::min(before_.firstRow, changedFirst_);
  const int last = std::max({before_.lastRow, LineOf(caret_), changedEnd_ - 1});
  // Rows become client pixels relative to the first visible one: rows 4 to 6 with topLine_ 2 and a
  // height of 16 cover 32 to 80.
  CRect rows(client.left, (first - topLine_) * h, client.right, (last + 1 - topLine_) * h);
  // With another count of lines, those below moved up or down (or went).
  if (static_cast<int>(lines.size()) != before_.lineCount) rows.bottom = client.bottom;
  rows.IntersectRect(rows, client);
  if (!rows.IsRectEmpty()) InvalidateRect(&rows, FALSE);
}

// Repaints the whole control, since the selection may grow or shrink over many rows at once.
void CEdit::MoveCaret(int pos, bool extend) {
  caret_ = Clamp(pos);
  if (!extend) anchor_ = caret_;
  ScrollCaretIntoView();
  RestartBlink();
  Invalidate(FALSE);
}

// A negative end means the end of the text, so 0 and -1 select everything with the caret last. A
// start beyond the end is allowed: the anchor then lies after the caret, and GetSel puts the two
// in order.
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  if (start < 0) {  // -1: no selection, the caret stays
    anchor_ = caret_;
  } else {
    const int n = static_cast<int>(text_.size());
    anchor_ = Clamp(start);
    caret_ = Clamp(end < 0 ? n : end);
  }
  if (!noScroll) ScrollCaretIntoView();
  Invalidate(FALSE);
}

void CEdit::GetSel(int& start, int& end) const {
  start = std::min(anchor_, caret_);
  end = std::max(anchor_, caret_);
}

// Null text counts as empty and so deletes the selection. The caret is scrolled into view even
// when nothing changed.
void CEdit::ReplaceSel(const wchar_t* text, BOOL) {
  const bool changed = Replace(WideToUtf16(text ? text : L""));
  if (changed) {
    TextChanged();
  } else {
    ScrollCaretIntoView();
  }
  if (cut_) Notify(EN_MAXTEXT);
}

// Text already longer than the new limit is not cut; the limit is applied at the next Replace.
void CEdit::LimitText(int units) {
  limit_ = units <= 0 ? kDefaultLimit : units;
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      // A text set from outside is taken whole (the limit is for typing), selection at the start.
      text_ = WideToUtf16(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
      anchor_ = caret_ = 0;
      scrollX_ = 0;
      topLine_ = 0;
      // change_ describes an edit of the old text, so it is dropped and the next Lines() breaks
      // everything anew.
      layoutValid_ = false;
      changePending_ = false;
      StoreText();
      Notify(EN_UPDATE);
      UpdateScrollBar();
      Invalidate(FALSE);
      Notify(EN_CHANGE);
      return TRUE;
    }
    case EM_GETSEL: {
      int s = 0;
      int e = 0;
      GetSel(s, e);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
      // The packed result has 16 bits for each end, so larger positions show as 65535; the two
      // pointers receive the full values.
      return static_cast<LRESULT>(MAKELPARAM(std::min(s, 0xFFFF), std::min(e, 0xFFFF)) & 0xFFFFFFFF);
    }
    case EM_SETSEL:
      // The cast through a signed type keeps -1 as -1, which SetSel reads as "no selection". The
      // view does not follow; that takes EM_SCROLLCARET.
      SetSel(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam), TRUE);
      return 0;
    case EM_REPLACESEL:
      ReplaceSel(reinterpret_cast<const wchar_t*>(lParam), static_cast<BOOL>(wParam));
      return 0;
    case EM_SCROLLCARET:
      ScrollCaretIntoView();
      return TRUE;
    case EM_LINEINDEX:
      return LineIndex(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case EM_LIMITTEXT:
      // Capped before the cast to int, so that a huge value does not turn negative and select the
      // default limit.
      LimitText(static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)));
      return 0;
    case EM_GETLIMITTEXT:
      return limit_;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam));
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CEdit::OnChar(UINT ch, UINT, UINT) {
  if (ch == VK_BACK) {
    // With no selection, Backspace selects the stop before the caret by moving the anchor, then
    // deletes it. At the start of the text both stay at 0 and Replace reports no change.
    if (anchor_ == caret_) anchor_ = PreviousStop(caret_);
    if (Replace(u"")) TextChanged();
    return;
  }
  std::u16string insert;
  if (ch == L'\r' || ch == L'\n') {
    if (!IsMultiLine()) return;
    // Either code is stored as the full pair, because the layout breaks lines at "\r\n" and not at
    // a lone half.
    insert = u"\r\n";
  } else if (ch < 0x20 || ch == 0x7F) {
    return;  // other control codes type nothing
  } else {
    const wchar_t w[2] = {static_cast<wchar_t>(ch), L'\0'};
    insert = WideToUtf16(w);
  }
  Type(insert);
}

void CEdit::OnKeyDown(UINT key, UINT, UINT) {
  const bool shift = IsShiftDown();
  int s = 0;
  int e = 0;
  GetSel(s, e);
  switch (key) {
    // Without Shift an arrow key first collapses a selection to its side: with 3 to 7 selected,
    // Left goes to 3 and Right to 7.
    case VK_LEFT: MoveCaret(!shift && s != e ? s : PreviousStop(caret_), shift); break;
    case VK_RIGHT: MoveCaret(!shift && s != e ? e : NextStop(caret_), shift); break;
    case VK_HOME: {
      const Line line = Lines()[static_cast<std::size_t>(LineOf(caret_))];
      MoveCaret(line.begin, shift);
      break;
    }
    case VK_END: {
      const Line line = Lines()[static_cast<std::size_t>(LineOf(caret_))];
      MoveCaret(line.end, shift);
      break;
    }
    case VK_UP:
    case VK_DOWN: {
      if (!IsMultiLine()) break;
      const int row = LineOf(caret_);
      const int target = row + (key == VK_UP ? -1 : 1);
      if (target < 0 || target >= static_cast<int>(Lines().size())) break;
      const Line from = Lines()[static_cast<std::size_t>(row)];
      // The column is kept in pixels, not units: the caret goes to the last stop of the target
      // line whose text is no wider than x, at most to that line's end.
      const int x = TextWidth(from.begin, caret_);
      const Line to = Lines()[static_cast<std::size_t>(target)];
      int pos = to.begin;
      while (pos < to.end && TextWidth(to.begin, NextStop(pos)) <= x) pos = NextStop(pos);
      MoveCaret(pos, shift);
      break;
    }
    case VK_DELETE:
      // Only the caret moves, so the next character becomes the selection that Replace removes. At
      // the end of the text NextStop returns the same position and nothing happens.
      if (s == e) caret_ = NextStop(caret_);
      if (Replace(u"")) TextChanged();
      break;
    case 'A':
      // The desktop's select-all: what is typed next replaces the whole text.
      if (IsControlDown()) {
        SetSel(0, -1, TRUE);
        break;
      }
      CWnd::OnKeyDown(key, 0, 0);
      break;
    default: CWnd::OnKeyDown(key, 0, 0); break;
  }
}

// Focus is taken first because RestartBlink does nothing without it. With Shift the old anchor
// stays, so the click extends the selection. Capture keeps mouse moves coming when the pointer
// leaves the control during a drag.
void CEdit::OnLButtonDown(UINT, CPoint point) {
  if (GetFocus() != this) SetFocus();
  MoveCaret(HitTest(point), IsShiftDown());
  dragging_ = true;
  SetCapture();
}

// A second quick click counts as a click (the caret goes there, a drag may start).
void CEdit::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

// Clears what an earlier window of the same object may have left behind, the text and limit
// included.
int CEdit::OnCreate(LPCREATESTRUCT create) {
  text_.clear();
  anchor_ = caret_ = 0;
  topLine_ = scrollX_ = 0;
  caretOn_ = dragging_ = false;
  layoutValid_ = false;
  limit_ = kDefaultLimit;
  return CWnd::OnCreate(create);
}

void CEdit::OnMouseMove(UINT, CPoint point) {
  if (dragging_ && GetCapture() == this) MoveCaret(HitTest(point), true);
}

void CEdit::OnLButtonUp(UINT, CPoint point) {
  if (!dragging_) return;
  dragging_ = false;
  MoveCaret(HitTest(point), true);
  if (GetCapture() == this) ReleaseCapture();
}

void CEdit::OnSetFocus(CWnd*) {
  caretOn_ = true;
  SetTimer(kCaretTimer, kCaretBlinkMs);
  Invalidate(FALSE);
  Notify(EN_SETFOCUS);
}

void CEdit::OnKillFocus(CWnd*) {
  KillTimer(kCaretTimer);
  caretOn_ = false;
  dragging_ = false;
  Invalidate(FALSE);
  Notify(EN_KILLFOCUS);
}

// Lights the caret and sets the timer again, so the caret does not blink out in the middle of
// typing or moving.
void CEdit::RestartBlink() {
  if (GetFocus() != this) return;
  caretOn_ = true;
  SetTimer(kCaretTimer, kCaretBlinkMs);
}

void CEdit::OnTimer(UINT_PTR id) {
  if (id != kCaretTimer) {
    CWnd::OnTimer(id);
    return;
  }
  caretOn_ = !caretOn_;
  Invalidate(FALSE);
}

// The width decides where lines wrap, so the layout is marked stale before the base handler or the
// scrolling asks for lines.
void CEdit::OnSize(UINT type, int cx, int cy) {
  layoutValid_ = false;
  CWnd::OnSize(type, cx, cy);
  if (m_hWnd && IsMultiLine()) ScrollCaretIntoView();
}

// Fonts are compared by pointer. A line height of 0 means nothing has been measured yet, so the
// first call measures even when the font is null. That call also fills latinWidths_ with -1, as
// its initial zeros would pass for measured widths.
void CEdit::CheckFont() {
  CFont* font = GetFont();
  if (font == measuredFont_ && lineHeight_ > 0) return;
  measuredFont_ = font;
  charWidths_.clear();
  latinWidths_.fill(-1);
  CClientDC dc(this);
  if (font) dc.SelectObject(font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  lineHeight_ = std::max(1, static_cast<int>(tm.tmHeight));
  layoutValid_ = false;
}

int CEdit::LineHeight() {
  CheckFont();
  return lineHeight_;
}

// Relies on CheckFont having run, so that both caches belong to measuredFont_. Characters below
// 256 use the array, the others the map.
int CEdit::CharWidth(char32_t ch) {
  if (ch < latinWidths_.size() && latinWidths_[ch] >= 0) return latinWidths_[ch];
  const auto found = charWidths_.find(ch);
  if (found != charWidths_.end()) return found->second;
  CClientDC dc(this);
  if (measuredFont_) dc.SelectObject(measuredFont_);
  const wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
  const int w = dc.GetTextExtent(CString(text)).cx;
  if (ch < latinWidths_.size()) {
    latinWidths_[ch] = w;
  } else {
    charWidths_.emplace(ch, w);
  }
  return w;
}

int CEdit::TextWidth(int begin, int end) {
  CheckFont();
  return Advance(begin, end);
}

// Joins a pair into one character before measuring: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
// 0x1F600. A pair split by the end of the range is measured as a lone half.
int CEdit::Advance(int begin, int end) {
  int w = 0;
  for (int i = begin; i < end; ++i) {
    char32_t ch = text_[static_cast<std::size_t>(i)];
    if (IsHighSurrogate(static_cast<char16_t>(ch)) && i + 1 < end &&
        IsLowSurrogate(text_[static_cast<std::size_t>(i + 1)])) {
      ch = 0x10000 + ((ch - 0xD800) << 10) + (text_[static_cast<std::size_t>(i + 1)] - 0xDC00);
      ++i;
    }
    w += CharWidth(ch);
  }
  return w;
}

// The search starts at pos itself, so a pos that stands on a line break returns pos, which makes
// an empty line.
int CEdit::HardLineEnd(int pos) const {
  if (!IsMultiLine()) return static_cast<int>(text_.size());
  const std::size_t found = text_.find(u"\r\n", static_cast<std::size_t>(pos));
  return found == std::u16string::npos ? static_cast<int>(text_.size()) : static_cast<int>(found);
}

// The outer loop walks hard lines, the inner one cuts the current hard line into wrapped ones
// until the rest fits. At least one line is added, even for empty text. Call CheckFont first: the
// widths come from Advance, which does not look for a new font.
template <typename Done>
void CEdit::BreakLines(int start, std::vector<Line>& out, Done done) {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width() - 2 * kMargin;
  const bool wrap = IsMultiLine() && !(GetStyle() & ES_AUTOHSCROLL);
  const int n = static_cast<int>(text_.size());
  int end = HardLineEnd(start);
  while (true) {
    // Break [start, end) at words to the width.
    while (wrap && start < end) {
      int fit = start;
      for (int x = 0; fit < end;) {
        const int next = NextStop(fit);
        x += Advance(fit, next);
        if (x > width) break;
        fit = next;
      }
      if (fit >= end) break;  // the rest fits
      // Finding the stop after fit looked at the unit after it too.
      const int reach = fit + 2;
      // Taking at least one character keeps the loop moving even when the control is narrower than
      // that character.
      if (fit == start) fit = NextStop(start);  // one character wider than the control
      // Goes back to just after the last space, which stays on the upper line: if four units of
      // "ab cd" fit, the cut is at 3, giving "ab " and "cd". A word with no space before it is cut
      // where the width ends.
      int cut = fit;
      while (cut > start && text_[static_cast<std::size_t>(cut - 1)] != u' ') --cut;
      if (cut == start) cut = fit;
      out.push_back({start, cut, reach});
      start = cut;
      if (done(start)) return;
    }
    // The line's end was found by reading its line break.
    out.push_back({start, end, end + 2});
    if (end >= n) return;
    // Skips the two units of the break. Text that ends in a break gets an empty last line:
    // "ab\r\n" gives [0, 2) and [4, 4).
    start = end + 2;
    if (start > n || done(start)) return;
    end = HardLineEnd(start);
  }
}

void CEdit::Layout() {
  CheckFont();
  lines_.clear();
  BreakLines(0, lines_, [](int) { return false; });
  layoutValid_ = true;
  changePending_ = false;
  changedFirst_ = 0;
  changedEnd_ = static_cast<int>(lines_.size());
}

// Needs a valid layout of the text just before this one change. It keeps the lines before the
// change, breaks anew from the first one reached, and stops as soon as the new breaks fall in step
// with the old.
void CEdit::Relayout(const Change& change) {
  changePending_ = false;
  // Lines that read nothing of the change stay; the first that did is broken again (the last
  // line read its end, so there is always one).
  const auto reached = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.reach > change.at; });
  const std::size_t first = static_cast<std::size_t>(reached - lines_.begin());
  // Inserting 3 units at 10 gives a delta of 3, so an old line that began at 20 matches a new one
  // that begins at 23.
  const int delta = change.inserted - change.removed;
  const int changedUntil = change.at + change.inserted;
  // Once a line starts after the change where an old one started (shifted), the rest is the
  // old lines shifted: breaking a line reads the text from its start on only.
  std::size_t resume = first + 1;
  bool met = false;
  broken_.clear();
  BreakLines(lines_[first].begin, broken_, [&](int start) {
    // A line that starts inside the inserted text has no old counterpart. Starts only grow, so
    // resume can move forward without going back.
    if (start < changedUntil) return false;
    while (resume < lines_.size() && lines_[resume].begin + delta < start) ++resume;
    met = resume < lines_.size() && lines_[resume].begin + delta == start;
    return met;
  });
  // The breaks never met again before the text ended, so every old line from first on is replaced.
  if (!met) resume = lines_.size();
  for (std::size_t i = resume; i < lines_.size(); ++i) {
    lines_[i].begin += delta;
    lines_[i].end += delta;
    lines_[i].reach += delta;
  }
  const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(first);
  // The old lines from first up to resume give way to the new ones; the shifted tail closes up
  // behind them.
  lines_.insert(lines_.erase(at, lines_.begin() + static_cast<std::ptrdiff_t>(resume)), broken_.begin(), broken_.end());
  changedFirst_ = static_cast<int>(first);
  changedEnd_ = static_cast<int>(first + broken_.size());
}

// The result holds at least one line. The vector is edited in place, so references to its elements
// do not outlast the next layout.
const std::vector<CEdit::Line>& CEdit::Lines() {
  CheckFont();  // a new font breaks every line again
  if (!layoutValid_) {
    Layout();
  } else if (changePending_) {
    Relayout(change_);
  }
  return lines_;
}

int CEdit::GetLineCount() { return static_cast<int>(Lines().size()); }

int CEdit::LineIndex(int line) {
  const auto& lines = Lines();
  if (line < 0) line = LineOf(caret_);
  return line < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line)].begin : -1;
}

// Binary search, which needs the list to be non-empty. A wrapped line ends where the next begins,
// while a hard break leaves a gap of two units. With [0, 3) and [3, 5) position 3 is on row 1;
// with [0, 3) and [5, 8) it is on row 0.
int CEdit::LineOf(int pos) {
  const auto& lines = Lines();
  // The first line that holds pos: a wrapped line's end belongs to the next line, a hard
  // line's end to its own.
  std::size_t low = 0;
  std::size_t high = lines.size() - 1;
  while (low < high) {
    const std::size_t i = (low + high) / 2;
    const bool hardEnd = lines[i + 1].begin != lines[i].end;
    if (pos < lines[i].end || (hardEnd && pos == lines[i].end)) {
      high = i;
    } else {
      low = i + 1;
    }
  }
  return static_cast<int>(low);
}

// A line wider than the room starts at the margin whatever the alignment, so that its beginning is
// not pushed out on the left.
int CEdit::LineLeft(const Line& line, int width) {
  const int w = TextWidth(line.begin, line.end);
  switch (GetStyle() & 0x3) {
    case ES_CENTER: return kMargin + std::max(0, (width - w) / 2);
    case ES_RIGHT: return kMargin + std::max(0, width - w);
    default: return kMargin;
  }
}

// Points above or below the text are clamped to an existing row, which lets a drag continue
// outside the control.
int CEdit::HitTest(CPoint point) {
  CRect client;
  GetClientRect(&client);
  const auto& lines = Lines();
  const int row = std::clamp(topLine_ + point.y / LineHeight(), 0, static_cast<int>(lines.size()) - 1);
  const Line line = lines[static_cast<std::size_t>(row)];
  const int x = point.x + scrollX_ - LineLeft(line, client.Width() - 2 * kMargin);
  int pos = line.begin;
  while (pos < line.end) {
    const int next = NextStop(pos);
    // The nearer side of a character wins: for one that spans 0 to 8 pixels, x below 4 puts the
    // caret before it and 4 or more after it.
    const int mid = (TextWidth(line.begin, pos) + TextWidth(line.begin, next)) / 2;
    if (x < mid) break;
    pos = next;
  }
  return pos;
}

// Moves the view no further than needed. A multi-line control scrolls by rows and leaves scrollX_
// alone; a single-line one scrolls by pixels.
void CEdit::ScrollCaretIntoView() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int row = LineOf(caret_);
  if (IsMultiLine()) {
    const int visible = VisibleRows();
    if (row < topLine_) topLine_ = row;
    if (row >= topLine_ + visible) topLine_ = row - visible + 1;
    UpdateScrollBar();
    return;
  }
  const Line line = Lines()[static_cast<std::size_t>(row)];
  const int width = client.Width() - 2 * kMargin;
  const int x = TextWidth(line.begin, caret_);
  if (x < scrollX_) scrollX_ = x;
  // With 100 pixels of room and the caret at 130, the offset becomes 30 and the caret sits at the
  // right edge.
  if (x > scrollX_ + width) scrollX_ = x - width;
  scrollX_ = std::max(0, scrollX_);
}

// Counts whole rows only, and at least one, so paging moves on even in a control lower than a
// line.
int CEdit::VisibleRows() {
  CRect client;
  GetClientRect(&client);
  return std::max(1, client.Height() / LineHeight());
}

void CEdit::UpdateScrollBar() {
  if (!m_hWnd || !IsMultiLine() || !(GetStyle() & WS_VSCROLL)) return;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range is inclusive, hence the last row's index and not the count.
  info.nMax = std::max(0, static_cast<int>(Lines().size()) - 1);
  info.nPage = static_cast<UINT>(VisibleRows());
  info.nPos = topLine_;
  // Painting the bar again repaints the whole frame: only when it would show something else.
  SCROLLINFO shown;
  if (GetScrollInfo(SB_VERT, &shown, SIF_ALL)) {
    const pm::WindowScrollBar now{shown.nMin, shown.nMax, shown.nPage, shown.nPos, shown.nTrackPos};
    // The new values are tried on a copy, so the comparison sees what Set makes of them and not
    // the raw request.
    pm::WindowScrollBar next = now;
    next.Set(info);
    if (next.min == now.min && next.max == now.max && next.page == now.page && next.pos == now.pos &&
        next.trackPos == now.trackPos) {
      return;
    }
  }
  SetScrollInfo(SB_VERT, &info);
}

// The bar moves the view, not the caret.
void CEdit::OnVScroll(UINT code) {
  if (!IsMultiLine()) return;
  const int visible = VisibleRows();
  int top = topLine_;
  switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= visible; break;
    case SB_PAGEDOWN: top += visible; break;
    case SB_TOP: top = 0; break;
    // Deliberately past the end; the clamp below brings it back to the last full page.
    case SB_BOTTOM: top = static_cast<int>(Lines().size()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info;
      GetScrollInfo(SB_VERT, &info, SIF_TRACKPOS);
      // The thumb position is read from the bar, since WindowProc passes on only the scroll code.
      top = info.nTrackPos;
      break;
    }
    default: return;
  }
  // The last page stays full: 30 lines with 8 visible allow a first line of at most 22.
  const int last = std::max(0, static_cast<int>(Lines().size()) - visible);
  top = std::clamp(top, 0, last);
  if (top == topLine_) return;
  topLine_ = top;
  UpdateScrollBar();
  Invalidate(FALSE);
}

// Reports the background as erased, because OnPaint fills the whole client area itself.
BOOL CEdit::OnEraseBkgnd(CDC*) { return TRUE; }

// Default colours are set before the parent is asked, so its handler can override them on the same
// device context. Without a brush the background is white.
void CEdit::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (CFont* font = GetFont()) dc.SelectObject(font);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkColor(RGB(255, 255, 255));
  CWnd* parent = GetParent();
  HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(parent->SendMessage(
                              WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(m_hWnd)))
                        : CtlColor(&dc, CTLCOLOR_EDIT);
  // The parent's handler ran in between and may have destroyed this window.
  if (!m_hWnd) return;
  if (CBrush* b = brush ? CBrush::FromHandle(brush) : nullptr) {
    dc.FillRect(&client, b);
  } else {
    dc.FillSolidRect(&client, RGB(255, 255, 255));
  }
  dc.SetBkMode(TRANSPARENT);
  // Read back here because the handler may have set another colour; the caret and unselected text
  // use it.
  const COLORREF textColour = dc.GetTextColor();
  const int h = LineHeight();
  const int width = client.Width() - 2 * kMargin;
  int s = 0;
  int e = 0;
  GetSel(s, e);
  const auto& lines = Lines();
  const int caretRow = LineOf(caret_);
  for (int row = topLine_; row < static_cast<int>(lines.size()); ++row) {
    const int y = (row - topLine_) * h + (IsMultiLine() ? 0 : std::max(0, (client.Height() - h) / 2));
    if (y >= client.bottom || y >= dc.m_ps.rcPaint.bottom) break;
    if (y + h <= dc.m_ps.rcPaint.top) continue;  // outside what is painted again
    const Line line = lines[static_cast<std::size_t>(row)];
    const int left = LineLeft(line, width) - scrollX_;
    // Clamping both ends to the line leaves an empty span on rows outside the selection. For 4 to
    // 20, line [0, 10) gives 4 to 10, while [30, 40) gives 30 to 30.
    const int selBegin = std::clamp(s, line.begin, line.end);
    const int selEnd = std::clamp(e, line.begin, line.end);
    if (selEnd > selBegin) {
      dc.FillSolidRect(left + TextWidth(line.begin, selBegin), y, TextWidth(selBegin, selEnd), h, kHighlight);
    }
    auto draw = [&](int from, int to, COLORREF colour) {
      if (to <= from) return;
      dc.SetTextColor(colour);
      const std::wstring wide =
          Utf16ToWide(text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
      // Each part is placed by the summed character widths, so the highlight, the caret and
      // HitTest agree on where a character stands.
      dc.TextOut(left + TextWidth(line.begin, from), y, CString(wide));
    };
    draw(line.begin, selBegin, textColour);
    draw(selBegin, selEnd, kHighlightText);
    draw(selEnd, line.end, textColour);
    if (caretOn_ && row == caretRow) {
      dc.FillSolidRect(left + TextWidth(line.begin, caret_), y, 1, h, textColour);
    }
  }
}
