/*
 * Measures and draws one-line text cells and their headings. Draw asks three virtual methods for
 * colour, font and format, and the heading overrides just those.
 */
#include "controls/lists/MyTextCell.h"

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

namespace {
constexpr int kMainFont = 1;    // F2
constexpr int kHeaderFont = 2;  // F3
constexpr COLORREF kBlack = RGB(0, 0, 0);
}  // namespace

MyTextCell::MyTextCell(const CString& text, UINT id, bool canTakeFocus) : text_(text) {
  Theme& theme = GetTheme();
  this->id = id;
  this->canTakeFocus = canTakeFocus ? 1 : 0;
  // Measured in the main font for headings too: a virtual GetFont called in this constructor would
  // not reach the override in MyHeaderCell.
  preferredWidth = GetTextSizeInFont(&theme.Font(kMainFont), text_).cx +
                   static_cast<int>(theme.Colour(Theme::kMarkTextWidthWord)) + 5;
  preferredHeight = static_cast<int>(theme.Colour(Theme::kLineHeightWord));
}

void MyTextCell::Draw(CDC& dc, const RECT& rect, bool isCurrent) {
  Theme& theme = GetTheme();
  dc.FillRect(&rect, &theme.cellBrushes[isCurrent ? 1 : 0][0]);
  CFont* old = dc.SelectObject(GetFont());
  dc.SetTextColor(GetTextColor(isCurrent));
  dc.SetBkMode(TRANSPARENT);
  RECT textRect = rect;
  // The same inset is counted into preferredWidth; change both together.
  textRect.left += static_cast<LONG>(theme.Colour(Theme::kMarkTextWidthWord));
  dc.DrawText(text_, &textRect, GetTextFormat() | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc.SelectObject(old);
}

COLORREF MyTextCell::GetTextColor(bool isCurrent) const {
  const Theme& theme = GetTheme();
  // Tested first, so a cell that cannot take the focus keeps this colour even when current.
  if (!canTakeFocus) return theme.InterfaceColourOf(Theme::kCellMark1);
  return isCurrent ? theme.InterfaceColourOf(Theme::kCellText1) : kBlack;
}

CFont* MyTextCell::GetFont() const { return &GetTheme().Font(kMainFont); }

UINT MyTextCell::GetTextFormat() const { return DT_LEFT; }

MyHeaderCell::MyHeaderCell(const CString& text) : MyTextCell(text, 0, false) {}

// Needed because a heading cannot take the focus and would otherwise get the base class's colour
// for such cells.
COLORREF MyHeaderCell::GetTextColor(bool) const { return kBlack; }

CFont* MyHeaderCell::GetFont() const { return &GetTheme().Font(kHeaderFont); }

UINT MyHeaderCell::GetTextFormat() const { return DT_CENTER; }
