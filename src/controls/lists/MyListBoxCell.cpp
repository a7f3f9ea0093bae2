#include "controls/lists/MyListBoxCell.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/lists/MyCellBox.h"
#include "core/text/TextHelpers.h"
#include "core/values/RectHelpers.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"

namespace {
constexpr int kMarker = 12;
constexpr COLORREF kBlack = RGB(0, 0, 0);

bool NewStyle() { return GetInstrumentGlobals().interfaceStyle >= 2; }

int TextWidth(CFont* font, const CString& text) { return text.IsEmpty() ? 0 : GetTextSizeInFont(font, text).cx; }

// The air around each of the two lines of a classic row with a second text.
int TwoLineAir(int smallLine) { return std::max(2, smallLine / 8); }

// Each line wider than the room (a word too long to wrap) is cut to it with "...".
void CutLinesToWidth(CString& text, int room, CFont* font) {
  CString cut;
  for (int start = 0;;) {
    const int end = text.Find(L'\n', start);
    CString line = end < 0 ? text.Mid(start) : text.Mid(start, end - start);
    ShortenTextToWidthInFont(line, room, font);
    cut += line;
    if (end < 0) break;
    cut += L'\n';
    start = end + 1;
  }
  text = cut;
}
}  // namespace

MyListBoxCell::MyListBoxCell(const ListRowTexts& texts, UINT rowId, void* bound, const void* initialBytes,
                             unsigned size, int rowKind, bool enabled, std::uint64_t rowTag, ListRowContext* ctx)
    : prefix(texts.prefix),
      label(texts.label),
      valueText(texts.valueText),
      secondText(texts.secondText),
      rightText(texts.rightText),
      labelSuffix(texts.labelSuffix),
      boundValue(bound),
      valueSize(size),
      kind(rowKind),
      tag(rowTag),
      context(ctx) {
  id = rowId;
  canTakeFocus = enabled ? 1 : 0;
  if (initialBytes && size) {
    const BYTE* bytes = static_cast<const BYTE*>(initialBytes);
    editBuffer.assign(bytes, bytes + size);
  }
  Measure();
}

void MyListBoxCell::Measure() {
  const int indent = MyCellBox::TextIndent();
  const int gap = MyCellBox::Gap();
  const int rowHeight = MyCellBox::RowHeight();
  if (context->fixedRowWidth > 0) {
    preferredWidth = labelColumnWidth = context->fixedRowWidth;
    valueColumnWidth = 0;
    preferredHeight = rowHeight;
    lineBreak = 0;
    displayText = label;
    return;
  }
  // A text at the row's right end keeps the text indent to the row's edge.
  int right = rightText.IsEmpty() ? 0 : TextWidth(context->smallFont, rightText) + MyCellBox::TextIndent();
  valueColumnWidth = std::max(TextWidth(context->valueFont, valueText), TextWidth(context->smallFont, secondText));
  if (valueColumnWidth >= 1) {
    valueColumnWidth += gap + indent + right;
    right = 0;
  }
  displayText = label + labelSuffix;
  if (!NewStyle() && !label.IsEmpty() && !valueText.IsEmpty()) displayText += L":";
  // A label that ends the row keeps as much room after it as before it, so the longest one does
  // not touch the column's edge; before a value the column gap is enough.
  const int trailing = valueColumnWidth >= 1 ? gap : std::max(gap, indent);
  // The label never runs past its column, which leaves the values of the list their room:
  // wrapped at blanks, cut where a word is too long.
  int room = context->rangeWidth - (indent + trailing + right);
  if (context->labelLimit > 0) room = std::min(room, context->labelLimit - (indent + trailing + right));
  CSize size(0, 0);
  if (!displayText.IsEmpty()) {
    size = room > 0 ? WrapTextToWidthInFont(context->emphasisFont, displayText, room, false)
                    : GetTextSizeInFont(context->emphasisFont, displayText);
    if (room > 0 && size.cx > room) {
      CutLinesToWidth(displayText, room, context->emphasisFont);
      size = GetTextSizeInFont(context->emphasisFont, displayText);
      size.cx = std::min(static_cast<int>(size.cx), room);
    }
  }
  labelColumnWidth = size.cx >= 1 ? size.cx + indent + trailing + right : 0;
  lineBreak = HasLineBreak(displayText) ? 1 : 0;
  preferredWidth = valueColumnWidth + labelColumnWidth + kMarker;
  preferredHeight = std::max(rowHeight, static_cast<int>(size.cy));
  // The classic look stacks a second text under the value: the row holds both lines whole, with a
  // little air above, between and below them, so that neither touches the other or the next row.
  if (!NewStyle() && !secondText.IsEmpty()) {
    const int valueLine = GetTextSizeInFont(context->valueFont, L"Ag").cy;
    const int smallLine = GetTextSizeInFont(context->smallFont, L"Ag").cy;
    preferredHeight = std::max(preferredHeight + smallLine, valueLine + smallLine + 3 * TwoLineAir(smallLine));
  }
}

void MyListBoxCell::Draw(CDC& dc, const RECT& rect, bool isCurrent) {
  Theme& theme = GetTheme();
  const std::size_t c = static_cast<std::size_t>(std::clamp(context->colourIndex, 0, 2));
  CBrush& background = theme.cellBrushes[0][c];
  CBrush& currentBrush = theme.cellBrushes[1][c];
  RECT r = rect;
  if (NewStyle()) {
    dc.FillRect(&r, &background);
    if (isCurrent) {
      const int cy = RectCenterY(r);
      const POINT marker[3] = {{r.left + kMarker, cy}, {r.left, cy - 6}, {r.left, cy + 6}};
      CBrush* oldBrush = dc.SelectObject(&theme.cellHighlightBrush);
      CGdiObject* oldPen = dc.SelectStockObject(NULL_PEN);
      dc.Polygon(marker, 3);
      dc.SelectObject(oldPen);
      dc.SelectObject(oldBrush);
      const RECT rest{r.left + kMarker, r.top, r.right, r.bottom};
      dc.FillRect(&rest, &currentBrush);
    }
    r.left += kMarker;
  } else {
    dc.FillRect(&r, isCurrent ? &currentBrush : &background);
  }
  dc.SetBkMode(TRANSPARENT);
  constexpr UINT kLine = DT_SINGLELINE | DT_NOPREFIX;
  if (kind == kTitleRow) {
    CFont* old = dc.SelectObject(context->emphasisFont);
    dc.SetTextColor(theme.InterfaceColourOf(Theme::kCellText4));
    dc.DrawText(displayText, &r, kLine | DT_CENTER | DT_VCENTER);
    dc.SelectObject(old);
    return;
  }
  COLORREF colour = isCurrent ? theme.InterfaceColourOf(Theme::kCellText1 + static_cast<int>(c)) : kBlack;
  if (checkMark) colour = theme.InterfaceColourOf(Theme::kCellText4);
  if (!canTakeFocus) colour = theme.InterfaceColourOf(Theme::kCellMark1 + static_cast<int>(c));
  dc.SetTextColor(colour);
  CFont* labelFont = checkMark ? context->emphasisFont : context->mainFont;
  CFont* old = dc.SelectObject(labelFont);
  if (!prefix.IsEmpty()) dc.DrawText(prefix, &r, kLine | DT_LEFT | DT_VCENTER);
  // A second text under the value lifts the value to the top of the row; a text at the
  // row's right end (a limit, say) leaves it on the line of the other values.
  bool besideValue = false;
  if (!rightText.IsEmpty()) {
    dc.SelectObject(context->smallFont);
    RECT inside = r;
    inside.right -= MyCellBox::TextIndent();
    dc.DrawText(rightText, &inside, kLine | DT_RIGHT | DT_VCENTER);
  }
  r.left += MyCellBox::TextIndent();
  if (!displayText.IsEmpty()) {
    dc.SelectObject(labelFont);
    RECT textRect = r;
    dc.DrawText(displayText, &textRect, lineBreak ? DT_WORDBREAK | DT_NOPREFIX | DT_LEFT : kLine | DT_LEFT | DT_VCENTER);
  }
  r.left += context->labelColumnWidth;
  r.right -= MyCellBox::Gap();
  // The row is one small line taller for the second text: it goes under the value, which
  // stands at the top, never across it. The classic row keeps air around both lines.
  if (!secondText.IsEmpty()) {
    dc.SelectObject(context->smallFont);
    if (!NewStyle()) {
      const int air = TwoLineAir(GetTextSizeInFont(context->smallFont, L"Ag").cy);
      r.top += air;
      r.bottom -= air;
    }
    dc.DrawText(secondText, &r, kLine | (NewStyle() ? DT_LEFT : DT_RIGHT) | DT_BOTTOM);
    besideValue = true;
  }
  if (!valueText.IsEmpty()) {
    dc.SelectObject(context->valueFont);
    const UINT align = NewStyle() ? DT_LEFT : DT_RIGHT;
    dc.DrawText(valueText, &r, kLine | align | (besideValue ? DT_TOP : DT_VCENTER));
  }
  dc.SelectObject(old);
}
