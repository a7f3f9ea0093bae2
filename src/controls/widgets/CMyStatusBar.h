#pragma once
// The status lines at the top of a page: panes stacked as lines, each with a left main
// text, a centred text and a right text, and an optional title centred across the whole
// strip. A page owns two: the classic bar (styles 0 and 1, with a line along its bottom)
// and the new-style bar, which ignores every text below style 2. The bar stays hidden
// until its first text.

#include <vector>

#include "controls/CWndDoubleBuffer.h"
#include "platform/base/CString.h"

struct StatusPane {
  CRect rect;
  CString mainText;
  CString centredText;
  CString rightText;
};

class CMyStatusBar : public CWndDoubleBuffer {
 public:
  // What SetPaneText sets.
  enum TextKind { kMainText = 1, kRightText = 2, kCentredText = 3 };
  // The main text is shortened only while it is at least this long.
  static constexpr int kShortestShortened = 7;

  CMyStatusBar() = default;
  ~CMyStatusBar() override = default;

  // Lays out the panes (pane 0 in the large font, the others in the normal font, each one
  // line high) and creates the hidden window at (x, y) of the width.
  BOOL CreateBar(CWnd* parent, CFont* largeFont, CFont* normalFont, int paneCount, int x, int y, int width);
  // Sets the text of the kind (a centred text wider than its pane becomes the main text);
  // an equal text changes nothing. New lines show as blanks; a text on pane 0 removes the
  // title.
  void SetPaneText(const CString& text, int pane, int kind);
  // The same without the equality shortcut; the main text is shortened by "/" segments
  // until it fits beside the right text, and the bar repaints only when a text changed.
  void SetPaneTextAndPaint(const CString& text, int pane, int kind);
  void SetLastPaneText(const CString& text);
  // Empties the pane's three texts without showing the bar; repaints when one was set.
  void ClearPaneTexts(int pane);
  // Empties the pane's main text when it is the text given (as SetPaneText stores it), without
  // showing the bar; true when it did.
  bool ClearMainTextIf(const CString& text, int pane);
  // Shows the bar, clears the last pane's right text and shows the title (new lines as
  // blanks); repaints when the title changed.
  void SetTitle(const CString& text);
  int GetLastPaneIndex() const { return static_cast<int>(panes_.size()) - 1; }
  void GetPaneRect(int pane, RECT& rect) const;
  int GetPaneCount() const { return static_cast<int>(panes_.size()); }
  const StatusPane& GetPane(int pane) const { return panes_.at(static_cast<std::size_t>(pane)); }
  const CString& GetTitle() const { return title_; }

  void SetNewStyleOnly(bool flag) { newStyleOnly_ = flag; }
  void SetClassic(bool flag) { classic_ = flag; }
  void SetLargeFirstPane(bool flag) { largeFirstPane_ = flag; }

  void Draw(CDC* dc) override;

 protected:
  void OnPaint() override;

 private:
  // False when the bar ignores texts; else shows it. True when the pane exists.
  bool AcceptText(int pane);
  CFont* PaneFont(int pane) const;
  // Stores the text as the kind says; false for an unknown kind, and with stopOnEqual for
  // a text the pane already shows.
  bool StoreText(int pane, const CString& shown, int kind, bool stopOnEqual);

  bool newStyleOnly_ = false;
  bool classic_ = true;
  std::vector<StatusPane> panes_;
  CString title_;
  CFont* largeFont_ = nullptr;
  CFont* normalFont_ = nullptr;
  bool largeFirstPane_ = true;
};

// The two bars of the current page (null until the page sets them): the classic bar and
// the new-style bar.
extern CMyStatusBar* CurrentStatusBar;
extern CMyStatusBar* CurrentStatusBarNew;
