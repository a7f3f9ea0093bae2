#pragma once
// The status lines at the top of a page: panes stacked as lines, each with a left main
// text, a centred text and a right text, and an optional title centred across the whole
// strip. A page owns two: the classic bar (styles 0 and 1, with a line along its bottom)
// and the new-style bar, which ignores every text below style 2. The bar stays hidden
// until its first text.
//
// A modal window's caption lies over the page's texts: whatever the page writes while it
// stands (a notice or a timer of the page beneath rewrites its header) is kept beneath it,
// and the page's texts show again, repainted, when the caption goes.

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
  // Where a caption stands when not as a pane's main text (given by the pane's index).
  static constexpr int kTitlePlace = -1;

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
  // Hides the bar; while a caption stands it stays in sight and hides when the last one goes.
  void Hide();
  // Shows the caption as the pane's main text, or as the title with the bar's pane texts out
  // of sight, over what the page writes there until RemoveCaption. A later caption lies over
  // an earlier one of the same place. A pane's caption shows the bar for good, as a text does;
  // a title's leaves it hidden again unless the page has shown it.
  void ShowCaption(const CString& caption, int place);
  // Removes the latest caption of the place (none: nothing changes).
  void RemoveCaption(int place);
  int GetLastPaneIndex() const { return static_cast<int>(panes_.size()) - 1; }
  void GetPaneRect(int pane, RECT& rect) const;
  int GetPaneCount() const { return static_cast<int>(panes_.size()); }
  // What is shown: the page's texts under the captions.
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
  // Stores the text in the page's pane as the kind says; false for an unknown kind, and
  // with stopOnEqual for a text the pane already holds.
  bool StoreText(int pane, const CString& shown, int kind, bool stopOnEqual);
  StatusPane& PagePane(int pane) { return pagePanes_[static_cast<std::size_t>(pane)]; }
  // What is shown becomes the page's texts with the captions over them; repaints when that
  // changed.
  void Compose();

  struct Caption {
    int place;
    CString text;
  };

  bool newStyleOnly_ = false;
  bool classic_ = true;
  // What is shown.
  std::vector<StatusPane> panes_;
  CString title_;
  // What the page wrote, and whether the page shows the bar.
  std::vector<StatusPane> pagePanes_;
  CString pageTitle_;
  bool pageShown_ = false;
  std::vector<Caption> captions_;
  CFont* largeFont_ = nullptr;
  CFont* normalFont_ = nullptr;
  bool largeFirstPane_ = true;
};

// The two bars of the current page (null until the page sets them): the classic bar and
// the new-style bar.
extern CMyStatusBar* CurrentStatusBar;
extern CMyStatusBar* CurrentStatusBarNew;
