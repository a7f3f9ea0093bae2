#pragma once
// CEdit: the edit control (window class "Edit"). The text is kept as UTF-16 units, so caret,
// selection and the limit count those units; a surrogate pair is never split by the caret, a
// deletion or the limit. Typed characters (WM_CHAR) replace the selection, Backspace deletes
// before the caret; Left, Right, Home, End, Delete move and delete, Up and Down change lines
// of a multi-line control, Shift extends the selection; a click puts the caret, a drag
// selects. A multi-line control breaks its "\r\n" lines at words to its width. The parent
// learns of changes and focus through WM_COMMAND (EN_ codes) and picks the colours through
// WM_CTLCOLOREDIT (the control's reflected CtlColor when the parent does not answer). The
// caret blinks every 530 ms on the window timers' clock while the control has the focus.

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Wnd.h"

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;

inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT EN_UPDATE = 0x0400;
// Typed text was cut (or refused) at the limit.
inline constexpr UINT EN_MAXTEXT = 0x0501;

class CEdit : public CWnd {
 public:
  static constexpr int kDefaultLimit = 32767;
  static constexpr UINT kCaretBlinkMs = 530;
  // The caret's timer on the control's own window; subclasses keep their ids below it.
  static constexpr UINT_PTR kCaretTimer = 0xCA4E;

  CEdit() = default;
  // The rectangle is in the parent's client coordinates.
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  using CWnd::Create;

  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(const wchar_t* text, BOOL canUndo = FALSE);
  void LimitText(int units = 0);
  int GetLimitText() const { return limit_; }
  void SetLimitText(int units) { LimitText(units); }
  // The first visible line (multi-line) and the first visible unit's offset in pixels.
  int GetFirstVisibleLine() const { return topLine_; }
  int GetScrollOffsetX() const { return scrollX_; }
  int GetLineCount();  // lines as shown (after word wrap)
  // Where a shown line starts in the text (-1: the caret's line); -1 past the last line.
  int LineIndex(int line = -1);
  bool IsCaretShown() const { return caretOn_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnChar(UINT ch, UINT repeatCount, UINT flags) override;
  void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  int OnCreate(LPCREATESTRUCT create) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnKillFocus(CWnd* newWnd) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  // A shown line: units [begin, end) of the text, without its line break. Breaking it read
  // the units before reach only, so a change from reach on leaves it as it is.
  struct Line {
    int begin = 0;
    int end = 0;
    int reach = 0;
  };
  // The last change of the text: removed units at `at` replaced by inserted ones.
  struct Change {
    int at = 0;
    int removed = 0;
    int inserted = 0;
  };

  bool IsMultiLine() const { return (GetStyle() & ES_MULTILINE) != 0; }
  // Puts the text into the window text after a change.
  void StoreText();
  void Notify(UINT code);
  // Replaces the selection by text (cut to the limit, pairs whole); true when it changed.
  bool Replace(const std::u16string& text);
  // Replace and its notices: the change, and EN_MAXTEXT when the limit cut the text.
  void Type(const std::u16string& text);
  void TextChanged();
  void InvalidateChange();
  // Caret to pos; extend keeps the anchor.
  void MoveCaret(int pos, bool extend);
  int Clamp(int pos) const;
  int PreviousStop(int pos) const;
  int NextStop(int pos) const;
  void Layout();
  // Breaks again only the lines the pending change reaches, and shifts those after it.
  void Relayout(const Change& change);
  // Lines from a line start until `done` says stop (given the next line's start) or the text ends.
  template <typename Done>
  void BreakLines(int start, std::vector<Line>& out, Done done);
  // Where the hard line holding pos ends (the text's end in a single-line control).
  int HardLineEnd(int pos) const;
  const std::vector<Line>& Lines();
  int LineOf(int pos);
  int TextWidth(int begin, int end);
  // The same with the measurements known to be for the current font.
  int Advance(int begin, int end);
  // Advance width of one character in the control's font (measured once per font).
  int CharWidth(char32_t ch);
  // Forgets the measurements when the font has changed.
  void CheckFont();
  int LineLeft(const Line& line, int width);
  int HitTest(CPoint point);
  int LineHeight();
  void ScrollCaretIntoView();
  int VisibleRows();
  // The window's vertical bar (WS_VSCROLL, multi-line) shows the lines and the first one seen.
  void UpdateScrollBar();
  void OnVScroll(UINT code);
  void RestartBlink();

  std::u16string text_;
  int anchor_ = 0;  // selection = [min(anchor, caret), max(...)]
  int caret_ = 0;
  int limit_ = kDefaultLimit;
  bool cut_ = false;  // the last Replace dropped units at the limit
  int topLine_ = 0;
  int scrollX_ = 0;
  bool caretOn_ = false;
  bool dragging_ = false;
  bool layoutValid_ = false;
  std::vector<Line> lines_;
  bool changePending_ = false;
  Change change_;
  std::vector<Line> broken_;  // scratch of Relayout
  // The lines the last layout broke anew, [first, end); the others kept their look.
  int changedFirst_ = 0;
  int changedEnd_ = 0;
  // The shown lines before the last change.
  struct Before {
    int lineCount = 0;
    int firstRow = 0;
    int lastRow = 0;
    int topLine = 0;
    int scrollX = 0;
  } before_;
  // Widths are sums of character advances, as an edit control lays text out, so that a
  // change costs a look-up per character instead of a measurement of the text.
  std::unordered_map<char32_t, int> charWidths_;
  std::array<int, 256> latinWidths_{};  // -1: not measured yet
  CFont* measuredFont_ = nullptr;
  int lineHeight_ = 0;
};
